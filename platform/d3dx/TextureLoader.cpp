/*
 * Builds the complete mip chain in memory first and creates the device texture only afterwards.
 * PrepareTextureImage decodes the file and settles format, size and level count, then BuildLevels
 * fills the chain with packed rows in the target format. CreateTextureFromFileInMemoryEx makes a
 * texture of exactly that size and depth, and FillTexture copies the levels into it. A bad file or
 * filter therefore fails before any texture exists.
 */
#include "platform/d3dx/TextureLoader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3d/Device.h"
#include "platform/d3d/Texture.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"
#include "platform/d3dx/Resample.h"

namespace d3dx {

namespace {

constexpr uint32_t kDefaultEmptySize = 256;

// Only default sizes are rounded; an explicit size is kept apart from the clamp. An image side of
// 300 gives 512 for DEFAULT or 0, and 300 for DEFAULT_NONPOW2; with a maxSize of 256 both become
// 256. The inner max keeps the clamp's bounds in order when maxSize is 0.
uint32_t TargetSize(uint32_t asked, uint32_t imageSize, uint32_t maxSize) {
  uint32_t size = asked;
  if (asked == DEFAULT || asked == 0) size = std::bit_ceil(imageSize);
  if (asked == DEFAULT_NONPOW2) size = imageSize;
  return std::clamp(size, 1u, std::max(maxSize, 1u));
}

// Never returns 0. For 256 x 64 the full chain has 9 levels, so asking for 12 gives 9 and asking
// for 3 gives 3.
uint32_t LevelCount(uint32_t asked, uint32_t width, uint32_t height) {
  const uint32_t full = FullChainLength(width, height);
  return asked == 0 || asked == DEFAULT ? full : std::min(asked, full);
}

// The shorter side reaches 1 first and stays there: level 7 of 256 x 64 is 2 x 1.
uint32_t LevelSide(uint32_t side, uint32_t level) { return std::max(side >> level, 1u); }

ArgbImage DecodeLevel(const LevelImage& image, uint32_t level) {
  const uint32_t w = LevelSide(image.width, level), h = LevelSide(image.height, level);
  return DecodePixels(image.format, image.levels[level].data(), static_cast<int>(PackedPitch(image.format, w)), w, h);
}

// Level by level: a level the file holds at the same size is taken from it (as it is when
// the format matches); any other level is made from the one above.
void BuildLevels(const LevelImage& file, const TextureRequest& request, LevelImage& out, uint32_t count) {
  // When the size changes, only the file's level 0 is used; its smaller levels no longer match the
  // new chain.
  const bool sameSize = file.width == out.width && file.height == out.height;
  ArgbImage current;
  // True while current holds the pixels of the level just above. Copying a level as it is does not
  // decode it, so the flag is cleared there.
  bool haveCurrent = false;
  for (uint32_t level = 0; level < count; ++level) {
    const bool inFile = sameSize && level < file.levels.size();
    if (inFile && file.format == out.format) {
      out.levels.push_back(file.levels[level]);
      haveCurrent = false;
      continue;
    }
    if (inFile) {
      current = DecodeLevel(file, level);
    } else if (level == 0) {
      current = Resample(DecodeLevel(file, 0), out.width, out.height, request.filter);
    } else {
      // Reached without current only after a copied level, so the file is sure to hold level - 1.
      // With 3 matching levels in the file and 7 wanted, levels 0 to 2 are copied, level 3 is made
      // from the decoded level 2, and level 4 from the pixels of level 3 before encoding.
      if (!haveCurrent) current = DecodeLevel(file, level - 1);
      current = NextMipLevel(current, request.mipFilter);
    }
    haveCurrent = true;
    out.levels.push_back(EncodeLevel(out.format, current));
  }
}

// The texture must have the image's format and size and at least as many levels. On failure the
// levels already copied stay filled, and releasing the texture is left to the caller.
d3d::Result FillTexture(d3d::Texture& texture, const LevelImage& image) {
  for (uint32_t level = 0; level < image.levels.size(); ++level) {
    int pitch = 0;
    void* bits = nullptr;
    const d3d::Result locked = texture.LockRect(level, &pitch, &bits, 0);
    if (d3d::Failed(locked)) return locked;
    const uint32_t packed = PackedPitch(image.format, LevelSide(image.width, level));
    const uint32_t rows = RowCount(image.format, LevelSide(image.height, level));
    // Copied row by row because the locked pitch may differ from the packed one. For DXT formats a
    // row is a row of blocks, so a 64-pixel-high level has 16.
    for (uint32_t row = 0; row < rows; ++row) {
      std::memcpy(static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(row) * pitch,
                  image.levels[level].data() + size_t{row} * packed, packed);
    }
    texture.UnlockRect(level);
  }
  return d3d::OK;
}

}  // namespace

d3d::Result GetImageInfoFromFileInMemory(const void* data, size_t size, ImageInfo* info) {
  if (!info) return d3d::ERR_INVALIDCALL;
  return ReadImageInfo(data, size, *info);
}

d3d::Result PrepareTextureImage(const void* data, size_t size, const TextureRequest& request, LevelImage& levels,
                                ImageInfo* info) {
  if (!IsValidFilter(request.filter) || !IsValidFilter(request.mipFilter)) return d3d::ERR_INVALIDCALL;
  LevelImage file;
  ImageInfo fileInfo;
  const d3d::Result decoded = DecodeImageFile(data, size, file, fileInfo);
  if (d3d::Failed(decoded)) return decoded;
  // TextureFormatFor applies only when no format was asked; an explicit one is used as given or
  // refused.
  const d3d::Format format = request.format == d3d::FMT_UNKNOWN ? TextureFormatFor(file.format) : request.format;
  if (!IsConvertible(format)) return d3d::ERR_INVALIDCALL;
  levels = LevelImage{format,
                      TargetSize(request.width, file.width, request.maxSize),
                      TargetSize(request.height, file.height, request.maxSize),
                      {}};
  BuildLevels(file, request, levels, LevelCount(request.mipLevels, levels.width, levels.height));
  // Describes the file, not the texture: size and format are those before scaling and conversion.
  if (info) *info = fileInfo;
  return d3d::OK;
}

d3d::Result CreateTextureFromFileInMemoryEx(d3d::Device& device, const void* data, size_t size, uint32_t width,
                                            uint32_t height, uint32_t mipLevels, uint32_t usage, d3d::Format format,
                                            d3d::Pool pool, uint32_t filter, uint32_t mipFilter, ImageInfo* info,
                                            d3d::Texture** texture) {
  if (!texture) return d3d::ERR_INVALIDCALL;
  *texture = nullptr;
  d3d::Caps caps;
  device.GetDeviceCaps(&caps);
  // One limit serves both sides, the smaller of the two the device reports.
  const TextureRequest request{
      width, height, mipLevels, format, filter, mipFilter, std::min(caps.MaxTextureWidth, caps.MaxTextureHeight)};
  LevelImage image;
  // Fills info on success, so the caller has it even if creating the texture fails below.
  d3d::Result result = PrepareTextureImage(data, size, request, image, info);
  if (d3d::Failed(result)) return result;
  d3d::Texture* made = nullptr;
  result = device.CreateTexture(image.width, image.height, static_cast<uint32_t>(image.levels.size()), usage,
                                image.format, pool, &made);
  if (d3d::Failed(result)) return result;
  result = FillTexture(*made, image);
  if (d3d::Failed(result)) {
    made->Release();
    return result;
  }
  *texture = made;
  return d3d::OK;
}

d3d::Result CreateTexture(d3d::Device& device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                          d3d::Format format, d3d::Pool pool, d3d::Texture** texture) {
  // Only DEFAULT is replaced for the sizes; a 0 goes to the device as it is, unlike in TargetSize.
  return device.CreateTexture(width == DEFAULT ? kDefaultEmptySize : width,
                              height == DEFAULT ? kDefaultEmptySize : height, mipLevels == DEFAULT ? 0 : mipLevels,
                              usage, format == d3d::FMT_UNKNOWN ? d3d::FMT_A8R8G8B8 : format, pool, texture);
}

}  // namespace d3dx
