#pragma once
// The running level as repositories see it when they drop their items: new objects go into
// the process-wide container, and free places are searched on the spatial grid and the fine
// passability grid. The game server installs one for the life of a level.

#include "Server/param/ObjectPlacer.h"

class LevelObjectPlacer final : public IObjectPlacer {
 public:
  // -1 without a container or when the model cannot be made.
  int32_t CreateNewObject(int32_t modelNum, const CStr& name, const CVector& position, float angle, int32_t parent,
                          int32_t belong) override;
  // Through the chest's "Amount" property, so only the chest class needs to know its field.
  void SetChestAmount(int32_t objId, int32_t amount) override;
  // The position itself when no free place lies within reach: the item is then dropped on top
  // of whatever stands there rather than lost.
  CVector FindFreePlace(const CVector& position, float radius) override;
};
