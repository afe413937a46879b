/*
 * Wraps SDL's window and OpenGL context in classes that hold them as untyped pointers.
 * Window::Create starts the video system first, and GlContext::Create then needs such a window.
 * Both return null on failure and otherwise a new object for the caller to delete. A context
 * reaches its window on each MakeCurrent and Swap, so the window must outlive that use.
 */
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

namespace wnd {

namespace {
SDL_Window* Sdl(void* native) { return static_cast<SDL_Window*>(native); }
}  // namespace

bool VideoSystem::Start() {
  // Runs once, on the first call; a failure is remembered and not tried again. The GL library is
  // loaded only after the video subsystem has started.
  static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  return started;
}

bool VideoSystem::DesktopMode(int& width, int& height, int& bitsPerPixel) {
  SDL_DisplayMode mode;
  // Display 0 is the first one; on failure the outputs stay untouched.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  width = mode.w;
  height = mode.h;
  // Counts the colour bits, not the storage: SDL's RGB888 gives 24 although a pixel takes 4 bytes.
  bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  return true;
}

Window* Window::Create(const char* title, int width, int height, bool hidden) {
  if (!VideoSystem::Start()) return nullptr;
  // Without the OpenGL flag no context could be created on the window later.
  Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (!window) return nullptr;
  return new Window(window);
}

Window::~Window() { SDL_DestroyWindow(Sdl(m_native)); }

void Window::SetSize(int width, int height) { SDL_SetWindowSize(Sdl(m_native), width, height); }

void Window::GetSize(int& width, int& height) const { SDL_GetWindowSize(Sdl(m_native), &width, &height); }

bool Window::SetFullScreen(bool fullScreen) {
  // This flag changes the display's mode to suit the window, unlike SDL's desktop full screen.
  return SDL_SetWindowFullscreen(Sdl(m_native), fullScreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

bool Window::IsFullScreen() const { return (SDL_GetWindowFlags(Sdl(m_native)) & SDL_WINDOW_FULLSCREEN) != 0; }

bool Window::SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  return SDL_SetWindowGammaRamp(Sdl(m_native), red, green, blue) == 0;
}

GlContext* GlContext::Create(Window& window) {
  // SDL reads the profile when it creates the context, so it is set beforehand; the compatibility
  // profile keeps the old fixed-function calls.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(Sdl(window.Native()));
  if (!context) return nullptr;
  return new GlContext(window, context);
}

GlContext::~GlContext() { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_native)); }

bool GlContext::MakeCurrent() {
  return SDL_GL_MakeCurrent(Sdl(m_window.Native()), static_cast<SDL_GLContext>(m_native)) == 0;
}

void GlContext::Swap() { SDL_GL_SwapWindow(Sdl(m_window.Native())); }

}  // namespace wnd
