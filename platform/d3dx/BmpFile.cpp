/*
 * Decodes a Windows bitmap held in memory into a single-level 32-bit image. ReadBmp runs
 * ParseHeader, which brings the old and the newer info headers into one Header, then CheckHeader,
 * whose limits the later steps lean on, and then converts row by row through a palette or channel
 * masks into 0xAARRGGBB pixels that EncodeLevel stores. Failures return an ImageError result, and
 * image is assigned only once all rows are decoded.
 */
#include "platform/d3dx/BmpFile.h"

#include <algorithm>
#include <vector>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

namespace {

// A 14-byte file header ("BM", size, reserved, offset of the pixels), then the info header
// that starts with its own size.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kMaxPaletteEntries = 256;

// One form for all header kinds; fields the 12-byte header lacks keep these defaults, so it reads
// as uncompressed, bottom row first, with a full palette.
struct Header {
  uint32_t headerSize = 0;
  uint32_t pixelOffset = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool topRowFirst = false;
  uint32_t bits = 0;
  uint32_t planes = 0;
  uint32_t compression = kCompressionNone;
  uint32_t paletteEntries = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
};

bool KnownHeaderSize(uint32_t size) {
  return size == kCoreHeaderSize || size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 ||
         size == 124;
}

// Bit fields follow a 40-byte header; the later headers hold them (alpha from 56 bytes on).
void ReadMasks(const uint8_t* data, Header& h) {
  // The same position serves both cases: masks after a 40-byte header start at byte 54, and the
  // longer headers hold theirs 40 bytes in. ParseHeader has checked that these bytes exist.
  const uint8_t* masks = data + kFileHeaderSize + kInfoHeaderSize;
  for (int i = 0; i < 3; ++i) h.masks[i] = Load32(masks + 4 * i);
  // With shorter headers the alpha mask stays 0, which MaskedPixel turns into opaque pixels.
  if (h.headerSize >= 56) h.masks[3] = Load32(masks + 12);
}

void DefaultMasks(Header& h) {
  if (h.bits == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x3E0;
    h.masks[2] = 0x1F;
  } else if (h.bits == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0xFF00;
    h.masks[2] = 0xFF;
    // Plain 32-bit files are taken to have alpha at first; OpaqueWhenAllClear corrects those whose
    // fourth byte is unused.
    h.masks[3] = 0xFF000000;
  }
}

d3d::Result ParseHeader(const uint8_t* data, size_t size, Header& h) {
  // The extra four bytes are the info header's own size field, which has to be read before the
  // full length can be checked.
  if (size < kFileHeaderSize + 4) return ImageError("BMP: header is cut short");
  h.pixelOffset = Load32(data + 10);
  h.headerSize = Load32(data + kFileHeaderSize);
  if (!KnownHeaderSize(h.headerSize)) return ImageError("BMP: unknown info header");
  const bool fieldsAfter = h.headerSize == kInfoHeaderSize;
  if (size < kFileHeaderSize + h.headerSize + (fieldsAfter ? 12u : 0u)) return ImageError("BMP: header is cut short");
  const uint8_t* p = data + kFileHeaderSize;
  if (h.headerSize == kCoreHeaderSize) {
    h.width = Load16(p + 4);
    h.height = Load16(p + 6);
    h.planes = Load16(p + 8);
    h.bits = Load16(p + 10);
  } else {
    // A negative height means the top row comes first. It is widened to 64 bits because
    // -2147483648 has no positive counterpart in 32.
    const int64_t height = static_cast<int32_t>(Load32(p + 8));
    h.width = Load32(p + 4);
    h.topRowFirst = height < 0;
    h.height = static_cast<uint32_t>(std::min<int64_t>(height < 0 ? -height : height, UINT32_MAX));
    h.planes = Load16(p + 12);
    h.bits = Load16(p + 14);
    h.compression = Load32(p + 16);
    h.paletteEntries = Load32(p + 32);
  }
  if (h.compression == kCompressionBitFields) {
    ReadMasks(data, h);
  } else {
    DefaultMasks(h);
  }
  return d3d::OK;
}

bool MasksUsable(const Header& h) {
  if (h.compression != kCompressionBitFields) return true;
  if (h.bits != 16 && h.bits != 32) return false;
  // Three equal masks, all zero included, cannot tell the colours apart.
  return !(h.masks[0] == h.masks[1] && h.masks[1] == h.masks[2]);
}

d3d::Result CheckHeader(const Header& h) {
  if (h.compression != kCompressionNone && h.compression != kCompressionBitFields) {
    return ImageError("BMP: compressed bitmaps are not supported");
  }
  if (h.planes != 1) return ImageError("BMP: bad plane count");
  const uint32_t b = h.bits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return ImageError("BMP: unsupported bits per pixel");
  if (!MasksUsable(h)) return ImageError("BMP: unusable bit fields");
  // ReadPalette writes this many entries into a table of kMaxPaletteEntries, so a larger count
  // must stop here.
  if (b <= 8 && h.paletteEntries > kMaxPaletteEntries) return ImageError("BMP: palette too large");
  return CheckImageSize("BMP", h.width, h.height);
}

// Entries of blue, green, red and (except in the OS/2 header) a spare byte; indices past
// the palette read as opaque black.
std::vector<uint32_t> ReadPalette(const uint8_t* data, size_t size, const Header& h, bool& complete) {
  // Always 256 entries, whatever the file declares, so an index of up to eight bits stays inside
  // the table.
  std::vector<uint32_t> palette(kMaxPaletteEntries, MakeArgb(255, 0, 0, 0));
  const size_t entryBytes = h.headerSize == kCoreHeaderSize ? 3 : 4;
  // A count of 0 stands for the full palette, for example 16 entries at 4 bits.
  const size_t entries = h.paletteEntries ? h.paletteEntries : size_t{1} << h.bits;
  const size_t at = kFileHeaderSize + h.headerSize;
  // A palette that runs past the data is not read at all; the caller refuses the file through
  // complete.
  complete = at + entries * entryBytes <= size;
  for (size_t i = 0; complete && i < entries; ++i) {
    const uint8_t* p = data + at + i * entryBytes;
    palette[i] = MakeArgb(255, p[2], p[1], p[0]);
  }
  return palette;
}

uint32_t MaskedPixel(uint32_t value, const Header& h) {
  // Only alpha falls back to 255. With the green mask 0x3E0, a field value of 16 widens to 16 *
  // 255 / 31 = 131.
  return MakeArgb(WidenChannel(value, h.masks[3], 255), WidenChannel(value, h.masks[0], 0),
                  WidenChannel(value, h.masks[1], 0), WidenChannel(value, h.masks[2], 0));
}

void ReadRow(const uint8_t* row, const Header& h, const std::vector<uint32_t>& palette, uint32_t* out) {
  for (uint32_t x = 0; x < h.width; ++x) {
    switch (h.bits) {
      case 1:
      case 4:
      case 8: {
        const uint32_t bit = x * h.bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and takes
        // byte 1 shifted by 4; x = 3 starts at bit 12 and takes the same byte unshifted.
        const uint32_t index = (row[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
        out[x] = palette[index];
        break;
      }
      case 16:
        out[x] = MaskedPixel(Load16(row + x * 2), h);
        break;
      case 24:
        out[x] = MakeArgb(255, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        break;
      default:
        out[x] = MaskedPixel(Load32(row + x * 4), h);
        break;
    }
  }
}

// Writers that know nothing of alpha leave its byte 0 everywhere.
void OpaqueWhenAllClear(ArgbImage& image) {
  // One pixel with non-zero alpha is enough to keep the whole channel as stored.
  if (std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t c) { return AlphaOf(c) != 0; })) return;
  for (uint32_t& c : image.pixels) c |= 0xFF000000u;
}

}  // namespace

d3d::Result ReadBmp(const uint8_t* data, size_t size, bool headerOnly, LevelImage& image, ImageInfo& info) {
  Header h;
  d3d::Result result = ParseHeader(data, size, h);
  if (d3d::Failed(result)) return result;
  result = CheckHeader(h);
  if (d3d::Failed(result)) return result;
  // 16-bit files whose bit fields include alpha also get the layout with alpha.
  const d3d::Format format = h.bits >= 16 && h.masks[3] ? d3d::FMT_A8R8G8B8 : d3d::FMT_X8R8G8B8;
  info = ImageInfo{h.width, h.height, 1, format, IFF_BMP};
  if (headerOnly) return d3d::OK;

  bool paletteComplete = true;
  const std::vector<uint32_t> palette =
      h.bits <= 8 ? ReadPalette(data, size, h, paletteComplete) : std::vector<uint32_t>();
  if (!paletteComplete) return ImageError("BMP: palette is cut short");
  // Rows are padded to whole 32-bit words.
  const size_t rowBytes = (size_t{h.width} * h.bits + 31) / 32 * 4;
  // Dividing the remaining bytes by the row size avoids a product that could overflow, and the
  // offset test first keeps the subtraction from wrapping. A 24-bit row 3 pixels wide has 72 bits,
  // padded to 12 bytes.
  if (h.pixelOffset > size || (size - h.pixelOffset) / rowBytes < h.height) {
    return ImageError("BMP: pixel data is cut short");
  }
  ArgbImage argb(h.width, h.height);
  for (uint32_t row = 0; row < h.height; ++row) {
    // In a bottom-up file of height 4, stored row 0 becomes image row 3.
    const uint32_t y = h.topRowFirst ? row : h.height - 1 - row;
    ReadRow(data + h.pixelOffset + size_t{row} * rowBytes, h, palette, &argb.At(0, y));
  }
  if (format == d3d::FMT_A8R8G8B8) OpaqueWhenAllClear(argb);
  image = LevelImage{format, h.width, h.height, {EncodeLevel(format, argb)}};
  return d3d::OK;
}

}  // namespace d3dx
