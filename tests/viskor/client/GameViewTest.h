/*
 * Joins a scripted scene, a game object and a local net manager into one fixture, so a test can
 * put units and server records in and read the view's answers out. StubViewScene answers the
 * view's questions from fields that the test may change between two inputs. GameViewTest connects
 * the parts in its constructor and resets the global game state, because that state outlives a
 * single test; its destructor takes connections away again. A test therefore sets its scene first,
 * sends input next, and reads Sent and the globals last.
 */
#pragma once
// The game view on a scene of the test's own: flat ground of 8 x 8 cells (or a height
// function), a screen whose pixel (x, y) shows the ground point (x, y), units as plain nodes
// with their client properties, the server's records of troops and spells through the client's
// dispatch into its mirrors, and the commands the view posts read back from a local transport.
// Input goes through the default bindings as the station hands it on (ViewInput).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/AppEvent.h"
#include "PacketTestSupport.h"
#include "core/Kernel.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "ViewInput.h"

namespace client_tests {

class StubViewScene : public ViewScene {
 public:
  static constexpr float kExtent = 8 * 320.0f;
  // A unit is hit up to and including this distance between its position and the traced ground
  // point.
  static constexpr float kUnitReach = 10.0f;

  StubViewScene() {
    m_level.minSafeX = m_level.minSafeY = 100.0f;
    m_level.maxSafeX = m_level.maxSafeY = kExtent - 100.0f;
    m_level.waterLevel = -1000.0f;
    m_level.extent = kExtent;
  }
  // The scene owns the nodes from AddUnit and those handed to AddNode, so a test must not delete
  // them itself.
  ~StubViewScene() override {
    for (Node* node : m_units) delete node;
    for (Node* node : m_added) delete node;
  }

  // A unit standing at (x, y) with its owner, and whether it belongs to someone unfriendly.
  Node* AddUnit(int32_t id, float x, float y, int32_t belong, bool notFriendly, int32_t parent = -1) {
    Node* node = new Node;
    node->m_worldPos = CVector(x, y, 0.0f);
    const int32_t kind = 1, flag = notFriendly ? 1 : 0;
    node->SetProperty(0x1101, &kind);
    node->SetProperty(0x1102, &belong);
    node->SetProperty(0x1103, &parent);
    node->SetProperty(0x1106, &flag);
    m_units.push_back(node);
    // Stored at the same index as the node, which is how ServerId finds it.
    m_ids.push_back(id);
    return node;
  }

  CameraLevel Level() override { return m_level; }
  float TerrainHeight(float x, float y) override { return m_height ? m_height(x, y) : 0.0f; }
  float GridHeight(int32_t, int32_t) override { return m_gridHeight; }
  bool TraceRay(const CVector&, const CVector&) override { return m_wall; }
  uint8_t FogOfWar(float, float) override { return m_fog; }
  bool Unproject(const CVector2& screen, CVector& direction) override {
    // Aims from the camera at the ground point (screen.x, screen.y, 0). With the camera at (1000,
    // 1000, 500), pixel (1000, 1000) gives (0, 0, -1), straight down.
    direction = (CVector(screen.x, screen.y, 0.0f) - g_viewCamera.Position()).normalized();
    return true;
  }
  rend::Viewport Viewport() override { return rend::Viewport{0, 0, 1024, 768, 0.0f, 1.0f}; }
  // Meets the plane z = 0, whatever m_height says, and asks the units before the land. Units are
  // tried in the order they were added, so the first one within reach wins, not the nearest.
  Node* TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet& classes, int32_t mode,
                  bool flag) override {
    ++m_traces;
    // The segment must start above zero and end below it, which also keeps the divisor of the next
    // step above zero.
    if (!(from.z > 0.0f && to.z < 0.0f)) return nullptr;
    // From z = 500 to z = -500 the fraction is 500 / 1000 = 0.5, so the hit lies halfway along.
    const CVector ground = from + (to - from) * (from.z / (from.z - to.z));
    if (classes.count(Kernel::Instance()->FindClass(CStr("NodeGameUnit")))) {
      for (Node* node : m_units) {
        const CVector d = node->m_worldPos - ground;
        if (std::hypot(d.x, d.y) > kUnitReach || Skipped(*node, mode, flag)) continue;
        hit = node->m_worldPos;
        return node;
      }
    }
    if (!classes.count(Kernel::Instance()->FindClass(CStr("Landscape")))) return nullptr;
    hit = ground;
    return &m_land;
  }
  // The corners may come in either order and the borders count as inside. The class filter is not
  // applied.
  void SelectInRect(NodeSet& selected, const CVector2& a, const CVector2& b, const TraceClassSet&) override {
    for (Node* node : m_units) {
      const CVector& p = node->m_worldPos;
      if (p.x >= std::fmin(a.x, b.x) && p.x <= std::fmax(a.x, b.x) && p.y >= std::fmin(a.y, b.y) &&
          p.y <= std::fmax(a.y, b.y)) {
        selected.insert(node);
      }
    }
  }
  int32_t ServerId(const Node* node) override {
    for (size_t i = 0; i < m_units.size(); ++i) {
      if (m_units[i] == node) return m_ids[i];
    }
    // A node that AddUnit did not make, such as the land, has no id here.
    return -1;
  }
  bool IsLandscape(const Node* node) override { return node == &m_land; }
  Node* MakeSprite(const char*) override { return m_sprites ? new Node : nullptr; }
  Node* FindNode(int32_t id) override {
    for (size_t i = 0; i < m_added.size(); ++i) {
      if (m_addedIds[i] == id) return m_added[i];
    }
    return nullptr;
  }
  void AddNode(Node* node, int32_t id) override {
    m_added.push_back(node);
    m_addedIds.push_back(id);
  }
  void MoveNode(Node* node, const CVector& position) override { node->m_origin = position; }
  // Deletes the node too, so the caller's pointer is dead afterwards. A node that was never added
  // is left alone.
  void RemoveNode(Node* node) override {
    for (size_t i = 0; i < m_added.size(); ++i) {
      if (m_added[i] != node) continue;
      delete node;
      m_added.erase(m_added.begin() + static_cast<long>(i));
      m_addedIds.erase(m_addedIds.begin() + static_cast<long>(i));
      return;
    }
  }

  CameraLevel m_level;
  std::function<float(float, float)> m_height;
  float m_gridHeight = 0.0f;
  bool m_wall = false;
  uint8_t m_fog = 1;
  bool m_sprites = true;
  int32_t m_traces = 0;
  std::vector<Node*> m_added;
  std::vector<int32_t> m_addedIds;

 private:
  static int32_t Prop(Node& node, int32_t id) {
    // Starts at 0, so a property that GetProperty leaves unwritten reads as 0.
    int32_t value = 0;
    node.GetProperty(id, &value);
    return value;
  }
  // Tells whether a trace passes over a unit. The mode filters by property 0x1106 first; after
  // that, a unit whose property 0x2200 is 8 or 9 is hit only when flag is true. A unit with 8 in
  // property 0x1101 escapes both tests.
  static bool Skipped(Node& node, int32_t mode, bool flag) {
    if (Prop(node, 0x1101) == 8) return false;
    const int32_t notFriendly = Prop(node, 0x1106);
    if (mode == TRACE_UNFLAGGED && notFriendly != 0) return true;
    if (mode == TRACE_FLAGGED && notFriendly == 0) return true;
    const int32_t state = Prop(node, 0x2200);
    return !flag && (state == 8 || state == 9);
  }

  Node m_land;
  std::vector<Node*> m_units;
  std::vector<int32_t> m_ids;
};

class GameViewTest : public ::testing::Test, protected ViewInput {
 protected:
  static constexpr int32_t kOwn = 1000;
  static constexpr int32_t kEnemy = 2000;

  // The ViewInput base is built before the member m_game, so at that point only the address of
  // m_game may be used.
  GameViewTest() : ViewInput(m_game) {
    RegisterSceneClasses();
    m_game.SetDefaultBindings();
    m_game.SetViewScene(&m_scene);
    m_game.SetGameData(&m_data);
    m_game.GetMirrors().Clear();
    m_previousNet = SmartNetManager::g_NetManager;
    m_net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &m_net;
    // Time comes from m_now, so a test moves the clock by changing that field.
    m_game.SetRealClock([this] { return m_now; });
    GameMode = GS_GAME;
    CommandState = CS_NONE;
    m_CursorKind = 0;
    m_LocalBelong = kOwn;
    m_FollowedTroop = -1;
    m_SpellId = -1;
    m_SpellType = 0;
    SelectedTroops.clear();
    g_viewCamera.SetPosition(CVector(1000.0f, 1000.0f, 500.0f));
    g_viewCamera.yaw = g_viewCamera.pitch = g_viewCamera.roll = 0.0f;
  }
  ~GameViewTest() override {
    m_game.SetGameData(nullptr);
    m_game.GetMirrors().Clear();
    SmartNetManager::g_NetManager = m_previousNet;
    GameMode = GS_SUSPENDED;
    CommandState = CS_NONE;
    SelectedTroops.clear();
    m_LocalBelong = 1000;
  }

  // A record the server sent, through the client's dispatch.
  template <class T>
  void FromServer(const T& record) {
    m_game.DispatchServerPacket(&record.hdr, sizeof(T));
  }
  // One of the player's troops at (x, y) with its strength, as its information and position
  // records give it.
  void OwnTroop(int32_t id, float x, float y, int16_t strength) {
    auto info = Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, id);
    info.Belong = kOwn;
    info.Strength = strength;
    FromServer(info);
    auto position = Record<CTroopPositionPacket>(SRV_CMD_TROOP_POSITION, id);
    // Positions travel in quarter units: x = 1300 is sent as 5200. Sixteen bits hold coordinates
    // below 16384, well beyond the 2560 of the stub level.
    position.Pos[0] = static_cast<uint16_t>(x * 4.0f);
    position.Pos[1] = static_cast<uint16_t>(y * 4.0f);
    FromServer(position);
  }

  // The commands posted since the last call.
  std::vector<SentCommand> Sent() {
    std::vector<SentCommand> sent = ReadCommands(m_net.ClientToServer());
    // Without this the next call would return the same commands again.
    m_net.ClientToServer().Clear();
    return sent;
  }

  // Declared before m_game, as m_data is, and so destroyed after it; the game is given pointers to
  // both.
  StubViewScene m_scene;
  TableGameData m_data;
  CVokaris m_game;
  SmartNetManager m_net;
  SmartNetManager* m_previousNet = nullptr;
  uint32_t m_now = 5000;
};

}  // namespace client_tests
