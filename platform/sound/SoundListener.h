#pragma once
// Where the ears are, and how loud a sound at some point of the world reaches each of them.
// The world is seen as the renderer sees it: left-handed, so the listener's right is
// top x front. Loudness falls off linearly between a near and a far distance (world units,
// the scale of the game's camera, which hovers a few hundred units above the ground); the
// side away from the sound keeps a quarter of the level, so a sound hard right is still
// faintly heard on the left.

#include <cstdint>

#include "core/CVector.h"

namespace snd {

// Levels for SDL_mixer's panning: 255 is the full level, 0 silence.
struct StereoGains {
  uint8_t left;
  uint8_t right;
};

class SoundListener {
 public:
  // Inside this distance a sound plays at its full level.
  static constexpr float kNearDistance = 500.0f;
  // From this distance on a sound is silent.
  static constexpr float kFarDistance = 3000.0f;
  // Share of the level that the ear away from the sound loses.
  static constexpr float kPanDepth = 0.75f;

  // front and top need not be unit length or at right angles; when they give no right-hand
  // direction (zero or parallel vectors) sounds are heard centred.
  void Place(const CVector& position, const CVector& front, const CVector& top);
  StereoGains GainsFor(const CVector& source) const;

 private:
  CVector m_position;
  CVector m_right{1.0f, 0.0f, 0.0f};
  bool m_valid = true;
};

}  // namespace snd
