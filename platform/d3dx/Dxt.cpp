#include "platform/d3dx/Dxt.h"

#include <stb/stb_dxt.h>

#include <cstring>

#include "platform/d3dx/Argb.h"

namespace d3dx {

namespace {

// 5:6:5 to 8-bit channels, the top bits repeated into the bottom ones.
void Expand565(uint32_t c, uint32_t rgb[3]) {
  const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  rgb[0] = (r << 3) | (r >> 2);
  rgb[1] = (g << 2) | (g >> 4);
  rgb[2] = (b << 3) | (b >> 2);
}

// The colour half of every block. DXT1 with c0 <= c1 has three colours and transparent
// black; the colour half of DXT3 and DXT5 always has four.
void DecodeColors(const uint8_t* block, bool fourAlways, uint32_t pixels[16]) {
  const uint32_t c0 = Load16(block), c1 = Load16(block + 2);
  uint32_t e0[3], e1[3];
  Expand565(c0, e0);
  Expand565(c1, e1);
  uint32_t palette[4];
  palette[0] = MakeArgb(255, e0[0], e0[1], e0[2]);
  palette[1] = MakeArgb(255, e1[0], e1[1], e1[2]);
  if (fourAlways || c0 > c1) {
    palette[2] = MakeArgb(255, (2 * e0[0] + e1[0]) / 3, (2 * e0[1] + e1[1]) / 3, (2 * e0[2] + e1[2]) / 3);
    palette[3] = MakeArgb(255, (e0[0] + 2 * e1[0]) / 3, (e0[1] + 2 * e1[1]) / 3, (e0[2] + 2 * e1[2]) / 3);
  } else {
    palette[2] = MakeArgb(255, (e0[0] + e1[0]) / 2, (e0[1] + e1[1]) / 2, (e0[2] + e1[2]) / 2);
    palette[3] = 0;
  }
  const uint32_t indices = Load32(block + 4);
  for (int i = 0; i < 16; ++i) pixels[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlpha(uint32_t& pixel, uint32_t alpha) { pixel = (pixel & 0x00FFFFFFu) | (alpha << 24); }

void DecodeExplicitAlpha(const uint8_t* block, uint32_t pixels[16]) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t a4 = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
    SetAlpha(pixels[i], a4 * 17);
  }
}

// Two end points and 3-bit codes: six steps between them when a0 > a1, otherwise four
// steps plus 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t pixels[16]) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t palette[8] = {a0, a1};
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  uint64_t codes = 0;
  for (int i = 0; i < 6; ++i) codes |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) SetAlpha(pixels[i], palette[(codes >> (3 * i)) & 7]);
}

void EncodeExplicitAlpha(const uint32_t pixels[16], uint8_t* block) {
  std::memset(block, 0, 8);
  for (int i = 0; i < 16; ++i) block[i / 2] |= static_cast<uint8_t>((pixels[i] >> 28) << ((i & 1) * 4));
}

}  // namespace

uint32_t DxtBlockBytes(d3d::Format format) { return format == d3d::FMT_DXT1 ? 8 : 16; }

void DecodeDxtBlock(d3d::Format format, const uint8_t* block, uint32_t pixels[16]) {
  if (format == d3d::FMT_DXT1) {
    DecodeColors(block, false, pixels);
    return;
  }
  DecodeColors(block + 8, true, pixels);
  if (format == d3d::FMT_DXT3) {
    DecodeExplicitAlpha(block, pixels);
  } else {
    DecodeInterpolatedAlpha(block, pixels);
  }
}

void EncodeDxtBlock(d3d::Format format, const uint32_t pixels[16], uint8_t* block) {
  // stb_dxt reads red, green, blue, alpha bytes, four-byte aligned.
  alignas(4) uint8_t rgba[64];
  for (int i = 0; i < 16; ++i) {
    rgba[i * 4 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(pixels[i] >> 24);
  }
  if (format == d3d::FMT_DXT5) {
    stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
    return;
  }
  if (format == d3d::FMT_DXT3) {
    EncodeExplicitAlpha(pixels, block);
    block += 8;
  }
  stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
}

}  // namespace d3dx
