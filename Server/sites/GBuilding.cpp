/*
 * Keeps a building and its child zones together as one site. The zones are held as object ids and
 * looked up in the container at each use, so the list may name a zone that no longer exists.
 * CreateZones either builds them from the model's record, which InitFromProperties must have
 * fetched first, or only renews the kinds of those already attached. Changes of owner, place and
 * rotation are then passed on to the zones. Property calls answer for the building's own property
 * and hand the rest to GObj.
 */
#include "Server/sites/GBuilding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/sites/GBuildingModelProperties.h"
#include "Server/sites/GLocation.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

struct ZoneName {
  const char* text;
  int32_t kind;
};

// Tested in this order: the first text the name holds decides.
constexpr ZoneName kZoneNames[] = {
    {"_defend", ZONE_DEFEND}, {"_attack", ZONE_ATTACK}, {"_spell", ZONE_SPELL},
    {"_enter", ZONE_ENTER},   {"_deploy", ZONE_DEPLOY}, {"_square", ZONE_SQUARE},
};

GObj* FindObject(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  return container ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

bool NameHolds(const CStr& name, const char* text) { return std::strstr(name.c_str(), text) != nullptr; }

// Argument 0 is the building and argument 1 the flag. An object that is no building is ignored,
// and the answer is 1 either way.
int EnableDynamicQuestNative(ScriptContext& context) {
  GBuilding* self = context.GetObjectOf<GBuilding>(0);
  const int32_t flag = context.GetInt(1);
  if (self) self->m_DynamicQuestMode = flag;
  return 1;
}

const ExportRow* BuildingExportTable() {
  static const ExportRow rows[] = {
      ExportMethod("EnableDynamicQuest", &EnableDynamicQuestNative, "void", "int EnableFlag", ""),
      ExportEnd(),
  };
  return rows;
}

}  // namespace

RT_IMPLEMENT_CLASS(GBuilding, GAllocObj, BuildingExportTable())

GBuilding::GBuilding() = default;

GBuilding::~GBuilding() = default;

Object* GBuilding::Clone() const { return new GBuilding(); }

void GBuilding::Remove() {
  // The loop runs over a separate list of pointers, so it stays valid even if removing a zone
  // changes m_Zones.
  for (GLocation* zone : GetZones()) zone->Remove();
  m_Zones.clear();
  GObj::Remove();
}

int GBuilding::InitFromProperties() {
  GObjContainer* container = GObjContainer::Instance();
  if (container && m_ModelNum >= 0 && m_ModelNum < container->m_Models.GetModelCount()) {
    const GModelEntry& model = container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum));
    // A model without a building record leaves this null, and CreateChildren then makes nothing.
    // The engine model is taken all the same.
    m_ModelProperties = dynamic_cast<GBuildingModelProperties*>(model.Properties);
    m_EngineModelID = model.EngineModelID;
  }
  SnapToGround();
  return 1;
}

GObjPropertyTable& GBuilding::BuildingTable() {
  static GObjPropertyTable table;
  return table;
}

void GBuilding::RegisterProperty(const CStr& name, int32_t id, int32_t flag) { BuildingTable().Register(name, id, flag); }

void GBuilding::RegisterProperties() {
  RegisterProperty("DynamicQuestMode", PROP_BUILDING_DYNAMIC_QUEST_MODE, PROPERTY_SAVE_CHANGED);
}

bool GBuilding::GetPropertyById(int32_t id, GAIParam& out) {
  if (id != PROP_BUILDING_DYNAMIC_QUEST_MODE) return GObj::GetPropertyById(id, out);
  out = GAIParam(m_DynamicQuestMode);
  return true;
}

bool GBuilding::GetDefaultProperty(int32_t id, GAIParam& out) {
  if (id != PROP_BUILDING_DYNAMIC_QUEST_MODE) return GObj::GetDefaultProperty(id, out);
  out = GAIParam(1);
  return true;
}

bool GBuilding::SetPropertyById(int32_t id, const GAIParam& value) {
  if (id != PROP_BUILDING_DYNAMIC_QUEST_MODE) return GObj::SetPropertyById(id, value);
  m_DynamicQuestMode = value.GetInt();
  return true;
}

int32_t GBuilding::GetPropertyFlag(int32_t id) {
  const int32_t flag = BuildingTable().GetFlag(id);
  // PROPERTY_SAVE_CHANGED from the own table counts as no special answer, so GObj decides.
  // DynamicQuestMode is registered with that flag and takes this way too.
  return flag != PROPERTY_SAVE_CHANGED ? flag : GObj::GetPropertyFlag(id);
}

void GBuilding::CollectPropertyNames(PropertyNameMap& names) {
  BuildingTable().CollectNames(names);
  GObj::CollectPropertyNames(names);
}

void GBuilding::CollectPropertyIds(PropertyIdSet& ids) {
  BuildingTable().CollectIds(ids);
  GObj::CollectPropertyIds(ids);
}

int32_t GBuilding::GetPropertyId(const CStr& name) {
  const int32_t id = BuildingTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GObj::GetPropertyId(name);
}

CStr GBuilding::GetPropertyName(int32_t id) {
  CStr name = BuildingTable().GetName(id);
  return name.empty() ? GObj::GetPropertyName(id) : name;
}

void GBuilding::Update(float /*dt*/, int32_t /*kind*/) {
  // Taking the building out and putting it back enters it in the cells that fit its present
  // position.
  UnlinkFromGrid();
  LinkToGrid();
}

GObj* GBuilding::GetChild(int index) {
  if (index < 0 || index >= GetZoneCount()) return nullptr;
  return FindObject(m_Zones[static_cast<size_t>(index)]);
}

int GBuilding::AddChild(GObj* child) {
  const int result = GObj::AddChild(child);
  GLocation* zone = RT_DYNCAST(child, GLocation);
  if (!zone) return result;
  // A zone already listed is not added twice, and the base's result is answered.
  if (std::find(m_Zones.begin(), m_Zones.end(), zone->m_ObjID) != m_Zones.end()) return result;
  // The parent is set after the base call, which detaches the child from its former parent.
  zone->m_ParentID = m_ObjID;
  zone->SetBelong(m_Belong);
  m_Zones.push_back(zone->m_ObjID);
  return 1;
}

bool GBuilding::RemoveChild(GObj* child) {
  if (!child) return false;
  auto found = std::find(m_Zones.begin(), m_Zones.end(), child->m_ObjID);
  // The id must still lead to this same object; a matching number alone does not remove an entry.
  if (found == m_Zones.end() || FindObject(*found) != child) return false;
  m_Zones.erase(found);
  return true;
}

GLocation* GBuilding::NewZone(const CStr& name, const CVector& pos, float radius) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || !g_Kernel) return nullptr;
  Object* created = g_Kernel->New("GLocation");
  GLocation* zone = RT_DYNCAST(created, GLocation);
  if (!zone) {
    // A new object starts without references.
    if (created) {
      created->AddRef();
      created->Release();
    }
    VOK_LOG(LOG_INFO, CStr("Error: no zone location can be made for ") + m_Name);
    return nullptr;
  }
  zone->AddRef();
  // The zone joins the container before it is placed and before AddChild stores its m_ObjID,
  // because the building knows its zones only by that id.
  container->Add(zone, -1);
  zone->m_Name = name;
  // A location stands on the ground, as it does again when a save game is read.
  zone->MoveTo(pos);
  zone->m_ColRadius = radius;
  zone->m_Tolerance = {GRelationship::LEVEL_ENEMY, GRelationship::LEVEL_NEUTRAL, GRelationship::LEVEL_ALLY};
  return zone;
}

void GBuilding::CreateChildren() {
  if (!m_ModelProperties) return;
  const CVector& d = m_Dir;
  const CVector& u = m_Up;
  // The cross product of direction and up gives the third axis of the building's frame. Facing
  // (0,1,0) with up (0,0,1), it is (1,0,0).
  const CVector right(d.y * u.z - u.y * d.z, u.x * d.z - d.x * u.z, d.x * u.y - u.x * d.y);
  for (const BuildingZone& entry : m_ModelProperties->zones) {
    const CVector& o = entry.offset;
    // Each coordinate is the offset's dot product with one axis. With the axes of the example
    // above, an offset of (10,2,0) shifts the zone by 2 in x and 10 in y.
    const CVector pos(m_Pos.x + dot(o, d), m_Pos.y + dot(o, right), m_Pos.z + dot(o, u));
    // The action becomes part of the name, and the name decides the kind: building "Keep" with
    // action "enter" makes "Keep_enter", a ZONE_ENTER.
    GLocation* zone = NewZone(m_Name + CStr("_") + entry.action, pos, entry.radius);
    if (zone) AddChild(zone);
  }
  AssignZoneKinds();
}

void GBuilding::CreateZones() {
  if (m_Zones.empty()) {
    CreateChildren();
  } else {
    AssignZoneKinds();
  }
}

// The text may stand anywhere in the name, and the table's order settles a double match:
// "a_enter_defend" is ZONE_DEFEND. A name without any of the texts gives ZONE_NONE.
int32_t GBuilding::ZoneKindOf(const CStr& name) {
  for (const ZoneName& entry : kZoneNames) {
    if (NameHolds(name, entry.text)) return entry.kind;
  }
  return ZONE_NONE;
}

void GBuilding::AssignZoneKinds() {
  for (GLocation* zone : GetZones()) zone->m_FeedBackParam = GAIParam(ZoneKindOf(zone->m_Name));
}

// The ids stay in m_Zones even when their object is gone, so this list can be shorter than
// GetZoneCount.
std::vector<GLocation*> GBuilding::GetZones() const {
  std::vector<GLocation*> zones;
  for (int32_t id : m_Zones) {
    if (GLocation* zone = RT_DYNCAST(FindObject(id), GLocation)) zones.push_back(zone);
  }
  return zones;
}

void GBuilding::SetBelong(int32_t playerId) {
  GObj::SetBelong(playerId);
  for (GLocation* zone : GetZones()) zone->SetBelong(playerId);
}

void GBuilding::SetRotation(float radians) {
  GObj::SetRotation(radians);
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  for (GLocation* zone : GetZones()) {
    const CVector d = zone->m_Pos - m_Pos;
    zone->MoveTo(CVector(m_Pos.x + c * d.x - s * d.y, m_Pos.y + s * d.x + c * d.y, m_Pos.z + d.z));
    zone->SetRotation(radians);
  }
}

void GBuilding::MoveTo(const CVector& pos) {
  UnlinkFromGrid();
  // The zones go first, while m_Pos is still the old position the displacement is measured from. A
  // building moved from x 100 to 120 takes a zone at 110 to 130.
  for (GLocation* zone : GetZones()) zone->MoveTo(zone->m_Pos - m_Pos + pos);
  GObj::MoveTo(pos);
  SnapToGround();
  LinkToGrid();
}

// Writes pos only on a match, so a caller can put its fallback there beforehand, as GetEnterPos
// and GetDeployPos do. With several matches the later one overwrites the earlier.
bool GBuilding::FindLastZone(const char* text, CVector& pos) const {
  bool found = false;
  for (GLocation* zone : GetZones()) {
    if (!NameHolds(zone->m_Name, text)) continue;
    pos = zone->m_Pos;
    found = true;
  }
  return found;
}

CVector GBuilding::GetEnterPos() const {
  CVector pos = m_Pos;
  FindLastZone("_enter", pos);
  return pos;
}

CVector GBuilding::GetDeployPos() const {
  CVector pos = m_Pos + m_Dir * kDeployDistance;
  FindLastZone("_deploy", pos);
  return pos;
}
