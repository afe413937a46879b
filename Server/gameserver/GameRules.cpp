/*
 * Reads the game's tuning values from the Properties element and answers small questions about
 * them, such as speed factors, multipliers and prices. LoadFromXML looks up one child element per
 * group and leaves a group's fields alone when its element is absent. Plain floats are read
 * through tables that pair an attribute name with a field. The network delays and budgets come
 * from the engine configuration instead, and the constructor computes them, so the kernel must
 * exist before a GameRules is made.
 */
#include "Server/gameserver/GameRules.h"

#include <cmath>

#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/net/SmartNetManager.h"
#include "Server/param/ListText.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

// Attribute names by effect index: ReadEffects stores the text of name i in Effects[i], so the
// order must match the effect constants.
const char* const GameRules::kEffectNames[EFFECT_COUNT] = {
    "LevelUp", "TownLevelUp", "LairDestroy", "PickUp", "LieDown", "Blood",
    "BloodStain", "Poisoned", "Frozen", "Slowed", "Gibs",
};

namespace {

// Pairs an attribute name with a pointer to the field it fills, so another float needs only a row
// in a table below.
struct FloatAttribute {
  const char* Name;
  float GameRules::*Field;
};

// The texts are the keys looked up in the file, so a changed spelling no longer finds its
// attribute.
constexpr FloatAttribute kMultipliers[] = {
    {"PoisonedMult", &GameRules::PoisonedMult},
    {"VampireMult", &GameRules::VampireMult},
    {"SlowedMult", &GameRules::SlowedMult},
    {"ManaTricklingMult", &GameRules::ManaTricklingMult},
    {"UpgradeMult", &GameRules::UpgradeMult},
    {"RecruitMult", &GameRules::RecruitMult},
    {"VeteranMult", &GameRules::VeteranMult},
    {"EliteMult", &GameRules::EliteMult},
    {"TroopPriceMult", &GameRules::TroopPriceMult},
    {"HardGameComplexityMult", &GameRules::HardGameComplexityMult},
    {"ExpEqaulValue", &GameRules::ExpEqaulValue},
    {"MultiplayerExpMult", &GameRules::MultiplayerExpMult},
    {"EnemyMult", &GameRules::EnemyMult},
    {"NeutralMult", &GameRules::NeutralMult},
    {"AllyMult", &GameRules::AllyMult},
    {"OwnMult", &GameRules::OwnMult},
};

constexpr FloatAttribute kTimeOuts[] = {
    {"Corpse", &GameRules::Corpse},
    {"HPDeltaToGibbed", &GameRules::HPDeltaToGibbed},
    {"DeletedUnit", &GameRules::DeletedUnit},
    {"ResourceHarvest", &GameRules::ResourceHarvest},
};

// Leadership belongs to the same element but is an integer, so LoadFromXML reads it separately.
constexpr FloatAttribute kStatsUpgrade[] = {
    {"Mpr", &GameRules::Mpr},
    {"Mana", &GameRules::Mana},
    {"UnitsSkill", &GameRules::UnitsSkill},
};

void ReadFloats(GameRules& rules, XmlNode* element, const FloatAttribute* begin, const FloatAttribute* end) {
  for (const FloatAttribute* attribute = begin; attribute != end; ++attribute) {
    ReadFloatAttr(element, attribute->Name, rules.*(attribute->Field));
  }
}

// from + (to - from) x quality, truncated toward zero; with quality in 0..1 the result lies
// between the two, whatever the configuration holds.
int32_t Between(const CVar& from, const CVar& to, double quality) {
  // Taken in double so that values far apart cannot overflow an int. From 500 to 100 at quality
  // 0.25 the span is -400, a quarter of it -100, and the result 400.
  const double span = static_cast<double>(to.GetInt()) - from.GetInt();
  return static_cast<int32_t>(from.GetInt() + std::trunc(span * quality));
}

}  // namespace

GameRules::GameRules() { ApplyNetQuality(); }

void GameRules::LoadFromXML(XmlDocument* document, XmlNode* element) {
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  // All lookups share one cursor node, so a returned pointer holds its element only until the next
  // call; each block below finishes with it first. Only the first child of the name is tried.
  auto find = [&](const char* name) -> XmlNode* {
    return element->FirstChild(child.get(), name) && child->IsKind(XML_ELEMENT) ? child.get() : nullptr;
  };
  if (XmlNode* norm = find("PassMapNorm")) ReadIntAttr(norm, "PassValueToUnit", PassValueToUnit);
  if (XmlNode* ttls = find("TTLs")) ReadFloats(*this, ttls, std::begin(kTimeOuts), std::end(kTimeOuts));
  if (XmlNode* mult = find("Mult")) ReadMultipliers(mult);
  if (XmlNode* effects = find("Effects")) ReadEffects(effects);
  if (XmlNode* stats = find("PlayerStats")) ReadPlayerStats(document, stats);
  if (XmlNode* spells = find("SpellCost")) {
    CStr costs;
    if (ReadTextAttr(spells, "expcost", costs)) ParseIntList(costs, SpellCost);
  }
  if (XmlNode* upgrade = find("StatsUpgrade")) {
    ReadFloats(*this, upgrade, std::begin(kStatsUpgrade), std::end(kStatsUpgrade));
    ReadIntAttr(upgrade, "Leadership", Leadership);
  }
}

// The floor below also catches zero and negative values: 0.0005 becomes 0.1, while 0.002 stays. It
// runs even when the element has no such attribute.
void GameRules::ReadMultipliers(XmlNode* mult) {
  ReadFloats(*this, mult, std::begin(kMultipliers), std::end(kMultipliers));
  // Slowed units must still move.
  if (SlowedMult < 0.001f) SlowedMult = 0.1f;
}

void GameRules::ReadEffects(XmlNode* effects) {
  for (int32_t i = 0; i < EFFECT_COUNT; ++i) {
    CStr text;
    if (ReadTextAttr(effects, kEffectNames[i], text)) Effects[i].Parse(text);
  }
}

// Turns each skill element into one record: "expcost" is kept as its cost, and every other
// attribute becomes a modifier of the property it names. Records are appended, so a second load
// adds to those already there.
void GameRules::ReadPlayerStats(XmlDocument* document, XmlNode* stats) {
  ref_ptr<XmlNode> skill = document->CreateNode(XML_NONE, nullptr);
  for (bool found = stats->FirstChild(skill.get(), "skill"); found; found = skill->NextSibling(skill.get(), "skill")) {
    if (!skill->IsKind(XML_ELEMENT)) continue;
    GStatSkill record;
    ref_ptr<XmlAttribute> attribute = skill->CreateAttributeCursor();
    for (bool more = skill->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
      const CStr name(attribute->GetName());
      if (name == CStr("expcost")) {
        record.expcost = attribute->GetValue();
        continue;
      }
      GModifier change;
      change.Parse(CStr(attribute->GetValue()));
      // Set after Parse, so the attribute's name stands whatever Parse leaves in the field. It is
      // stored in lower case.
      change.PropertyName = name;
      change.PropertyName.toLower();
      record.Modifiers.push_back(change);
    }
    PlayerStats.push_back(record);
  }
}

// The results are fixed at the time of the call; a later change of the configuration or network
// mode shows only after another call.
void GameRules::ApplyNetQuality() {
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  // The setting counts in thousandths: 750 gives 0.75.
  double quality = cfg.m_netQuality.GetInt() * 0.001;
  const SmartNetManager* net = SmartNetManager::g_NetManager;
  // A local game gets full quality whatever is configured, unless the network debug setting is
  // non-zero, which keeps the configured quality in force.
  if (net && net->GetMode() == SmartNetManager::MODE_LOCAL && cfg.m_netDebug.GetInt() == 0) quality = 1.0;
  // Qualities beyond 0..1 would give negative delays and budgets beyond the configured most.
  if (quality < 0.0) quality = 0.0;
  if (quality > 1.0) quality = 1.0;
  // Delays run from most to least and the sizes and distances from least to most, so quality 1
  // gives the shortest delays and the largest budgets.
  NetTroopDelay = Between(cfg.m_netTroopDelayMax, cfg.m_netTroopDelayMin, quality);
  NetTownDelay = Between(cfg.m_netTownDelayMax, cfg.m_netTownDelayMin, quality);
  NetLairDelay = Between(cfg.m_netLairDelayMax, cfg.m_netLairDelayMin, quality);
  NetSequenceSize = Between(cfg.m_netSequenceSizeMin, cfg.m_netSequenceSizeMax, quality);
  NetNearDist = Between(cfg.m_netNearDistMin, cfg.m_netNearDistMax, quality);
  NetFarDist = Between(cfg.m_netFarDistMin, cfg.m_netFarDistMax, quality);
}

// A higher cell value means slower movement: with a norm of 100, a cell of 200 gives 0.5 and one
// of 50 gives 2. Zero is answered before the division, and its warning is logged once per object,
// since walks may ask repeatedly.
float GameRules::GetSpeedFactor(int32_t passValue) const {
  if (passValue == 0) {
    if (!m_reportedZeroCell) {
      VOK_LOG(LOG_INFO, "Warning: GameRules::GetSpeedFactor -- a passability cell of 0 counts as the norm");
      m_reportedZeroCell = true;
    }
    return 1.0f;
  }
  return static_cast<float>(PassValueToUnit) / static_cast<float>(passValue);
}

// Any level other than these three, not just the object's own side, gets OwnMult.
float GameRules::RelationMult(int32_t relation) const {
  switch (relation) {
    case GRelationship::LEVEL_ENEMY: return EnemyMult;
    case GRelationship::LEVEL_NEUTRAL: return NeutralMult;
    case GRelationship::LEVEL_ALLY: return AllyMult;
    default: return OwnMult;
  }
}

// Levels of 0 and below count as recruit, 1 as veteran, 2 and above as elite.
float GameRules::LevelMult(int32_t promoLevel) const {
  if (promoLevel <= 0) return RecruitMult;
  return promoLevel == 1 ? VeteranMult : EliteMult;
}

// Converts without leaving the range of int32_t, where the cast would be undefined. 2147483520 is
// the largest float below 2^31, so greater finite values are capped there; NaN, either infinity
// and values from -2^31 down give -1. Others lose their fraction: 12.9 becomes 12.
int32_t GameRules::PriceOf(float value) {
  if (!std::isfinite(value) || value <= -2147483648.0f) return -1;
  return value >= 2147483520.0f ? 2147483520 : static_cast<int32_t>(value);
}
