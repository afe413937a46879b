#include "engine/video/TextureRenderer.h"

#include <cstring>

namespace {

// How long the decoder waits, after its last frame, for the main thread to take it: the end
// of the video is reported once that frame has been shown.
constexpr uint32_t kLastFrameWaitMs = 200;

}  // namespace

TextureRenderer::~TextureRenderer() {
  if (m_texture != rend::INVALID_HANDLE) m_renderer.ReleaseTexture(m_texture);
}

int TextureRenderer::TextureSide(int size) {
  int side = 2;
  while (side < size) side *= 2;
  return side;
}

bool TextureRenderer::SetMediaType(int width, int height) {
  m_width = width;
  m_height = height < 0 ? -height : height;
  m_rowBytes = m_width * 4;
  m_frame.assign(static_cast<size_t>(m_rowBytes) * static_cast<size_t>(m_height), 0);
  m_texture = m_renderer.AddDynamicTexture(TextureSide(m_width), TextureSide(m_height), kTextureKind);
  if (m_texture == rend::INVALID_HANDLE) return false;
  m_renderer.SetTextureParameter(m_texture, rend::TP_ADDRESS_U, kClampAddressing);
  m_renderer.SetTextureParameter(m_texture, rend::TP_ADDRESS_V, kClampAddressing);
  return true;
}

void TextureRenderer::DeliverFrame(const uint8_t* pixels, int width, int height, int rowBytes) {
  if (!m_textureFree.Wait(kHandOverMs)) return;
  if (width != m_width || height != m_height || rowBytes < m_rowBytes) {
    m_textureFree.Set();
    return;
  }
  for (int y = 0; y < m_height; ++y) {
    std::memcpy(m_frame.data() + static_cast<size_t>(y) * static_cast<size_t>(m_rowBytes),
                pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes), static_cast<size_t>(m_rowBytes));
  }
  m_frameReady.Set();
}

void TextureRenderer::EndOfStream() {
  if (m_textureFree.Wait(kLastFrameWaitMs)) m_textureFree.Set();
}

// The texels right of the video and below it are left as they are.
bool TextureRenderer::TakeFrame(uint32_t ms) {
  if (!m_frameReady.Wait(ms)) return false;
  m_renderer.UploadTexImage(m_texture, static_cast<unsigned int>(m_width), static_cast<unsigned int>(m_height),
                            m_frame.data(), rend::TDF_ARGB, 0);
  return true;
}
