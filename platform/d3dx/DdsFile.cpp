/*
 * Reads a DDS file from memory into a LevelImage with as many mip levels as the data holds.
 * ReadDds parses the fixed header, lets CheckHeader refuse what is not a plain 2D texture, and
 * asks StoredFormat whether the pixels can be copied as they are or must be widened. It then walks
 * the levels from the largest down, advancing an offset by each level's length. An unsupported
 * layout is refused even when only the header is asked for.
 */
#include "platform/d3dx/DdsFile.h"

#include <algorithm>
#include <cstring>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"
#include "platform/d3dx/Resample.h"

namespace d3dx {

namespace {

// The file: "DDS ", then a 124-byte header whose pixel format record starts at byte 76 of
// the file; pixel data follows at byte 128, level 0 first, rows packed.
constexpr size_t kHeaderEnd = 128;
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

uint32_t Field(const uint8_t* data, size_t offset) { return Load32(data + offset); }

struct Header {
  uint32_t flags, height, width, depth, mipCount;
  uint32_t pfFlags, fourCC, bits, masks[4];  // red, green, blue, alpha
  uint32_t caps2;
};

// Reads as far as byte 116, so the caller must have at least kHeaderEnd bytes.
Header ParseHeader(const uint8_t* d) {
  Header h{};
  h.flags = Field(d, 8);
  h.height = Field(d, 12);
  h.width = Field(d, 16);
  h.depth = Field(d, 24);
  h.mipCount = Field(d, 28);
  h.pfFlags = Field(d, 80);
  h.fourCC = Field(d, 84);
  h.bits = Field(d, 88);
  for (int i = 0; i < 4; ++i) h.masks[i] = Field(d, 92 + 4 * static_cast<size_t>(i));
  h.caps2 = Field(d, 112);
  return h;
}

struct MaskLayout {
  d3d::Format format;
  uint32_t bits, masks[4];
};

// Variants with and without alpha differ only in the last mask, and MatchLayout compares all four,
// so the order of the rows does not matter.
const MaskLayout kLayouts[] = {
    {d3d::FMT_A8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {d3d::FMT_X8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
    {d3d::FMT_R8G8B8, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
    {d3d::FMT_R5G6B5, 16, {0xF800, 0x7E0, 0x1F, 0}},
    {d3d::FMT_A1R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}},
    {d3d::FMT_X1R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0}},
    {d3d::FMT_A4R4G4B4, 16, {0xF00, 0xF0, 0xF, 0xF000}},
    {d3d::FMT_X4R4G4B4, 16, {0xF00, 0xF0, 0xF, 0}},
};

// The alpha mask counts only when a flag announces it; otherwise whatever the file has in that
// field is ignored and the pixels are opaque.
uint32_t AlphaMask(const Header& h) { return (h.pfFlags & (kPfAlphaPixels | kPfAlpha)) ? h.masks[3] : 0; }

// The device format whose layout the masks describe, or FMT_UNKNOWN.
d3d::Format MatchLayout(const Header& h) {
  const uint32_t alpha = AlphaMask(h);
  // Luminance and alpha-only layouts are settled before the table, which lists colour layouts
  // alone.
  if (h.pfFlags & kPfLuminance) {
    if (h.bits == 8 && h.masks[0] == 0xFF && alpha == 0) return d3d::FMT_L8;
    if (h.bits == 16 && h.masks[0] == 0xFF && alpha == 0xFF00) return d3d::FMT_A8L8;
    return d3d::FMT_UNKNOWN;
  }
  if ((h.pfFlags & kPfAlpha) && !(h.pfFlags & kPfRgb))
    return h.bits == 8 && alpha == 0xFF ? d3d::FMT_A8 : d3d::FMT_UNKNOWN;
  for (const MaskLayout& l : kLayouts) {
    if (l.bits == h.bits && l.masks[0] == h.masks[0] && l.masks[1] == h.masks[1] && l.masks[2] == h.masks[2] &&
        l.masks[3] == alpha) {
      return l.format;
    }
  }
  return d3d::FMT_UNKNOWN;
}

// Masks that no device format has: every pixel widened to 0xAARRGGBB.
void WidenLevel(const Header& h, const uint8_t* src, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
  // MasksUsable has limited bits to 8, 16, 24 or 32, so this is a whole number from 1 to 4.
  const uint32_t bytes = h.bits / 8, alpha = AlphaMask(h);
  const bool luminance = (h.pfFlags & kPfLuminance) != 0;
  ArgbImage image(width, height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t p = 0;
    // Builds the little-endian value byte by byte, since Load32 would read past the end of the
    // last pixel in layouts narrower than 32 bits.
    for (uint32_t b = 0; b < bytes; ++b) p |= static_cast<uint32_t>(src[i * bytes + b]) << (8 * b);
    const uint32_t r = WidenChannel(p, h.masks[0], 0);
    // Luminance is described by the red mask alone and repeated into green and blue.
    const uint32_t g = luminance ? r : WidenChannel(p, h.masks[1], 0);
    const uint32_t b = luminance ? r : WidenChannel(p, h.masks[2], 0);
    image.pixels[i] = (WidenChannel(p, alpha, 255) << 24) | (r << 16) | (g << 8) | b;
  }
  // Also used when StoredFormat chose FMT_X8R8G8B8: the colour bytes lie in the same places, and
  // alpha is then 255 throughout.
  out = EncodeLevel(d3d::FMT_A8R8G8B8, image);
}

bool MasksUsable(const Header& h) {
  if (h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return false;
  // The highest value a pixel can hold, 0xFFFF at 16 bits. A mask reaching above it would select
  // bits the pixel does not have.
  const uint64_t limit = h.bits == 32 ? 0xFFFFFFFFull : (1ull << h.bits) - 1;
  for (uint32_t m : h.masks) {
    if (m > limit) return false;
  }
  return (h.pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) != 0;
}

// The stored format of the file's pixels, or a failure with its reason.
d3d::Result StoredFormat(const Header& h, d3d::Format& stored, bool& widen) {
  widen = false;
  if (h.pfFlags & kPfFourCC) {
    // Direct3D numbers its DXT formats by their four-character codes, so the field converts
    // without a table.
    stored = static_cast<d3d::Format>(h.fourCC);
    if (IsBlockCompressed(stored)) return d3d::OK;
    if (stored == d3d::FMT_DXT2 || stored == d3d::FMT_DXT4)
      return ImageError("DDS: premultiplied DXT2 and DXT4 are not supported");
    return ImageError("DDS: unsupported compressed format");
  }
  if (!MasksUsable(h)) return ImageError("DDS: unsupported pixel layout");
  stored = MatchLayout(h);
  if (stored != d3d::FMT_UNKNOWN) return d3d::OK;
  widen = true;
  // No device layout matched, so the format names the widened result rather than what the file
  // holds.
  stored = AlphaMask(h) ? d3d::FMT_A8R8G8B8 : d3d::FMT_X8R8G8B8;
  return d3d::OK;
}

d3d::Result CheckHeader(const uint8_t* data, size_t size, const Header& h) {
  // The size test has to come first, as it keeps Field from reading beyond a short file.
  if (size < kHeaderEnd || Field(data, 4) != kHeaderSize) return ImageError("DDS: header is cut short or malformed");
  if ((h.caps2 & (kCaps2CubeMap | kCaps2Volume)) || ((h.flags & kFlagDepth) && h.depth > 1)) {
    return ImageError("DDS: cube maps and volume textures are not supported");
  }
  return CheckImageSize("DDS", h.width, h.height);
}

}  // namespace

bool IsDdsFile(const void* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

d3d::Result ReadDds(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info) {
  if (!IsDdsFile(data, size)) return ImageError("DDS: not a DDS file");
  // A file shorter than the header gets a zeroed one, which CheckHeader then refuses by its size.
  const Header h = size >= kHeaderEnd ? ParseHeader(data) : Header{};
  d3d::Result result = CheckHeader(data, size, h);
  if (d3d::Failed(result)) return result;
  d3d::Format stored = d3d::FMT_UNKNOWN;
  bool widen = false;
  result = StoredFormat(h, stored, widen);
  if (d3d::Failed(result)) return result;
  // A missing flag or a count of 0 both mean level 0 only.
  const uint32_t declared = (h.flags & kFlagMipCount) && h.mipCount > 0 ? h.mipCount : 1;
  info = ImageInfo{h.width, h.height, std::min(declared, FullChainLength(h.width, h.height)), stored, IFF_DDS};
  if (headerOnly) return d3d::OK;

  image = LevelImage{stored, h.width, h.height, {}};
  // Masked layouts that are widened are read at their own width, then stored as 32 bits.
  const uint32_t fileBytes = h.bits / 8;
  size_t offset = kHeaderEnd;
  for (uint32_t level = 0; level < info.MipLevels; ++level) {
    // The shorter side stops at 1 while the other goes on halving: 8x2, 4x1, 2x1, 1x1.
    const uint32_t w = std::max(h.width >> level, 1u), hh = std::max(h.height >> level, 1u);
    const size_t length = widen ? size_t{w} * hh * fileBytes : LevelSize(stored, w, hh);
    // offset moves only past levels that fitted, so it never exceeds size and the subtraction
    // cannot wrap. The first level that does not fit ends the chain.
    if (size - offset < length) break;
    image.levels.emplace_back();
    if (widen) {
      WidenLevel(h, data + offset, w, hh, image.levels.back());
    } else {
      image.levels.back().assign(data + offset, data + offset + length);
    }
    offset += length;
  }
  if (image.levels.empty()) return ImageError("DDS: pixel data is cut short");
  // Lowered to the levels actually read; with headerOnly the caller gets the declared count, which
  // a truncated file may not reach.
  info.MipLevels = static_cast<uint32_t>(image.levels.size());
  return d3d::OK;
}

}  // namespace d3dx
