#pragma once
// The units' part of the game server: it registers the unit, troop and army classes and the
// unit and troop model records, hands the unit class the level's passability grids, registers
// the unit AI handlers with each level's AI manager and opens every tick's path-search time.
// While it lives the setting "unitPathTickMs" is a console variable. It registers itself with
// the game server while it lives.

#include "Server/gameserver/GameServerParts.h"
#include "core/CVar.h"

class UnitsServerPart final : public GameServerPart {
 public:
  UnitsServerPart();
  ~UnitsServerPart() override;
  UnitsServerPart(const UnitsServerPart&) = delete;
  UnitsServerPart& operator=(const UnitsServerPart&) = delete;

  void RegisterClasses() override;
  void RegisterNames() override;
  void SetPassMaps(PassMap* coarse, PassMap* fine) override;
  void BeginTick(float dt, int32_t kind) override;

  // The unit and troop classes and their model records; repeated calls change nothing.
  static void RegisterUnitClasses();

 private:
  CVar m_pathTickMs;
  bool m_registered = false;
};
