#pragma once
// A 2D texture with its mip levels, each kept on the CPU in the caller's layout (the layout
// of the format named at creation) and uploaded when its lock ends. Formats without alpha
// read alpha as 1; luminance reads as grey and an alpha-only texture as black.

#include <cstdint>
#include <vector>

#include "platform/d3d/Resource.h"

namespace d3d {

class Texture final : public Resource {
 public:
  // levels 0 makes the whole chain down to 1 by 1. usage is reported back, not acted on.
  Texture(Device& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool);
  ~Texture() override;

  static bool IsSupported(Format format);
  static bool IsCompressed(Format format) { return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5; }

  uint32_t GetLevelCount() const { return static_cast<uint32_t>(m_levels.size()); }
  Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
  // pitch: bytes from one row to the next (for compressed formats, one row of 4 x 4 blocks).
  Result LockRect(uint32_t level, int* pitch, void** bits, uint32_t flags);
  Result UnlockRect(uint32_t level);
  unsigned GlName() const { return m_name; }
  // The device drew into the level: the next lock reads it back first.
  void MarkRendered(uint32_t level);

 private:
  struct Level {
    uint32_t width;
    uint32_t height;
    uint32_t pitch;
    std::vector<uint8_t> bytes;
    bool locked;
    bool readOnly;
    bool rendered;  // OpenGL holds newer pixels than bytes
  };
  void Upload(uint32_t level) const;
  void ReadBack(uint32_t level);

  std::vector<Level> m_levels;
  uint32_t m_usage;
  Format m_format;
  unsigned m_name = 0;
};

}  // namespace d3d
