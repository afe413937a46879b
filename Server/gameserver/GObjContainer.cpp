/*
 * Registers the game's objects by id and builds new ones from entries of the model table. A
 * creation runs from NewObject, which takes the reference the container will hold, through the
 * fields that CreateEntity or CreateDummy sets, to FinishCreation and at last Add, so an object
 * gets its id only after InitFromProperties has run. Add enters it in m_Objects, m_ObjectMap and
 * m_ById, and RemoveDeleted and Clear must keep the three in step. An object marked GOBJ_DELETED
 * can still be found until RemoveDeleted runs.
 */
#include "Server/gameserver/GObjContainer.h"

#include <algorithm>
#include <cstring>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainerScript.h"
#include "Server/gameserver/LowestFreeId.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/param/ModelCatalog.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"

RT_IMPLEMENT_CLASS(GObjContainer, Object, GObjContainerExportTable())

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr std::size_t kObjectNameBuckets = 100;
// The TYPE_DECOR bits of a dummy.
constexpr int32_t kDecorType = 0x1;

GObjContainer* g_container = nullptr;

}  // namespace

GObjContainer::GObjContainer() : m_ObjectNames(kObjectNameBuckets) {}

GObjContainer::~GObjContainer() {
  Clear();
  // Only the installed container uninstalls itself; destroying another one leaves the process-wide
  // pointers alone.
  if (g_container == this) SetInstance(nullptr);
}

Object* GObjContainer::Clone() const { return new GObjContainer(); }

GObjContainer* GObjContainer::Instance() { return g_container; }

void GObjContainer::SetInstance(GObjContainer* container) {
  g_container = container;
  // The catalogue points into the container, so both pointers change together and neither outlives
  // it.
  g_ModelCatalog = container ? &container->m_Models : nullptr;
}

int32_t GObjContainer::Add(GObj* object, int32_t id) {
  if (id < -1 || id > kMaxObjID) {
    const int32_t fresh = NewObjID();
    VOK_LOG(LOG_INFO, CStr::format_("warning: GObjContainer:Add(). ObjID=%d is out of range; the object gets ObjID=%d",
                                    id, fresh));
    id = fresh;
  } else if (id == -1) {
    id = NewObjID();
  } else if (id >= m_NextObjID) {
    // Keeps the counter above the ids given from outside: id 10 in an empty container makes the
    // next fresh one 11. The largest id, 0x7FFFFFFE, still leaves id + 1 within int32_t.
    m_NextObjID = id + 1;
  }
  auto found = m_ObjectMap.find(id);
  if (found != m_ObjectMap.end()) {
    VOK_LOG(LOG_INFO, CStr::format_("warning: GObjContainer:Add(). Object with ObjID=%d already exist!", id));
    // Registering an object again under its own id must not list it twice, or it would be released
    // twice.
    if (found->second == object) return id;
    // Two objects never share an id: the newcomer takes a fresh one.
    id = NewObjID();
    VOK_LOG(LOG_INFO, CStr::format_("warning: GObjContainer:Add(). The object gets ObjID=%d", id));
  }
  object->m_ObjID = id;
  m_Objects.push_back(object);
  m_ObjectMap[id] = object;
  m_ById[id] = object;
  return id;
}

int32_t GObjContainer::NewObjID() {
  // Once the counter has passed kMaxObjID it stays there, and each later call takes the search
  // below. With ids 0, 1 and 3 held, that search gives 2.
  if (m_NextObjID <= kMaxObjID) return m_NextObjID++;
  // Every id up to the last was handed out once: the first one no object holds now.
  return LowestFreeId(m_ObjectMap, [](const auto& entry) { return entry.first; });
}

GObj* GObjContainer::GetEntityByObjID(uint32_t id) const {
  // The cast undoes the callers' cast to uint32_t: 4294967295 becomes -1 again, which Add reads as
  // a request for a fresh id.
  auto found = m_ById.find(static_cast<int32_t>(id));
  return found == m_ById.end() ? nullptr : found->second;
}

GObj* GObjContainer::GetEntityByObjName(const CStr& name) const {
  for (GObj* object : m_Objects) {
    if (object->m_Name == name) return object;
  }
  return nullptr;
}

GObj* GObjContainer::GetPlayer(int32_t playerId) const {
  for (GObj* object : m_Objects) {
    if (object->m_Belong == playerId && std::strcmp(object->GetClass()->m_name, "GPlayer") == 0) return object;
  }
  return nullptr;
}

CStrW GObjContainer::GetObjectDisplayName(const CStr& name) const {
  auto found = m_ObjectNames.find(name);
  return found == m_ObjectNames.end() ? CStrW() : found->second;
}

GObj* GObjContainer::NewObject(const CStr& className) const {
  Object* created = g_Kernel->New(className);
  GObj* object = RT_DYNCAST(created, GObj);
  if (!object) {
    // A registered class that is no game object cannot be registered here.
    if (created) created->Release();
    return nullptr;
  }
  // This is the reference that RemoveDeleted or Clear releases later; Add takes none of its own.
  object->AddRef();
  return object;
}

void GObjContainer::FinishCreation(GObj* object, float angleDeg) {
  // The caller must have set m_Scale by now, as the radius is multiplied by it here: 2 at scale
  // 1.5 becomes 3. The clamp comes last so that it acts on the radius InitFromProperties leaves.
  // An angle of 90 degrees is stored as about 1.5708.
  object->SetRotation(angleDeg * kDegreesToRadians);
  object->m_ColRadius *= object->m_Scale;
  object->InitFromProperties();
  object->ClampColRadius();
}

int32_t GObjContainer::CreateEntity(int32_t modelNum, const char* name, const CVector& pos, float angleDeg,
                                    int32_t parentId, int32_t id) {
  if (modelNum < 0 || modelNum >= m_Models.GetModelCount()) return -1;
  const GModelEntry& model = m_Models.GetModel(static_cast<uint32_t>(modelNum));
  GObj* object = NewObject(model.Class);
  if (!object) return -1;
  object->m_Pos = pos;
  object->m_Name = name;
  object->m_Scale = model.Scale;
  object->m_Type = model.TypeBits;
  object->m_EngineModelID = model.EngineModelID;
  object->m_ModelNum = modelNum;
  object->m_PrevModelNum = modelNum;
  object->m_ParentID = parentId;
  FinishCreation(object, angleDeg);
  return Add(object, id);
}

int32_t GObjContainer::CreateNewObject(int32_t modelNum, const char* name, const CVector& pos, float angleDeg,
                                       int32_t parentId, int32_t belongId) {
  const int32_t id = CreateEntity(modelNum, name, pos, angleDeg, parentId, -1);
  if (id == -1) return -1;
  // The object is registered and has its owner before CreateChildren runs, so its children can be
  // made with a valid parent id.
  if (GObj* object = GetEntityByObjID(static_cast<uint32_t>(id))) {
    object->m_Belong = belongId;
    object->CreateChildren();
  }
  return id;
}

int32_t GObjContainer::CreateDummy(const char* engineModelName, const char* name, const CVector& pos, float angleDeg,
                                   float scale, int32_t parentId, int32_t, float ttl, bool eraseAfterTtl) {
  GObj* object = NewObject("GObj");
  if (!object) return -1;
  object->m_EngineModelID = engine_services::ModelNumberByName(engineModelName);
  object->m_EngineModelName = engineModelName;
  object->m_Pos = pos;
  object->m_Name = name;
  object->m_Scale = scale;
  object->m_ModelNum = -1;
  object->m_PrevModelNum = -1;
  object->m_Type = kDecorType;
  // The flag starts the countdown and the sign of ttl picks its end: ttl 5 with the flag set
  // deletes the dummy, ttl 0 with it set does not, and without the flag ttl is stored but the
  // countdown is not active.
  object->m_TTLActive = eraseAfterTtl;
  object->m_ParentID = parentId;
  object->m_TTL = ttl;
  object->m_EraseAfterTTL = ttl > 0.0f;
  FinishCreation(object, angleDeg);
  return Add(object, -1);
}

void GObjContainer::RemoveDeleted() {
  // One pass that keeps the order: the survivors move forward over the removed.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_Objects.size(); ++i) {
    GObj* object = m_Objects[i];
    if ((object->m_Flags & GOBJ_DELETED) == 0) {
      m_Objects[kept++] = object;
      continue;
    }
    auto found = m_ObjectMap.find(object->m_ObjID);
    // The entry goes only if it names this very object, so another object under the same id stays
    // findable.
    if (found != m_ObjectMap.end() && found->second == object) {
      m_ObjectMap.erase(found);
      m_ById.erase(object->m_ObjID);
    }
    // The parent must drop its child before Release, which may destroy the object.
    if (GObj* parent = object->GetParent()) parent->RemoveChild(object);
    object->Release();
  }
  // Cuts off the stale tail: from A, B, C with B deleted, C has moved to slot 1 and kept is 2.
  m_Objects.resize(kept);
}

void GObjContainer::Clear() {
  std::vector<GObj*> objects;
  // The list and both maps are emptied before the first Release, so code that a Release runs
  // cannot reach a released object through them. The model table is still filled at that point.
  objects.swap(m_Objects);
  m_ObjectMap.clear();
  m_ById.clear();
  for (GObj* object : objects) object->Release();
  m_Models.Clear();
  m_ObjectNames.clear();
  m_NextObjID = 0;
}

void RegisterGameServerClasses() {
  rtClass* classes[] = {GObj::GetClassRecord(), GObjContainer::GetClassRecord()};
  for (rtClass* record : classes) {
    // The lookup by name keeps a class from being registered twice when this runs again.
    if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  }
  GObj::RegisterProperties();
}
