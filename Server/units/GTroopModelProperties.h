#pragma once
// GTroopModelProperties: the record of a troop model ("GTroop"): which unit model its units
// are and how many make a full troop, the formation's spacing and disorder, its cost in
// leadership and gold, the model it upgrades into, the goods a new troop carries and the
// experience each promotion level needs. The unit figures of each level come from the unit
// model's own record; a troop's promotion level indexes both.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "Server/param/GAIParam.h"
#include "Server/param/Repository.h"
#include "core/stringvok.h"

class GTroopModelProperties final : public GModelProperties {
 public:
  // The largest amount a model may give: a square of about 32 by 32 units.
  static constexpr int32_t kMaxAmount = 1000;

  // Reads the "Properties" child (absent attributes keep the defaults) and the "xp" of every
  // "upgrade" child. An amount outside 1..kMaxAmount is logged and makes the record unusable.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // The unit and next models by name, the Repository from its text, and the Price from the
  // unit model's combat value at level 0 (the XML "Price" is overwritten).
  void ResolveModelNames() override;
  bool GetTroopStatistics(int32_t& amount, int32_t& price) const override;
  bool IsUsable() const override { return m_usable; }

  // -1: the troop creates no units.
  int32_t UnitModelNum = -1;
  CStr ChildModel;
  // Units of a full troop.
  int32_t Amount = 5;
  // The gap between the units' circles in the formation.
  float RANK_dist = 3.5f;
  // The slots' jitter and the per-cent chance that two slots swap.
  float FormChaos = 0.0f;
  int32_t Wandering = 0;
  // Leadership points the troop costs its owner.
  int32_t lp = 1;
  int32_t Price = 100;
  CStr NextLevel;
  int32_t NextModelNum = -1;
  // 1: the owner may disband the troop.
  int32_t DisbandAllow = 1;
  // The "Repository" text as read; models named in it may come later in the file.
  GAIParam RepositoryText;
  ::Repository Repository;
  // The experience each promotion level needs; level 0 needs none.
  std::vector<int32_t> UpgradeLevels = {0};

 private:
  bool m_usable = true;
};

// Makes "GTroop" models load a GTroopModelProperties.
void RegisterTroopModelProperties();
