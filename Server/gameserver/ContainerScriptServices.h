#pragma once
// What the object container's script methods ask of the running game: the objects placed in
// the level's spatial grid, the relations table and the network peer of a player. The game
// server installs the implementation while a level runs; without one the lists are empty, the
// tolerances read 0 and boxes for a player go to every peer.

#include <cstdint>
#include <vector>

#include "core/CVector.h"

class GObj;
class GRelationship;

class ContainerScriptServices {
 public:
  virtual ~ContainerScriptServices() = default;
  // The objects of the spatial grid whose collision spheres meet the sphere, in the grid's
  // order.
  virtual void QueryRadius(std::vector<GObj*>& out, const CVector& centre, float radius) = 0;
  // The game's relations table; null without one.
  virtual GRelationship* GetRelations() = 0;
  // The network peer that controls a player object (its class is exactly GPlayer).
  virtual int32_t GetPlayerPeer(GObj* player) = 0;
};

// The process-wide services, null outside a game. The caller keeps them alive while set.
void SetContainerScriptServices(ContainerScriptServices* services);
ContainerScriptServices* GetContainerScriptServices();
