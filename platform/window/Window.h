#pragma once
// The program's window and the OpenGL context drawn into it. The engine asks for "a window"
// and "a context"; which windowing library stands behind them is this layer's business.
// With the "offscreen" video driver the same calls give a context without any display.

#include <cstdint>

namespace wnd {

// The video subsystem and the OpenGL library, started by the first user and kept until the
// process ends: loading a driver again for every device costs a second each time, and not
// every driver survives being unloaded and loaded again.
class VideoSystem {
 public:
  // False when there is no video or no OpenGL; asking again gives the same answer.
  static bool Start();
  // The desktop's size and colour depth; false when the video subsystem cannot tell.
  static bool DesktopMode(int& width, int& height, int& bitsPerPixel);
};

class Window {
 public:
  // A window that can carry an OpenGL context (the video system starts if it has not);
  // null when the video subsystem refuses.
  static Window* Create(const char* title, int width, int height, bool hidden);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetSize(int width, int height);
  void GetSize(int& width, int& height) const;
  bool SetFullScreen(bool fullScreen);
  bool IsFullScreen() const;
  // Three ramps of 256 entries each; false when the display has no gamma ramp.
  bool SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);

  void* Native() const { return m_native; }

 private:
  explicit Window(void* native) : m_native(native) {}
  void* m_native;
};

// An OpenGL compatibility-profile context on a window. Made current when created.
class GlContext {
 public:
  static GlContext* Create(Window& window);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool MakeCurrent();
  // Shows what was drawn into the window's own framebuffer.
  void Swap();
  Window& GetWindow() const { return m_window; }

 private:
  GlContext(Window& window, void* native) : m_window(window), m_native(native) {}
  Window& m_window;
  void* m_native;
};

}  // namespace wnd
