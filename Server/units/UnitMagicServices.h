#pragma once
// What a unit asks of the spells it casts with a strike, shoots or releases when it dies: may
// the spell model act on the target, and the launch of a spell object the container has made.
// The spells live in a later library, which installs the answers while it lives; tests install
// their own. Without one no spell may be cast and none is launched.

#include <cstdint>

#include "core/CVector.h"

class GObj;

class UnitMagicServices {
 public:
  virtual ~UnitMagicServices() = default;
  // Whether the caster may cast the spell model on the target: the spell's target groups and
  // relations, and no blocking spell on the target (or on its troop, for a spell that extends
  // to the troop).
  virtual bool CanCastOn(int32_t spellModelNum, GObj& caster, GObj& target) = 0;
  // Launches the spell from the point at the object: a flying spell flies at it, a spell that
  // acts on chosen objects takes it. False for an object that is neither.
  virtual bool LaunchAt(GObj& spell, const CVector& from, GObj& target) = 0;
  // Launches a flying spell from the point to the point; false for any other object.
  virtual bool LaunchTo(GObj& spell, const CVector& from, const CVector& to) = 0;
};

// The process-wide services, null when none is installed. The caller keeps them alive while set.
void SetUnitMagicServices(UnitMagicServices* services);
UnitMagicServices* GetUnitMagicServices();
