#pragma once
// What spells ask of the unit, troop and player classes beyond what every game object
// answers: a unit model's type mask, a troop model's unit model and lp, a unit's record of
// blocked spells, and a player's leadership. The unit library's records and objects and the
// player's mage answer it (MagicTargets, installed by the player library's server part while
// it lives); tests install their own. Without one every unit model has the mask 0 (it passes
// every target group), a troop model has no unit model and costs no lp, no unit carries a
// blocked spell and a player has no lp to spare.

#include <cstdint>

class GObj;

class MagicTargetServices {
 public:
  virtual ~MagicTargetServices() = default;
  // The race, group and profession bits of a unit model (TYPE_, GROUP_, PROF_); 0 for a
  // model that is no unit.
  virtual int32_t GetUnitTypeMask(int32_t unitModelNum) = 0;
  // The unit model of a troop model; -1 for a model that is no troop.
  virtual int32_t GetTroopUnitModel(int32_t troopModelNum) = 0;
  // The lp a troop of the model costs its player; 0 for a model that is no troop.
  virtual int32_t GetTroopLP(int32_t troopModelNum) = 0;
  // The count of the spell model in the unit's blocked-magic record.
  virtual int32_t GetBlockedMagicAmount(GObj& unit, int32_t magicModelNum) = 0;
  // The lp the player's troops take, and the most they may take.
  virtual int32_t GetUsedLP(GObj& player) = 0;
  virtual int32_t GetLP(GObj& player) = 0;
};

// The process-wide services, null when none is installed. The caller keeps them alive while set.
void SetMagicTargetServices(MagicTargetServices* services);
MagicTargetServices* GetMagicTargetServices();
