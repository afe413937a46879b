#include "platform/d3dx/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/d3dx/Argb.h"
#include "platform/d3dx/D3dxTypes.h"

namespace d3dx {

namespace {

uint32_t FilterKind(uint32_t filter) { return filter == DEFAULT ? FILTER_TRIANGLE : (filter & 0xFF); }

ArgbImage CutOrPad(const ArgbImage& source, uint32_t width, uint32_t height) {
  ArgbImage out(width, height);
  const uint32_t w = std::min(width, source.width), h = std::min(height, source.height);
  for (uint32_t y = 0; y < h; ++y) {
    std::copy_n(source.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * source.width), w,
                out.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * width));
  }
  return out;
}

// The source pixel whose area holds the target pixel's centre.
uint32_t Nearest(uint32_t target, uint32_t targetSize, uint32_t sourceSize) {
  return static_cast<uint32_t>((uint64_t{target} * 2 + 1) * sourceSize / (uint64_t{targetSize} * 2));
}

ArgbImage Point(const ArgbImage& source, uint32_t width, uint32_t height) {
  ArgbImage out(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sy = Nearest(y, height, source.height);
    for (uint32_t x = 0; x < width; ++x) out.At(x, y) = source.At(Nearest(x, width, source.width), sy);
  }
  return out;
}

// The source pixels one target pixel is made of along one axis, with their weights.
struct Taps {
  uint32_t first = 0;
  std::vector<float> weights;
};

// Pixel centres sit at half-integers. The box weighs each source pixel by how much of it
// the target pixel covers; the tent spans one source pixel on either side when enlarging,
// one target pixel when shrinking. Pixels past the edges repeat the edge pixel.
std::vector<Taps> AxisTaps(uint32_t sourceSize, uint32_t targetSize, bool box) {
  const double scale = double(sourceSize) / targetSize;
  const double radius = box ? scale / 2 : std::max(scale, 1.0);
  std::vector<Taps> axis(targetSize);
  for (uint32_t t = 0; t < targetSize; ++t) {
    const double centre = (t + 0.5) * scale;
    const int64_t lo = static_cast<int64_t>(std::floor(centre - radius));
    const int64_t hi = static_cast<int64_t>(std::ceil(centre + radius));
    std::vector<double> weights(static_cast<size_t>(hi - lo), 0.0);
    double total = 0;
    for (int64_t s = lo; s < hi; ++s) {
      const double w = box ? std::max(0.0, std::min<double>(s + 1, centre + radius) - std::max<double>(s, centre - radius))
                           : std::max(0.0, 1 - std::abs(s + 0.5 - centre) / radius);
      weights[static_cast<size_t>(s - lo)] = w;
      total += w;
    }
    // Edge pixels repeat: taps outside the source fold onto the first or last pixel.
    const auto clamp = [&](int64_t s) { return static_cast<uint32_t>(std::clamp<int64_t>(s, 0, sourceSize - 1)); };
    Taps& taps = axis[t];
    taps.first = clamp(lo);
    taps.weights.assign(clamp(hi - 1) - taps.first + 1, 0.0f);
    for (int64_t s = lo; s < hi; ++s) {
      taps.weights[clamp(s) - taps.first] += static_cast<float>(weights[static_cast<size_t>(s - lo)] / total);
    }
  }
  return axis;
}

using Channels = std::array<float, 4>;

Channels Unpack(uint32_t c) {
  return {float(BlueOf(c)), float(GreenOf(c)), float(RedOf(c)), float(AlphaOf(c))};
}

uint32_t Pack(const Channels& c) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(std::clamp(std::lround(c[i]), 0L, 255L)) << (8 * i);
  return out;
}

// Rows are scaled first, then columns. The four channels are filtered apart from each
// other, alpha included: the images are not premultiplied.
ArgbImage Filtered(const ArgbImage& source, uint32_t width, uint32_t height, bool box) {
  const std::vector<Taps> across = AxisTaps(source.width, width, box);
  const std::vector<Taps> down = AxisTaps(source.height, height, box);
  std::vector<Channels> rows(size_t{width} * source.height);
  for (uint32_t y = 0; y < source.height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      Channels sum{};
      for (size_t k = 0; k < across[x].weights.size(); ++k) {
        const Channels c = Unpack(source.At(across[x].first + static_cast<uint32_t>(k), y));
        for (int i = 0; i < 4; ++i) sum[i] += c[i] * across[x].weights[k];
      }
      rows[size_t{y} * width + x] = sum;
    }
  }
  ArgbImage out(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      Channels sum{};
      for (size_t k = 0; k < down[y].weights.size(); ++k) {
        const Channels& c = rows[(down[y].first + k) * width + x];
        for (int i = 0; i < 4; ++i) sum[i] += c[i] * down[y].weights[k];
      }
      out.At(x, y) = Pack(sum);
    }
  }
  return out;
}

}  // namespace

bool IsValidFilter(uint32_t filter) {
  const uint32_t kind = FilterKind(filter);
  return kind >= FILTER_NONE && kind <= FILTER_BOX;
}

ArgbImage Resample(const ArgbImage& source, uint32_t width, uint32_t height, uint32_t filter) {
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return ArgbImage(width, height);
  if (width == source.width && height == source.height) return source;
  switch (FilterKind(filter)) {
    case FILTER_NONE:
      return CutOrPad(source, width, height);
    case FILTER_POINT:
      return Point(source, width, height);
    case FILTER_BOX:
      return Filtered(source, width, height, true);
    default:
      return Filtered(source, width, height, false);
  }
}

ArgbImage NextMipLevel(const ArgbImage& level, uint32_t filter) {
  return Resample(level, std::max(level.width / 2, 1u), std::max(level.height / 2, 1u), filter);
}

uint32_t FullChainLength(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

}  // namespace d3dx
