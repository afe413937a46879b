// The unit's properties by id and name, its perks and its spell children.

#include <algorithm>

#include "Server/param/GPerk.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"

namespace {

// Answers for a unit's properties from its own fields and tables first, and passes what it does
// not know on to GAllocObj. One name table serves all units: RegisterProperties fills it, a name
// becomes an id there, and the id picks a field in the get, default and set switches. Values
// travel as GAIParam, wrapped by the small helpers at the top. Defaults are read from the unit's
// level record rather than from the unit. The perk check and the removal of a spell child stand
// apart from this path.
GAIParam Float(float value) {
  GAIParam param;
  param.SetFloat(value);
  return param;
}

GAIParam Range(const float (&range)[2]) {
  GAIParam param;
  param.SetRange(range[0], range[1]);
  return param;
}

GAIParam NumList(const std::vector<int32_t>& numbers) {
  GAIParam param;
  param.SetNumList(numbers);
  return param;
}

}  // namespace

// The table is built on the first call, so a registration that runs during static initialisation
// still finds it ready.
GObjPropertyTable& GUnit::UnitPropertyTable() {
  static GObjPropertyTable table;
  return table;
}

void GUnit::RegisterPropertyName(const CStr& name, int32_t id, int32_t flag) { UnitPropertyTable().Register(name, id, flag); }

void GUnit::RegisterProperties() {
  // A row here only ties a name to an id. The id also needs a case in the get, default and set
  // switches, or the call falls through to GAllocObj.
  static const std::pair<const char*, int32_t> kNames[] = {
      {"hp", UNIT_PROP_HP},
      {"maxhp", UNIT_PROP_MAXHP},
      {"hpr", UNIT_PROP_HPR},
      {"mpr", UNIT_PROP_MPR},
      {"MeleeDamage", UNIT_PROP_MELEE_DAMAGE},
      {"Armor", UNIT_PROP_ARMOR},
      {"MeleeMagicList", UNIT_PROP_MELEE_MAGIC_LIST},
      {"MagicList", UNIT_PROP_MAGIC_LIST},
      {"ShotDist", UNIT_PROP_SHOT_DIST},
      {"fov", UNIT_PROP_FOV},
      {"WalkSpeed", UNIT_PROP_WALK_SPEED},
      {"LifeLimitedByTTL", UNIT_PROP_LIFE_LIMITED_BY_TTL},
  };
  for (const auto& [name, id] : kNames) RegisterPropertyName(name, id, PROPERTY_SAVE_CHANGED);
}

bool GUnit::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    case UNIT_PROP_MANA: out = Float(Mana); return true;
    case UNIT_PROP_MAX_MANA: out = Float(MaxMana); return true;
    case UNIT_PROP_HP: out = Float(hp); return true;
    case UNIT_PROP_MAXHP: out = Float(maxhp); return true;
    case UNIT_PROP_HPR: out = Float(hpr); return true;
    case UNIT_PROP_MPR: out = Float(mpr); return true;
    case UNIT_PROP_MELEE_DAMAGE: out = Range(MeleeDamage); return true;
    case UNIT_PROP_ARMOR: out = Float(Armor); return true;
    case UNIT_PROP_MELEE_MAGIC_LIST: out = NumList(MeleeMagicList); return true;
    case UNIT_PROP_MAGIC_LIST: out = NumList(RangeMagicList); return true;
    case UNIT_PROP_SHOT_DIST: out = Float(ShotDist); return true;
    // Getting, setting and the default of "fov" reach three different fields: the attack
    // radius of the moment, the sight, the level's attack radius.
    case UNIT_PROP_FOV: out = Float(CurAttackRadius); return true;
    case UNIT_PROP_WALK_SPEED: out = Float(WalkSpeed); return true;
    case UNIT_PROP_LIFE_LIMITED_BY_TTL: out = GAIParam(LifeLimitedByTTL ? 1 : 0); return true;
    default: return GAllocObj::GetPropertyById(id, out);
  }
}

bool GUnit::GetDefaultProperty(int32_t id, GAIParam& out) {
  const GUnitLevelProperties* level = GetLevelRecord();
  // Without a level record there is nothing to compare with, so even the unit's own ids are left
  // to the base class.
  if (!level) return GAllocObj::GetDefaultProperty(id, out);
  switch (id) {
    case UNIT_PROP_HP:
    // Both ids share one default: a unit at its default state has full hit points.
    case UNIT_PROP_MAXHP: out = Float(level->maxhp); return true;
    case UNIT_PROP_HPR: out = Float(level->hpr); return true;
    case UNIT_PROP_MPR: out = Float(level->mpr); return true;
    case UNIT_PROP_MELEE_DAMAGE: out = Range(level->MeleeDamage); return true;
    case UNIT_PROP_ARMOR: out = Float(level->Armor); return true;
    case UNIT_PROP_MELEE_MAGIC_LIST: out = NumList(level->MeleeMagic.Models); return true;
    case UNIT_PROP_MAGIC_LIST: out = NumList(level->RangeMagic.Models); return true;
    case UNIT_PROP_SHOT_DIST: out = Float(level->ShotDist); return true;
    case UNIT_PROP_FOV: out = Float(level->AttackRadius); return true;
    case UNIT_PROP_WALK_SPEED: out = Float(level->WalkSpeed); return true;
    case UNIT_PROP_LIFE_LIMITED_BY_TTL: out = GAIParam(level->LifeLimited ? 1 : 0); return true;
    default: return GAllocObj::GetDefaultProperty(id, out);
  }
}

// Values are stored as given. Neither hp nor maxhp is checked against the other, so the two may be
// set in either order.
bool GUnit::SetPropertyById(int32_t id, const GAIParam& value) {
  switch (id) {
    case UNIT_PROP_HP: hp = value.GetFloat(); return true;
    case UNIT_PROP_MAXHP: maxhp = value.GetFloat(); return true;
    case UNIT_PROP_HPR: hpr = value.GetFloat(); return true;
    case UNIT_PROP_MPR: mpr = value.GetFloat(); return true;
    case UNIT_PROP_MELEE_DAMAGE: {
      const CVector2 range = value.GetVec2();
      MeleeDamage[0] = range.x;
      MeleeDamage[1] = range.y;
      return true;
    }
    case UNIT_PROP_ARMOR: Armor = value.GetFloat(); return true;
    case UNIT_PROP_MELEE_MAGIC_LIST: MeleeMagicList = value.GetNumList(); return true;
    case UNIT_PROP_MAGIC_LIST: RangeMagicList = value.GetNumList(); return true;
    case UNIT_PROP_SHOT_DIST: ShotDist = value.GetFloat(); return true;
    case UNIT_PROP_FOV: fov = value.GetFloat(); return true;
    case UNIT_PROP_WALK_SPEED: WalkSpeed = value.GetFloat(); return true;
    // Any number other than 0 turns the limit on; reading it back gives exactly 1 or 0.
    case UNIT_PROP_LIFE_LIMITED_BY_TTL: LifeLimitedByTTL = value.GetInt() != 0; return true;
    default: return GAllocObj::SetPropertyById(id, value);
  }
}

int32_t GUnit::GetPropertyFlag(int32_t id) {
  const int32_t flag = UnitPropertyTable().GetFlag(id);
  // PROPERTY_SAVE_CHANGED does not count as an answer of the unit's own, so the base class
  // decides. The names of RegisterProperties carry that flag and take this way; only a name
  // registered with another flag is settled here.
  return flag != PROPERTY_SAVE_CHANGED ? flag : GAllocObj::GetPropertyFlag(id);
}

void GUnit::CollectPropertyNames(PropertyNameMap& names) {
  UnitPropertyTable().CollectNames(names);
  GAllocObj::CollectPropertyNames(names);
}

void GUnit::CollectPropertyIds(PropertyIdSet& ids) {
  UnitPropertyTable().CollectIds(ids);
  GAllocObj::CollectPropertyIds(ids);
}

int32_t GUnit::GetPropertyId(const CStr& name) {
  const int32_t id = UnitPropertyTable().GetId(name);
  // The unit's table is asked first, so a name registered for units hides the same name in the
  // base class.
  return id != GObjPropertyTable::kNoProperty ? id : GAllocObj::GetPropertyId(name);
}

CStr GUnit::GetPropertyName(int32_t id) {
  CStr name = UnitPropertyTable().GetName(id);
  // An empty name means that the unit's table does not hold the id.
  return name.empty() ? GAllocObj::GetPropertyName(id) : name;
}

int GUnit::AcceptPerk(const GPerk& perk, bool refuse) {
  // While the unit loads, or when the caller refuses, the perk's limitations are not even checked.
  if (m_Loading || refuse) return 0;
  return perk.CheckLimitations(*this) == GPerk::PERK_APPLIED ? 1 : 0;
}

// Only spells are looked for. The link is cut on both sides, the child's parent id and the entry
// in the list; an object that is not in the list keeps its parent id and gives false.
bool GUnit::RemoveChild(GObj* child) {
  auto found = std::find(m_Spells.begin(), m_Spells.end(), child);
  if (found == m_Spells.end()) return false;
  child->m_ParentID = -1;
  m_Spells.erase(found);
  return true;
}
