#pragma once
// Client: the scene side of a running game. It owns the World in which the player's view is
// drawn and ties the game server's objects (32-bit object ids) to the scene nodes that show
// them: the packet application creates a node for an engine model number, registers it under
// the object id, finds it by id and removes it with its subtree. The picking, hints and
// cinematic camera of the game client use the same lookups.
//
// One Client per game: the game client constructs it, makes it current, calls CreateWorld,
// and at the end of the game clears the current pointer and destroys it. The device-reset
// callback and the engine services answer from the current client.
//
// Engine model numbers name one item of one item server: kind = number & 0xF000 (0x1000
// static model, 0x2000 animated model or game unit, 0x3000 prefab, 0x4000 selection
// indicator, 0x5000 sprite), item = number - the kind's base.

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "core/BBox.h"
#include "core/ConsoleHandler.h"
#include "core/stringvok.h"

class GameServerView;
class IRenderer;
class Node;
class World;
struct FootprintSnapshotQuery;
struct SimpleNetPacket;

enum EngineModelKind : int32_t {
  ENGINE_MODEL_KIND_MASK = 0xF000,
  ENGINE_MODEL_STATIC = 0x1000,
  ENGINE_MODEL_ANIMATED = 0x2000,
  ENGINE_MODEL_PREFAB = 0x3000,
  ENGINE_MODEL_SELECTION = 0x4000,
  ENGINE_MODEL_SPRITE = 0x5000,
};

class Client : public ConsoleHandler {
 public:
  // The colour and size of a selection indicator made for a packet.
  static constexpr uint32_t kIndicatorColour = 0xFFFED11Bu;
  static constexpr int32_t kIndicatorSize = 7;

  // renderer: where the world draws and where the reset callbacks are registered (null in
  // tools and tests without a device).
  explicit Client(IRenderer* renderer);
  // Destroys the world with its scene; the replicated nodes die with it.
  virtual ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The current client, null while no game exists.
  static Client* Current();
  static void SetCurrent(Client* client);

  // Makes the world; called once, right after construction. 1.
  int CreateWorld();
  World* GetWorld() const { return m_world; }
  // Once per frame: the world's update. 1.
  int Update(int32_t nowMs, int32_t dtMs);

  // The registered node of the object id, or null.
  Node* FindNode(int32_t objectId) const;
  // The object id of a registered node, -1 for null and unregistered nodes.
  int32_t GetNodeServerId(const Node* node) const;
  // Places the node in the scene (under the scene root when it has no parent) and, unless it
  // expires without the keep flag, registers it under the id. The node is never saved.
  void AddNode(Node* node, int32_t objectId);
  // Unregisters the node; unless keepInScene, also takes it out of the scene and deletes it
  // with its subtree (registered descendants are unregistered too).
  void RemoveNode(Node* node, bool keepInScene);
  // Deletes every replicated node and every expiring node of the scene.
  void ClearNodes();
  size_t GetRegisteredCount() const { return m_nodes.size(); }

  // A new unparented node for the engine model number, or null.
  Node* CreateNodeByModelNumber(int32_t engineModel) const;

  // Applies one replication record of length bytes from the game server (ClientPackets.cpp).
  // A record whose length or command does not fit its packet type is dropped with a log
  // line. server names the objects in the reports and holds the passability grid; it may be
  // null (names are then "Model Unknown", the ground counts as passable). Always 1.
  int ApplyServerPacket(const SimpleNetPacket* packet, size_t length, const GameServerView* server);

  // The game server whose model table sizes the unit markers; null when none.
  void SetGameServer(const GameServerView* server) { m_gameServer = server; }
  const GameServerView* GetGameServer() const { return m_gameServer; }

  // The engine services the game objects and the unit AI ask.
  // The engine model number of a model name: animated, static, selection indicator, sprite
  // item, then prefab; 0x2000 for an unknown non-empty name while animated models exist; -1.
  int32_t GetEngineModel(const CStr& name) const;
  float GetLandHeight(float x, float y) const;
  // Seconds; 0 when not answered (only animated models are).
  float GetActionDuration(int32_t engineModel, int32_t action) const;
  // Seconds; -1 when not answered or the action has no key frame.
  float GetActionKeyTime(int32_t engineModel, int32_t action) const;
  // The registered node's world box and its footprint (a static model's snapshot; other
  // nodes leave it as it was); false (nothing written) for an unregistered id.
  bool GetObjectBox(int32_t objectId, OBBox* box, FootprintSnapshotQuery* footprint) const;

 private:
  void Unregister(Node* node);
  // Logs a parentless node that is about to be removed.
  void ReportParentless(const Node* node) const;

  IRenderer* m_renderer;
  World* m_world = nullptr;
  std::unordered_map<int32_t, Node*> m_nodeById;
  std::unordered_map<const Node*, int32_t> m_idByNode;
  std::list<Node*> m_nodes;
  // Nodes replaced under their id that still stand in the scene.
  std::unordered_set<Node*> m_replaced;
  const GameServerView* m_gameServer = nullptr;
};
