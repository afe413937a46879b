// The troop's properties by id and name, the perks it takes and its children's detaching.

#include <algorithm>
#include <vector>

#include "Server/gameserver/GObjContainer.h"
#include "Server/param/GPerk.h"
#include "Server/param/ListText.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"

// The table is a function-local static, built at the first call and shared by all troops, so
// registration and lookup work on the same entries whatever order they start in.
GObjPropertyTable& GTroop::TroopPropertyTable() {
  static GObjPropertyTable table;
  return table;
}

void GTroop::RegisterPropertyName(const CStr& name, int32_t id, int32_t flag) {
  TroopPropertyTable().Register(name, id, flag);
}

void GTroop::RegisterProperties() {
  RegisterPropertyName("PromoLevel", TROOP_PROP_PROMO_LEVEL, PROPERTY_SAVE_CHANGED);
  RegisterPropertyName("Repository", TROOP_PROP_REPOSITORY, PROPERTY_SAVE_CHANGED);
  RegisterPropertyName("Cur_Exp", TROOP_PROP_CUR_EXP, PROPERTY_SAVE_CHANGED);
  RegisterPropertyName("Perks", TROOP_PROP_PERKS, PROPERTY_SAVE_CHANGED);
}

// An id that is not one of the four cases goes to GObj. The perks leave as one text of ids in the
// set's own order, which SetPropertyById reads back through GetNumList.
bool GTroop::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    case TROOP_PROP_CUR_EXP: out.SetFloat(Cur_Exp); return true;
    case TROOP_PROP_PERKS: {
      const std::vector<int32_t> ids(m_Perks.begin(), m_Perks.end());
      out = GAIParam(FormatIntList(ids));
      return true;
    }
    case TROOP_PROP_PROMO_LEVEL: out = GAIParam(PromoLevel); return true;
    case TROOP_PROP_REPOSITORY: out.SetRepository(m_Repository); return true;
    default: return GObj::GetPropertyById(id, out);
  }
}

bool GTroop::GetDefaultProperty(int32_t id, GAIParam& out) {
  switch (id) {
    case TROOP_PROP_CUR_EXP: out.SetFloat(0.0f); return true;
    case TROOP_PROP_PERKS: out = GAIParam(CStr()); return true;
    case TROOP_PROP_PROMO_LEVEL: out = GAIParam(0); return true;
    case TROOP_PROP_REPOSITORY: out = GAIParam(); return true;
    default: return GObj::GetDefaultProperty(id, out);
  }
}

bool GTroop::SetPropertyById(int32_t id, const GAIParam& value) {
  switch (id) {
    case TROOP_PROP_CUR_EXP: Cur_Exp = value.GetFloat(); return true;
    case TROOP_PROP_PERKS: {
      // Ids are added to the perks already held and none is taken away, so setting 3 on a troop
      // with 1 and 2 leaves three perks. An id the container does not know is dropped, and without
      // a container nothing is added; the result is true in each case.
      const GObjContainer* container = GObjContainer::Instance();
      for (int32_t perk : value.GetNumList()) {
        if (container && container->m_Perks.FindByID(perk)) m_Perks.insert(perk);
      }
      return true;
    }
    case TROOP_PROP_PROMO_LEVEL: SetPromoLevel(value.GetInt()); return true;
    case TROOP_PROP_REPOSITORY: m_Repository = value.GetRepository(); return true;
    // A troop moves its units, not itself; a loaded one takes its own place back.
    case PROP_POS:
    case PROP_SERVER_POS:
      if (!m_Loading) return GObj::SetPropertyById(id, value);
      // PROP_POS comes in client coordinates and is converted, while PROP_SERVER_POS is stored as
      // it stands.
      m_Pos = id == PROP_POS ? ClientToServer(value.GetVector()) : value.GetVector();
      return true;
    default: return GObj::SetPropertyById(id, value);
  }
}

// PROPERTY_SAVE_CHANGED from the troop's table does not settle the answer: the id is then asked of
// GObj. The four properties registered above carry that flag, so for them too the base decides.
int32_t GTroop::GetPropertyFlag(int32_t id) {
  const int32_t flag = TroopPropertyTable().GetFlag(id);
  return flag != PROPERTY_SAVE_CHANGED ? flag : GObj::GetPropertyFlag(id);
}

void GTroop::CollectPropertyNames(PropertyNameMap& names) {
  TroopPropertyTable().CollectNames(names);
  GObj::CollectPropertyNames(names);
}

void GTroop::CollectPropertyIds(PropertyIdSet& ids) {
  TroopPropertyTable().CollectIds(ids);
  GObj::CollectPropertyIds(ids);
}

int32_t GTroop::GetPropertyId(const CStr& name) {
  const int32_t id = TroopPropertyTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GObj::GetPropertyId(name);
}

CStr GTroop::GetPropertyName(int32_t id) {
  CStr name = TroopPropertyTable().GetName(id);
  return name.empty() ? GObj::GetPropertyName(id) : name;
}

int GTroop::AcceptPerk(const GPerk& perk, bool refuse) {
  // The perk is recorded before anything is tested, so it stays in the set even when it is refused
  // or fails its limitations. Offering it a second time returns 0 at once and no unit is asked.
  if (!m_Perks.insert(perk.ID).second) return 0;
  const bool usable = !m_Loading && !refuse && perk.CheckLimitations(*this) == GPerk::PERK_APPLIED;
  // The units are asked even when usable is false; the troop's own test only decides the value
  // returned.
  const bool taken = std::any_of(m_Units.begin(), m_Units.end(),
                                 [&](const UnitEntry& entry) { return entry.Unit->AcceptPerk(perk, refuse) == 1; });
  return usable && taken ? 1 : 0;
}

// The player's perks are read as its "Perks" property, in the player's order.
void GTroop::OfferPlayerPerks(GUnit& unit) {
  GObj* player = GetPlayer();
  const GObjContainer* container = GObjContainer::Instance();
  if (!player || !container) return;
  // The player's loading state is passed in the place where AcceptPerk above passes refuse to its
  // units.
  for (int32_t id : player->GetProperty("Perks").GetNumList()) {
    if (const GPerk* perk = container->m_Perks.FindByID(id)) unit.AcceptPerk(*perk, player->m_Loading);
  }
}

// Detaching clears the parent id and drops the entry but does not delete the child. Units are
// matched by pointer, artifacts by object id.
bool GTroop::RemoveChild(GObj* child) {
  auto unit = std::find_if(m_Units.begin(), m_Units.end(), [child](const UnitEntry& e) { return e.Unit == child; });
  if (unit != m_Units.end()) {
    child->m_ParentID = -1;
    m_Units.erase(unit);
    return true;
  }
  // For a null child the search runs with -1, and the next line returns before the pointer is
  // used.
  auto artifact = std::find(m_Artifacts.begin(), m_Artifacts.end(), child ? child->m_ObjID : -1);
  if (!child || artifact == m_Artifacts.end()) return false;
  child->m_ParentID = -1;
  m_Artifacts.erase(artifact);
  return true;
}
