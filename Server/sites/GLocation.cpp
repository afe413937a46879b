/*
 * Watches a round zone and tells its subscribers which objects enter it, leave it and stay in it.
 * On each update the objects found on the spatial grid are compared with m_KnownIDs, the ids from
 * the update before, and the differences become events. Class names and relation levels, both set
 * as properties, decide which objects are reported, though not which are remembered. Scripts can
 * ask for the remembered objects, and they are saved with the zone, so that the comparison goes on
 * after loading.
 */
#include "Server/sites/GLocation.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/SitesXml.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

struct RelationName {
  int32_t value;
  const char* name;
};

// One table for both directions, so a level written as a name reads back as the same level.
constexpr RelationName kRelationNames[] = {
    {GRelationship::LEVEL_ENEMY, "RS_ENEMY"},
    {GRelationship::LEVEL_NEUTRAL, "RS_NEUTRAL"},
    {GRelationship::LEVEL_ALLY, "RS_ALLY"},
    {GRelationship::LEVEL_OWN, "RS_OWN"},
};

// The tolerance list resolves its names through the relation table, not the model table.
CStr RelationNameHook(const GAIParam&, uint32_t value) { return relation_names::NameOf(static_cast<int32_t>(value)); }
int32_t RelationValueHook(const GAIParam&, const CStr& name) { return relation_names::ValueOf(name); }

GObjContainer* Container() { return GObjContainer::Instance(); }

GObj* FindObject(int32_t id) {
  GObjContainer* container = Container();
  return container ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

GAIParam FloatValue(float value) {
  GAIParam param;
  param.SetFloat(value);
  return param;
}

// 0, which draws nothing, when the kernel or its configuration is not there.
int32_t LocationDebugLevel() {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return 0;
  return g_Kernel->GetEngineCfg().m_LocationDebug.GetInt();
}

// The comparison is exact: "all" and "All" mean every class, but "ALL" would be looked up as a
// class name.
bool IsAllClasses(const char* name) {
  return !name || !*name || std::strcmp(name, "all") == 0 || std::strcmp(name, "All") == 0;
}

// Argument 0 is the zone, argument 1 the class name; nil asks for all classes. If argument 0 is
// not a zone, the script gets an empty parameter.
int GetObjListNative(ScriptContext& context) {
  GLocation* self = context.GetObjectOf<GLocation>(0);
  const char* className = context.IsArgNotNil(1) ? context.GetString(1) : nullptr;
  return context.PushParam(self ? self->GetObjList(className) : GAIParam());
}

const ExportRow* LocationExportTable() {
  static const ExportRow rows[] = {
      ExportMethod("GetObjList", &GetObjListNative, "GAIParam", "const char* ClassName", ""),
      ExportEnd(),
  };
  return rows;
}

}  // namespace

namespace relation_names {

// -1 for an unknown name, which SetTolerance then drops.
int32_t ValueOf(const CStr& name) {
  for (const RelationName& entry : kRelationNames) {
    if (name == CStr(entry.name)) return entry.value;
  }
  return -1;
}

CStr NameOf(int32_t value) {
  for (const RelationName& entry : kRelationNames) {
    if (entry.value == value) return CStr(entry.name);
  }
  return CStr();
}

}  // namespace relation_names

RT_IMPLEMENT_CLASS(GLocation, GObj, LocationExportTable())

GLocation::GLocation() { m_Belong = -1; }

GLocation::~GLocation() = default;

Object* GLocation::Clone() const { return new GLocation(); }

int GLocation::InitFromProperties() {
  SnapToGround();
  return 1;
}

// A static inside the function is built on first use, so the table does not depend on the order in
// which the program's globals are set up.
GObjPropertyTable& GLocation::LocationTable() {
  static GObjPropertyTable table;
  return table;
}

void GLocation::RegisterProperties() {
  GObjPropertyTable& table = LocationTable();
  table.Register("radius", PROP_LOCATION_RADIUS, PROPERTY_SAVE_CHANGED);
  table.Register("active", PROP_LOCATION_ACTIVE, PROPERTY_SAVE_CHANGED);
  table.Register("TargetClasses", PROP_LOCATION_TARGET_CLASSES, PROPERTY_SAVE_CHANGED);
  table.Register("tolerance", PROP_LOCATION_TOLERANCE, PROPERTY_SAVE_CHANGED);
  table.Register("LookingTimeOut", PROP_LOCATION_LOOKING_TIMEOUT, PROPERTY_SAVE_CHANGED);
  table.Register("ModelName", PROP_MODEL_NAME, PROPERTY_SAVE_NEVER);
  table.Register("ClassName", PROP_CLASS_NAME, PROPERTY_SAVE_ALWAYS);
}

bool GLocation::GetPropertyById(int32_t id, GAIParam& out) {
  switch (id) {
    // The property is ten times the radius kept in the zone: setting 50 stores 5.0, and reading it
    // gives 50 again.
    case PROP_LOCATION_RADIUS: out = FloatValue(m_ColRadius * 10.0f); return true;
    case PROP_LOCATION_ACTIVE: out = GAIParam(m_Active); return true;
    case PROP_LOCATION_TARGET_CLASSES: out.SetNameList(m_TargetClasses); return true;
    case PROP_LOCATION_TOLERANCE:
      // The hooks go in before the list so that its levels can be turned into relation names.
      out.SetModelHooks(RelationNameHook, RelationValueHook);
      out.SetNumList(m_Tolerance);
      return true;
    case PROP_LOCATION_LOOKING_TIMEOUT: out = FloatValue(m_LookingTimeOut); return true;
    case PROP_CLASS_NAME: out = GAIParam(CStr("GLocation")); return true;
    default: return GObj::GetPropertyById(id, out);
  }
}

bool GLocation::GetDefaultProperty(int32_t id, GAIParam& out) {
  switch (id) {
    case PROP_LOCATION_RADIUS:
    case PROP_LOCATION_TARGET_CLASSES: out = GAIParam(); return true;
    case PROP_LOCATION_ACTIVE: out = GAIParam(1); return true;
    case PROP_LOCATION_TOLERANCE: out = GAIParam(CStr("Own")); return true;
    case PROP_LOCATION_LOOKING_TIMEOUT: out = FloatValue(3.0f); return true;
    case PROP_CLASS_NAME: out = GAIParam(CStr("GLocation")); return true;
    default: return GObj::GetDefaultProperty(id, out);
  }
}

// True says that the id is known here, not that the value was taken: a radius or timeout that is
// not finite leaves the old one in place.
bool GLocation::SetPropertyById(int32_t id, const GAIParam& value) {
  switch (id) {
    case PROP_LOCATION_RADIUS:
      if (sites_xml::FiniteValue("GLocation::SetProperty radius", m_Name, value.GetFloat())) {
        m_ColRadius = value.GetFloat() * 0.1f;
      }
      return true;
    case PROP_LOCATION_ACTIVE: m_Active = value.GetInt(); return true;
    case PROP_LOCATION_TARGET_CLASSES: m_TargetClasses = value.GetNameList(); return true;
    case PROP_LOCATION_TOLERANCE: SetTolerance(value); return true;
    case PROP_LOCATION_LOOKING_TIMEOUT:
      if (sites_xml::FiniteValue("GLocation::SetProperty LookingTimeOut", m_Name, value.GetFloat())) {
        m_LookingTimeOut = value.GetFloat();
      }
      return true;
    default: return GObj::SetPropertyById(id, value);
  }
}

// Names go through the relation table, numbers stand as they are; what reads as -1 is dropped.
void GLocation::SetTolerance(const GAIParam& value) {
  // Works on a copy, because the hooks have to be set and the value passed in is const.
  GAIParam list(value);
  list.SetModelHooks(RelationNameHook, RelationValueHook);
  m_Tolerance.clear();
  for (int32_t level : list.GetNumList()) {
    if (level != -1) m_Tolerance.push_back(level);
  }
}

// A flag other than PROPERTY_SAVE_CHANGED is final, as for ModelName and ClassName; the rest is
// left to GObj to decide.
int32_t GLocation::GetPropertyFlag(int32_t id) {
  const int32_t flag = LocationTable().GetFlag(id);
  return flag != PROPERTY_SAVE_CHANGED ? flag : GObj::GetPropertyFlag(id);
}

void GLocation::CollectPropertyNames(PropertyNameMap& names) {
  LocationTable().CollectNames(names);
  GObj::CollectPropertyNames(names);
}

void GLocation::CollectPropertyIds(PropertyIdSet& ids) {
  LocationTable().CollectIds(ids);
  GObj::CollectPropertyIds(ids);
}

// The zone's own table is asked first and GObj takes what it does not know, here and in
// GetPropertyName.
int32_t GLocation::GetPropertyId(const CStr& name) {
  const int32_t id = LocationTable().GetId(name);
  return id != GObjPropertyTable::kNoProperty ? id : GObj::GetPropertyId(name);
}

CStr GLocation::GetPropertyName(int32_t id) {
  CStr name = LocationTable().GetName(id);
  return name.empty() ? GObj::GetPropertyName(id) : name;
}

void GLocation::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GObj::LoadFromXML(document, element);
  SnapToGround();
}

// Each way of placing a zone, by properties, XML or a move, ends with SnapToGround.
void GLocation::MoveTo(const CVector& pos) {
  GObj::MoveTo(pos);
  SnapToGround();
}

void GLocation::SaveState(XmlDocument* document, XmlNode* element) {
  // Without the known ids a loaded zone would report everything inside it as entering anew.
  if (!m_KnownIDs.empty()) element->SetAttribute("KnownIDs", sites_xml::FormatIds(m_KnownIDs).c_str());
  if (m_FeedBackParam.GetKind() != GAIPARAM_UNDEFINE) {
    m_FeedBackParam.SaveToXML(sites_xml::AddChild(document, element, "FeedBackParam").get());
  }
}

void GLocation::LoadState(XmlDocument* document, XmlNode* element) {
  m_KnownIDs = sites_xml::ParseIds(element->GetAttribute("KnownIDs"));
  // Cleared first, so a save without the element leaves the parameter undefined and not at an
  // older value.
  m_FeedBackParam = GAIParam();
  ref_ptr<XmlNode> feedback = sites_xml::FindChild(document, element, "FeedBackParam");
  if (!feedback->IsNull()) m_FeedBackParam.LoadFromXML(feedback.get());
}

// Answers from the last active update and does not search the grid. Asked for all classes it hands
// out the ids as they are; asked for one class it looks each object up and leaves out those that
// no longer exist.
GAIParam GLocation::GetObjList(const char* className) const {
  std::vector<int32_t> ids;
  if (IsAllClasses(className)) {
    ids = m_KnownIDs;
  } else {
    for (int32_t id : m_KnownIDs) {
      const GObj* object = FindObject(id);
      if (object && std::strcmp(object->GetClassName(), className) == 0) ids.push_back(id);
    }
  }
  GAIParam list;
  list.SetNumList(ids);
  return list;
}

// Level 1 draws the circle, level 2 adds the id and name. Update calls this before its test of
// m_Active, so inactive zones are drawn too.
void GLocation::DrawDebug() const {
  const int32_t level = LocationDebugLevel();
  if (level < 1) return;
  const CVector centre = m_Pos + CVector(0.0f, 0.0f, 0.5f);
  SendDebugCircle(centre, m_ColRadius, kDebugCircleColour);
  if (level < 2) return;
  const CStr label = CStr::format_("%d ", m_ObjID) + m_Name;
  SendDebugText(centre, 10.0f, 0.0f, kDebugTextColour, label.c_str());
}

std::vector<GObj*> GLocation::FindCandidates() const {
  std::vector<GObj*> candidates;
  GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return candidates;
  std::vector<GAllocObj*> found;
  grid->QueryRadius(found, m_Pos, m_ColRadius);
  candidates.assign(found.begin(), found.end());
  // Holds what is already in the result, so three units of one troop add that troop once.
  std::unordered_set<const GObj*> listed(candidates.begin(), candidates.end());
  // Troops are not on the grid: their units stand for them.
  for (GAllocObj* object : found) {
    if (object->m_ParentID == -1 || std::strcmp(object->GetClassName(), "GUnit") != 0) continue;
    GObj* parent = FindObject(object->m_ParentID);
    if (parent && listed.insert(parent).second) candidates.push_back(parent);
  }
  return candidates;
}

// The class has to match a target exactly, so a zone without target classes reports nothing. The
// relation comes second and counts only for a zone that belongs to someone.
bool GLocation::IsReported(GObj& object) const {
  const char* className = object.GetClassName();
  bool targeted = false;
  for (const CStr& target : m_TargetClasses) targeted = targeted || target == CStr(className);
  if (!targeted) return false;
  if (m_Belong == -1) return true;
  const GRelationship* relations = GameServer::GetRelationship();
  // Without a relation table an equal owner counts as own and anything else as -1, a level
  // SetTolerance keeps out of the list.
  const int32_t level = relations ? relations->GetRelation(object.m_Belong, m_Belong)
                                  : (object.m_Belong == m_Belong ? GRelationship::LEVEL_OWN : -1);
  for (int32_t wanted : m_Tolerance) {
    if (wanted == level) return true;
  }
  return false;
}

void GLocation::Post(int32_t eventId, const GObj& object) {
  NotifySubscribers(eventId, 0.0f, GAIParam(object.m_ObjID), m_FeedBackParam);
}

void GLocation::Update(float /*dt*/, int32_t /*kind*/) {
  DrawDebug();
  // An inactive zone keeps its known ids. When it is switched on again it compares with that old
  // list, so objects that left in between are reported as leaving then.
  if (m_Active == 0) return;
  const std::vector<GObj*> candidates = FindCandidates();
  std::unordered_set<int32_t> present;
  for (const GObj* object : candidates) present.insert(object->m_ObjID);
  const std::unordered_set<int32_t> known(m_KnownIDs.begin(), m_KnownIDs.end());
  // With 4 and 5 known and 5 and 6 found, 6 enters, 4 leaves and the known ids become 5 and 6.
  for (GObj* object : candidates) {
    if (known.count(object->m_ObjID) == 0 && IsReported(*object)) Post(GE_OBJECT_ENTERS_LOCATION, *object);
  }
  for (int32_t id : m_KnownIDs) {
    if (present.count(id) != 0) continue;
    GObj* object = FindObject(id);
    // An object that no longer exists gets no leave event, since its class and owner can no longer
    // be checked.
    if (object && IsReported(*object)) Post(GE_OBJECT_LEAVES_LOCATION, *object);
  }
  m_KnownIDs.clear();
  // Takes in objects that were not reported as well. One that starts to match while inside
  // therefore gets no enter event, but does get the periodic one below.
  for (const GObj* object : candidates) m_KnownIDs.push_back(object->m_ObjID);
  // Enter and leave events come at once, while the event for objects inside waits for the timer,
  // which is set again to m_LookingTimeOut after each round.
  if (!UpdateTimeOut()) return;
  for (GObj* object : candidates) {
    if (IsReported(*object)) Post(GE_OBJECT_IN_LOCATION, *object);
  }
  SetTimeOut(m_LookingTimeOut);
}
