/*
 * Converts between SDL's window position, taken here as the corner of the drawable area, and an
 * outer rectangle that includes the decorations. Reading subtracts the top and left borders, and
 * showing adds them back.
 */
#include "platform/window/WindowGeometry.h"

#include <SDL2/SDL.h>

#include "platform/window/Window.h"

namespace wnd {

namespace {
SDL_Window* Sdl(const Window& window) { return static_cast<SDL_Window*>(window.Native()); }

struct Borders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// Zero where the window system does not say (no window manager, or not yet decorated).
Borders BordersOf(const Window& window) {
  Borders borders;
  if (SDL_GetWindowBordersSize(Sdl(window), &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) {
    return Borders{};
  }
  return borders;
}
}  // namespace

WindowRect GetWindowRect(const Window& window) {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(Sdl(window), &x, &y);
  SDL_GetWindowSize(Sdl(window), &width, &height);
  const Borders borders = BordersOf(window);
  // With 5-pixel borders, a 30-pixel title bar and an 800 by 600 area at (100, 100), this gives
  // (95, 70, 905, 705).
  return WindowRect{x - borders.left, y - borders.top, x + width + borders.right, y + height + borders.bottom};
}

WindowRect GetClientRect(const Window& window) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(Sdl(window), &width, &height);
  return WindowRect{0, 0, width, height};
}

void ShowWindowAt(Window& window, const WindowRect& rect) {
  const Borders borders = BordersOf(window);
  // Placed before it is shown, so it does not appear elsewhere first; rect's size is not used.
  SDL_SetWindowPosition(Sdl(window), rect.left + borders.left, rect.top + borders.top);
  SDL_ShowWindow(Sdl(window));
}

}  // namespace wnd
