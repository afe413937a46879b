#pragma once
// GLairModelProperties: the record of a lair model: its zones (the building's), the troop model
// it breeds with the caps of home monsters, guards and fighters and the breeding period, the
// spells a dead lair casts, the model it shows when dead and the effect of its destruction.

#include <cstdint>
#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "Server/sites/GBuildingModelProperties.h"
#include "core/stringvok.h"

class GLairModelProperties : public GBuildingModelProperties {
 public:
  // The most troops a lair keeps in one role; a model asking for more is refused.
  static constexpr int32_t kMaxRoleCount = 64;

  // The destroy effect starts as the game rules' "LairDestroy" effect.
  GLairModelProperties();

  // The zones, then the attributes of the first "Properties" element.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  bool IsUsable() const override { return m_usable; }

  int32_t MaxPopulation = 1;
  int32_t MaxGuards = 1;
  int32_t MaxFighters = 1;
  // Seconds between two bred monsters.
  float ReproductTimeOut = 30.0f;
  // Read and kept; the lair itself does not use it.
  int32_t PlayerID = 1000;
  // The engine model of a dead lair, -1 for none.
  int32_t DeadModel = -1;
  // The model name of the troops the lair breeds.
  CStr Troop;
  // Spell models cast by a dead lair at intruders of its spell zone; only models defined
  // before the lair's model are found.
  std::vector<int32_t> MagicList;
  EffectRef LairDestroyEffect;

 private:
  // False, with a log line, when a cap lies outside 0 to kMaxRoleCount.
  bool CheckCaps(XmlNode* element) const;

  bool m_usable = true;
};

// Lets the models loader make the records of models of class "GLair".
void RegisterLairModelProperties();
