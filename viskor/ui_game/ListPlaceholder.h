#pragma once
// The dialogs' lists stand in their dialog files as placeholders: the list takes the
// placeholder's rectangle, style (0 for the list default) and pane flags, and the placeholder
// goes.

#include "core/stringvok.h"

class ItemListWnd;
class Wnd;

// Creates the list in place of the dialog's child of that name and adds it; false (the list
// not created) without the child.
bool ReplacePlaceholder(Wnd& dialog, const CStr& name, ItemListWnd& list);
