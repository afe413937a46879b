/*
 * Implements what a plain server object does by itself: its tick, parent chain, event
 * subscriptions, facing, size and coordinate conversion. Update drives the timers for animation,
 * life and walk, and each reports its end through NotifySubscribers, which posts to the
 * subscribers and then the parent. Objects refer to each other by id and are looked up in
 * GObjContainer at each use, so a vanished parent or walk target shows up as null. Deletion here
 * only sets a flag and posts an event.
 */
#include "Server/gameserver/GObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GAIStateBase.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GObjScript.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameMapServices.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"

RT_IMPLEMENT_CLASS(GObj, Object, GObjExportTable())

namespace {

constexpr float kRadiansToDegrees = 57.2957763671875f;
// The id label the configuration key IDDebug shows above every object.
constexpr float kDebugLabelStep = 10.0f;
constexpr auto kDebugLabelColour = static_cast<int32_t>(0xFFBFBFBFu);

bool IdDebugOn() {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return false;
  return g_Kernel->GetEngineCfg().m_IDDebug.GetInt() >= 1;
}

// The id -1 means no object and is stopped before the cast would turn it into a large unsigned id.
GObj* FindObject(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || id == -1) return nullptr;
  return container->GetEntityByObjID(static_cast<uint32_t>(id));
}

// A parent chain with more links than the registry has objects runs in a circle (a script or
// a file can name an object's own id as its parent).
std::size_t ChainLimit() {
  GObjContainer* container = GObjContainer::Instance();
  return container ? container->GetObjects().size() : 0;
}

}  // namespace

GObj::GObj() = default;

GObj::~GObj() = default;

Object* GObj::Clone() const { return GetClass()->CreateObject(); }

// GOBJ_DELETED is not cleared in this function, so a deleted object keeps asking to be sent.
bool GObj::NeedsSend() const { return m_SetToMapPending || m_Changed || (m_Flags & GOBJ_DELETED) != 0; }

void GObj::Remove() { SetDeletedStatus(-1); }

int GObj::InitFromProperties() {
  m_OnMap = false;
  m_SetToMapPending = false;
  // Makes a pending SetToMap wait for the second Update, as the first one only clears this mark.
  m_JustCreated = true;
  if (m_EngineModelID != -1) m_Flags |= GOBJ_VISIBLE;
  return 1;
}

Repository* GObj::GetRepository() { return nullptr; }

GAIStateBase* GObj::GetAIState() { return nullptr; }

int GObj::AcceptPerk(const GPerk&, bool) { return 0; }

int GObj::OnEvent(const GAIEvent& event) {
  if (event.EventID != GE_SUBSCRIBE && event.EventID != GE_UNSUBSCRIBE) return 0;
  // Scripts post these events: a parameter of another kind is refused, not trusted.
  if (event.Param1.GetKind() != GAIPARAM_ID) {
    VOK_LOGF(LOG_INFO, "Error: event %d from %d needs an event id of kind ID", event.EventID, event.SenderID);
    // A refused event still counts as handled, so a subclass that checks the result does not try
    // it again.
    return 1;
  }
  if (event.EventID == GE_SUBSCRIBE) {
    Subscribe(event.Param1.GetInt(), event.SenderID);
  } else {
    Unsubscribe(event.Param1.GetInt(), event.SenderID);
  }
  return 1;
}

bool GObj::Intersects(const GObj& other) const {
  return (m_Pos - other.m_Pos).length() < m_ColRadius + other.m_ColRadius;
}

void GObj::Update(float dt, int32_t) {
  if (IdDebugOn()) SendDebugText(m_Pos, kDebugLabelStep, 0.0f, kDebugLabelColour, GetDebugIdText().c_str());
  if (m_SetToMapPending && !m_JustCreated) {
    m_SetToMapPending = false;
    SetToMap();
  }
  m_JustCreated = false;
  UpdateAnimation(dt);
  UpdateTTL(dt);
  UpdateWalk(dt);
}

void GObj::UpdateAnimation(float dt) {
  if (m_AnimationID == -1) return;
  m_AnimationTime -= dt;
  if (m_AnimationTime > 0.0f) return;
  // Cleared before the event is posted, so that the end is reported once and the object no longer
  // counts as animated.
  m_AnimationID = -1;
  NotifySubscribers(GE_END_ANIMATION);
}

void GObj::UpdateTTL(float dt) {
  if (!m_TTLActive) return;
  m_TTL -= dt;
  // Zero itself is not yet the end: a life of 1.0 with steps of 0.5 reaches 0.0 on the second tick
  // and ends on the third.
  if (m_TTL >= 0.0f) return;
  // The end of the time to live happens once: the count-down stops with it.
  m_TTLActive = false;
  NotifySubscribers(GE_END_TTL);
  m_TTL = 0.0f;
  if (m_EraseAfterTTL) {
    SetDeletedStatus(-1);
  } else {
    Hide();
  }
}

void GObj::UpdateWalk(float dt) {
  if (m_WalkTime <= 0.0f) return;
  m_WalkLeft -= dt;
  // A moving target is followed by refreshing the end point each tick. When the object is gone,
  // the walk goes on to its last known position.
  if (m_WalkTargetID != -1) {
    if (GObj* target = FindObject(m_WalkTargetID)) {
      m_WalkTarget = target->m_Pos;
    } else {
      m_WalkTargetID = -1;
    }
  }
  if (m_WalkLeft > 0.0f) {
    // The share of time left weighs the start point: with 1 of 4 seconds left f is 0.25, so the
    // object stands three quarters of the way along.
    const float f = m_WalkLeft / m_WalkTime;
    m_Pos = m_WalkStart * f + m_WalkTarget * (1.0f - f);
    return;
  }
  // Zero marks the walk as over, and setting the exact target removes any remainder of the last
  // step.
  m_WalkTime = 0.0f;
  m_Pos = m_WalkTarget;
  NotifySubscribers(GE_TARGET_REACHED);
}

void GObj::HandleClientCommand(const CClientPacket&) {}

void GObj::MoveStep(float) {}

void GObj::UpdateState(float) {}

GObj* GObj::GetChild(int) { return nullptr; }

// Stores nothing: it only asks the old parent to let go and returns that result, so a child
// without a parent gives 0.
int GObj::AddChild(GObj* child) {
  if (!child) {
    VOK_LOG(LOG_WARN, CStr("warning: null object is added to ") + m_Name);
    return 0;
  }
  GObj* parent = child->GetParent();
  return parent ? parent->RemoveChild(child) : 0;
}

void GObj::CreateChildren() {}

void GObj::LogDebugInfo() {}

void GObj::CreateZones() {}

void GObj::SetBelong(int32_t playerId) {
  m_Belong = playerId;
  m_Changed = true;
}

bool GObj::IsExactly(const char* className) const { return std::strcmp(GetClass()->m_name, className) == 0; }

GObj* GObj::GetPlayer() {
  // Class names are unique in the Kernel's registry, so equal names mean the same record.
  std::size_t links = 0;
  const std::size_t limit = ChainLimit();
  // The object itself is tested before any link is followed, so a player returns itself. The link
  // count ends the search in a circular chain.
  for (GObj* object = this; object && links <= limit; object = FindObject(object->m_ParentID), ++links) {
    if (object->IsExactly("GPlayer")) return object;
  }
  return nullptr;
}

GObj* GObj::GetParent() { return FindObject(m_ParentID); }

GObj* GObj::GetOwner() {
  GObj* object = this;
  std::size_t links = 0;
  const std::size_t limit = ChainLimit();
  while (object->m_ParentID != -1) {
    // With 3 objects in the registry, a chain that is still going at its fourth link must be a
    // circle and has no owner.
    if (++links > limit) return nullptr;
    object = FindObject(object->m_ParentID);
    if (!object) return nullptr;
  }
  return object;
}

bool GObj::RemoveChild(GObj*) { return false; }

// Adds to the present facing instead of setting it. From (0, -1), a quarter turn gives (1, 0),
// which GetAngle reports as 90 degrees. Normalising keeps rounding errors from building up over
// many turns.
void GObj::SetRotation(float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const CVector turned(c * m_Dir.x - s * m_Dir.y, c * m_Dir.y + s * m_Dir.x, m_Dir.z);
  m_Dir = turned.normalized();
}

void GObj::MoveTo(const CVector& pos) { m_Pos = pos; }

float GObj::GetAngle() const { return std::atan2(m_Dir.x, -m_Dir.y) * kRadiansToDegrees; }

// Only a different scale sets m_Changed; a new position alone leaves it as it was.
void GObj::SetTo(const CVector& pos, float scale) {
  m_Pos = pos;
  if (scale != m_Scale) m_Changed = true;
  m_Scale = scale;
}

// Half the diagonal of the box: a size of (3, 4, 0) gives a radius of 2.5.
void GObj::SetSize(const CVector& size) { m_ColRadius = size.length() * 0.5f; }

void GObj::ClampColRadius() {
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return;
  const float limit = std::max(grid->GetExtentX(), grid->GetExtentY());
  // NaN fails every comparison and would pass as small enough, so it is tested separately.
  if (!(m_ColRadius > limit) && !std::isnan(m_ColRadius)) return;
  VOK_LOGF(LOG_INFO, "Warning: object %d %s: its collision radius %g is wider than the map; it becomes %g", m_ObjID,
           m_Name.c_str(), static_cast<double>(m_ColRadius), static_cast<double>(limit));
  m_ColRadius = limit;
}

void GObj::SetDeletedStatus(int32_t senderId) {
  m_Flags |= GOBJ_DELETED;
  NotifySubscribers(GE_OBJECT_DIE, 0.0f, GAIParam(senderId), GAIParam());
}

void GObj::SetTimeOut(float seconds) {
  m_TimeOut = seconds;
  m_Flags |= GOBJ_TIMEOUT_RUNNING;
}

// The call that uses up the time still returns false; the next one returns true. Without AI
// services the step is 0 and a running time-out does not advance.
bool GObj::UpdateTimeOut() {
  if (m_TimeOut > 0.0f) {
    const AIServices* ai = GetAIServices();
    m_TimeOut -= ai ? ai->GetTimeStep() : 0.0f;
    return false;
  }
  m_Flags &= ~static_cast<uint32_t>(GOBJ_TIMEOUT_RUNNING);
  return true;
}

// Each subscriber is stored once per event, so repeated subscriptions do not multiply the posts.
void GObj::Subscribe(int32_t eventId, int32_t subscriberId) {
  // The parent hears every event anyway.
  if (subscriberId == m_ParentID) return;
  const int32_t index = FindSubscription(eventId);
  if (index == -1) {
    m_Recipients.push_back(GObjSubscription{eventId, {subscriberId}});
    return;
  }
  std::vector<int32_t>& objects = m_Recipients[static_cast<std::size_t>(index)].Objects;
  for (int32_t id : objects) {
    if (id == subscriberId) return;
  }
  objects.push_back(subscriberId);
}

// The event's entry stays in m_Recipients even when its list becomes empty, and a later Subscribe
// reuses it.
void GObj::Unsubscribe(int32_t eventId, int32_t subscriberId) {
  const int32_t index = FindSubscription(eventId);
  if (index == -1) return;
  std::vector<int32_t>& objects = m_Recipients[static_cast<std::size_t>(index)].Objects;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if (*it == subscriberId) {
      objects.erase(it);
      return;
    }
  }
}

int32_t GObj::FindSubscription(int32_t eventId) const {
  for (std::size_t i = 0; i < m_Recipients.size(); ++i) {
    if (m_Recipients[i].EventID == eventId) return static_cast<int32_t>(i);
  }
  return -1;
}

// One event object is reused and only RecipientID changes between posts. The parent's post is made
// even without subscribers.
void GObj::NotifySubscribers(int32_t eventId, float timeOut, const GAIParam& param1, const GAIParam& param2) {
  GAIEvent event;
  event.EventID = eventId;
  event.SenderID = m_ObjID;
  event.TimeOut = timeOut;
  event.Param1 = param1;
  event.Param2 = param2;
  const int32_t index = FindSubscription(eventId);
  if (index != -1) {
    for (int32_t subscriber : m_Recipients[static_cast<std::size_t>(index)].Objects) {
      event.RecipientID = subscriber;
      PostGameEvent(event);
    }
  }
  event.RecipientID = m_ParentID;
  PostGameEvent(event);
}

void GObj::NotifySubscribers(int32_t eventId) { NotifySubscribers(eventId, 0.0f, GAIParam(), GAIParam()); }

void GObj::SetToMap() {
  ServerEngineServices* engine = GetServerEngineServices();
  NodeFootprint footprint;
  // An object whose scene node has no footprint leaves here, so m_OnMap stays unchanged and no
  // packet goes out.
  if (!engine || !engine->GetNodeFootprint(m_ObjID, footprint) || footprint.Bitmap.empty()) return;
  if (GameMapServices* maps = GetGameMapServices()) maps->StampFootprint(footprint);
  CServerPacket packet;
  packet.hdr.ObjID = m_ObjID;
  packet.hdr.Command = SRV_CMD_MAKE_COLLISION_STUFF;
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet.hdr, -1);
  m_OnMap = true;
}

void GObj::SnapToGround() {
  ServerEngineServices* engine = GetServerEngineServices();
  if (!engine) return;
  const CVector client = ServerToClient(m_Pos);
  // The ground is queried in client coordinates, and 0.1 brings the height back to server units:
  // 50 becomes 5.
  m_Pos.z = engine->GetGroundHeight(client.x, client.y) * 0.1f;
}

// A model whose TypeBits match no single type constant also gives "Undefined".
CStr GObj::GetType() const {
  if (m_ModelNum == -1) return "Undefined";
  GObjContainer* container = GObjContainer::Instance();
  if (!container) return "Undefined";
  const GModelEntry& model = container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum));
  return container->m_Models.GetConstantName(model.TypeBits);
}

CStr GObj::GetDebugIdText() const { return CStr::format_("%u ttl=%.3f", static_cast<uint32_t>(m_ObjID), m_TTL); }

float GObj::HalfLevelExtent() {
  const ServerEngineServices* engine = GetServerEngineServices();
  return engine ? static_cast<float>(engine->GetLevel().LevelSize) * 32.0f * 0.5f : 0.0f;
}

// Moves the origin from the map's centre to its corner, then scales by 10; z is only scaled. With
// a LevelSize of 8, h is 128 and (-128, 0, 2) becomes (0, 1280, 20).
CVector GObj::ServerToClient(const CVector& server) {
  const float h = HalfLevelExtent();
  return CVector(server.x + h, server.y + h, server.z) * 10.0f;
}

// The exact reverse order, scale first and then shift: (0, 1280, 20) becomes (0, 128, 2) and then
// (-128, 0, 2). Both directions need the same level loaded, since h depends on it.
CVector GObj::ClientToServer(const CVector& client) {
  const float h = HalfLevelExtent();
  return client * 0.1f - CVector(h, h, 0.0f);
}
