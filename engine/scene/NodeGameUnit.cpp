/*
 * Adds sound, a marker and self-driven motion to an animated model. SetProperty is the way in: an
 * action other than walk or run also loads its sound into a child node, and the marker property
 * makes or removes a child copied from a prefab. Update runs the motion pattern before the base's
 * Update, so an action chosen by the pattern is set before the animation steps. The moving
 * patterns change origin and rotation, mark them dirty and then call Replace to bring the scene
 * grid up to date. A hidden unit neither moves, animates nor draws.
 */
#include "engine/scene/NodeGameUnit.h"

#include <cmath>
#include <cstring>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "engine/app/DataServer.h"
#include "engine/scene/Client.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/World.h"
#include "platform/sound/CVOKSoundManager.h"

RT_IMPLEMENT_CLASS(NodeGameUnit, Node, nullptr)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kActionStand = 0;
constexpr int32_t kActionIdle = 1;
constexpr int32_t kActionWalk = 2;
constexpr int32_t kActionRun = 3;
// Wandering: the unit stops near its goal and never strays further than this from home.
constexpr float kWanderArrival = 10.0f;
// Targets lie at most 99 units from home for a run and 49 for a walk, so the straight way to one
// stays within this reach if it starts there.
constexpr float kWanderReach = 100.0f;

bool IsMoving(int32_t action) { return action == kActionWalk || action == kActionRun; }

// Actions below 16 and the two ground sounds play on the unit's own sound child; the others
// (deaths, hits, spells) on the one-off child, which is not restarted while it plays.
bool UsesMainSoundChild(int32_t action) { return action < 16 || action == 28 || action == 29; }

// Each call takes a new number: two tests in a row are separate rolls, not ranges of one roll.
int32_t Draw100() { return Random::Process().Next() % 100; }

// The world the node's scene grid belongs to: the current scene context when it is a world.
World* CurrentWorld() { return dynamic_cast<World*>(GetSceneContext()); }

}  // namespace

NodeGameUnit::NodeGameUnit(const NodeGameUnit& other)
    : NodeAnimatedModel(other),
      m_marker(other.m_marker),
      m_pattern(other.m_pattern),
      m_hidden(other.m_hidden),
      m_highlight(other.m_highlight),
      m_velocity(other.m_velocity) {}

Object* NodeGameUnit::Clone() const { return new NodeGameUnit(*this); }

int NodeGameUnit::ReadFromXmlNode(XmlDocument* document, XmlNode* element) {
  if (!NodeAnimatedModel::ReadFromXmlNode(document, element)) return 0;
  // Stored directly, since Update reads the pattern afresh each time and no server has to be told.
  ReadXmlIntAttr(&m_pattern, element, "guPattern");
  return 1;
}

int NodeGameUnit::WriteToXmlNode(XmlDocument* document, XmlNode* element) {
  if (!NodeAnimatedModel::WriteToXmlNode(document, element)) return 0;
  element->SetAttribute("guPattern", CStr::format_("%u", static_cast<uint32_t>(m_pattern)).c_str());
  return 1;
}

int32_t* NodeGameUnit::PropertyField(int id) {
  switch (id) {
    case NODE_PROP_UNIT_MARKER:
      return &m_marker;
    case NODE_PROP_UNIT_PATTERN:
      return &m_pattern;
    case NODE_PROP_UNIT_HIDDEN:
      return &m_hidden;
    case NODE_PROP_UNIT_HIGHLIGHT:
      return &m_highlight;
    default:
      return NodeAnimatedModel::PropertyField(id);
  }
}

int NodeGameUnit::SetProperty(int id, const void* value) {
  // The value is read below whatever the id is, so null goes straight to the base, and a non-null
  // value must point to at least four readable bytes.
  if (!value) return NodeAnimatedModel::SetProperty(id, value);
  const int32_t v = *static_cast<const int32_t*>(value);
  // Walk and run leave the sound child as it is. The action itself is stored by the base call at
  // the end; NODE_PROP_ACTION_SOUND changes the sound without the action.
  if (id == NODE_PROP_ACTION && !IsMoving(v)) SetActionSound(v);
  if (id == NODE_PROP_ACTION_SOUND) return SetActionSound(v);
  // Each id from 0x2300 to 0x2303 has a case in PropertyField, so the pointer written through is
  // not null. A new id inside this range needs a case there too.
  if (id >= NODE_PROP_UNIT_MARKER && id <= NODE_PROP_UNIT_HIGHLIGHT) {
    *PropertyField(id) = v;
    if (id == NODE_PROP_UNIT_MARKER) UpdateMarker();
    return 1;
  }
  return NodeAnimatedModel::SetProperty(id, value);
}

int NodeGameUnit::EnumProperties(void* sink) {
  if (!NodeAnimatedModel::EnumProperties(sink)) return 0;
  if (sink) {
    static_cast<NodePropertySet*>(sink)->insert(
        {NODE_PROP_ACTION_SOUND, NODE_PROP_UNIT_MARKER, NODE_PROP_UNIT_HIDDEN, NODE_PROP_UNIT_PATTERN});
  }
  return 1;
}

// Searches direct children only and returns the first match; children that are not nodes are
// skipped.
Node* NodeGameUnit::FindChildNamed(const char* name) const {
  for (Object* child = m_firstChild; child; child = child->m_next) {
    Node* node = RT_DYNCAST(child, Node);
    if (node && std::strcmp(node->m_name.c_str(), name) == 0) return node;
  }
  return nullptr;
}

Node* NodeGameUnit::MakeSoundChild(const char* name) {
  Object* created = g_Kernel->New(CStr("NodeSoundSource"));
  Node* child = RT_DYNCAST(created, Node);
  if (!child) {
    // The object may exist without being a Node, so it is released here; deleting null does
    // nothing.
    delete created;
    return nullptr;
  }
  child->m_name = name;
  child->m_origin = CVector();
  child->m_followsTerrain = 0;
  child->m_saved = 0;
  AddChild(child);
  child->MarkTransformDirty(NODE_DIRTY_ORIGIN);
  return child;
}

// Looks up the action's sound, finds or makes the child that plays it, and loads the sound into
// that child. It returns 1 even when no child could be made or the sound was skipped.
int NodeGameUnit::SetActionSound(int32_t action) {
  ActionSoundQuery query;
  query.action = action;
  GetItemProperty(ITEM_PROP_ACTION_SOUND, &query);
  DataServer* sounds = GetSceneServer(SERVER_SOUNDS);
  // Without a sound name or a sounds server this is -1, which is still handed to the child in
  // place of its former sound.
  int32_t sound = query.sound && sounds ? sounds->GetItemByName(query.sound) : -1;
  const bool main = UsesMainSoundChild(action);
  Node* child = FindChildNamed(main ? kSoundChild : kOneOffSoundChild);
  if (!main && child) {
    int32_t playing = 0;
    child->GetProperty(NODE_PROP_SOUND_PLAYING, &playing);
    // The property holds a channel number, with 0 for none. While that channel is active the new
    // one-off sound is dropped, not queued.
    if (playing != 0 && vokSoundManager && vokSoundManager->GetChannelStatus(playing)) return 1;
  }
  if (!child) {
    child = MakeSoundChild(main ? kSoundChild : kOneOffSoundChild);
    if (!child) return 1;
    const int32_t flat = 1;
    if (!main) child->SetProperty(NODE_PROP_SOUND_FLAT, &flat);
  }
  const int32_t none = 0;
  const int32_t always = 1;
  child->SetProperty(NODE_PROP_ITEM, &sound);
  child->SetProperty(NODE_PROP_SOUND_LOOPED, &query.looped);
  // Cleared after the new sound is in, so that the channel test above does not go by the former
  // sound's channel.
  child->SetProperty(NODE_PROP_SOUND_PLAYING, &none);
  Node::SetProperty(NODE_PROP_CLIENT_ALWAYS_VISIT, &always);
  return 1;
}

// A collision radius of 3 with selOrigin 15 gives 3 x 10 / 15 = 2.
float NodeGameUnit::MarkerScale() const {
  Client* client = Client::Current();
  const GameServerView* server = client ? client->GetGameServer() : nullptr;
  if (!server) return 1.0f;
  const int32_t model = m_client[NODE_PROP_CLIENT_MODEL_NUMBER - NODE_PROP_CLIENT_FIRST];
  if (model < 0 || model >= server->GetModelCount()) {
    VOK_LOGF(LOG_INFO, "Unit marker: model number %d is outside the model table, scale 1.0", model);
    return 1.0f;
  }
  if (std::strcmp(server->GetModelClass(model).c_str(), "GUnit") != 0) return 1.0f;
  const float selOrigin = g_Kernel->GetEngineCfg().m_selOrigin.GetFloat();
  // Negated so that a NaN setting ends here as well as zero, which would otherwise be a divisor.
  if (!(selOrigin > 0.0f)) return 1.0f;
  return server->GetModelColRadius(model) * 10.0f / selOrigin;
}

// Brings the marker child in line with m_marker. Repeating the same value changes nothing: an
// existing marker is kept and a missing one is not removed twice. Without a world no marker is
// made.
void NodeGameUnit::UpdateMarker() {
  Node* child = FindChildNamed(kMarkerChild);
  World* world = CurrentWorld();
  if (m_marker == 0) {
    if (!child) return;
    // The grid lists subtrees: the marker leaves its lists before it is deleted.
    if (world) {
      world->GetSceneGraph().RemoveNode(child);
    } else {
      // Detached before deletion, so that the child list keeps no pointer to it.
      RemoveChild(child);
      delete child;
    }
    return;
  }
  if (child || !world) return;
  Client* client = Client::Current();
  // The client's number counts from ENGINE_MODEL_PREFAB, so that base is taken off to get the
  // index GetPrefab expects; the world's own lookup needs no such step.
  const int32_t prefab = client ? client->GetEngineModel(CStr(kMarkerPrefab)) - ENGINE_MODEL_PREFAB
                                : world->GetPrefabs().FindPrefab(kMarkerPrefab);
  Node* copy = world->GetPrefab(prefab);
  if (!copy) return;
  copy->m_name = kMarkerChild;
  copy->m_saved = 0;
  const float f = MarkerScale();
  copy->m_scale = CVector(f, f, 1.0f);
  AddChild(copy);
  copy->MarkTransformDirty(NODE_DIRTY_SCALE);
  // Done once the child is attached, so that the grid takes the unit in with its marker.
  Replace();
}

void NodeGameUnit::SetAction(int32_t action) { SetProperty(NODE_PROP_ACTION, &action); }

void NodeGameUnit::SetOrigin(const CVector& origin) {
  m_origin = origin;
  m_followsTerrain = 1;
  MarkTransformDirty(NODE_DIRTY_ORIGIN);
}

void NodeGameUnit::Replace() {
  World* world = CurrentWorld();
  if (!world) return;
  SceneGraph& scene = world->GetSceneGraph();
  // A unit that is not in the grid stays out of it.
  if (scene.IsPlaced(this)) scene.Move(this);
}

int NodeGameUnit::Update(int32_t dt, int32_t now) {
  if (m_hidden != 0) return 0;
  switch (m_pattern) {
    case UNIT_PATTERN_CIRCLE_HIGH:
    case UNIT_PATTERN_CIRCLE_LOW:
      Circle(dt, m_pattern == UNIT_PATTERN_CIRCLE_HIGH);
      break;
    case UNIT_PATTERN_IDLE_FLICKER:
      // Rolled once per update regardless of dt, so the flicker rate follows the frame rate.
      if (Draw100() < 1) SetAction(m_action == kActionStand ? kActionIdle : kActionStand);
      break;
    case UNIT_PATTERN_WANDER:
      Wander(dt);
      break;
    default:
      break;
  }
  return NodeAnimatedModel::Update(dt, now);
}

void NodeGameUnit::Circle(int32_t dt, bool high) {
  // Set only on a change, because each setting of the action also goes to the server.
  if (m_action != kActionWalk) SetAction(kActionWalk);
  // Backwards along the unit's own y axis when high, forwards when low.
  const float speed = high ? -20.0f : 10.0f;
  // This matrix row is the unit's y axis before this update's turn. It is not normalised, so a
  // scaled unit moves faster or slower in proportion.
  m_velocity = CVector(m_worldMatrix.m[4], m_worldMatrix.m[5], m_worldMatrix.m[6]) * speed;
  // A turn about z by -dt x 0.01 degrees: 10 degrees per second clockwise seen from above.
  const float h = -(static_cast<float>(dt) * 0.01f * kPi / 180.0f) / 2.0f;
  const float s = std::sin(h);
  const float c = std::cos(h);
  const Quaternion q = m_rotation;
  // The product of q and the z turn (0, 0, s, c). For dt = 100 the turn is 1 degree, and h is half
  // of it, about -0.0087 radians, as a quaternion needs.
  m_rotation = Quaternion{c * q.x + s * q.y, c * q.y - s * q.x, c * q.z + s * q.w, c * q.w - s * q.z};
  MarkTransformDirty(NODE_DIRTY_ROTATION);
  const float step = static_cast<float>(dt) * 0.001f;
  m_origin.x += m_velocity.x * step;
  m_origin.y += m_velocity.y * step;
  if (high) {
    m_origin.z = 250.0f;
  } else {
    const float t = static_cast<float>(g_Kernel->GetTimer()->m_time);
    // Bobs between 5 and 35 units, once in about 6.3 seconds. The shared timer drives it, so low
    // circlers rise and sink together.
    m_origin.z = (std::cos(t * 0.001f) + 1.0f) * 15.0f + 5.0f;
  }
  // Heights above the ground.
  m_followsTerrain = 1;
  MarkTransformDirty(NODE_DIRTY_ORIGIN);
  Replace();
}

// An unturned model faces -y: velocity (0, -1) gives angle 0, and (1, 0) gives 90 degrees.
void NodeGameUnit::HeadAlongVelocity() {
  const float angle = std::atan2(m_velocity.x, -m_velocity.y);
  m_rotation = Quaternion{0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)};
  MarkTransformDirty(NODE_DIRTY_ROTATION);
}

// Each test is a fresh roll. With even rolls a standing unit turns idle in 30% of calls, walks in
// 21%, runs in 4.9% and otherwise stays as it is, which returns true.
bool NodeGameUnit::ChooseWanderAction(const CVector& position, int32_t action) {
  if (Draw100() < 20 && action != kActionStand) {
    SetAction(kActionStand);
    return false;
  }
  if (Draw100() < 30 && action != kActionIdle) {
    SetAction(kActionIdle);
    return false;
  }
  int32_t chosen = -1;
  if (Draw100() < 30) {
    chosen = kActionWalk;
  } else if (Draw100() < 10) {
    chosen = kActionRun;
  }
  if (chosen < 0) return true;
  SetAction(chosen);
  const bool run = chosen == kActionRun;
  // The distance is measured from home, not from the present position, so repeated choices do not
  // carry the unit away.
  const float r = static_cast<float>(Random::Process().Next() % (run ? 100 : 50));
  const float g = static_cast<float>(Random::Process().Next() % 360) * kPi / 180.0f;
  m_wanderTarget = CVector(m_home.x + r * std::cos(g), m_home.y + r * std::sin(g), m_home.z);
  const CVector to = m_wanderTarget - position;
  const float length2 = to.x * to.x + to.y * to.y + to.z * to.z;
  // A target at the unit's own position has no direction; the length test avoids the division by
  // zero. Otherwise the speed is 10 units per second, or 20 for a run.
  m_velocity = length2 > 0.00001f ? to / std::sqrt(length2) * (run ? 20.0f : 10.0f) : CVector();
  HeadAlongVelocity();
  return false;
}

void NodeGameUnit::Wander(int32_t dt) {
  CVector p = m_origin;
  if (!m_homeSet) {
    m_home = p;
    m_wanderTarget = p;
    m_homeSet = 1;
  }
  // The 5% roll is made only while the unit rests. A false result ends the update, so a newly
  // chosen walk starts moving on the next one.
  if (!IsMoving(m_action) && Draw100() < 5 && !ChooseWanderAction(p, m_action)) return;
  const bool arrived = (p - m_wanderTarget).length() < kWanderArrival;
  const bool strayed = (p - m_home).length() > kWanderReach;
  if ((arrived || strayed) && IsMoving(m_action)) SetAction(kActionStand);
  // Tests the action again, because arriving or straying has just set it to stand; such a unit
  // takes no further step.
  if (IsMoving(m_action)) p += m_velocity * (static_cast<float>(dt) * 0.001f);
  SetOrigin(p);
  Replace();
}

int NodeGameUnit::Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) {
  if (m_hidden != 0) return 0;
  return NodeAnimatedModel::Render(flags, pass, unused1, unused2);
}
