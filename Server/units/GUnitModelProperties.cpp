/*
 * Turns a unit model's XML entry into one record per upgrade level and derives figures from those
 * records. LoadFromXML reads the type mask, then the level elements in document order through one
 * running record, with the effects of each element read along the way, and decides last whether
 * the model is usable. Spell lists are only stored as text at that stage. ResolveModelNames later
 * fills in the model numbers, and GetCombatValue and GetUnitStatistics read those numbers, so on a
 * freshly loaded record they find no ranged spell until it has run.
 */
#include "Server/units/GUnitModelProperties.h"

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameRules.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

GModelProperties* NewUnitModelProperties() { return new GUnitModelProperties(); }

CStr AttributeText(XmlNode* element, const char* name) {
  CStr text;
  ReadTextAttr(element, name, text);
  return text;
}

void ReadFloats(XmlNode* element, GUnitLevelProperties& r) {
  // The pointers lead straight into the running record, so before each read the field still holds
  // the value of the level before.
  const std::pair<const char*, float*> fields[] = {
      {"maxhp", &r.maxhp},     {"hpr", &r.hpr},
      {"ManaTransfer", &r.ManaTransfer}, {"mpr", &r.mpr},
      {"WalkSpeed", &r.WalkSpeed}, {"RunSpeed", &r.RunSpeed},
      {"fov", &r.fov},         {"AttackRadius", &r.AttackRadius},
      {"Attack", &r.Attack},   {"CriticalHit", &r.CriticalHit},
      {"Armor", &r.Armor},
  };
  for (const auto& [name, field] : fields) ReadFloatAttr(element, name, *field);
}

// Keeps ShotDist <= AttackRadius <= fov, saying so in the log.
void ClipRadii(GUnitLevelProperties& r, const CStr& name, uint32_t index) {
  // fov is settled first because the second test uses the AttackRadius that results. With fov 8,
  // AttackRadius 10 and ShotDist 20, AttackRadius drops to 8 and then ShotDist to 8. The negated
  // comparison also catches a NaN radius, which a plain "less than" would let through.
  if (!(r.fov >= r.AttackRadius)) {
    VOK_LOG(LOG_INFO, CStr("Warning: ") + name +
                          CStr::format_(" has fov < AttackRadius in %u level. AttackRadius=%.3f is cliped to fov=%.3f",
                                        index, static_cast<double>(r.AttackRadius), static_cast<double>(r.fov)));
    r.AttackRadius = r.fov;
  }
  if (!(r.AttackRadius >= r.ShotDist)) {
    VOK_LOG(LOG_INFO, CStr("Warning: ") + name +
                          CStr::format_(" has AttackRadius < shot_dist in %u level. shot_dist=%.3f is cliped to "
                                        "AttackRadius=%.3f",
                                        index, static_cast<double>(r.ShotDist), static_cast<double>(r.AttackRadius)));
    r.ShotDist = r.AttackRadius;
  }
}

void ResolveList(GUnitMagicList& list) { ParseModelNumList(list.Names, list.Models); }

}  // namespace

// The vector starts with one default level, so level 0 exists even if nothing is loaded;
// GetUnitStatistics and the clamp in GetCombatValue rely on that. Without a container the effects
// stay as default constructed.
GUnitModelProperties::GUnitModelProperties() : m_props(1) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  const EffectRef* effects = container->m_GameRules.Effects;
  Blood = effects[GameRules::EFFECT_BLOOD];
  BloodStain = effects[GameRules::EFFECT_BLOOD_STAIN];
  Gibs = effects[GameRules::EFFECT_GIBS];
}

void GUnitModelProperties::Register() { RegisterModelProperties("GUnit", &NewUnitModelProperties); }

void GUnitModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  if (!document || !element) return;
  ReadTypeMask(element);
  const CStr name = AttributeText(element, "ModelName");
  // This copy is carried from element to element, which is how an upgrade inherits from the level
  // before it.
  GUnitLevelProperties running = m_props[0];
  ref_ptr<XmlNode> cursor = document->CreateNode(XML_NONE, nullptr);
  uint32_t index = 0;
  // The cursor is both the node searched from and the one that receives the result, so it walks
  // along in place. Without a "Properties" child the loop never runs: "Upgrade" elements are
  // ignored and the default level stays.
  for (bool found = element->FirstChild(cursor.get(), "Properties"); found;
       found = cursor->NextSibling(cursor.get(), "Upgrade"), ++index) {
    ReadLevel(cursor.get(), running, name, index);
    if (index == 0) {
      // The first element replaces the default level instead of adding to it, so "Properties" with
      // two "Upgrade" elements gives three levels, 0 to 2.
      m_props[0] = running;
    } else {
      m_props.push_back(running);
    }
    // Effects belong to the model, not to a level, so a later element that names one replaces the
    // earlier choice for all levels.
    ReadEffects(cursor.get());
  }
  // The model entry's scale, read as the models loader reads it.
  float scale = 0.0f;
  // Unless this read stores a positive number, the 0 set above makes CheckUsable refuse the model.
  ReadFloatAttr(element, "Scale", scale);
  CheckUsable(name, scale);
}

void GUnitModelProperties::ReadTypeMask(XmlNode* element) {
  // Cleared first because the three lookups are OR-ed in; a second load would otherwise keep bits
  // of the first. Without a container the mask stays 0.
  m_TypeMask = 0;
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  const GModelTable& table = container->m_Models;
  m_TypeMask |= static_cast<uint32_t>(table.FindConstant(AttributeText(element, "Type")));
  m_TypeMask |= static_cast<uint32_t>(table.FindGroup(AttributeText(element, "Group")));
  m_TypeMask |= static_cast<uint32_t>(table.FindProfession(AttributeText(element, "Profession")));
}

void GUnitModelProperties::ReadLevel(XmlNode* element, GUnitLevelProperties& r, const CStr& name, uint32_t index) {
  ReadFloatAttr(element, "ColRadius", r.ColRadius);
  ReadFloatAttr(element, "AngleSpeed", r.AngleSpeed);
  if (!AttributeText(element, "ttl").empty()) {
    // Nothing here sets this back to false, so once a level has a ttl the levels after it are
    // life-limited too.
    r.LifeLimited = true;
    ReadFloatAttr(element, "ttl", r.ttl);
  }
  ReadFloats(element, r);
  ReadVectorAttr(element, "Resist", r.Resist);
  ReadVec2Attr(element, "MeleeDamage", r.MeleeDamage[0], r.MeleeDamage[1]);
  // These three lists are overwritten even by an empty text, so an upgrade must repeat them to
  // keep them. BlockedMagic below differs: an empty text leaves the list of the level before.
  r.MeleeMagic.Names = AttributeText(element, "MeleeMagicList");
  r.RangeMagic.Names = AttributeText(element, "RangeMagicList");
  r.DeathMagic.Names = AttributeText(element, "DeathMagicList");
  const CStr blocked = AttributeText(element, "BlockedMagic");
  if (!blocked.empty()) r.BlockedMagic.Names = blocked;
  ReadFloatAttr(element, "ShotDist", r.ShotDist);
  ReadFloatAttr(element, "AttackDelay", r.AttackDelay);
  // Must follow the reads of fov, AttackRadius and ShotDist. It clips the running record itself,
  // so the next level inherits the clipped values, not those written in the XML.
  ClipRadii(r, name, index);
  const CStr laden = AttributeText(element, "LadenModelFile");
  // Not inherited either: a level without the attribute goes back to -1, no laden model.
  r.LadenEngineModel = laden.empty() ? -1 : engine_services::ModelNumberByName(laden.c_str());
}

void GUnitModelProperties::ReadEffects(XmlNode* element) {
  const std::pair<const char*, EffectRef*> effects[] = {{"Blood", &Blood}, {"BloodStain", &BloodStain}, {"Gibs", &Gibs}};
  for (const auto& [name, effect] : effects) {
    const CStr text = AttributeText(element, name);
    // An empty text keeps the effect already there, at first the one from the game rules.
    if (!text.empty()) effect->Parse(text);
  }
}

void GUnitModelProperties::ResolveModelNames() {
  for (GUnitLevelProperties& level : m_props) {
    ResolveList(level.MeleeMagic);
    ResolveList(level.RangeMagic);
    ResolveList(level.DeathMagic);
    ResolveList(level.BlockedMagic);
  }
}

void GUnitModelProperties::CheckUsable(const CStr& modelName, float scale) {
  const char* bad = nullptr;
  // The negated tests also refuse NaN. A bad Scale skips the levels; within a level a later test
  // overwrites an earlier one, so if both ColRadius and AttackDelay fail, the log names
  // AttackDelay.
  if (!(scale > 0.0f)) bad = "Scale";
  for (const GUnitLevelProperties& level : m_props) {
    if (bad) break;
    if (!(level.ColRadius > 0.0f)) bad = "ColRadius";
    if (!(level.maxhp > 0.0f)) bad = "maxhp";
    if (!(level.AttackDelay > 0.0f)) bad = "AttackDelay";
  }
  m_usable = bad == nullptr;
  if (bad) VOK_LOG(LOG_INFO, CStr("Error: unit model ") + modelName + " is refused: its " + bad + " is 0 or below");
}

const GUnitLevelProperties& GUnitModelProperties::GetLevel(int32_t level) const {
  return m_props[static_cast<size_t>(level)];
}

float GUnitModelProperties::GetCombatValue(int32_t level) const {
  const int32_t last = GetLevelCount() - 1;
  const GUnitLevelProperties& r = GetLevel(std::clamp(level, 0, last));
  // Average melee damage per second, weighted by Attack and twice CriticalHit as percentages.
  // Damage 10 to 20, delay 2, Attack 60 and CriticalHit 10 give 7.5 * 80 * 0.01 = 6. The division
  // counts on the positive AttackDelay that CheckUsable demands.
  const float d = ((r.MeleeDamage[0] + r.MeleeDamage[1]) * 0.5f / r.AttackDelay) * (r.Attack + 2.0f * r.CriticalHit) * 0.01f;
  float m = 0.0f;
  const GObjContainer* container = GObjContainer::Instance();
  if (!r.RangeMagic.Models.empty() && container) {
    const int32_t spell = r.RangeMagic.Models.front();
    int32_t manaCost = 0;
    int32_t power = 0;
    // Checked while still signed, since a negative number cast to unsigned would become a huge
    // index.
    const bool known = spell >= 0 && spell < container->m_Models.GetModelCount();
    const GModelProperties* record = known ? container->m_Models.GetModel(static_cast<uint32_t>(spell)).Properties : nullptr;
    // Cost and mpr must both be positive because both serve as divisors. Power 30 at cost 10 with
    // mpr 2 is one cast per 5 seconds, so 30 / 5 * 2 = 12. If a test fails, m stays 0 and melee
    // alone counts.
    if (record && record->GetSpellStatistics(manaCost, power) && manaCost >= 1 && r.mpr > 0.0f) {
      m = static_cast<float>(power) / (static_cast<float>(manaCost) / r.mpr) * 2.0f;
    }
  }
  // The stronger of melee and magic counts, not their sum: 6 and 12 give 12. With no resistance,
  // Armor 50 and maxhp 100 that becomes 12 * 2 * 100 / 22, about 109, before the terms for sight,
  // speed and regeneration are added.
  const float s = std::max(d, m);
  return s * (1.0f + (r.Resist.x + r.Resist.y + r.Resist.z) * 0.0033333334f + r.Armor * 0.01f * 2.0f) * r.maxhp *
             0.045454547f +
         r.fov * 0.5f + r.WalkSpeed * 2.0f + r.hpr * 5.0f;
}

bool GUnitModelProperties::GetUnitStatistics(GUnitStatistics& out) const {
  const GUnitLevelProperties& r = m_props[0];
  out.MaxHp = r.maxhp;
  out.Hpr = r.hpr;
  out.Mpr = r.mpr;
  out.WalkSpeed = r.WalkSpeed;
  out.Fov = r.fov;
  out.Attack = r.Attack;
  out.Armor = r.Armor;
  out.CriticalHit = r.CriticalHit;
  out.Resist[0] = r.Resist.x;
  out.Resist[1] = r.Resist.y;
  out.Resist[2] = r.Resist.z;
  out.AttackDelay = r.AttackDelay;
  out.MeleeDamage[0] = r.MeleeDamage[0];
  out.MeleeDamage[1] = r.MeleeDamage[1];
  // -1 stands for no ranged spell, which is also what an unresolved list yields.
  out.FirstRangeMagic = r.RangeMagic.Models.empty() ? -1 : r.RangeMagic.Models.front();
  out.CombatValue = GetCombatValue(0);
  return true;
}
