#pragma once
// What a repository needs of the game server to put its items on the ground as objects.
// The game server installs an implementation while a level runs (LevelObjectPlacer).

#include <cstdint>

#include "core/CVector.h"
#include "core/stringvok.h"

class IObjectPlacer {
 public:
  // The new object's id.
  virtual int32_t CreateNewObject(int32_t modelNum, const CStr& name, const CVector& position, float angle,
                                  int32_t parent, int32_t belong) = 0;
  // Sets the amount of the object when it is a chest; objects of other classes are left alone.
  virtual void SetChestAmount(int32_t objId, int32_t amount) = 0;
  // The free spot nearest to the position for an object of that radius.
  virtual CVector FindFreePlace(const CVector& position, float radius) = 0;

 protected:
  ~IObjectPlacer() = default;
};

// Null while no level runs.
extern IObjectPlacer* g_ObjectPlacer;
