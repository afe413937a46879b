#pragma once
// What troops ask of a building (the sites library's GBuilding and every class derived from
// it): the point where troops go in and the point where they come out. A building derives from
// this beside GObj; the troops find it with Of.

#include "Server/gameserver/GObj.h"
#include "core/CVector.h"

class GBuildingPoints {
 public:
  virtual ~GBuildingPoints() = default;
  virtual CVector GetEnterPos() const = 0;
  virtual CVector GetDeployPos() const = 0;

  // The building of an object, null when the object is none or no building.
  static GBuildingPoints* Of(GObj* object) { return dynamic_cast<GBuildingPoints*>(object); }
};
