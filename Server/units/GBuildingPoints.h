#pragma once
// What troops and armies ask of a building of the sites library (GBuilding derives from this):
// the point where troops go in and the point where they come out.

#include "Server/gameserver/GObj.h"
#include "core/CVector.h"

class GBuildingPoints {
 public:
  virtual ~GBuildingPoints() = default;
  virtual CVector GetEnterPos() const = 0;
  virtual CVector GetDeployPos() const = 0;

  // The points of a building, null when the object is none or no building.
  static GBuildingPoints* Of(GObj* object) { return dynamic_cast<GBuildingPoints*>(object); }
};
