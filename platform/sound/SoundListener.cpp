/*
 * Turns a sound's place in the world into a level for each ear, combining a falloff over distance
 * with how far the sound lies along the right-hand direction that Place worked out beforehand.
 */
#include "platform/sound/SoundListener.h"

#include <algorithm>
#include <cmath>

namespace snd {

namespace {

bool IsFinite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

uint8_t ToLevel(float gain) { return static_cast<uint8_t>(std::lround(std::clamp(gain, 0.0f, 1.0f) * 255.0f)); }

float Attenuation(float distance) {
  if (distance <= SoundListener::kNearDistance) return 1.0f;
  if (distance >= SoundListener::kFarDistance) return 0.0f;
  // Halfway, at 1750, this gives 1250 / 2500 = 0.5.
  return (SoundListener::kFarDistance - distance) / (SoundListener::kFarDistance - SoundListener::kNearDistance);
}

}  // namespace

void SoundListener::Place(const CVector& position, const CVector& front, const CVector& top) {
  m_valid = IsFinite(position) && IsFinite(front) && IsFinite(top);
  m_position = position;
  m_right = CVector::Cross(top, front).normalized();
}

StereoGains SoundListener::GainsFor(const CVector& source) const {
  // NaN or infinite input ends as silence here, before it can reach the rounding in ToLevel.
  if (!m_valid || !IsFinite(source)) return {0, 0};
  CVector offset = source - m_position;
  float distance = offset.length();
  float level = Attenuation(distance);
  // -1 fully left, +1 fully right; a sound at the ears has no side.
  float side = distance > 0.001f ? std::clamp(dot(offset, m_right) / distance, -1.0f, 1.0f) : 0.0f;
  // For a source hard right at 1750, side is 1: left is 0.5 * 0.25 = 0.125, sent as 32, and right
  // is 0.5, sent as 128.
  float left = level * (1.0f - kPanDepth * std::max(0.0f, side));
  float right = level * (1.0f - kPanDepth * std::max(0.0f, -side));
  return {ToLevel(left), ToLevel(right)};
}

}  // namespace snd
