/*
 * Converts pixels between device formats in memory and 0xAARRGGBB images. Uncompressed formats go
 * through a table of codecs, one pixel at a time, while the DXT formats go through 4 x 4 blocks,
 * so functions that serve both ask IsBlockCompressed before they turn to the table. PackedPitch
 * and RowCount express the same split as sizes, and EncodeLevel uses them to lay out a level
 * without gaps. A format found in neither place decodes to zero pixels and encodes to nothing.
 */
#include "platform/d3dx/PixelFormat.h"

#include <algorithm>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/Dxt.h"

namespace d3dx {

namespace {

// Rec. 709 weights in 1/256ths.
uint32_t Luminance(uint32_t c) { return (54 * RedOf(c) + 183 * GreenOf(c) + 19 * BlueOf(c)) >> 8; }

// The top bits are repeated below, so that 0 stays 0 and 31 becomes 255, where a plain shift would
// stop at 248. 16 gives 128 | 4 = 132, and shifting that right by 3 gives 16 again, so a decoded
// value encodes back unchanged.
uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }
// 17 is 0x11, so the digit is doubled: 0x8 becomes 0x88 and 0xF becomes 0xFF.
uint32_t Widen4(uint32_t v) { return v * 17; }

// How one uncompressed format stores a pixel. read and write handle exactly one pixel of the given
// number of bytes; stepping through rows and columns is left to the caller.
struct Codec {
  d3d::Format format;
  uint32_t bytes;
  bool alpha;
  uint32_t (*read)(const uint8_t* p);
  void (*write)(uint8_t* p, uint32_t c);
};

// Formats without alpha write their unused bits as 1, as a device does for X formats.
const Codec kCodecs[] = {
    {d3d::FMT_A8R8G8B8, 4, true, [](const uint8_t* p) { return Load32(p); },
     [](uint8_t* p, uint32_t c) { Store32(p, c); }},
    {d3d::FMT_X8R8G8B8, 4, false, [](const uint8_t* p) { return Load32(p) | 0xFF000000u; },
     [](uint8_t* p, uint32_t c) { Store32(p, c | 0xFF000000u); }},
    {d3d::FMT_R8G8B8, 3, false, [](const uint8_t* p) { return MakeArgb(255, p[2], p[1], p[0]); },
     [](uint8_t* p, uint32_t c) {
       p[0] = static_cast<uint8_t>(BlueOf(c));
       p[1] = static_cast<uint8_t>(GreenOf(c));
       p[2] = static_cast<uint8_t>(RedOf(c));
     }},
    {d3d::FMT_R5G6B5, 2, false,
     [](const uint8_t* p) {
       const uint32_t v = Load16(p);
       return MakeArgb(255, Widen5(v >> 11), Widen6((v >> 5) & 0x3F), Widen5(v & 0x1F));
     },
     [](uint8_t* p, uint32_t c) { Store16(p, ((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) | (BlueOf(c) >> 3)); }},
    {d3d::FMT_X1R5G5B5, 2, false,
     [](const uint8_t* p) {
       const uint32_t v = Load16(p);
       return MakeArgb(255, Widen5((v >> 10) & 0x1F), Widen5((v >> 5) & 0x1F), Widen5(v & 0x1F));
     },
     [](uint8_t* p, uint32_t c) {
       Store16(p, 0x8000 | ((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3));
     }},
    {d3d::FMT_A1R5G5B5, 2, true,
     [](const uint8_t* p) {
       const uint32_t v = Load16(p);
       return MakeArgb((v & 0x8000) ? 255 : 0, Widen5((v >> 10) & 0x1F), Widen5((v >> 5) & 0x1F), Widen5(v & 0x1F));
     },
     [](uint8_t* p, uint32_t c) {
       // Only the top bit of alpha survives: 128 and up come back as 255, anything lower as 0.
       Store16(p, ((AlphaOf(c) >> 7) << 15) | ((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3));
     }},
    {d3d::FMT_A4R4G4B4, 2, true,
     [](const uint8_t* p) {
       const uint32_t v = Load16(p);
       return MakeArgb(Widen4(v >> 12), Widen4((v >> 8) & 0xF), Widen4((v >> 4) & 0xF), Widen4(v & 0xF));
     },
     [](uint8_t* p, uint32_t c) {
       Store16(p, ((AlphaOf(c) >> 4) << 12) | ((RedOf(c) >> 4) << 8) | ((GreenOf(c) >> 4) << 4) | (BlueOf(c) >> 4));
     }},
    {d3d::FMT_X4R4G4B4, 2, false,
     [](const uint8_t* p) {
       const uint32_t v = Load16(p);
       return MakeArgb(255, Widen4((v >> 8) & 0xF), Widen4((v >> 4) & 0xF), Widen4(v & 0xF));
     },
     [](uint8_t* p, uint32_t c) {
       Store16(p, 0xF000 | ((RedOf(c) >> 4) << 8) | ((GreenOf(c) >> 4) << 4) | (BlueOf(c) >> 4));
     }},
    {d3d::FMT_L8, 1, false, [](const uint8_t* p) { return MakeArgb(255, p[0], p[0], p[0]); },
     [](uint8_t* p, uint32_t c) { p[0] = static_cast<uint8_t>(Luminance(c)); }},
    {d3d::FMT_A8, 1, true, [](const uint8_t* p) { return MakeArgb(p[0], 0, 0, 0); },
     [](uint8_t* p, uint32_t c) { p[0] = static_cast<uint8_t>(AlphaOf(c)); }},
    {d3d::FMT_A8L8, 2, true, [](const uint8_t* p) { return MakeArgb(p[1], p[0], p[0], p[0]); },
     [](uint8_t* p, uint32_t c) {
       // The luminance weights add up to 256, so a grey pixel keeps its exact value.
       p[0] = static_cast<uint8_t>(Luminance(c));
       p[1] = static_cast<uint8_t>(AlphaOf(c));
     }},
};

// Null means either an unknown format or a block-compressed one, so callers test for compression
// first.
const Codec* FindCodec(d3d::Format format) {
  for (const Codec& c : kCodecs) {
    if (c.format == format) return &c;
  }
  return nullptr;
}

ArgbImage DecodeBlocks(d3d::Format format, const uint8_t* bits, int pitch, uint32_t width, uint32_t height) {
  ArgbImage image(width, height);
  const uint32_t blockBytes = DxtBlockBytes(format);
  uint32_t block[16];
  for (uint32_t by = 0; by < RowCount(format, height); ++by) {
    // The row index is made signed before the multiplication, so a negative pitch steps backwards
    // through memory instead of wrapping around.
    const uint8_t* row = bits + static_cast<ptrdiff_t>(by) * pitch;
    for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
      DecodeDxtBlock(format, row + bx * blockBytes, block);
      for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Blocks at the right and bottom edges may reach past the image. At width 5 the second
        // block covers columns 4 to 7, and only column 4 is kept.
        if (x < width && y < height) image.At(x, y) = block[i];
      }
    }
  }
  return image;
}

// Pixels of a block beyond the image repeat its last column and row.
void EncodeBlocks(d3d::Format format, const ArgbImage& image, uint8_t* bits, int pitch) {
  const uint32_t blockBytes = DxtBlockBytes(format);
  uint32_t block[16];
  for (uint32_t by = 0; by < RowCount(format, image.height); ++by) {
    uint8_t* row = bits + static_cast<ptrdiff_t>(by) * pitch;
    for (uint32_t bx = 0; bx < (image.width + 3) / 4; ++bx) {
      for (uint32_t i = 0; i < 16; ++i) {
        // At width 5, columns 5 to 7 of the second block all read column 4. Repeating real pixels
        // brings no foreign colour into the block's fit. Both sides must be above zero, or the
        // subtraction wraps; EncodePixels sees to that.
        const uint32_t x = std::min(bx * 4 + i % 4, image.width - 1), y = std::min(by * 4 + i / 4, image.height - 1);
        block[i] = image.At(x, y);
      }
      EncodeDxtBlock(format, block, row + bx * blockBytes);
    }
  }
}

}  // namespace

bool IsConvertible(d3d::Format format) { return IsBlockCompressed(format) || FindCodec(format) != nullptr; }

bool IsBlockCompressed(d3d::Format format) {
  return format == d3d::FMT_DXT1 || format == d3d::FMT_DXT3 || format == d3d::FMT_DXT5;
}

// Nothing is lost by the change, as both formats hold eight bits each of red, green and blue and
// no alpha.
d3d::Format TextureFormatFor(d3d::Format format) { return format == d3d::FMT_R8G8B8 ? d3d::FMT_X8R8G8B8 : format; }

bool HasAlpha(d3d::Format format) {
  // DXT1 counts as well, since its blocks can mark pixels transparent, although encoding to it
  // keeps colour only.
  if (IsBlockCompressed(format)) return true;
  const Codec* codec = FindCodec(format);
  return codec && codec->alpha;
}

// For compressed formats this is the length of a row of blocks, not of pixels: DXT1 at width 5
// takes two blocks, 16 bytes. An unknown format gives 0.
uint32_t PackedPitch(d3d::Format format, uint32_t width) {
  if (IsBlockCompressed(format)) return std::max((width + 3) / 4, 1u) * DxtBlockBytes(format);
  const Codec* codec = FindCodec(format);
  return codec ? width * codec->bytes : 0;
}

// Rows as the pitch counts them: a compressed level of height 5 has 2, and the small levels at the
// end of a mip chain still fill one whole block.
uint32_t RowCount(d3d::Format format, uint32_t height) {
  return IsBlockCompressed(format) ? std::max((height + 3) / 4, 1u) : height;
}

size_t LevelSize(d3d::Format format, uint32_t width, uint32_t height) {
  // Widened before multiplying, so the product is not cut to 32 bits where size_t is larger. A 5 x
  // 5 DXT1 level takes 16 * 2 = 32 bytes.
  return size_t{PackedPitch(format, width)} * RowCount(format, height);
}

ArgbImage DecodePixels(d3d::Format format, const uint8_t* bits, int pitch, uint32_t width, uint32_t height) {
  if (IsBlockCompressed(format)) return DecodeBlocks(format, bits, pitch, width, height);
  const Codec* codec = FindCodec(format);
  ArgbImage image(width, height);
  // The caller still gets an image of the size asked for, with every pixel zero; IsConvertible
  // tells beforehand whether a format can be read.
  if (!codec) return image;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
    for (uint32_t x = 0; x < width; ++x) image.At(x, y) = codec->read(row + x * codec->bytes);
  }
  return image;
}

void EncodePixels(d3d::Format format, const ArgbImage& image, uint8_t* bits, int pitch) {
  // EncodeBlocks clamps to the last column and row, which an empty image does not have.
  if (image.width == 0 || image.height == 0) return;
  if (IsBlockCompressed(format)) {
    EncodeBlocks(format, image, bits, pitch);
    return;
  }
  const Codec* codec = FindCodec(format);
  // The destination stays untouched for an unknown format.
  if (!codec) return;
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
    for (uint32_t x = 0; x < image.width; ++x) codec->write(row + x * codec->bytes, image.At(x, y));
  }
}

std::vector<uint8_t> EncodeLevel(d3d::Format format, const ArgbImage& image) {
  std::vector<uint8_t> bytes(LevelSize(format, image.width, image.height));
  // The pitch has to be the one LevelSize counted with, or rows would run past the buffer. For an
  // unknown format the buffer is empty and EncodePixels writes nothing.
  EncodePixels(format, image, bytes.data(), static_cast<int>(PackedPitch(format, image.width)));
  return bytes;
}

}  // namespace d3dx
