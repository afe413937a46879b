#pragma once
// Textures made from image files in memory, and empty ones, as the renderer asks for them.
// Sizes asked as DEFAULT are the image's own rounded up to powers of two; the image is
// scaled to them with the image filter (or padded, with FILTER_NONE), and every further
// level is made from the one above it with the mip filter, unless the file holds that level
// itself. Sizes beyond the device's largest texture are cut down to it.

#include <cstddef>
#include <cstdint>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3dx/D3dxTypes.h"
#include "platform/d3dx/Image.h"

namespace d3d {
class Device;
class Texture;
}  // namespace d3d

namespace d3dx {

// What a texture is to be made of an image file. A level count of 0 or DEFAULT asks for the
// whole chain; FMT_UNKNOWN keeps the image's format.
struct TextureRequest {
  uint32_t width = DEFAULT;
  uint32_t height = DEFAULT;
  uint32_t mipLevels = DEFAULT;
  d3d::Format format = d3d::FMT_UNKNOWN;
  uint32_t filter = DEFAULT;
  uint32_t mipFilter = DEFAULT;
  uint32_t maxSize = 4096;
};

d3d::Result GetImageInfoFromFileInMemory(const void* data, size_t size, ImageInfo* info);

// The levels a texture made from the file would hold, without a device.
d3d::Result PrepareTextureImage(const void* data, size_t size, const TextureRequest& request, LevelImage& levels,
                                ImageInfo* info);

d3d::Result CreateTextureFromFileInMemoryEx(d3d::Device& device, const void* data, size_t size, uint32_t width,
                                            uint32_t height, uint32_t mipLevels, uint32_t usage, d3d::Format format,
                                            d3d::Pool pool, uint32_t filter, uint32_t mipFilter, ImageInfo* info,
                                            d3d::Texture** texture);

// An empty texture; DEFAULT sizes are 256, FMT_UNKNOWN is A8R8G8B8, 0 or DEFAULT levels the
// whole chain.
d3d::Result CreateTexture(d3d::Device& device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                          d3d::Format format, d3d::Pool pool, d3d::Texture** texture);

}  // namespace d3dx
