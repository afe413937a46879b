#pragma once
// GBuildingModelProperties: the record of a building model's zones, the sensing circles that
// stand around a building. Towns, lairs and mines derive their records from it; a model of the
// plain class "GBuilding" gets no record, so such a building has no zones.

#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "core/CVector.h"
#include "core/stringvok.h"

// One zone of a building model: its name part, which also decides its kind, its place in the
// building's own frame and its radius in server units.
struct BuildingZone {
  CStr action;
  CVector offset;
  float radius = 10.0f;
};

class GBuildingModelProperties : public GModelProperties {
 public:
  // Appends a zone for every "zone" child of the model's first "Properties" element.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;

  std::vector<BuildingZone> zones;
};
