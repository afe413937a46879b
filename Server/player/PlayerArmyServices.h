#pragma once
// What the player asks of its armies beyond what every game object answers: whether an army
// fights and how much leadership its troops take. The unit library's armies answer it; the
// program installs an implementation on them, and tests install their own. Without one no
// army fights and none takes leadership.

#include <cstdint>

class GObj;

class PlayerArmyServices {
 public:
  virtual ~PlayerArmyServices() = default;
  // True while one of the army's troops attacks, retreats or grabs.
  virtual bool IsInCombat(GObj& army) = 0;
  // The sum of the lp of the army's troops.
  virtual int32_t GetLP(GObj& army) = 0;
};

// The process-wide services, null when none is installed. The caller keeps them alive while set.
void SetPlayerArmyServices(PlayerArmyServices* services);
PlayerArmyServices* GetPlayerArmyServices();
