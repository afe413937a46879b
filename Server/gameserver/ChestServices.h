#pragma once
// What the units library asks of the chests, which the sites library owns: whether a unit may
// take an object as a chest lying on the ground, taking what it holds (a unit walking over it),
// and making one the carried form of a troop's artifact. The sites library installs the implementation
// while its server part lives; without one no object counts as a lying chest.

#include "Server/param/Repository.h"
#include "core/CVector.h"

class GObj;

class ChestServices {
 public:
  virtual ~ChestServices() = default;
  // A chest on the ground (neither taken already nor carried by a troop) that the unit may
  // take: any unit, or only a unit of a player when the chest's model says so.
  virtual bool CanTake(GObj& object, bool byPlayerUnit) = 0;
  // The chest's item with its amount; the chest is empty and taken afterwards, and goes in
  // its next update.
  virtual RepositoryItem TakeContents(GObj& chest) = 0;
  // The chest is carried from now on, at the offset from its parent.
  virtual void SetOffset(GObj& chest, const CVector& offset) = 0;
};

// The process-wide services, null when none is installed. The caller keeps them alive while set.
void SetChestServices(ChestServices* services);
ChestServices* GetChestServices();
