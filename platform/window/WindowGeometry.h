#pragma once
// Where a window lies on the screen and how large its drawable area is.

#include <cstdint>

namespace wnd {

class Window;

struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// The outer rectangle in screen coordinates, with the decorations where the window system
// tells their size.
WindowRect GetWindowRect(const Window& window);
// The drawable area: (0, 0, width, height).
WindowRect GetClientRect(const Window& window);
// Moves the window's outer rectangle to start at rect's corner and shows the window.
void ShowWindowAt(Window& window, const WindowRect& rect);

}  // namespace wnd
