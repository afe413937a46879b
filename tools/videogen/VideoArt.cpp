#include "tools/videogen/VideoArt.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace videogen {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void Put(uint8_t* out, const Rgb& c) {
  out[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 255.0f)));
  out[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 255.0f)));
  out[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 255.0f)));
}

// A ridge line: the height of its crest at column x, shifted sideways by drift.
float Ridge(float base, float x, float drift, float a1, float f1, float a2, float f2) {
  const float u = x + drift;
  return base - a1 * std::sin(u * f1) - a2 * std::sin(u * f2 + 1.3f) - 0.5f * a2 * std::sin(u * f2 * 2.7f);
}

// The castle on the middle ridge: a keep and two towers with battlements. Its walls reach
// down behind the near ridge.
bool InCastle(float x, float y, float ground) {
  struct Block {
    float x0, x1, top;
  };
  const Block blocks[] = {{96, 132, ground - 34}, {88, 98, ground - 46}, {130, 140, ground - 50}, {108, 118, ground - 58}};
  for (const Block& b : blocks) {
    if (x < b.x0 || x >= b.x1 || y < b.top - 4) continue;
    // Battlements: every other 3 pixels stand 4 pixels above the block.
    if (y >= b.top) return true;
    if (static_cast<int>(x - b.x0) / 3 % 2 == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<uint8_t> DrawFrame(int index) {
  const float t = static_cast<float>(index) / static_cast<float>(kFrameCount - 1);
  const float sunX = 206.0f;
  const float sunY = 190.0f - 80.0f * t;
  const float sunRadius = 20.0f;
  const Rgb skyTop = Mix({14, 18, 60}, {40, 70, 140}, t);
  const Rgb skyLow = Mix({200, 96, 60}, {250, 180, 110}, t);
  const Rgb sun = {255, 236, 170};
  const Rgb far = Mix({84, 62, 104}, {110, 96, 140}, t);
  const Rgb mid = Mix({52, 40, 72}, {70, 62, 98}, t);
  const Rgb nearRidge = Mix({24, 20, 36}, {34, 32, 50}, t);

  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      const float x = static_cast<float>(px);
      const float y = static_cast<float>(py);
      Rgb c = Mix(skyTop, skyLow, std::pow(y / 170.0f, 1.6f));
      const float d = std::hypot(x - sunX, y - sunY);
      const float glow = std::exp(-d / 60.0f) * (0.5f + 0.4f * t);
      c = Mix(c, sun, glow);
      if (d < sunRadius) c = sun;
      const float farCrest = Ridge(150, x, 0.3f * index, 14, 0.031f, 8, 0.083f);
      const float midCrest = Ridge(178, x, -0.6f * index, 10, 0.022f, 6, 0.067f);
      const float nearCrest = Ridge(208, x, 1.2f * index, 12, 0.017f, 5, 0.11f);
      if (y >= farCrest) c = Mix(far, skyLow, 0.25f * std::exp(-(y - farCrest) / 12.0f));
      const float castleGround = Ridge(178, 114, -0.6f * index, 10, 0.022f, 6, 0.067f);
      if (y >= midCrest || InCastle(x, y, castleGround)) c = mid;
      if (y >= nearCrest) c = nearRidge;
      uint8_t* out = &rgb[(static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)) * 3];
      Put(out, c);
    }
  }
  return rgb;
}

std::vector<uint8_t> DrawCreditsFrame(int index) {
  constexpr int kLineHeight = 18;
  constexpr float kRollSpeed = 3.0f;  // pixels a frame
  const float roll = kRollSpeed * static_cast<float>(index);
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int py = 0; py < kHeight; ++py) {
    // Rows of the rolling sheet: a line of 8 pixels, then a gap; each line its own width.
    const float sheetY = static_cast<float>(py) + roll;
    const int line = static_cast<int>(sheetY) / kLineHeight;
    const bool inLine = static_cast<int>(sheetY) % kLineHeight < 8;
    const float halfWidth = 40.0f + 25.0f * std::sin(static_cast<float>(line) * 2.3f) + (line % 4 == 0 ? 30.0f : 0.0f);
    for (int px = 0; px < kWidth; ++px) {
      const float x = static_cast<float>(px);
      Rgb c = Mix({6, 8, 24}, {24, 30, 64}, static_cast<float>(py) / kHeight);
      // The lines fade in at the bottom and out at the top.
      const float edge = std::min(static_cast<float>(py), static_cast<float>(kHeight - py)) / 40.0f;
      if (inLine && std::abs(x - kWidth / 2.0f) < halfWidth) c = Mix(c, {236, 220, 170}, std::min(edge, 1.0f));
      uint8_t* out = &rgb[(static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)) * 3];
      Put(out, c);
    }
  }
  return rgb;
}

std::vector<int16_t> SoundChunk(int index) {
  // A, E and C sharp over a low A, each voice slightly detuned against a twin for a slow beat.
  static constexpr double kTones[] = {110.0, 220.0, 329.63, 277.18 * 2.0};
  static constexpr double kLevels[] = {0.30, 0.22, 0.16, 0.09};
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kPeak = 9000.0;
  const double total = static_cast<double>(kFrameCount) * kSamplesPerFrame;
  std::vector<int16_t> chunk(kSamplesPerFrame);
  for (int i = 0; i < kSamplesPerFrame; ++i) {
    const double n = static_cast<double>(index) * kSamplesPerFrame + i;
    const double t = n / kSampleRate;
    const double envelope = std::min({1.0, n / (0.8 * kSampleRate), (total - n) / (0.6 * kSampleRate)});
    double value = 0.0;
    for (size_t v = 0; v < std::size(kTones); ++v) {
      value += kLevels[v] * 0.5 * (std::sin(2.0 * kPi * kTones[v] * t) + std::sin(2.0 * kPi * (kTones[v] + 0.7) * t));
    }
    chunk[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(kPeak * envelope * value));
  }
  return chunk;
}

}  // namespace videogen
