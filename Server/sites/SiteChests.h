#pragma once
// SiteChests: the chests' answers to the units library (ChestServices), from GChest.

#include "Server/gameserver/ChestServices.h"

class SiteChests final : public ChestServices {
 public:
  bool CanTake(GObj& object, bool byPlayerUnit) override;
  RepositoryItem TakeContents(GObj& chest) override;
  void SetOffset(GObj& chest, const CVector& offset) override;
};
