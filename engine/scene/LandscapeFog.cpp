// The fog of war: a byte per fog cell of 80 x 80 units, 0 = never seen, raised around the
// revealing units and never lowered while the level lasts.
#include <algorithm>
#include <cmath>

#include "engine/scene/Landscape.h"

namespace {

constexpr float kFullRadius = 20.0f;
constexpr float kFalloffRadius = 32.0f;
constexpr float kFogCellUnits = 80.0f;

}  // namespace

void Landscape::FillVisibilityFalloff() {
  const int half = kFalloffSide / 2;
  for (int a = -half; a < half; ++a) {
    for (int b = -half; b < half; ++b) {
      const float d = std::sqrt(static_cast<float>(a * a + b * b));
      float level = 0.0f;
      if (d < kFullRadius) {
        level = 255.0f;
      } else if (d <= kFalloffRadius) {
        level = std::clamp((kFalloffRadius - d) * 255.0f * (1.0f / 12.0f), 0.0f, 255.0f);
      }
      m_visibilityFalloff[(a + half) * kFalloffSide + (b + half)] = static_cast<int32_t>(level * 65536.0f);
    }
  }
}

void Landscape::RevealFogOfWar(float x, float y, int radius) {
  const int r = radius / 4;
  if (r <= 0 || m_fogOfWar.empty()) return;
  // The 16.16 step that maps the 2 r cells across onto the table's 64 entries.
  const int32_t step = 0x400000 / (2 * r);
  const float fx = x * 0.25f;
  const float fy = y * 0.25f;
  const float cornerX = std::ceil(fx) - fx;
  const float cornerY = std::ceil(fy) - fy;
  const auto offset = static_cast<int32_t>(std::sqrt(cornerY * cornerY + cornerX * cornerX) * 65536.0f);
  const int f = FogPerSide();
  const int baseJ = static_cast<int>(fy) - r;
  const int baseI = static_cast<int>(fx) - r;
  for (int k = 0; k < 2 * r; ++k) {
    const int j = baseJ + k;
    if (j < 0 || j >= f) continue;
    const int row = (k * step) >> 16;
    for (int l = 0; l < 2 * r; ++l) {
      const int i = baseI + l;
      if (i < 0 || i >= f) continue;
      const int column = (l * step) >> 16;
      const int32_t value = std::max(0, m_visibilityFalloff[row * kFalloffSide + column] - offset) >> 16;
      uint8_t& cell = m_fogOfWar[static_cast<size_t>(i + j * f)];
      cell = static_cast<uint8_t>(std::max<int32_t>(cell, value));
    }
  }
}

uint8_t Landscape::GetFogOfWar(float x, float y) const {
  if (m_fogOfWar.empty()) return 0;
  const float fx = x / kFogCellUnits;
  const float fy = y / kFogCellUnits;
  const auto f = static_cast<float>(FogPerSide());
  if (fx < 0.0f || fx >= f || fy < 0.0f || fy >= f) return 0;
  return m_fogOfWar[static_cast<size_t>(static_cast<int>(fy) * FogPerSide() + static_cast<int>(fx))];
}
