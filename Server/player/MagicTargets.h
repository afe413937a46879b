#pragma once
// The spells' questions answered by the game's own classes: a unit model's type mask from its
// GUnitModelProperties, a troop model's unit model and lp from its GTroopModelProperties, a
// unit's blocked spells from its record, and a player's leadership from the mage. A model of
// another class, or an object of another class, gets the answer of "none" the interface gives.

#include "Server/gameserver/MagicTargetServices.h"

class MagicTargets final : public MagicTargetServices {
 public:
  int32_t GetUnitTypeMask(int32_t unitModelNum) override;
  int32_t GetTroopUnitModel(int32_t troopModelNum) override;
  int32_t GetTroopLP(int32_t troopModelNum) override;
  int32_t GetBlockedMagicAmount(GObj& unit, int32_t magicModelNum) override;
  int32_t GetUsedLP(GObj& player) override;
  int32_t GetLP(GObj& player) override;
};
