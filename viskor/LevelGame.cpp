/*
 * Runs a game server next to the client's scene and carries data both ways between them. Start
 * copies the level, registers this object as the server's engine services and the client's game
 * view, then builds the server and its passability grids. Each FrameMove ticks the server and
 * drains its packet queue into the scene or the packet handler. Until Start has made the server,
 * FrameMove does nothing and SaveScene refuses.
 */
#include "viskor/LevelGame.h"

#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/PassMap.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/units/UnitPathBudget.h"
#include "Server/units/UnitsServerPart.h"
#include "core/BBox.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Hooks.h"
#include "core/Timer.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/Client.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/World.h"
#include "engine/scene/vokLevel.h"

namespace {

// The footprint of a static model node as the grids take it; false without a snapshot.
bool StaticFootprint(Node& node, NodeFootprint& footprint) {
  // On false the footprint is left as it was, so a caller may reuse one object across nodes.
  FootprintSnapshotQuery record;
  node.GetProperty(ITEM_PROP_SNAPSHOT, &record);
  if (!record.snapshot) return false;
  OBBox box;
  box.Set(node.m_groupBox.min, node.m_groupBox.max, node.m_worldMatrix, true);
  footprint.Position = box.origin;
  footprint.R0 = box.axis[0];
  footprint.R1 = box.axis[1];
  footprint.R2 = box.axis[2];
  footprint.BoundsMin = box.min;
  footprint.BoundsMax = box.max;
  // The snapshot opens with the grid's two dimensions and one value per cell follows: 4 by 3 cells
  // make 2 + 12 = 14 values, and the dimensions are copied along with the cells.
  const size_t size = 2 + static_cast<size_t>(record.snapshot[0]) * record.snapshot[1];
  footprint.Bitmap.assign(record.snapshot, record.snapshot + size);
  return true;
}

}  // namespace

LevelGame::LevelGame(Client& client) : m_client(client) {}

LevelGame::~LevelGame() {
  // The server goes first, while the parts made before it and the engine services it asks are
  // still in place.
  if (m_server) m_server->Shutdown();
  m_server.reset();
  m_player.reset();
  m_sites.reset();
  m_units.reset();
  m_ai.reset();
  UnitPathBudget::SetClock({});
  GPathSearch::SetDefaultClock({});
  // Cleared only if still ours, so a game registered since then keeps its place.
  if (GetServerEngineServices() == this) SetServerEngineServices(nullptr);
  if (m_client.GetGameServer() == this) m_client.SetGameServer(nullptr);
}

bool LevelGame::HasServerScene(const vokLevel& level) { return !level.m_serverDyn.empty(); }

void LevelGame::CopyLevel(const vokLevel& level) {
  m_level.LevelSize = level.m_levelSize;
  m_level.PassMap = level.m_passMap;
  m_level.PassMapSize = level.m_passMapSize;
  m_level.Path = level.m_path;
  m_level.ServerDyn = level.m_serverDyn;
  m_level.ServerGameObj = level.m_serverGameObj;
  m_level.ModelNames = level.m_modelNames;
  m_level.ObjectNames = level.m_objectNames;
  m_level.ServerGlobProp = level.m_serverGlobProp;
  m_level.TriggersName = level.m_triggersName;
}

void LevelGame::Start(const vokLevel& level, const CStr& sceneFile) {
  CopyLevel(level);
  // Registered once the level is copied and before the parts and the server exist, so engine
  // questions asked from here on find GetLevel filled.
  SetServerEngineServices(this);
  m_client.SetGameServer(this);
  m_ai = std::make_unique<AIServerPart>();
  m_units = std::make_unique<UnitsServerPart>();
  m_sites = std::make_unique<SitesServerPart>();
  m_player = std::make_unique<PlayerServerPart>();
  GameServer::RegisterGameClasses();
  // Stepped by frames, the server and its path budgets follow the game time, which stands still
  // within a frame: how fast the machine is changes nothing in the game.
  MsClock clock;
  // Without a fixed step the clock stays empty, the same value the destructor puts back.
  if (g_Kernel->GetTimer()->FixedStep() != 0) clock = [] { return g_Kernel->GetTimer()->PeekTime(); };
  UnitPathBudget::SetClock(clock);
  GPathSearch::SetDefaultClock(clock);
  m_server = std::make_unique<GameServer>(clock);
  // Real time, since a stepped game time stands still within the frame and would show 0.
  const uint32_t started = g_Kernel->GetTimer()->GetRealTime();
  m_server->Init();
  // Footprints are stamped before the grids are merged, and both come before the scene loads, so
  // its objects meet grids that already hold the static models.
  StampStaticFootprints();
  m_server->MergePassMaps();
  m_server->LoadLevel(SmartNetManager::MODE_LOCAL, sceneFile);
  VOK_LOGF(LOG_INFO, "----------------------- Server inited in: %u", g_Kernel->GetTimer()->GetRealTime() - started);
  VOK_LOGF(LOG_INFO, "The level's game runs with %d objects", m_server->GetObjectCount());
}

// Depth first through the scene, with a stack of its own: a level holds thousands of nodes.
void LevelGame::StampStaticFootprints() {
  World* world = m_client.GetWorld();
  if (!world) return;
  std::vector<Object*> stack = {world->GetSceneGraph().Root().m_firstChild};
  NodeFootprint footprint;
  while (!stack.empty()) {
    Object* object = stack.back();
    stack.pop_back();
    if (!object) continue;
    // The sibling is pushed first so that the child is popped first: for A with child C and
    // sibling B the order is A, C, B. Null links are pushed too and skipped when popped.
    stack.push_back(object->m_next);
    stack.push_back(object->m_firstChild);
    auto* node = RT_DYNCAST(object, NodeStaticModel);
    if (node && StaticFootprint(*node, footprint)) m_server->StampFootprint(footprint);
  }
}

// Commands go in before the tick so that they count in this frame. The fog comes last because a
// packet just applied may have changed m_localBelong.
void LevelGame::FrameMove() {
  if (!m_server) return;
  m_server->ProcessClientCommands();
  m_server->Tick();
  m_server->ReplicateState();
  ApplyServerPackets();
  if (World* world = m_client.GetWorld()) m_fog.FrameMove(*world, *this, m_localBelong);
}

void LevelGame::ApplyServerPackets() {
  SmartNetManager* net = m_server->GetNetManager();
  if (!net) return;
  // Packets over the limit stay queued: of 25000, 20000 are taken now and 5000 are left for the
  // next frame. An empty pop counts as taken too.
  for (int taken = 0; taken < kPacketsPerFrame && !net->ServerToClient().Empty(); ++taken) {
    SimpleNetPacket* packet = net->ServerToClient().Pop();
    if (!packet) continue;
    // Read ahead of the choice below, so the local player is known whether or not a handler takes
    // the packets.
    TakePlayerInfo(packet);
    const auto size = static_cast<size_t>(GetPacketSize(packet));
    if (m_packetHandler) {
      m_packetHandler(packet, size);
    } else {
      m_client.ApplyServerPacket(packet, size, this);
    }
    // The packet ends here on either path; a handler that needs its data later must copy it.
    VOK_FREE(packet);
  }
}

void LevelGame::TakePlayerInfo(const SimpleNetPacket* packet) {
  if (packet->Command != SRV_CMD_PLAYERINFO) return;
  // A packet that cannot be read as player information leaves the earlier player number in force.
  const auto* info = PacketAs<CPlayerInfoPacket>(packet, static_cast<size_t>(GetPacketSize(packet)));
  if (info) m_localBelong = static_cast<uint16_t>(info->PlayerNum);
}

bool LevelGame::SaveScene(const CStr& file) {
  GObjContainer* container = m_server ? m_server->GetContainer() : nullptr;
  if (!container) {
    VOK_LOGF(LOG_INFO, "Error: cannot save the scene %s (no game is running)", file.c_str());
    return false;
  }
  // Raised only around this one save and lowered again even when the save fails.
  container->m_RuntimeSave = 1;
  const bool saved = m_server->SaveScene(file);
  container->m_RuntimeSave = 0;
  if (saved) VOK_LOGF(LOG_INFO, "The game was saved in %s with %d objects", file.c_str(), m_server->GetSavedObjectCount());
  return saved;
}

int32_t LevelGame::GetModelNumberByName(const char* name) { return m_client.GetEngineModel(name ? name : ""); }

float LevelGame::GetGroundHeight(float x, float y) { return m_client.GetLandHeight(x, y); }

float LevelGame::GetAnimationLength(int32_t engineModel, int32_t action) {
  return m_client.GetActionDuration(engineModel, action);
}

float LevelGame::GetAnimationHitTime(int32_t engineModel, int32_t action) {
  return m_client.GetActionKeyTime(engineModel, action);
}

// Uses the same conversion as the stamping at the start, so both describe a model alike. False
// when the node is not found or has no snapshot.
bool LevelGame::GetNodeFootprint(int32_t objectId, NodeFootprint& footprint) {
  Node* node = m_client.FindNode(objectId);
  return node && StaticFootprint(*node, footprint);
}

CStr LevelGame::GetObjModelName(int32_t objectId) const {
  return m_server ? m_server->GetObjModelName(objectId) : CStr("Model Unknown");
}

// Without a server or its coarse map, every point counts as outside the map.
int32_t LevelGame::GetPassValueAt(float x, float y) const {
  const PassMap* coarse = m_server ? m_server->GetCoarseMap() : nullptr;
  return coarse ? coarse->GetValueAt(x, y) : PassMap::kOutside;
}

int32_t LevelGame::GetModelCount() const {
  const GObjContainer* container = m_server ? m_server->GetContainer() : nullptr;
  return container ? container->m_Models.GetModelCount() : 0;
}

CStr LevelGame::GetModelClass(int32_t modelNum) const {
  return m_server->GetContainer()->m_Models.GetClassName(modelNum);
}

// Units and their level records come with the unit library.
float LevelGame::GetModelColRadius(int32_t) const { return 0.0f; }

// With no server to ask, any two owners count as enemies.
int32_t LevelGame::GetRelation(int32_t a, int32_t b) const {
  return m_server ? m_server->GetRelation(a, b) : GRelationship::LEVEL_ENEMY;
}
