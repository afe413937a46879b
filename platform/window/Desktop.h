#pragma once
// The desktop the program's windows live on: the class name the window system groups them
// under, the screen saver, the system mouse pointer, the clipboard and message boxes.

#include <string>

namespace wnd {

// The class name of the windows created after this call (the X11 WM_CLASS, the Wayland
// application id).
void RegisterWindowClass(const char* className);
// False for drivers that draw without any display (offscreen, dummy): nobody can see a
// window, move the focus or answer a message box there.
bool HasWindowManager();
// Keeps the screen saver and the display's power saving off while the program runs.
void RefuseScreenSaver();
void ShowSystemCursor(bool show);
// The clipboard's text in UTF-8; false when it holds none.
bool GetClipboardText(std::string& utf8);
// A modal error box with an OK button. False, without showing anything, when there is no
// window manager to show it or it cannot be shown.
bool ShowErrorBox(const char* caption, const char* text);

}  // namespace wnd
