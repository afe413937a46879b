#pragma once
// What the player's mage uses of the profile its client attached: the game complexity, which
// sets the experience rate, and the objects that applying the profile created. The profile
// implements it; the player never owns it.

#include <cstdint>

#include "core/CVector.h"

class GObj;

class PlayerProfileLink {
 public:
  // 0 hard, 1 low.
  virtual int32_t GetGameComplexity() const = 0;
  // The objects made by the last application of a level, in creation order.
  virtual int32_t GetCreatedObjectCount() const = 0;
  // None for an index out of range.
  virtual GObj* GetCreatedObject(int32_t index) const = 0;
  // Places the troops among the created objects on a circle around the centre.
  virtual void MoveProfileObjects(GObj* player, const CVector& centre, float radius) = 0;

 protected:
  ~PlayerProfileLink() = default;
};
