#pragma once
// The system clipboard as engine text: the clipboard holds UTF-8, the engine works in the
// configured code page. Installed as the console's clipboard reader at start-up.

#include "core/stringvok.h"

// The clipboard's text in the engine's code page; a character the page cannot show becomes
// "?". False when the clipboard holds no text.
bool ReadClipboardText(CStr& text);
// The conversion alone, for any UTF-8 text.
CStr Utf8ToEngineText(const char* utf8);
