#pragma once
// The units' spells answered by the spells' own classes: whether a spell model may act on a
// target (its record's target groups and relations, and the blocking spells of the target's
// unit or troop), and the launch of a GFlyMagic or GSelectMagic that a unit has made.

#include "Server/units/UnitMagicServices.h"

class UnitSpells final : public UnitMagicServices {
 public:
  bool CanCastOn(int32_t spellModelNum, GObj& caster, GObj& target) override;
  bool LaunchAt(GObj& spell, const CVector& from, GObj& target) override;
  bool LaunchTo(GObj& spell, const CVector& from, const CVector& to) override;
};
