#pragma once
// TextureRenderer: where the decoded frames of a video meet the renderer. The decoding thread
// copies each frame into a frame buffer of this object; the main thread uploads it into a
// dynamic texture of the renderer and draws it. Two auto-reset events hand the one frame back
// and forth: frameReady (set when a new frame waits in the buffer) and textureFree (set when
// the main thread is done with it). Neither side waits longer than 30 ms for the other: the
// decoder drops a frame the main thread has not taken, the main thread draws nothing new.
//
// The texture is made and filled on the main thread only: the renderer's device belongs to
// it.

#include <cstdint>
#include <vector>

#include "core/IRenderer.h"
#include "platform/video/AutoResetEvent.h"
#include "platform/video/VideoDecoder.h"

class TextureRenderer final : public plat::VideoFrameSink {
 public:
  static constexpr uint32_t kHandOverMs = 30;
  // Dynamic texture kind 5: a plain 32-bit texture the renderer can fill.
  static constexpr unsigned int kTextureKind = 5;
  static constexpr unsigned int kClampAddressing = 3;

  explicit TextureRenderer(IRenderer& renderer) : m_renderer(renderer) {}
  ~TextureRenderer() override;
  TextureRenderer(const TextureRenderer&) = delete;
  TextureRenderer& operator=(const TextureRenderer&) = delete;

  // The smallest power of two not below size, at least 2.
  static int TextureSide(int size);

  // The video's frame size: makes the texture (each side a power of two) with clamped
  // addressing. False when the renderer cannot make it.
  bool SetMediaType(int width, int height);

  // Decoding thread.
  void DeliverFrame(const uint8_t* pixels, int width, int height, int rowBytes) override;
  void EndOfStream() override;

  // Main thread: waits up to ms for a new frame and uploads it; false when none came.
  bool TakeFrame(uint32_t ms);
  // Main thread: the frame taken has been drawn; the decoder may write the next.
  void FrameDrawn() { m_textureFree.Set(); }

  rend::TexHandle Texture() const { return m_texture; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  IRenderer& m_renderer;
  rend::TexHandle m_texture = rend::INVALID_HANDLE;
  int m_width = 0;
  int m_height = 0;
  int m_rowBytes = 0;
  std::vector<uint8_t> m_frame;  // top row first, m_rowBytes apart
  plat::AutoResetEvent m_frameReady{false};
  plat::AutoResetEvent m_textureFree{true};
};
