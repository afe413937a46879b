#pragma once
// A surface the device can draw into or test depth against: the back buffer's colour or depth
// buffer, a level of a texture, or a depth-stencil buffer of its own. Holding one keeps what
// it names alive (a level keeps its texture); the device only names the surfaces it draws
// with and forgets one that goes away.

#include <cstdint>

#include "platform/d3d/Resource.h"

namespace d3d {

class Texture;

class Surface final : public Resource {
 public:
  enum class Kind { BackBufferColor, BackBufferDepth, TextureLevel, DepthStencil };

  // A new reference on level of texture; ERR_INVALIDCALL for a level it does not have.
  static Result OfTextureLevel(Texture& texture, uint32_t level, Surface** surface);

  // The back buffer's own buffers; their size is the back buffer's at the time of asking.
  Surface(Device& device, Kind kind);
  // A depth-stencil buffer of its own, in the default pool.
  Surface(Device& device, uint32_t width, uint32_t height, Format format);
  ~Surface() override;

  Kind GetKind() const { return m_kind; }
  Result GetDesc(SurfaceDesc* desc) const;
  bool IsDepth() const { return m_kind == Kind::BackBufferDepth || m_kind == Kind::DepthStencil; }
  // For a texture level.
  Texture* GetTexture() const { return m_texture; }
  uint32_t GetLevel() const { return m_level; }
  // For a depth-stencil buffer of its own.
  unsigned GlRenderbuffer() const { return m_renderbuffer; }

 private:
  Surface(Texture& texture, uint32_t level);

  Kind m_kind;
  Texture* m_texture = nullptr;
  uint32_t m_level = 0;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  Format m_format = FMT_UNKNOWN;
  unsigned m_renderbuffer = 0;
};

}  // namespace d3d
