#pragma once
// The row of push buttons at the bottom of the standard dialogs: their common width and
// their creation as children of the dialog.

#include <cstdint>

#include "core/CRect.h"
#include "core/stringW.h"

class ButtonWnd;
class Wnd;

// The schema's button width, raised to the widest of the captions (measured as they will
// show, with their UI string references expanded), truncated to whole units.
int32_t DialogButtonWidth(const CStrW* captions, int32_t count);
// The schema's button height.
float DialogButtonHeight();
// A visible button with the caption, the dialog's child at rect; extraStyle adds
// WND_DEFAULT or WND_DISABLED. order is its tab-order number.
ButtonWnd* AddDialogButton(Wnd& dialog, const CStrW& caption, uint32_t extraStyle, const CRect& rect, int32_t id,
                           int32_t order);
// A rectangle from its top left corner and its size.
inline CRect DialogBox(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }
