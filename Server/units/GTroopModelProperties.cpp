/*
 * Turns the XML of a troop model into a record the server can use, in two steps. LoadFromXML
 * stores plain values and keeps names and the goods as text. ResolveModelNames later turns that
 * text into model numbers and goods, and then works out the price. The second step reads the unit
 * model's own record, so that record must be filled by then. RegisterTroopModelProperties ties the
 * record type to the model class name.
 */
#include "Server/units/GTroopModelProperties.h"

#include <cmath>
#include <limits>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ModelCatalog.h"
#include "Server/param/XmlChildren.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

constexpr int32_t kPriceStep = 25;

GModelProperties* NewTroopRecord() { return new GTroopModelProperties(); }

CStr ModelNameOf(XmlNode* element) {
  CStr name;
  ReadTextAttr(element, "ModelName", name);
  return name;
}

// The combat value of one unit of the model at level 0; 0 when the model is no unit model.
float UnitCombatValue(const GObjContainer* container, int32_t unitModelNum) {
  // The result 0 is no error for the caller: PriceOf turns it into the lowest price.
  if (!container || unitModelNum < 0 || unitModelNum >= container->m_Models.GetModelCount()) return 0.0f;
  const GModelProperties* unit = container->m_Models.GetModel(static_cast<uint32_t>(unitModelNum)).Properties;
  GUnitStatistics statistics;
  return unit && unit->GetUnitStatistics(statistics) ? statistics.CombatValue : 0.0f;
}

// 25 x floor(value x 0.04) gold, at least 25; a value beyond what a price can hold gives the
// largest price.
int32_t PriceOf(float value) {
  // Example: 130 x 0.04 is 5.2, rounded down to 5 steps, which makes 125 gold.
  const float steps = std::floor(value * 0.04f);
  constexpr int32_t kMaxSteps = std::numeric_limits<int32_t>::max() / kPriceStep;
  // NaN and too large values are sorted out before the cast, since converting a float that does
  // not fit an int32_t is undefined.
  if (std::isnan(steps) || steps < 1.0f) return kPriceStep;
  if (steps >= static_cast<float>(kMaxSteps)) return kMaxSteps * kPriceStep;
  return static_cast<int32_t>(steps) * kPriceStep;
}

}  // namespace

void GTroopModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (!properties->IsNull()) {
    XmlNode* node = properties.get();
    ReadIntAttr(node, "amount", Amount);
    ReadFloatAttr(node, "RANK_dist", RANK_dist);
    ReadFloatAttr(node, "FormChaos", FormChaos);
    ReadIntAttr(node, "Wandering", Wandering);
    ReadIntAttr(node, "Price", Price);
    ReadIntAttr(node, "lp", lp);
    ReadIntAttr(node, "DisbandAllow", DisbandAllow);
    ReadTextAttr(node, "NextLevel", NextLevel);
    ReadTextAttr(node, "ChildModel", ChildModel);
    CStr repository;
    if (ReadTextAttr(node, "Repository", repository)) RepositoryText.SetString(repository);
  }
  // Starting afresh keeps a second load from adding to the first. Upgrades with xp 100 and 250
  // give {0, 100, 250}.
  UpgradeLevels = {0};
  ref_ptr<XmlNode> upgrade = document->CreateNode(XML_NONE, nullptr);
  // One node serves as both the current place and the result of the search, so each step
  // overwrites it.
  for (bool found = element->FirstChild(upgrade.get(), "upgrade"); found;
       found = upgrade->NextSibling(upgrade.get(), "upgrade")) {
    if (!upgrade->IsKind(XML_ELEMENT)) continue;
    int32_t xp = 0;
    ReadIntAttr(upgrade.get(), "xp", xp);
    // An upgrade without a positive xp makes no level, and the next valid one takes its index.
    if (xp > 0) UpgradeLevels.push_back(xp);
  }
  // A troop of no units has no formation to stand in, and a huge one would never finish
  // being created.
  if (Amount < 1 || Amount > kMaxAmount) {
    VOK_LOG(LOG_INFO, CStr("Error: troop model ") + ModelNameOf(element) +
                          CStr::format_(" has amount %d; a troop holds 1 to %d units", Amount, kMaxAmount));
    // Loading does not stop and Amount keeps the bad value; the flag is what tells others, through
    // IsUsable.
    m_usable = false;
  }
}

void GTroopModelProperties::ResolveModelNames() {
  // A model without units names none; there is nothing to look up.
  if (!ChildModel.empty()) UnitModelNum = model_catalog::NumOf(ChildModel);
  // With no name given, NextModelNum keeps its default of -1.
  if (!NextLevel.empty()) NextModelNum = model_catalog::NumOf(NextLevel);
  GAIParam parsed;
  RepositoryText.ParseStringAs(GAIPARAM_REPOSITORY, parsed);
  Repository = parsed.GetRepository();
  const GObjContainer* container = GObjContainer::Instance();
  // Without a container the factor is 0, and the price comes out as the minimum of 25.
  const float priceMult = container ? container->m_GameRules.TroopPriceMult : 0.0f;
  // UnitModelNum must be resolved before this line. Example: combat value 16, 5 units and a factor
  // of 2 give 160, which is priced at 150.
  Price = PriceOf(UnitCombatValue(container, UnitModelNum) * static_cast<float>(Amount) * priceMult);
}

bool GTroopModelProperties::GetTroopStatistics(int32_t& amount, int32_t& price) const {
  amount = Amount;
  price = Price;
  return true;
}

void RegisterTroopModelProperties() { RegisterModelProperties("GTroop", &NewTroopRecord); }
