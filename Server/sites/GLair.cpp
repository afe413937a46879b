/*
 * Sets a lair up from its model, keeps its troop model checked, and offers its figures as
 * properties by id and by name. The model's values are written first, and property setters may
 * then replace them one by one. The current counts are split: getters read the live counts, while
 * setters fill pending counts that wait for the zones to be created. Whatever the lair's own
 * switch or table does not answer goes on to GBuilding.
 */
#include "Server/sites/GLair.h"

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/units/GTroop.h"
#include "core/Kernel.h"
#include "core/Log.h"

namespace {

// A count a level or save file asks for, within what one role of a lair may hold.
int32_t PendingCount(const GAIParam& value) {
  // A saved -3 becomes 0, and a count over kMaxRoleCount becomes kMaxRoleCount.
  return std::clamp(value.GetInt(), 0, GLairModelProperties::kMaxRoleCount);
}

// Ids below 0 mean no object and are stopped before the cast, which would turn -1 into 4294967295.
GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

RT_IMPLEMENT_CLASS(GLair, GBuilding, nullptr)

GLair::GLair() = default;

GLair::~GLair() = default;

Object* GLair::Clone() const { return new GLair(); }

// Null both without a model and for a model of another class, so callers must check the result.
const GLairModelProperties* GLair::GetModelProperties() const {
  return dynamic_cast<const GLairModelProperties*>(m_ModelProperties);
}

// The loop runs over a separate vector of pointers, so a change to m_Troops during a troop's
// removal cannot upset it. The ids are dropped before the building's own removal runs.
void GLair::Remove() {
  for (GTroop* troop : GetTroops()) troop->Remove();
  m_Troops.clear();
  GBuilding::Remove();
}

int GLair::InitFromProperties() {
  const int result = GBuilding::InitFromProperties();
  // Without a lair model the fields keep what they had, for a new lair the defaults of the class,
  // such as a cap of 1 for each role.
  if (const GLairModelProperties* model = GetModelProperties()) {
    SetTroopModelname(model->Troop);
    MagicList = model->MagicList;
    MaxPopulation = model->MaxPopulation;
    MaxGuards = model->MaxGuards;
    MaxFighters = model->MaxFighters;
    ReproductTimeOut = model->ReproductTimeOut;
  }
  // This must follow the copying of the caps. A model with MaxPopulation 4 starts with 4 home
  // monsters pending and no guards or fighters; a Cur... property set afterwards replaces its
  // pending count.
  m_PendingPopulation = MaxPopulation;
  m_PendingGuards = 0;
  m_PendingFighters = 0;
  PlayerBelongToNotify = -1;
  m_AlarmSent = false;
  return result;
}

// Ids whose object is gone or is no troop are skipped but stay in m_Troops. The result can
// therefore be shorter than the list, and its indices must not be used to tell roles: with ids 7,
// 8, 9 and 8 gone, troop 9 is at 1 here but at 2 in m_Troops.
std::vector<GTroop*> GLair::GetTroops() const {
  std::vector<GTroop*> troops;
  for (int32_t id : m_Troops) {
    if (GTroop* troop = dynamic_cast<GTroop*>(FindObject(id))) troops.push_back(troop);
  }
  return troops;
}

// A model of another class would be made where a troop belongs: a lair breeding lairs would
// make them without end.
void GLair::SetTroopModelname(const CStr& name) {
  TroopModelname = name;
  const GObjContainer* container = GObjContainer::Instance();
  // No container, an empty name and an unknown name all give -1 and end the method below. Past
  // that return the container is known to exist.
  m_TroopModelNum = container && !name.empty() ? container->m_Models.GetModelNum(name) : -1;
  if (m_TroopModelNum == -1) return;
  const CStr className = container->m_Models.GetClassName(m_TroopModelNum);
  rtClass* cls = g_Kernel ? g_Kernel->FindClass(className) : nullptr;
  // Classes derived from GTroop pass too. A class that cannot be found, or a missing kernel,
  // counts as not a troop.
  if (cls && cls->IsKindOf(GTroop::GetClassRecord())) return;
  VOK_LOGF(LOG_INFO, "Error: lair %s: the troop model %s is of class %s, not a troop; the lair breeds no monsters",
           m_Name.c_str(), name.c_str(), className.c_str());
  // Only the number is reset. TroopModelname keeps the refused name, so the property still reports
  // what was set.
  m_TroopModelNum = -1;
}

// The table is shared by all lairs and built on the first call, so registering does not depend on
// the order in which static objects are initialised.
GObjPropertyTable& GLair::LairTable() {
  static GObjPropertyTable table;
  return table;
}

void GLair::RegisterProperty(const CStr& name, int32_t id, int32_t flag) { LairTable().Register(name, id, flag); }

void GLair::RegisterProperties() {
  struct Row {
    const char* name;
    int32_t id;
  };
  static constexpr Row kRows[] = {
      {"Repository", PROP_LAIR_REPOSITORY},
      {"MagicList", PROP_LAIR_MAGIC_LIST},
      {"TroopModelname", PROP_LAIR_TROOP_MODELNAME},
      {"MaxPopulation", PROP_LAIR_MAX_POPULATION},
      {"MaxGuards", PROP_LAIR_MAX_GUARDS},
      {"MaxFighters", PROP_LAIR_MAX_FIGHTERS},
      {"ReproductTimeOut", PROP_LAIR_REPRODUCT_TIMEOUT},
      {"CurPopulation", PROP_LAIR_CUR_POPULATION},
      {"CurGuards", PROP_LAIR_CUR_GUARDS},
      {"CurFighters", PROP_LAIR_CUR_FIGHTERS},
      {"PlayerBelongToNotify", PROP_LAIR_PLAYER_BELONG_TO_NOTIFY},
  };
  // All rows get the same flag, which GetPropertyFlag relies on to pass them to the building.
  for (const Row& row : kRows) RegisterProperty(row.name, row.id, PROPERTY_SAVE_CHANGED);
}

bool GLair::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_LAIR_REPOSITORY: out.SetRepository(m_Repository); return true;
    case PROP_LAIR_TROOP_MODELNAME: out = GAIParam(TroopModelname); return true;
    case PROP_LAIR_MAX_POPULATION: out = GAIParam(MaxPopulation); return true;
    case PROP_LAIR_MAX_GUARDS: out = GAIParam(MaxGuards); return true;
    case PROP_LAIR_MAX_FIGHTERS: out = GAIParam(MaxFighters); return true;
    case PROP_LAIR_REPRODUCT_TIMEOUT: out.SetFloat(ReproductTimeOut); return true;
    case PROP_LAIR_CUR_POPULATION: out = GAIParam(CurPopulation); return true;
    case PROP_LAIR_CUR_GUARDS: out = GAIParam(CurGuards); return true;
    case PROP_LAIR_CUR_FIGHTERS: out = GAIParam(CurFighters); return true;
    case PROP_LAIR_PLAYER_BELONG_TO_NOTIFY: out = GAIParam(PlayerBelongToNotify); return true;
    default: return GBuilding::GetPropertyById(id, out);
  }
}

// Works in two steps: the first switch holds defaults that need no model, the second those read
// from it. Without a lair model the second group is left to GBuilding.
bool GLair::GetDefaultProperty(int32_t id, GAIParam& out) {
  const GLairModelProperties* model = GetModelProperties();
  switch (id) {
    case PROP_LAIR_REPOSITORY:
    case PROP_LAIR_CUR_POPULATION:
    case PROP_LAIR_CUR_GUARDS:
    case PROP_LAIR_CUR_FIGHTERS: out = GAIParam(); return true;
    case PROP_LAIR_PLAYER_BELONG_TO_NOTIFY: out = GAIParam(-1); return true;
    default: break;
  }
  if (!model) return GBuilding::GetDefaultProperty(id, out);
  switch (id) {
    case PROP_LAIR_TROOP_MODELNAME: out = GAIParam(model->Troop); return true;
    case PROP_LAIR_MAX_POPULATION: out = GAIParam(model->MaxPopulation); return true;
    case PROP_LAIR_MAX_GUARDS: out = GAIParam(model->MaxGuards); return true;
    case PROP_LAIR_MAX_FIGHTERS: out = GAIParam(model->MaxFighters); return true;
    case PROP_LAIR_REPRODUCT_TIMEOUT: out.SetFloat(model->ReproductTimeOut); return true;
    default: return GBuilding::GetDefaultProperty(id, out);
  }
}

bool GLair::SetPropertyById(int32_t id, const GAIParam& value) {
  switch (id) {
    case PROP_LAIR_REPOSITORY: m_Repository = value.GetRepository(); return true;
    // Goes through the setter so that the model number changes together with the name.
    case PROP_LAIR_TROOP_MODELNAME: SetTroopModelname(value.ToString()); return true;
    case PROP_LAIR_MAX_POPULATION: MaxPopulation = value.GetInt(); return true;
    case PROP_LAIR_MAX_GUARDS: MaxGuards = value.GetInt(); return true;
    case PROP_LAIR_MAX_FIGHTERS: MaxFighters = value.GetInt(); return true;
    case PROP_LAIR_REPRODUCT_TIMEOUT: ReproductTimeOut = value.GetFloat(); return true;
    // The live count is not touched: after setting CurGuards to 3, GetPropertyById still returns
    // the old CurGuards. Writing the live count here would shift the role borders in m_Troops
    // without adding a troop.
    case PROP_LAIR_CUR_POPULATION: m_PendingPopulation = PendingCount(value); return true;
    case PROP_LAIR_CUR_GUARDS: m_PendingGuards = PendingCount(value); return true;
    case PROP_LAIR_CUR_FIGHTERS: m_PendingFighters = PendingCount(value); return true;
    case PROP_LAIR_PLAYER_BELONG_TO_NOTIFY: PlayerBelongToNotify = value.GetInt(); return true;
    default: return GBuilding::SetPropertyById(id, value);
  }
}

// The lair's table answers only with a flag other than PROPERTY_SAVE_CHANGED. The rows of
// RegisterProperties all carry that flag, so for them the building decides.
int32_t GLair::GetPropertyFlag(int32_t id) {
  const int32_t flag = LairTable().GetFlag(id);
  return flag != PROPERTY_SAVE_CHANGED ? flag : GBuilding::GetPropertyFlag(id);
}

void GLair::CollectPropertyNames(PropertyNameMap& names) {
  LairTable().CollectNames(names);
  GBuilding::CollectPropertyNames(names);
}

void GLair::CollectPropertyIds(PropertyIdSet& ids) {
  LairTable().CollectIds(ids);
  GBuilding::CollectPropertyIds(ids);
}

// The lair's table is asked first, so its id wins where the building has a property of the same
// name.
int32_t GLair::GetPropertyId(const CStr& name) {
  const int32_t id = LairTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GBuilding::GetPropertyId(name);
}

// An empty name from the table means the id is not the lair's.
CStr GLair::GetPropertyName(int32_t id) {
  CStr name = LairTable().GetName(id);
  return name.empty() ? GBuilding::GetPropertyName(id) : name;
}
