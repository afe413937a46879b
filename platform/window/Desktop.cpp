/*
 * Thin calls into SDL for what concerns the whole desktop; the only state is SDL's own.
 * ShowErrorBox asks HasWindowManager first, as a modal box without a display could not be
 * answered.
 */
#include "platform/window/Desktop.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace wnd {

namespace {
constexpr const char* kHeadlessDrivers[] = {"offscreen", "dummy"};

bool IsHeadlessDriver(const char* driver) {
  // No driver chosen or named counts as one with a display.
  if (!driver) return false;
  for (const char* headless : kHeadlessDrivers) {
    if (std::strcmp(driver, headless) == 0) return true;
  }
  return false;
}
}  // namespace

void RegisterWindowClass(const char* className) {
  SDL_SetHint("SDL_VIDEO_X11_WMCLASS", className);
  SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", className);
}

// Before the video subsystem starts the driver is the one it will choose, if named.
bool HasWindowManager() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  return !IsHeadlessDriver(driver);
}

void RefuseScreenSaver() {
  // The hint counts when the video system starts later, the call below when it already runs.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_DisableScreenSaver();
}

void ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool GetClipboardText(std::string& utf8) {
  if (!SDL_HasClipboardText()) return false;
  // SDL returns an allocated copy, which must go back through SDL_free. On failure it may be an
  // empty string, so empty text counts as none.
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  utf8 = text;
  SDL_free(text);
  return !utf8.empty();
}

bool ShowErrorBox(const char* caption, const char* text) {
  if (!HasWindowManager()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}

}  // namespace wnd
