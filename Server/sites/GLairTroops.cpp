// The lair's troops and their roles, the creation of its zones and monsters, and its saved
// run-time state.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/SitesXml.h"
#include "Server/units/GTroop.h"
#include "core/XmlDocument.h"

namespace {

// Indexed by m_State when saving, and the index found is the state when loading, so the order has
// to match the values of the states.
constexpr const char* kStateNames[] = {"LS_REPRODUCE_WAIT", "LS_REPRODUCE", "LS_DEFEND", "LS_DYING", "LS_DEAD"};
constexpr int32_t kStateCount = static_cast<int32_t>(sizeof(kStateNames) / sizeof(kStateNames[0]));
// The saved troops of each role, by the role's value.
constexpr const char* kRoleKeys[] = {"HomeMonsters", "Guards", "Fighters"};

// A negative id is refused before the cast, which would turn -1 into 4294967295.
GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

float Distance2D(const CVector& a, const CVector& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Looks for the text anywhere in the name, so a zone called "North_deploy2" counts as a "_deploy"
// zone.
bool HasZoneNamed(const std::vector<GLocation*>& zones, const char* text) {
  for (const GLocation* zone : zones) {
    if (std::strstr(zone->m_Name.c_str(), text)) return true;
  }
  return false;
}

}  // namespace

// Roles are not stored per troop: the list is cut into home monsters, guards, fighters and the
// rest by the three counts. With 2 home monsters, 1 guard and 1 fighter, indexes 0 and 1 are home,
// 2 is the guard, 3 the fighter and 4 has no role. List and counts must therefore change together.
GLair::Role GLair::RoleAt(int32_t index) const {
  if (index < CurPopulation) return ROLE_HOME;
  if (index < CurPopulation + CurGuards) return ROLE_GUARD;
  if (index < CurPopulation + CurGuards + CurFighters) return ROLE_FIGHTER;
  return ROLE_NONE;
}

// Gives the order in which a lair fills up: home monsters, then guards, then fighters. ROLE_NONE
// means that all three are at their caps.
GLair::Role GLair::FreeRole() const {
  if (CurPopulation < MaxPopulation) return ROLE_HOME;
  if (CurGuards < MaxGuards) return ROLE_GUARD;
  if (CurFighters < MaxFighters) return ROLE_FIGHTER;
  return ROLE_NONE;
}

int32_t GLair::IndexOf(int32_t troopId) const {
  const auto found = std::find(m_Troops.begin(), m_Troops.end(), troopId);
  return found == m_Troops.end() ? -1 : static_cast<int32_t>(found - m_Troops.begin());
}

GObj* GLair::GetChild(int index) {
  if (index < 0 || index >= GetTroopCount()) return nullptr;
  return FindObject(m_Troops[static_cast<size_t>(index)]);
}

// Takes zones as well as troops. What is not a troop is left to GBuilding, while a troop also gets
// the lair as parent, the lair's owner and a place in m_Troops or, during loading, in m_Unplaced.
int GLair::AddChild(GObj* child) {
  auto* troop = dynamic_cast<GTroop*>(child);
  // A troop of the lair added again keeps its place and role.
  if (troop && (IndexOf(troop->m_ObjID) != -1 || IsUnplaced(troop->m_ObjID))) return 1;
  const int result = GBuilding::AddChild(child);
  if (!troop) return result;
  troop->m_ParentID = m_ObjID;
  troop->SetBelong(m_Belong);
  // The troops of a saved lair take their roles once all of them are back (PlaceSavedTroops):
  // one without a saved role must not take the place of one that comes later.
  if (m_Loading && !m_SavedRoles.empty()) {
    // Waiting troops are not in m_Troops and not counted until PlaceSavedTroops moves them there.
    m_Unplaced.push_back(troop->m_ObjID);
    return 1;
  }
  PlaceTroop(troop->m_ObjID, FreeRole());
  return 1;
}

void GLair::PlaceTroop(int32_t id, Role role) {
  switch (role) {
    case ROLE_HOME:
      m_Troops.insert(m_Troops.begin(), id);
      ++CurPopulation;
      break;
    case ROLE_GUARD:
      // Index CurPopulation is the first place behind the home monsters, so the guard goes in
      // front of the other guards. The minimum keeps the insertion inside the list should the
      // count exceed its size.
      m_Troops.insert(m_Troops.begin() + std::min(CurPopulation, GetTroopCount()), id);
      ++CurGuards;
      break;
    case ROLE_FIGHTER:
      m_Troops.push_back(id);
      ++CurFighters;
      break;
    case ROLE_NONE: m_Troops.push_back(id); break;
  }
}

bool GLair::IsUnplaced(int32_t troopId) const {
  return std::find(m_Unplaced.begin(), m_Unplaced.end(), troopId) != m_Unplaced.end();
}

// Asks for one given role, where FreeRole picks the first with room. ROLE_NONE has no cap.
bool GLair::HasRoomFor(Role role) const {
  switch (role) {
    case ROLE_HOME: return CurPopulation < MaxPopulation;
    case ROLE_GUARD: return CurGuards < MaxGuards;
    case ROLE_FIGHTER: return CurFighters < MaxFighters;
    case ROLE_NONE: return true;
  }
  return false;
}

// Home monsters and guards are placed at the front of their part of the list, fighters at its
// end: walking the saved home monsters and guards backwards keeps the saved order. A troop
// whose saved role is full, and one without a saved role, takes the first role with room.
void GLair::PlaceSavedTroops() {
  for (const Role role : {ROLE_HOME, ROLE_GUARD, ROLE_FIGHTER}) {
    std::vector<int32_t> ids;
    for (const auto& [id, saved] : m_SavedOrder) {
      if (saved == role) ids.push_back(id);
    }
    // With saved guards 7 and 8, placing 8 and then 7 in front of it gives 7, 8 again.
    if (role != ROLE_FIGHTER) std::reverse(ids.begin(), ids.end());
    for (int32_t id : ids) {
      const auto unplaced = std::find(m_Unplaced.begin(), m_Unplaced.end(), id);
      // An id can be missing here because its troop did not come back; it is then skipped. One
      // whose role is full stays in m_Unplaced for the loop below.
      if (unplaced == m_Unplaced.end() || !HasRoomFor(role)) continue;
      m_Unplaced.erase(unplaced);
      PlaceTroop(id, role);
    }
  }
  for (int32_t id : m_Unplaced) PlaceTroop(id, FreeRole());
  m_Unplaced.clear();
  // AddChild tests this map: once it is empty, later troops are placed at once.
  m_SavedRoles.clear();
  m_SavedOrder.clear();
}

// The index must be a valid one, as it is not checked here. The killer may be null, which leaves
// m_Destroyer as it is.
void GLair::DropTroopAt(int32_t index, GObj* killer) {
  const int32_t id = m_Troops[static_cast<size_t>(index)];
  // Broken tasks are among those HandOutTasks looks for, so the work of the lost troop can go to
  // another.
  m_Tasks.SetStatusByExecutor(id, TS_BREAKED);
  // Read before the erase, since the role follows from the position and the counts.
  const Role role = RoleAt(index);
  m_Troops.erase(m_Troops.begin() + index);
  switch (role) {
    case ROLE_HOME: CurPopulation = std::max(0, CurPopulation - 1); break;
    case ROLE_GUARD: CurGuards = std::max(0, CurGuards - 1); break;
    case ROLE_FIGHTER: CurFighters = std::max(0, CurFighters - 1); break;
    case ROLE_NONE: break;
  }
  if (!killer || (role != ROLE_HOME && role != ROLE_GUARD)) return;
  // Die reports this id as the destroyer. Fighters do not matter for it, because a lair dies when
  // its home monsters and guards are gone, whatever fighters remain.
  if (GObj* owner = killer->GetOwner()) m_Destroyer = owner->m_ObjID;
}

// GBuilding gets the first try; a child it does not remove is looked up among the troops. The
// troop loses its task and its parent, and the lair closes the gap in its list.
bool GLair::RemoveChild(GObj* child) {
  if (GBuilding::RemoveChild(child)) return true;
  if (!child) return false;
  const int32_t index = IndexOf(child->m_ObjID);
  if (index == -1) return false;
  if (auto* troop = dynamic_cast<GTroop*>(child)) troop->TaskID = -1;
  child->m_ParentID = -1;
  DropTroopAt(index, nullptr);
  return true;
}

// Null when the lair has no troop model, when there is no container or when the object could not
// be made. The monster starts at the enter position.
GTroop* GLair::NewMonster(const CStr& name) {
  GObjContainer* container = GObjContainer::Instance();
  const int32_t model = TroopModelNum();
  if (!container || model == -1) return nullptr;
  const int32_t id = container->CreateNewObject(model, name.c_str(), GetEnterPos(), 0.0f, m_ObjID, m_Belong);
  GObj* created = FindObject(id);
  if (!created) return nullptr;
  // The lair's id was already given as the parent above; should the monster have been added by
  // then, AddChild finds it and changes nothing.
  AddChild(created);
  return dynamic_cast<GTroop*>(created);
}

void GLair::CreateMonsters(int32_t count) {
  if (TroopModelNum() == -1) return;
  for (int32_t k = 0; k < count; ++k) NewMonster(m_Name + CStr::format_("_Monster%d", k));
}

// The three pending counts say how many troops the lair should have; they are added up here
// because AddChild shares out the roles as the monsters arrive.
void GLair::CreateChildren() {
  GBuilding::CreateChildren();
  CreateMonsters(m_PendingFighters + m_PendingPopulation + m_PendingGuards);
}

void GLair::AddMissingZone(const char* suffix, float distance, float radius, int32_t kind) {
  if (HasZoneNamed(GetZones(), suffix)) return;
  GLocation* zone = NewZone(m_Name + CStr(suffix), m_Pos + m_Dir * distance, radius);
  if (!zone) return;
  // The kind is kept in the zone's feedback parameter, where IsNearZone compares it.
  zone->m_FeedBackParam = GAIParam(kind);
  AddChild(zone);
}

// Completes a lair once its children are there. Saved troops are placed first, because the troop
// count below reads m_Troops and would miss those still waiting in m_Unplaced.
void GLair::CreateZones() {
  PlaceSavedTroops();
  GBuilding::CreateZones();
  const GLairModelProperties* model = GetModelProperties();
  // A lair that is already dead just takes the dead model here; the effect and the model change
  // for the clients belong to Die.
  if (model && model->DeadModel != -1 && CountsAsDead()) m_EngineModelID = model->DeadModel;
  AddMissingZone("_deploy", kDeployDistance, 5.0f, ZONE_DEPLOY);
  AddMissingZone("_enter", 3.0f, 3.0f, ZONE_ENTER);
  // With 3 troops pending and 1 present the surplus is -2 and 2 monsters are made; with 5 present
  // it is 2 and the last two go. Taking from the back spares home monsters longest, then guards.
  const int32_t surplus = GetTroopCount() - (m_PendingPopulation + m_PendingGuards + m_PendingFighters);
  if (surplus < 1) {
    CreateMonsters(-surplus);
  } else {
    for (int32_t i = 0; i < surplus && !m_Troops.empty(); ++i) {
      if (GObj* troop = FindObject(m_Troops.back())) troop->Remove();
      m_Troops.pop_back();
    }
    // The counts are set outright so that the borders between the roles fit the shortened list.
    CurPopulation = m_PendingPopulation;
    CurGuards = m_PendingGuards;
    CurFighters = m_PendingFighters;
  }
  SendTroopsToPlaces();
}

void GLair::Command(GTroop& troop, int32_t command, const GAIParam& param) { troop.PushCommand(command, param, {}, {}); }

void GLair::SendTroopsToPlaces() {
  for (int32_t i = 0; i < GetTroopCount(); ++i) SendTroopToPlace(i);
}

// An index of -1 is allowed: GetChild then gives null and nothing happens. Fighters and troops
// without a role get no command.
void GLair::SendTroopToPlace(int32_t index) {
  auto* troop = dynamic_cast<GTroop*>(GetChild(index));
  if (!troop) return;
  const Role role = RoleAt(index);
  if (role == ROLE_HOME) {
    // A home monster within the lair's radius of the entrance hides; one farther off is first sent
    // to the lair, named by its object id.
    if (Distance2D(troop->GetCenter(), GetEnterPos()) <= m_ColRadius) {
      Command(*troop, kHideCommand, {});
    } else {
      Command(*troop, kWalkCommand, GAIParam(m_ObjID));
    }
    return;
  }
  const CVector deploy = GetDeployPos();
  // A guard already within the radius of the deploy position is left alone.
  if (role == ROLE_GUARD && Distance2D(troop->GetCenter(), deploy) > m_ColRadius) {
    GAIParam point;
    point.SetVector(deploy);
    Command(*troop, kWalkCommand, point);
  }
}

void GLair::SaveState(XmlDocument* document, XmlNode* element) {
  GBuilding::SaveState(document, element);
  element->SetAttribute("ReproductRemain", CStr::format_("%.3f", ReproductRemain).c_str());
  // A state outside the table is not written, and LoadState then falls back to LS_REPRODUCE_WAIT.
  if (m_State >= 0 && m_State < kStateCount) element->SetAttribute("State", kStateNames[m_State]);
  SaveRoles(element);
  m_Tasks.Save(document, xml_children::AddChild(document, element, "TaskManager").get());
}

// The roles read here are what makes AddChild hold troops back, so they have to be loaded before
// the troops are added.
void GLair::LoadState(XmlDocument* document, XmlNode* element) {
  GBuilding::LoadState(document, element);
  ReadFloatAttr(element, "ReproductRemain", ReproductRemain);
  m_State = LS_REPRODUCE_WAIT;
  CStr state;
  if (ReadTextAttr(element, "State", state)) {
    for (int32_t i = 0; i < kStateCount; ++i) {
      if (state == CStr(kStateNames[i])) m_State = i;
    }
  }
  LoadRoles(element);
  ref_ptr<XmlNode> tasks = xml_children::FindChild(document, element, "TaskManager");
  if (!tasks->IsNull()) m_Tasks.Load(document, tasks.get());
}

// The current counts alone do not say which troop had which role: a lair with room for
// another home monster would give its guard that place when loaded.
void GLair::SaveRoles(XmlNode* element) const {
  for (const Role role : {ROLE_HOME, ROLE_GUARD, ROLE_FIGHTER}) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < GetTroopCount(); ++i) {
      if (RoleAt(i) == role) ids.push_back(m_Troops[static_cast<size_t>(i)]);
    }
    // A role without troops leaves no attribute, and troops beyond the three counts are not saved
    // under any role.
    if (!ids.empty()) element->SetAttribute(kRoleKeys[role], sites_xml::FormatIds(ids).c_str());
  }
}

void GLair::LoadRoles(XmlNode* element) {
  m_SavedRoles.clear();
  m_SavedOrder.clear();
  for (const Role role : {ROLE_HOME, ROLE_GUARD, ROLE_FIGHTER}) {
    for (int32_t id : sites_xml::ParseIds(element->GetAttribute(kRoleKeys[role]))) {
      // An id listed twice keeps its first role, in the order home, guard, fighter. The map
      // answers whether an id is known, the vector keeps the saved order.
      if (!m_SavedRoles.emplace(id, role).second) continue;
      m_SavedOrder.emplace_back(id, role);
    }
  }
}
