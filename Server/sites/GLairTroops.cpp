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
#include "Server/units/GTroop.h"
#include "core/XmlDocument.h"

namespace {

constexpr const char* kStateNames[] = {"LS_REPRODUCE_WAIT", "LS_REPRODUCE", "LS_DEFEND", "LS_DYING", "LS_DEAD"};
constexpr int32_t kStateCount = static_cast<int32_t>(sizeof(kStateNames) / sizeof(kStateNames[0]));

GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

float Distance2D(const CVector& a, const CVector& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool HasZoneNamed(const std::vector<GLocation*>& zones, const char* text) {
  for (const GLocation* zone : zones) {
    if (std::strstr(zone->m_Name.c_str(), text)) return true;
  }
  return false;
}

}  // namespace

GLair::Role GLair::RoleAt(int32_t index) const {
  if (index < CurPopulation) return ROLE_HOME;
  if (index < CurPopulation + CurGuards) return ROLE_GUARD;
  if (index < CurPopulation + CurGuards + CurFighters) return ROLE_FIGHTER;
  return ROLE_NONE;
}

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

int GLair::AddChild(GObj* child) {
  auto* troop = dynamic_cast<GTroop*>(child);
  // A troop of the lair added again keeps its place and role.
  if (troop && IndexOf(troop->m_ObjID) != -1) return 1;
  const int result = GBuilding::AddChild(child);
  if (!troop) return result;
  troop->m_ParentID = m_ObjID;
  troop->SetBelong(m_Belong);
  const int32_t id = troop->m_ObjID;
  switch (FreeRole()) {
    case ROLE_HOME:
      m_Troops.insert(m_Troops.begin(), id);
      ++CurPopulation;
      break;
    case ROLE_GUARD:
      m_Troops.insert(m_Troops.begin() + std::min(CurPopulation, GetTroopCount()), id);
      ++CurGuards;
      break;
    case ROLE_FIGHTER:
      m_Troops.push_back(id);
      ++CurFighters;
      break;
    case ROLE_NONE: m_Troops.push_back(id); break;
  }
  return 1;
}

void GLair::DropTroopAt(int32_t index, GObj* killer) {
  const int32_t id = m_Troops[static_cast<size_t>(index)];
  m_Tasks.SetStatusByExecutor(id, TS_BREAKED);
  const Role role = RoleAt(index);
  m_Troops.erase(m_Troops.begin() + index);
  switch (role) {
    case ROLE_HOME: CurPopulation = std::max(0, CurPopulation - 1); break;
    case ROLE_GUARD: CurGuards = std::max(0, CurGuards - 1); break;
    case ROLE_FIGHTER: CurFighters = std::max(0, CurFighters - 1); break;
    case ROLE_NONE: break;
  }
  if (!killer || (role != ROLE_HOME && role != ROLE_GUARD)) return;
  if (GObj* owner = killer->GetOwner()) m_Destroyer = owner->m_ObjID;
}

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

GTroop* GLair::NewMonster(const CStr& name) {
  GObjContainer* container = GObjContainer::Instance();
  const int32_t model = TroopModelNum();
  if (!container || model == -1) return nullptr;
  const int32_t id = container->CreateNewObject(model, name.c_str(), GetEnterPos(), 0.0f, m_ObjID, m_Belong);
  GObj* created = FindObject(id);
  if (!created) return nullptr;
  AddChild(created);
  return dynamic_cast<GTroop*>(created);
}

void GLair::CreateMonsters(int32_t count) {
  if (TroopModelNum() == -1) return;
  for (int32_t k = 0; k < count; ++k) NewMonster(m_Name + CStr::format_("_Monster%d", k));
}

void GLair::CreateChildren() {
  GBuilding::CreateChildren();
  CreateMonsters(m_PendingFighters + m_PendingPopulation + m_PendingGuards);
}

void GLair::AddMissingZone(const char* suffix, float distance, float radius, int32_t kind) {
  if (HasZoneNamed(GetZones(), suffix)) return;
  GLocation* zone = NewZone(m_Name + CStr(suffix), m_Pos + m_Dir * distance, radius);
  if (!zone) return;
  zone->m_FeedBackParam = GAIParam(kind);
  AddChild(zone);
}

void GLair::CreateZones() {
  GBuilding::CreateZones();
  const GLairModelProperties* model = GetModelProperties();
  if (model && model->DeadModel != -1 && CountsAsDead()) m_EngineModelID = model->DeadModel;
  AddMissingZone("_deploy", kDeployDistance, 5.0f, ZONE_DEPLOY);
  AddMissingZone("_enter", 3.0f, 3.0f, ZONE_ENTER);
  const int32_t surplus = GetTroopCount() - (m_PendingPopulation + m_PendingGuards + m_PendingFighters);
  if (surplus < 1) {
    CreateMonsters(-surplus);
  } else {
    for (int32_t i = 0; i < surplus && !m_Troops.empty(); ++i) {
      if (GObj* troop = FindObject(m_Troops.back())) troop->Remove();
      m_Troops.pop_back();
    }
    CurPopulation = m_PendingPopulation;
    CurGuards = m_PendingGuards;
    CurFighters = m_PendingFighters;
  }
  SendTroopsToPlaces();
}

void GLair::Command(GTroop& troop, int32_t command, const GAIParam& param) { troop.PushCommand(command, param, {}, {}); }

void GLair::SendTroopsToPlaces() {
  const CVector enter = GetEnterPos();
  const CVector deploy = GetDeployPos();
  for (int32_t i = 0; i < GetTroopCount(); ++i) {
    auto* troop = dynamic_cast<GTroop*>(GetChild(i));
    if (!troop) continue;
    const Role role = RoleAt(i);
    if (role == ROLE_HOME) {
      if (Distance2D(troop->GetCenter(), enter) <= m_ColRadius) {
        Command(*troop, kHideCommand, {});
      } else {
        Command(*troop, kWalkCommand, GAIParam(m_ObjID));
      }
    } else if (role == ROLE_GUARD && Distance2D(troop->GetCenter(), deploy) > m_ColRadius) {
      GAIParam point;
      point.SetVector(deploy);
      Command(*troop, kWalkCommand, point);
    }
  }
}

void GLair::SaveState(XmlDocument* document, XmlNode* element) {
  GBuilding::SaveState(document, element);
  element->SetAttribute("ReproductRemain", CStr::format_("%.3f", ReproductRemain).c_str());
  if (m_State >= 0 && m_State < kStateCount) element->SetAttribute("State", kStateNames[m_State]);
  m_Tasks.Save(document, xml_children::AddChild(document, element, "TaskManager").get());
}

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
  ref_ptr<XmlNode> tasks = xml_children::FindChild(document, element, "TaskManager");
  if (!tasks->IsNull()) m_Tasks.Load(document, tasks.get());
}
