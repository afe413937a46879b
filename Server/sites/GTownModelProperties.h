#pragma once
// GTownModelProperties: the record of a town model ("GTown"): its ladder of levels, the effect
// shown when a town changes level, the sight it reports to the clients, the period of its
// growth and the prosperity it gains or loses per second. Levels are read as text and resolved
// once every model of the file is known; each town copies the resolved levels.

#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "Server/sites/GBuildingModelProperties.h"
#include "Server/sites/GTownLevel.h"

class GTownModelProperties final : public GBuildingModelProperties {
 public:
  // The effect defaults to the game rules' town level-up effect.
  GTownModelProperties();

  // The building's zones, then the "Properties" child: its number attributes, the level-up
  // effect and every "Level".
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // Builds Levels from LevelDescs.
  void ResolveModelNames() override;

  // The first description of exactly that name, null when none has it.
  const GTownLevelDesc* FindLevelDesc(const CStr& name) const;

  std::vector<GTownLevelDesc> LevelDescs;
  std::vector<GTownLevel> Levels;
  EffectRef TownLevelUpEffect;
  float fov = 20.0f;
  // Seconds between two births.
  float ReproductTimeOut = 30.0f;
  // Prosperity per second.
  float ProsperityReg = 0.55f;

 private:
  void ReadLevel(XmlNode* level);
};

// Makes "GTown" models load a GTownModelProperties.
void RegisterTownModelProperties();
