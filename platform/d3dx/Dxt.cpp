#include "platform/d3dx/Dxt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/d3dx/Argb.h"

namespace d3dx {

namespace {

// 5:6:5 to 8-bit channels, the top bits repeated into the bottom ones.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
uint32_t Expand565(uint32_t c) {
  return MakeArgb(255, Expand5((c >> 11) & 0x1F), Expand6((c >> 5) & 0x3F), Expand5(c & 0x1F));
}

// (wa * a + wb * b) / (wa + wb) per colour channel, opaque.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
  const auto channel = [&](uint32_t shift) {
    return (wa * ((a >> shift) & 0xFF) + wb * ((b >> shift) & 0xFF)) / (wa + wb);
  };
  return MakeArgb(255, channel(16), channel(8), channel(0));
}

// The four colours of a colour half. DXT1 with c0 <= c1 has three colours and transparent
// black; the colour half of DXT3 and DXT5 always has four.
std::array<uint32_t, 4> ColourPalette(uint32_t c0, uint32_t c1, bool fourAlways) {
  const uint32_t e0 = Expand565(c0), e1 = Expand565(c1);
  if (fourAlways || c0 > c1) return {e0, e1, Mix(e0, e1, 2, 1), Mix(e0, e1, 1, 2)};
  return {e0, e1, Mix(e0, e1, 1, 1), 0};
}

// Six steps between the ends when a0 > a1, otherwise four steps plus 0 and 255.
std::array<uint32_t, 8> AlphaPalette(uint32_t a0, uint32_t a1) {
  std::array<uint32_t, 8> palette{a0, a1};
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  return palette;
}

void DecodeColours(const uint8_t* block, bool fourAlways, uint32_t pixels[16]) {
  const std::array<uint32_t, 4> palette = ColourPalette(Load16(block), Load16(block + 2), fourAlways);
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

void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t pixels[16]) {
  const std::array<uint32_t, 8> palette = AlphaPalette(block[0], block[1]);
  uint64_t codes = 0;
  for (int i = 0; i < 6; ++i) codes |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) SetAlpha(pixels[i], palette[(codes >> (3 * i)) & 7]);
}

void EncodeExplicitAlpha(const uint32_t pixels[16], uint8_t* block) {
  std::memset(block, 0, 8);
  for (int i = 0; i < 16; ++i) block[i / 2] |= static_cast<uint8_t>((pixels[i] >> 28) << ((i & 1) * 4));
}

int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// A colour half: the two ends, the indices, and how far the decoded pixels are off.
struct ColourFit {
  uint32_t c0 = 0, c1 = 0, indices = 0;
  int error = 0;
};

// The nearest of the four colours for each pixel, with c0 > c1 so that all four exist;
// equal ends have one colour.
ColourFit FitIndices(uint32_t c0, uint32_t c1, const uint32_t pixels[16]) {
  ColourFit fit;
  fit.c0 = std::max(c0, c1);
  fit.c1 = std::min(c0, c1);
  const std::array<uint32_t, 4> palette = ColourPalette(fit.c0, fit.c1, true);
  const int codes = fit.c0 == fit.c1 ? 1 : 4;
  for (int i = 0; i < 16; ++i) {
    int best = 0, bestError = Distance(pixels[i], palette[0]);
    for (int code = 1; code < codes; ++code) {
      const int error = Distance(pixels[i], palette[static_cast<size_t>(code)]);
      if (error < bestError) {
        best = code;
        bestError = error;
      }
    }
    fit.indices |= static_cast<uint32_t>(best) << (2 * i);
    fit.error += bestError;
  }
  return fit;
}

uint32_t Quantise(double value, uint32_t max) {
  return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 255.0) * max / 255.0));
}

uint32_t To565(const std::array<double, 3>& rgb) {
  return (Quantise(rgb[0], 31) << 11) | (Quantise(rgb[1], 63) << 5) | Quantise(rgb[2], 31);
}

std::array<double, 3> Channels(uint32_t c) { return {double(RedOf(c)), double(GreenOf(c)), double(BlueOf(c))}; }

// Ends for one value of a channel that the decoder's 2:1 mix brings closest to it: where
// the value falls between two steps of the channel, a mix of the two lands nearer.
std::array<uint32_t, 2> SolidEnds(uint32_t value, uint32_t bits) {
  const uint32_t max = (1u << bits) - 1;
  const auto expand = [bits](uint32_t v) { return bits == 5 ? Expand5(v) : Expand6(v); };
  std::array<uint32_t, 2> best{0, 0};
  int bestError = 1 << 20;
  for (uint32_t a = 0; a <= max; ++a) {
    for (uint32_t b = 0; b <= max; ++b) {
      const int error = std::abs(static_cast<int>((2 * expand(a) + expand(b)) / 3) - static_cast<int>(value));
      if (error < bestError || (error == bestError && a == b && best[0] != best[1])) {
        best = {a, b};
        bestError = error;
      }
    }
  }
  return best;
}

struct SolidTables {
  std::array<std::array<uint32_t, 2>, 256> five, six;
  SolidTables() {
    for (uint32_t v = 0; v < 256; ++v) {
      five[v] = SolidEnds(v, 5);
      six[v] = SolidEnds(v, 6);
    }
  }
};

// One colour: every pixel takes the 2:1 mix of ends chosen per channel.
ColourFit SolidFit(uint32_t colour, const uint32_t pixels[16]) {
  static const SolidTables tables;
  const auto& r = tables.five[RedOf(colour)];
  const auto& g = tables.six[GreenOf(colour)];
  const auto& b = tables.five[BlueOf(colour)];
  const uint32_t c0 = (r[0] << 11) | (g[0] << 5) | b[0], c1 = (r[1] << 11) | (g[1] << 5) | b[1];
  return FitIndices(c0, c1, pixels);
}

// The ends at the extremes of the pixels along their main axis of spread.
ColourFit PrincipalFit(const uint32_t pixels[16]) {
  std::array<double, 3> mean{};
  for (int i = 0; i < 16; ++i) {
    const auto c = Channels(pixels[i]);
    for (int k = 0; k < 3; ++k) mean[k] += c[k] / 16;
  }
  double cov[3][3] = {};
  for (int i = 0; i < 16; ++i) {
    const auto c = Channels(pixels[i]);
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) cov[j][k] += (c[j] - mean[j]) * (c[k] - mean[k]);
    }
  }
  std::array<double, 3> axis{1, 1, 1};
  for (int round = 0; round < 8; ++round) {
    std::array<double, 3> next{};
    for (int j = 0; j < 3; ++j) next[j] = cov[j][0] * axis[0] + cov[j][1] * axis[1] + cov[j][2] * axis[2];
    const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
    if (length < 1e-9) break;
    for (int j = 0; j < 3; ++j) axis[j] = next[j] / length;
  }
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 16; ++i) {
    const auto c = Channels(pixels[i]);
    const double t = (c[0] - mean[0]) * axis[0] + (c[1] - mean[1]) * axis[1] + (c[2] - mean[2]) * axis[2];
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  std::array<double, 3> a{}, b{};
  for (int k = 0; k < 3; ++k) {
    a[k] = mean[k] + axis[k] * hi;
    b[k] = mean[k] + axis[k] * lo;
  }
  return FitIndices(To565(a), To565(b), pixels);
}

// Where each code puts a pixel between c0 (0) and c1 (1).
constexpr double kCodePlace[4] = {0, 1, 1.0 / 3, 2.0 / 3};

// The ends that, for the indices chosen, bring the pixels closest (least squares).
ColourFit Refine(const ColourFit& fit, const uint32_t pixels[16]) {
  double aa = 0, ab = 0, bb = 0;
  std::array<double, 3> ax{}, bx{};
  for (int i = 0; i < 16; ++i) {
    const double t = kCodePlace[(fit.indices >> (2 * i)) & 3], s = 1 - t;
    const auto c = Channels(pixels[i]);
    aa += s * s;
    ab += s * t;
    bb += t * t;
    for (int k = 0; k < 3; ++k) {
      ax[k] += s * c[k];
      bx[k] += t * c[k];
    }
  }
  const double det = aa * bb - ab * ab;
  if (std::abs(det) < 1e-9) return fit;
  std::array<double, 3> a{}, b{};
  for (int k = 0; k < 3; ++k) {
    a[k] = (ax[k] * bb - bx[k] * ab) / det;
    b[k] = (bx[k] * aa - ax[k] * ab) / det;
  }
  const ColourFit refined = FitIndices(To565(a), To565(b), pixels);
  return refined.error < fit.error ? refined : fit;
}

void EncodeColours(const uint32_t pixels[16], uint8_t* block) {
  const bool solid = std::all_of(pixels, pixels + 16, [&](uint32_t c) { return ((c ^ pixels[0]) & 0xFFFFFF) == 0; });
  ColourFit fit = solid ? SolidFit(pixels[0], pixels) : PrincipalFit(pixels);
  for (int round = 0; round < 2 && !solid; ++round) fit = Refine(fit, pixels);
  Store16(block, fit.c0);
  Store16(block + 2, fit.c1);
  Store32(block + 4, fit.indices);
}

// The ends are the lowest and highest alpha, with the six steps between them.
void EncodeInterpolatedAlpha(const uint32_t pixels[16], uint8_t* block) {
  uint32_t lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min(lo, AlphaOf(pixels[i]));
    hi = std::max(hi, AlphaOf(pixels[i]));
  }
  const std::array<uint32_t, 8> palette = AlphaPalette(hi, lo);
  uint64_t codes = 0;
  for (int i = 0; i < 16 && hi > lo; ++i) {
    uint64_t best = 0;
    for (uint64_t code = 1; code < 8; ++code) {
      const int a = static_cast<int>(AlphaOf(pixels[i]));
      if (std::abs(static_cast<int>(palette[code]) - a) < std::abs(static_cast<int>(palette[best]) - a)) best = code;
    }
    codes |= best << (3 * i);
  }
  block[0] = static_cast<uint8_t>(hi);
  block[1] = static_cast<uint8_t>(lo);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(codes >> (8 * i));
}

}  // namespace

uint32_t DxtBlockBytes(d3d::Format format) { return format == d3d::FMT_DXT1 ? 8 : 16; }

void DecodeDxtBlock(d3d::Format format, const uint8_t* block, uint32_t pixels[16]) {
  if (format == d3d::FMT_DXT1) {
    DecodeColours(block, false, pixels);
    return;
  }
  DecodeColours(block + 8, true, pixels);
  if (format == d3d::FMT_DXT3) {
    DecodeExplicitAlpha(block, pixels);
  } else {
    DecodeInterpolatedAlpha(block, pixels);
  }
}

void EncodeDxtBlock(d3d::Format format, const uint32_t pixels[16], uint8_t* block) {
  if (format == d3d::FMT_DXT3) EncodeExplicitAlpha(pixels, block);
  if (format == d3d::FMT_DXT5) EncodeInterpolatedAlpha(pixels, block);
  EncodeColours(pixels, format == d3d::FMT_DXT1 ? block : block + 8);
}

}  // namespace d3dx
