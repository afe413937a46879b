// The fog of war: a byte per fog cell of 80 x 80 units, 0 = unseen, raised around the
// revealing units; only a reset lowers it, when the game client stamps its units anew.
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
  const float fx = x * 0.25f;
  const float fy = y * 0.25f;
  const int f = FogPerSide();
  // A circle that misses the map reveals nothing; so does a point that is not a number. What
  // is left converts safely.
  const float reach = static_cast<float>(r) + 1.0f;
  const float side = static_cast<float>(f);
  if (!(fx > -reach && fx < side + reach && fy > -reach && fy < side + reach)) return;
  // The 16.16 step that maps the 2 r cells across onto the table's 64 entries.
  const int32_t step = 0x400000 / (2 * r);
  const float cornerX = std::ceil(fx) - fx;
  const float cornerY = std::ceil(fy) - fy;
  const auto offset = static_cast<int32_t>(std::sqrt(cornerY * cornerY + cornerX * cornerX) * 65536.0f);
  const int baseJ = static_cast<int>(fy) - r;
  const int baseI = static_cast<int>(fx) - r;
  // Only the cells on the map are visited, however large the radius.
  for (int k = std::max(0, -baseJ); k < 2 * r && baseJ + k < f; ++k) {
    const int j = baseJ + k;
    const int row = (k * step) >> 16;
    for (int l = std::max(0, -baseI); l < 2 * r && baseI + l < f; ++l) {
      const int i = baseI + l;
      const int column = (l * step) >> 16;
      const int32_t value = std::max(0, m_visibilityFalloff[row * kFalloffSide + column] - offset) >> 16;
      uint8_t& cell = m_fogOfWar[static_cast<size_t>(i + j * f)];
      cell = static_cast<uint8_t>(std::max<int32_t>(cell, value));
    }
  }
}

void Landscape::ResetFogOfWar() { std::fill(m_fogOfWar.begin(), m_fogOfWar.end(), uint8_t{0}); }

uint8_t Landscape::GetFogOfWar(float x, float y) const {
  if (m_fogOfWar.empty()) return 0;
  const float fx = x / kFogCellUnits;
  const float fy = y / kFogCellUnits;
  const auto f = static_cast<float>(FogPerSide());
  // Written so that NaN fails too: it must never reach the conversion.
  if (!(fx >= 0.0f && fx < f && fy >= 0.0f && fy < f)) return 0;
  return m_fogOfWar[static_cast<size_t>(static_cast<int>(fy) * FogPerSide() + static_cast<int>(fx))];
}
