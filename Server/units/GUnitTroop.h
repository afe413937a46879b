#pragma once
// What a unit asks of the troop that holds it (its parent object): the troop's speed, how far
// its centre is from its target and which way it faces. The troop's goods and its AI state are
// reached through GObj (GetRepository, GetAIState).

#include "core/CVector.h"

class GObj;

class GUnitTroop {
 public:
  virtual ~GUnitTroop() = default;
  // The speed the troop moves at now.
  virtual float GetTroopSpeed() const = 0;
  // The horizontal distance from the troop's centre to its target point.
  virtual float GetDistanceToTarget() const = 0;
  // The troop's facing direction (not necessarily of unit length).
  virtual CVector GetTroopDirection() const = 0;

  // The troop of a parent object, null when the object is none or no troop.
  static GUnitTroop* Of(GObj* object);
};
