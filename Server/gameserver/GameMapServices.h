#pragma once
// What a game object asks of the level's maps when it puts its footprint on them: the
// passability grids take the footprint of the object's scene node. The server installs the
// implementation over its grids; without one a footprint goes nowhere.

#include "Server/gameserver/ServerEngineServices.h"

class GameMapServices {
 public:
  virtual ~GameMapServices() = default;
  // Marks the cells under the footprint in the passability grids.
  virtual void StampFootprint(const NodeFootprint& footprint) = 0;
};

// The process-wide maps, null outside a game. The caller keeps them alive while set.
void SetGameMapServices(GameMapServices* services);
GameMapServices* GetGameMapServices();
