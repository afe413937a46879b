/*
 * Owns the world and keeps the register that ties scene nodes to server ids, in both directions.
 * AddNode puts a node into the scene and registers it unless its lifetime is limited; RemoveNode,
 * also called by the scene graph for expired nodes, takes it out of the register before it is
 * deleted, so that no lookup returns a dead pointer. The remaining methods translate between
 * names, engine model numbers and nodes, where a model number is the base of its kind plus an item
 * index, and pass questions on to the item servers.
 */
#include "engine/scene/Client.h"

#include <algorithm>
#include <unordered_set>

#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/NodeWalk.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/World.h"

namespace {

// Not owned. The renderer callbacks take no argument and reach the client through this pointer.
Client* s_current = nullptr;

void BeforeReset() {}

// The water reflection is drawn again after the device lost its render targets.
void AfterReset() {
  if (s_current && s_current->GetWorld()) s_current->GetWorld()->OnDeviceReset();
}

struct ModelKind {
  int32_t kind;
  const char* className;
  ItemServerSlot slot;
};

// The kind is the base number to which the item index is added. GetEngineModel picks rows by
// position, so reordering them changes which server is asked first for a name.
constexpr ModelKind kModelKinds[] = {
    {ENGINE_MODEL_STATIC, "NodeStaticModel", SERVER_STATIC_MODELS},
    {ENGINE_MODEL_ANIMATED, "NodeGameUnit", SERVER_ANIMATED_MODELS},
    {ENGINE_MODEL_SELECTION, "NodeLines", SERVER_SELECTION},
    {ENGINE_MODEL_SPRITE, "NodeSprite", SERVER_SPRITES},
};

// The animated-model server's answer for an action timing, or false.
bool AskActionTime(int32_t engineModel, int32_t action, int32_t id, float& seconds) {
  // Only numbers from the animated base up to the prefab base are accepted; the item index is the
  // distance from the animated base.
  if (engineModel < ENGINE_MODEL_ANIMATED || engineModel >= ENGINE_MODEL_PREFAB) return false;
  DataServer* server = GetSceneServer(SERVER_ANIMATED_MODELS);
  if (!server) return false;
  ActionTimeQuery query;
  query.action = action;
  // What the server leaves unanswered (an unknown model or action) keeps the caller's value.
  query.seconds = seconds;
  if (!server->GetInstanceProperty(engineModel - ENGINE_MODEL_ANIMATED, id, &query)) return false;
  seconds = query.seconds;
  return true;
}

}  // namespace

Client::Client(IRenderer* renderer) : m_renderer(renderer) {
  m_nodeById.reserve(100);
  m_idByNode.reserve(100);
  if (!renderer) return;
  renderer->RegisterBeforeRstCallback(&BeforeReset);
  renderer->RegisterAfterRstCallback(&AfterReset);
}

Client::~Client() {
  // Cleared before the world is deleted, so a device reset can no longer reach this client.
  if (s_current == this) s_current = nullptr;
  delete m_world;
}

Client* Client::Current() { return s_current; }

void Client::SetCurrent(Client* client) { s_current = client; }

// A second call keeps the existing world. The remover sends expired nodes through RemoveNode, so
// they leave the register too; it captures this, which holds because the client owns the world.
int Client::CreateWorld() {
  if (!m_world) {
    m_world = new World(m_renderer);
    m_world->GetSceneGraph().SetExpiredNodeRemover([this](Node* node) { RemoveNode(node, false); });
  }
  return 1;
}

int Client::Update(int32_t, int32_t) {
  if (m_world) m_world->Update();
  return 1;
}

Node* Client::FindNode(int32_t objectId) const {
  const auto found = m_nodeById.find(objectId);
  return found == m_nodeById.end() ? nullptr : found->second;
}

int32_t Client::GetNodeServerId(const Node* node) const {
  if (!node) return -1;
  const auto found = m_idByNode.find(node);
  return found == m_idByNode.end() ? -1 : found->second;
}

// A node that already has a parent stays under it, while others become children of the scene root.
// Nodes with a limited lifetime are not registered unless m_keepAfterExpiry is set, so FindNode
// does not know them. Without a world nothing happens and the node is not deleted.
void Client::AddNode(Node* node, int32_t objectId) {
  if (!node || !m_world) return;
  SceneGraph& scene = m_world->GetSceneGraph();
  if (node->ParentNode()) {
    scene.AddToExpiryList(node);
    scene.AddLinked(node);
  } else {
    scene.Add(node);
    scene.Root().AddChild(node);
  }
  if (node->m_expiry < 0 || node->m_keepAfterExpiry) {
    const auto earlier = m_nodeById.find(objectId);
    // A node replaced under its id stays in the scene, no longer registered, until it goes
    // by itself or the nodes are cleared.
    if (earlier != m_nodeById.end() && earlier->second != node) {
      Node* replaced = earlier->second;
      // Unregister also erases the node from m_replaced, so the insertion has to come second.
      Unregister(replaced);
      m_replaced.insert(replaced);
    }
    m_nodeById[objectId] = node;
    m_idByNode[node] = objectId;
    m_nodes.push_back(node);
  }
  node->m_saved = 0;
}

// Replaced nodes have no id any more, so they are dropped from m_replaced before the early return.
void Client::Unregister(Node* node) {
  m_replaced.erase(node);
  const auto found = m_idByNode.find(node);
  if (found == m_idByNode.end()) return;
  const auto byId = m_nodeById.find(found->second);
  // The id may meanwhile belong to another node, whose entry must stay.
  if (byId != m_nodeById.end() && byId->second == node) m_nodeById.erase(byId);
  m_idByNode.erase(found);
  m_nodes.remove(node);
}

void Client::ReportParentless(const Node* node) const {
  VOK_LOG(LOG_INFO, CStr("Error: removing a node that has no parent"));
  VOK_LOGF(LOG_INFO, "Class Name: %s", node->GetClassName());
  VOK_LOGF(LOG_INFO, "Node Name: %s", node->m_name.c_str());
  VOK_LOGF(LOG_INFO, "Ttl: %d", node->m_expiry);
  VOK_LOGF(LOG_INFO, "Inverted ttl flag: %d", node->m_keepAfterExpiry);
  VOK_LOGF(LOG_INFO, "Origin: %.3f %.3f %.3f", node->m_origin.x, node->m_origin.y, node->m_origin.z);
  VOK_LOGF(LOG_INFO, "Server Id: %d", GetNodeServerId(node));
}

// With keepInScene only this node leaves the register, and its descendants stay registered.
// Otherwise the whole subtree is unregistered first, since it is deleted along with the node.
void Client::RemoveNode(Node* node, bool keepInScene) {
  if (!node) return;
  // Has to run before Unregister, because the report looks up the server id.
  if (!keepInScene && !node->m_parent) ReportParentless(node);
  Unregister(node);
  if (keepInScene) return;
  WalkBelow(node, [this](Node* descendant) { Unregister(descendant); });
  if (m_world) {
    // The grid also drops the subtree from the expiry list and this frame's visible lists.
    m_world->GetSceneGraph().RemoveNode(node);
    return;
  }
  if (node->m_parent) node->m_parent->RemoveChild(node);
  delete node;
}

// Collects the nodes directly under the root, then empties the register, then removes them from
// the scene. Removing a linked node separately would touch it again after its parent had taken it
// along; the set also keeps a node from being removed twice.
void Client::ClearNodes() {
  // A node linked under another object goes with that object.
  std::unordered_set<Node*> tops;
  if (m_world) {
    const Node* root = &m_world->GetSceneGraph().Root();
    for (Node* node : m_nodes) {
      if (node->m_parent == root) tops.insert(node);
    }
    for (Node* node : m_replaced) {
      if (node->m_parent == root) tops.insert(node);
    }
  }
  m_nodes.clear();
  m_replaced.clear();
  m_nodeById.clear();
  m_idByNode.clear();
  for (Node* node : tops) m_world->GetSceneGraph().RemoveNode(node);
  if (m_world) m_world->GetSceneGraph().DeleteExpiryNodes();
}

// Splits the number into kind and item index, the reverse of GetEngineModel. A kind outside the
// table is taken as a prefab number. A created node is returned without being added to the scene
// or registered.
Node* Client::CreateNodeByModelNumber(int32_t engineModel) const {
  const int32_t kind = engineModel & ENGINE_MODEL_KIND_MASK;
  for (const ModelKind& entry : kModelKinds) {
    if (entry.kind != kind) continue;
    Object* created = g_Kernel->New(CStr(entry.className));
    // An object that is not a Node is deleted here, since nobody else holds it.
    Node* node = RT_DYNCAST(created, Node);
    if (!node) {
      delete created;
      return nullptr;
    }
    const int32_t item = engineModel - kind;
    node->SetProperty(NODE_PROP_ITEM, &item);
    if (kind == ENGINE_MODEL_SELECTION) {
      const int32_t colour = static_cast<int32_t>(kIndicatorColour);
      node->SetProperty(NODE_PROP_LINES_COLOR, &colour);
      node->SetProperty(NODE_PROP_LINES_SIZE, &kIndicatorSize);
    }
    return node;
  }
  return m_world ? m_world->GetPrefab(engineModel - ENGINE_MODEL_PREFAB) : nullptr;
}

int32_t Client::GetEngineModel(const CStr& name) const {
  // Animated models are asked first, so a name known to several servers yields the animated one;
  // prefabs come last.
  for (const ModelKind& entry : {kModelKinds[1], kModelKinds[0], kModelKinds[2], kModelKinds[3]}) {
    DataServer* server = GetSceneServer(entry.slot);
    const int item = server ? server->GetItemByName(name.c_str()) : -1;
    if (item >= 0) return entry.kind + item;
  }
  if (m_world) {
    const int prefab = m_world->GetPrefabs().FindPrefab(name.c_str());
    if (prefab >= 0) return ENGINE_MODEL_PREFAB + prefab;
  }
  // A non-empty name that nobody knows falls back to the first animated model, if there is one, so
  // such names do not answer -1.
  DataServer* animated = GetSceneServer(SERVER_ANIMATED_MODELS);
  if (animated && animated->GetItemCount() > 0 && name.length() > 0) return ENGINE_MODEL_ANIMATED;
  return -1;
}

float Client::GetLandHeight(float x, float y) const { return m_world ? m_world->GetHeight(x, y, -1, true) : 0.0f; }

float Client::GetActionDuration(int32_t engineModel, int32_t action) const {
  float seconds = 0.0f;
  return AskActionTime(engineModel, action, ITEM_PROP_ACTION_DURATION, seconds) ? seconds : 0.0f;
}

float Client::GetActionKeyTime(int32_t engineModel, int32_t action) const {
  // Starting from -1 keeps an unanswered query apart from a key frame at 0 seconds.
  float seconds = -1.0f;
  if (!AskActionTime(engineModel, action, ITEM_PROP_ACTION_KEY_TIME, seconds)) return -1.0f;
  return seconds >= 0.0f ? seconds : -1.0f;
}

// Both outputs are optional and stay untouched when the id is unknown. The answer concerns the box
// alone: it is true even if the node supplies no footprint.
bool Client::GetObjectBox(int32_t objectId, OBBox* box, FootprintSnapshotQuery* footprint) const {
  Node* node = FindNode(objectId);
  if (!node) return false;
  OBBox result;
  result.Set(node->m_groupBox.min, node->m_groupBox.max, node->m_worldMatrix, true);
  if (box) *box = result;
  if (footprint) node->GetProperty(ITEM_PROP_SNAPSHOT, footprint);
  return true;
}
