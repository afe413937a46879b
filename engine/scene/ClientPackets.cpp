// The packet application of the client: one replication record of the game server turned
// into changes of the scene (create, update, destroy, sound, collision).
#include <cmath>

#include "Server/net/packets/PacketReader.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/scene/Client.h"
#include "engine/scene/GameServerView.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/World.h"

namespace {

// State bits of the position byte.
enum PacketStateBits : uint8_t {
  // The marker, hidden and highlight bits are read only by PacketApplication::Update, and only for
  // units. Create ignores them, so a new unit shows them after its first update record.
  STATE_MARKER = 0x01,
  STATE_HIDDEN = 0x02,
  STATE_HIGHLIGHT = 0x04,
  // This bit is tested before STATE_EMIT_FROM_PARENT, so a byte carrying both (0x18) links the
  // node and keeps the packet's rotation.
  STATE_LINK_TO_PARENT = 0x08,
  STATE_EMIT_FROM_PARENT = 0x10,
  STATE_FOG_VISIBLE = 0x20,
  // The meaning depends on the command. On a create it sets the node's keep flag; on an update it
  // cancels the expiry time that came with the record.
  STATE_KEEP_AFTER_EXPIRY = 0x40,
};

constexpr float kDegreesToRadians = 0.017453292f;
// A position update within this distance neither re-places the node nor forces its transform.
constexpr float kMoveThreshold = 0.1f;
// Passability values above this are ground with its own footstep sound.
constexpr int32_t kPassSoundLimit = 128;
// Off the sounding ground the action number itself is used as the sound number.
constexpr int32_t kActionWalk = 2;
constexpr int32_t kActionRun = 3;
constexpr int32_t kSoundWalkOnGround = 28;
constexpr int32_t kSoundRunOnGround = 29;

// The fields of one record, read once; the fields only a PACKET_SERVER carries keep their
// defaults for a PACKET_POSITION.
struct PacketFields {
  int32_t id = 0;
  int32_t command = 0;
  int32_t type = 0;
  CVector position;
  int32_t heading = 0;
  uint8_t state = 0;
  int32_t tilt = 0;
  int32_t netClass = -1;
  int32_t modelNum = -1;
  int32_t engineModel = -1;
  int32_t viewDistance = -1;
  CVector scale{-1.0f, 0.0f, 0.0f};
  int32_t parentId = -2;
  int32_t action = -1;
  // Zero means that the object does not expire; expiry then stays -1, which Update ignores because
  // it acts on positive times only.
  int32_t ttl = 0;
  int32_t owner = -1;
  int32_t expiry = -1;
  Quaternion rotation;
};

// Coordinates travel as whole quarter units: a Pos value of 402 becomes 100.5.
template <class T>
void ReadPosition(const T& record, PacketFields& f) {
  f.position = CVector(static_cast<float>(record.Pos[0]) / 4.0f, static_cast<float>(record.Pos[1]) / 4.0f,
                       static_cast<float>(record.Pos[2]) / 4.0f);
  f.heading = record.Heading;
  f.state = record.PosState;
}

int32_t Now() { return static_cast<int32_t>(g_Kernel->GetTimer()->m_time); }

// Expects a record that CheckPacket has accepted. The header fields are taken for each type, the
// rest only from the layout that PacketAs yields.
PacketFields ReadFields(const SimpleNetPacket* packet, size_t length) {
  PacketFields f;
  f.id = packet->ObjID;
  f.command = packet->Command;
  f.type = packet->PackType;
  if (const auto* position = PacketAs<CPositionPacket>(packet, length)) ReadPosition(*position, f);
  if (const auto* server = PacketAs<CServerPacket>(packet, length)) {
    ReadPosition(*server, f);
    f.tilt = server->Reserved;
    f.netClass = server->NetClass;
    f.modelNum = server->ModelNum;
    f.engineModel = server->EngineModel;
    f.viewDistance = server->ClassValue * 20;
    // Scale10 counts tenths, so 15 gives a uniform scale of 1.5.
    const float s = static_cast<float>(server->Scale10) * 0.1f;
    f.scale = CVector(s, s, s);
    f.parentId = server->ParentID;
    f.action = server->Action;
    f.ttl = server->TimeMs;
    // The cast through 16 unsigned bits prevents sign extension: a stored -1 becomes 65535 and
    // stays distinct from the default owner -1.
    f.owner = static_cast<uint16_t>(server->Belong);
    // The game clock wraps; so does the expiry time taken from it.
    if (f.ttl != 0) f.expiry = static_cast<int32_t>(static_cast<uint32_t>(Now()) + static_cast<uint32_t>(f.ttl));
  }
  // A quaternion takes half angles. The product below is the heading about z times the tilt about
  // x; heading 90 with tilt 0 gives (0, 0, 0.707, 0.707).
  const float a = static_cast<float>(f.heading) * kDegreesToRadians * 0.5f;
  const float b = static_cast<float>(f.tilt) * kDegreesToRadians * 0.5f;
  f.rotation = Quaternion{std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::sin(a) * std::cos(b),
                          std::cos(a) * std::cos(b)};
  return f;
}

CStr ModelName(const GameServerView* server, int32_t id) {
  return server ? server->GetObjModelName(id) : CStr("Model Unknown");
}

void SetInt(Node* node, int id, int32_t value) { node->SetProperty(id, &value); }

// Compares class records for identity, so a class derived from NodeGameUnit with its own record
// does not count.
bool IsExactlyGameUnit(const Node* node) { return node->GetClass() == NodeGameUnit::GetClassRecord(); }

bool TracksLand(const Node* node) {
  // Starts at zero so that a node which leaves the property unanswered counts as not tracking the
  // land.
  int32_t track = 0;
  node->GetItemProperty(ITEM_PROP_TRACK_LAND, &track);
  return track != 0 && IsExactlyGameUnit(node);
}

// The packet's rotation followed by a pitch that points the unit's nose along the ground a
// bounding radius ahead of it.
Quaternion TerrainTilted(const Node* node, const PacketFields& f, World* world) {
  const float r = node->m_boundingRadius;
  const float theta = static_cast<float>(f.heading) * kDegreesToRadians;
  // Heading 0 looks along -y and heading 90 along +x.
  const CVector ahead(r * std::sin(theta), -r * std::cos(theta), 0.0f);
  const float ground = world ? world->GetHeight(f.position.x + ahead.x, f.position.y + ahead.y, -1, true) : 0.0f;
  const CVector d(ahead.x, ahead.y, ground - f.position.z);
  const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
  // With no radius and level ground the vector has almost no length; the guard then gives zero
  // pitch instead of dividing by zero.
  const float nz = length2 > 0.00001f ? d.z / std::sqrt(length2) : 0.0f;
  // Half the pitch angle, as the quaternion needs. With a radius of 10 and ground 10 higher ahead,
  // nz is 0.707, the pitch -45 degrees and c -22.5 degrees in radians.
  const float c = std::asin(-nz) * 0.5f;
  const float s = std::sin(c);
  const float w = std::cos(c);
  const Quaternion& q = f.rotation;
  // q x (sin c, 0, 0, cos c)
  return Quaternion{q.w * s + q.x * w, q.y * w + q.z * s, q.z * w - q.y * s, q.w * w - q.x * s};
}

// The parent id is a separate argument because the object's own node gets the parent named in the
// record, while the nodes below it get the object's id.
void SetClientProperties(Node* node, const PacketFields& f, int32_t parentId) {
  SetInt(node, NODE_PROP_CLIENT_OWNER, f.owner);
  SetInt(node, NODE_PROP_CLIENT_CLASS, f.netClass);
  SetInt(node, NODE_PROP_CLIENT_PARENT_ID, parentId);
  SetInt(node, NODE_PROP_CLIENT_VIEW_DISTANCE, f.viewDistance);
}

// The z of a position is an absolute height, which is also how TerrainTilted compares it with the
// ground.
void SetAbsoluteOrigin(Node* node, const CVector& position) {
  node->m_origin = position;
  node->m_followsTerrain = 0;
  node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
}

bool IsMovingAction(int32_t action) { return action == kActionWalk || action == kActionRun; }

}  // namespace

namespace {

// Lives for one record and works on its own copy of the fields. Both the server and the world may
// be null, so a method that needs one checks it first.
class PacketApplication {
 public:
  PacketApplication(Client& client, const GameServerView* server, const PacketFields& fields)
      : m_client(client), m_server(server), m_f(fields), m_world(client.GetWorld()) {}

  void Create();
  void Update(Node* node);
  void Destroy();
  void Sound();
  void Collision();

 private:
  // Links the new node under its parent object; false (the node deleted) when the parent is
  // not registered.
  bool LinkToParent(Node* node, const char* flagName);
  void UpdateUnit(NodeGameUnit* unit, const CVector& oldOrigin);
  void SetExpiry(Node* node, int32_t expiry);
  int32_t PassValue(const CVector& clientPosition) const;

  Client& m_client;
  const GameServerView* m_server;
  PacketFields m_f;
  World* m_world;
};

void PacketApplication::Create() {
  const PacketFields& f = m_f;
  // Only a PACKET_SERVER names a model. A position record for an unknown id also ends here,
  // because ApplyServerPacket turns an update without a node into a create.
  if (f.type != PACKET_SERVER) {
    VOK_LOGF(LOG_INFO, "Error can't create node with not a CServerPacket. PacketType = %d Obj_ID = %d Comamnd = %d",
             f.type, f.id, f.command);
    return;
  }
  const CStr name = ModelName(m_server, f.id);
  // Exactly 0x2000, item 0 of the animated models, is what Client::GetEngineModel returns for an
  // unknown name. This only warns; creation goes on.
  if (f.engineModel == ENGINE_MODEL_ANIMATED) {
    VOK_LOG(LOG_INFO, CStr("Warning model ") + name + CStr(" is not loaded, use BOX"));
  }
  Node* node = m_client.CreateNodeByModelNumber(f.engineModel);
  if (!node) {
    VOK_LOGF(LOG_INFO, "Can't create node with EngineModelNum: %d", f.engineModel);
    return;
  }
  node->m_lastVisibleFrame = static_cast<int32_t>(g_Kernel->GetTimer()->m_frameCount) - 1;
  const Quaternion rotation = TracksLand(node) ? TerrainTilted(node, f, m_world) : f.rotation;
  // Model "tree" with serial 12 is named "tree12".
  node->m_name = name + CStr::format_("%d", vok::TakeObjectSerial());
  SetInt(node, NODE_PROP_ACTION, f.action);
  node->m_rotation = rotation;
  node->m_scale = f.scale;
  node->MarkTransformDirty(NODE_DIRTY_ROTATION | NODE_DIRTY_SCALE);
  // Expiry and keep flag must be set before AddNode, which reads them to decide on registration. A
  // node that expires without the flag enters the scene unregistered, so later records cannot find
  // it by id.
  node->m_expiry = f.expiry;
  node->m_keepAfterExpiry = (f.state & STATE_KEEP_AFTER_EXPIRY) ? 1 : 0;
  const int32_t fogVisible = (f.state & STATE_FOG_VISIBLE) ? 1 : 0;
  SetClientProperties(node, f, f.parentId);
  SetInt(node, NODE_PROP_CLIENT_MODEL_NUMBER, f.modelNum);
  SetInt(node, NODE_PROP_CLIENT_FOG_VISIBLE, fogVisible);
  WalkBelow(node, [&](Node* part) {
    SetClientProperties(part, f, f.id);
    SetInt(part, NODE_PROP_CLIENT_FOG_VISIBLE, fogVisible);
  });
  if (f.state & STATE_LINK_TO_PARENT) {
    // On false the node is already deleted and must not be touched again. A linked node does not
    // take the record's position; its origin stays as the model set it.
    if (!LinkToParent(node, "LinkToParent")) return;
  } else if (f.state & STATE_EMIT_FROM_PARENT) {
    // The packet's rotation is dropped before linking, because LinkToParent computes the
    // transform.
    node->m_rotation = Quaternion();
    node->MarkTransformDirty(NODE_DIRTY_ROTATION);
    if (!LinkToParent(node, "EmitFromParent")) return;
    WalkBelow(node, [](Node* part) { SetInt(part, NODE_PROP_EMITTER_MESH, 0); });
  } else {
    SetAbsoluteOrigin(node, f.position);
    node->UpdateTransform(false, true);
  }
  // Comes last so that the node enters the scene complete. A linked node already has a parent, so
  // AddNode does not put it under the scene root.
  m_client.AddNode(node, f.id);
}

// Takes over the node: on success the parent holds it, on either failure it is deleted here.
bool PacketApplication::LinkToParent(Node* node, const char* flagName) {
  Node* parent = m_client.FindNode(m_f.parentId);
  if (!parent) {
    VOK_LOGF(LOG_INFO, "Warning! %s but parent is absent, servername is: %s model is:%d", flagName,
             ModelName(m_server, m_f.id).c_str(), m_f.engineModel);
    delete node;
    return false;
  }
  // The new node would stand one level below the parent, so a parent already at the limit is
  // refused.
  if (SceneGraph::DepthBelowRoot(parent) >= SceneGraph::MAX_TREE_DEPTH) {
    VOK_LOGF(LOG_INFO, "Warning! %s but the parent's tree is %d nodes deep already, servername is: %s model is:%d",
             flagName, SceneGraph::MAX_TREE_DEPTH, ModelName(m_server, m_f.id).c_str(), m_f.engineModel);
    delete node;
    return false;
  }
  parent->AddChild(node);
  // Must follow AddChild, since the transform builds on the parent's.
  node->UpdateTransform(false, true);
  return true;
}

// A position record changes place, rotation and the unit's state bits; a PACKET_SERVER also brings
// scale, client properties, action and possibly an expiry time.
void PacketApplication::Update(Node* node) {
  int32_t expiry = m_f.expiry;
  if (m_f.state & STATE_KEEP_AFTER_EXPIRY) {
    VOK_LOG(LOG_INFO, CStr("Warning:  update-packet with inverted ttl, obj:") + ModelName(m_server, m_f.id));
    expiry = -1;
  }
  // Saved before the origin is overwritten; the ground sound and the move threshold both compare
  // against it.
  const CVector oldOrigin = node->m_origin;
  // The origin of a linked or emitted node is relative to its parent, so the record's world
  // position must not replace it.
  if (!(m_f.state & (STATE_LINK_TO_PARENT | STATE_EMIT_FROM_PARENT))) SetAbsoluteOrigin(node, m_f.position);
  node->m_rotation = TracksLand(node) ? TerrainTilted(node, m_f, m_world) : m_f.rotation;
  node->MarkTransformDirty(NODE_DIRTY_ROTATION);
  NodeGameUnit* unit = RT_DYNCAST(node, NodeGameUnit);
  if (m_f.type == PACKET_SERVER) {
    node->m_scale = m_f.scale;
    node->MarkTransformDirty(NODE_DIRTY_SCALE);
    SetClientProperties(node, m_f, m_f.parentId);
    SetInt(node, NODE_PROP_CLIENT_MODEL_NUMBER, m_f.modelNum);
    WalkBelow(node, [&](Node* part) { SetClientProperties(part, m_f, m_f.id); });
    // Runs after the new origin is set, because it compares the ground under the old and new
    // places.
    if (unit) UpdateUnit(unit, oldOrigin);
  }
  if (unit) {
    SetInt(unit, NODE_PROP_UNIT_MARKER, (m_f.state & STATE_MARKER) ? 1 : 0);
    SetInt(unit, NODE_PROP_UNIT_HIDDEN, (m_f.state & STATE_HIDDEN) ? 1 : 0);
    SetInt(unit, NODE_PROP_UNIT_HIGHLIGHT, (m_f.state & STATE_HIGHLIGHT) ? 1 : 0);
  }
  // The node stays visible until its time runs out but loses its id at once. Another update for
  // that id would therefore go to Create.
  if (expiry > 0) {
    SetExpiry(node, expiry);
    m_client.RemoveNode(node, true);
    return;
  }
  // A shorter move still stores the origin and its dirty mark; only the forced transform and
  // re-placement are skipped. One wire step of 0.25 already exceeds the threshold.
  if ((node->m_origin - oldOrigin).length() <= kMoveThreshold || !m_world) return;
  node->UpdateTransform(false, true);
  SceneGraph& scene = m_world->GetSceneGraph();
  if (scene.IsPlaced(node)) scene.Move(node);
}

void PacketApplication::SetExpiry(Node* node, int32_t expiry) {
  node->m_keepAfterExpiry = 0;
  if (!m_world) {
    node->m_expiry = expiry;
    return;
  }
  SceneGraph& scene = m_world->GetSceneGraph();
  if (node->m_parent == &scene.Root()) {
    // The node is taken out under its old expiry and added under the new one, so the scene never
    // files it by a time that changed underneath.
    scene.Remove(node);
    node->m_expiry = expiry;
    scene.Add(node);
    return;
  }
  // A node deeper in the tree stays with its parent; only its entry in the expiry list is renewed.
  scene.RemoveFromExpiryList(node);
  node->m_expiry = expiry;
  scene.AddToExpiryList(node);
}

// Converts client coordinates to the server's grid: a tenth of the scale, with the origin shifted
// by h. At level size 4, h is 64 and x = 1000 becomes 36. Without a server the result 0 stays
// below the sound limit.
int32_t PacketApplication::PassValue(const CVector& clientPosition) const {
  if (!m_server) return 0;
  const float h = m_world ? static_cast<float>(m_world->GetSceneGraph().GetLevelSize() * 16) : 0.0f;
  return m_server->GetPassValueAt(clientPosition.x / 10.0f - h, clientPosition.y / 10.0f - h);
}

void PacketApplication::UpdateUnit(NodeGameUnit* unit, const CVector& oldOrigin) {
  const int32_t oldAction = unit->m_action;
  const bool changed = oldAction != m_f.action;
  if (changed) SetInt(unit, NODE_PROP_ACTION, m_f.action);
  if (!IsMovingAction(m_f.action)) return;
  const bool wasOnGround = PassValue(oldOrigin) > kPassSoundLimit;
  const bool onGround = PassValue(unit->m_origin) > kPassSoundLimit;
  // The sound is set only when the action changes or the unit crosses between kinds of ground.
  // Walking from value 100 to 200 sets 28; walking back sets 2.
  if (wasOnGround == onGround && !changed) return;
  int32_t sound = m_f.action;
  if (onGround) sound = m_f.action == kActionWalk ? kSoundWalkOnGround : kSoundRunOnGround;
  SetInt(unit, NODE_PROP_ACTION_SOUND, sound);
}

void PacketApplication::Destroy() {
  Node* node = m_client.FindNode(m_f.id);
  if (!node) {
    VOK_LOGF(LOG_INFO, "Error: Destroy unit. Node with id: %d isn't exist, name:%s", m_f.id,
             ModelName(m_server, m_f.id).c_str());
    return;
  }
  m_client.RemoveNode(node, false);
}

void PacketApplication::Sound() {
  Node* node = m_client.FindNode(m_f.id);
  if (!node) {
    VOK_LOGF(LOG_INFO, "Error: Update sound. Node with id: %d isn't exist", m_f.id);
    return;
  }
  // The action field carries the sound number here. Nodes that are not units are passed over
  // silently.
  if (NodeGameUnit* unit = RT_DYNCAST(node, NodeGameUnit)) SetInt(unit, NODE_PROP_ACTION_SOUND, m_f.action);
}

void PacketApplication::Collision() {
  Node* node = m_client.FindNode(m_f.id);
  if (node && m_world) m_world->AddNodeCollision(node);
}

}  // namespace

int Client::ApplyServerPacket(const SimpleNetPacket* packet, size_t length, const GameServerView* server) {
  if (const char* refused = CheckPacket(packet, length)) {
    // The header fields may be logged only when the buffer holds a whole header; reading them from
    // a shorter one would run past its end.
    if (length >= sizeof(SimpleNetPacket)) {
      VOK_LOGF(LOG_INFO, "Dropped server packet: %s. Obj_ID = %d Command = %d PacketType = %d", refused,
               packet->ObjID, packet->Command, packet->PackType);
    } else {
      VOK_LOGF(LOG_INFO, "Dropped server packet: %s", refused);
    }
    return 1;
  }
  const int32_t command = packet->Command;
  // Other commands are dropped silently before any field is read. This also leaves
  // SRV_CMD_MAKE_COLLISION_STUFF as the only command that reaches the default case below.
  if (command != SRV_CMD_CREATEUNIT && command != SRV_CMD_UPDATEUNIT && command != SRV_CMD_DESTROYUNIT &&
      command != SRV_CMD_UPDATESOUND && command != SRV_CMD_MAKE_COLLISION_STUFF) {
    return 1;
  }
  PacketApplication application(*this, server, ReadFields(packet, length));
  switch (command) {
    case SRV_CMD_CREATEUNIT:
      application.Create();
      break;
    case SRV_CMD_UPDATEUNIT:
      if (Node* node = FindNode(packet->ObjID)) {
        application.Update(node);
      } else {
        VOK_LOG(LOG_INFO, CStr("Warning: Server create-packet is missed, obj:") + ModelName(server, packet->ObjID));
        application.Create();
      }
      break;
    case SRV_CMD_DESTROYUNIT:
      application.Destroy();
      break;
    case SRV_CMD_UPDATESOUND:
      application.Sound();
      break;
    default:
      application.Collision();
      break;
  }
  return 1;
}
