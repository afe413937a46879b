/*
 * Runs the game server inside the client process and stands between the two. The constructor
 * installs this object as the server's engine services and as the client's game server, then
 * builds the server parts and the server. Start copies the level description and fills the server
 * from it; after that RunFrame is called per frame and Shutdown ends the level's state. Questions
 * from the server are answered from the client scene, and questions from the client are answered
 * from the server.
 */
#include "viskor/client/ClientLevelGame.h"

#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PassMap.h"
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
  // The query record is filled in by the node; a snapshot left null means the node has no
  // footprint and nothing is written to the output.
  FootprintSnapshotQuery record;
  node.GetProperty(ITEM_PROP_SNAPSHOT, &record);
  if (!record.snapshot) return false;
  OBBox box;
  // The local group box is combined with the world matrix, so the origin and three axes describe
  // the node as it is placed in the level.
  box.Set(node.m_groupBox.min, node.m_groupBox.max, node.m_worldMatrix, true);
  footprint.Position = box.origin;
  footprint.R0 = box.axis[0];
  footprint.R1 = box.axis[1];
  footprint.R2 = box.axis[2];
  footprint.BoundsMin = box.min;
  footprint.BoundsMax = box.max;
  // The first two elements hold the bitmap's dimensions and the cells follow: 4 by 3 gives 2 + 12
  // = 14 elements. The header is copied along with the cells.
  const size_t size = 2 + static_cast<size_t>(record.snapshot[0]) * record.snapshot[1];
  footprint.Bitmap.assign(record.snapshot, record.snapshot + size);
  return true;
}

}  // namespace

// Stepped by frames, the server and its path budgets follow the game time, which stands still
// within a frame: how fast the machine is changes nothing in the game.
ClientLevelGame::ClientLevelGame(Client& client) : m_client(client) {
  // Installed before the parts and the server are built, so the engine services are already in
  // place should any of them ask.
  SetServerEngineServices(this);
  m_client.SetGameServer(this);
  m_ai = std::make_unique<AIServerPart>();
  m_units = std::make_unique<UnitsServerPart>();
  m_sites = std::make_unique<SitesServerPart>();
  m_player = std::make_unique<PlayerServerPart>();
  GameServer::RegisterGameClasses();
  // The server runs on the game's own time, which a pause stops; the path searches' budgets
  // on the real time, but for a game stepped by a fixed time, which does not depend on the
  // machine's speed.
  const MsClock gameClock = [] { return g_Kernel->GetTimer()->PeekTime(); };
  // An empty clock stands for real time in the path searches. With a fixed step the game clock is
  // used instead, so a search gets the same budget on a slow machine as on a fast one.
  const MsClock budgetClock = g_Kernel->GetTimer()->FixedStep() != 0 ? gameClock : MsClock();
  UnitPathBudget::SetClock(budgetClock);
  GPathSearch::SetDefaultClock(budgetClock);
  // Built last, after the parts exist and the game classes are registered.
  m_server = std::make_unique<GameServer>(gameClock);
  ::SetGameServer(this);
}

ClientLevelGame::~ClientLevelGame() {
  // The global pointers are cleared only while they still name this object, so a successor that
  // has already installed itself is not disconnected.
  if (::GetGameServer() == this) ::SetGameServer(nullptr);
  // The server shuts down and goes first, while the parts it was built on still exist; the parts
  // then go in the reverse of their order of creation.
  m_server->Shutdown();
  m_server.reset();
  m_player.reset();
  m_sites.reset();
  m_units.reset();
  m_ai.reset();
  // Puts the empty clocks back, so a fixed-step choice does not carry over to the next game.
  UnitPathBudget::SetClock({});
  GPathSearch::SetDefaultClock({});
  if (GetServerEngineServices() == this) SetServerEngineServices(nullptr);
  if (m_client.GetGameServer() == this) m_client.SetGameServer(nullptr);
}

// GetLevel hands this copy to the server, so it has to be filled before the server's Init.
void ClientLevelGame::CopyLevel(const vokLevel& level) {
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

void ClientLevelGame::Start(const vokLevel& level, int32_t netMode, const CStr& sceneFile) {
  CopyLevel(level);
  const uint32_t started = g_Kernel->GetTimer()->GetRealTime();
  // The order matters: Init sets up the level state, the footprints are stamped into its grids,
  // the grids are merged with the stamps in them, and only then are the game objects loaded onto
  // the finished grids.
  m_server->Init();
  StampStaticFootprints();
  m_server->MergePassMaps();
  m_server->LoadLevel(netMode, sceneFile);
  VOK_LOGF(LOG_INFO, "----------------------- Server inited in: %u", g_Kernel->GetTimer()->GetRealTime() - started);
  VOK_LOGF(LOG_INFO, "The level's game runs with %d objects", m_server->GetObjectCount());
}

// Depth first through the scene, with a stack of its own: a level holds thousands of nodes.
void ClientLevelGame::StampStaticFootprints() {
  World* world = m_client.GetWorld();
  if (!world) return;
  // Starts at the root's first child, so the root itself is not looked at.
  std::vector<Object*> stack = {world->GetSceneGraph().Root().m_firstChild};
  NodeFootprint footprint;
  while (!stack.empty()) {
    Object* object = stack.back();
    stack.pop_back();
    if (!object) continue;
    // The sibling is pushed before the child, so the child's branch is finished first. Null links
    // are pushed too and dropped by the check above.
    stack.push_back(object->m_next);
    stack.push_back(object->m_firstChild);
    auto* node = RT_DYNCAST(object, NodeStaticModel);
    // Nodes of other classes and models without a snapshot are passed over, but their children are
    // still visited.
    if (node && StaticFootprint(*node, footprint)) m_server->StampFootprint(footprint);
  }
}

void ClientLevelGame::RunFrame() {
  // Commands are handled before the tick so that they count in the same frame, and replication
  // comes last so that it sends the state the tick produced.
  m_server->ProcessClientCommands();
  m_server->Tick();
  m_server->ReplicateState();
}

void ClientLevelGame::Shutdown() { m_server->Shutdown(); }

void ClientLevelGame::StartGame() { m_server->StartGame(); }

void ClientLevelGame::SendQuitGame() { m_server->SendQuitGame(); }

bool ClientLevelGame::SaveScene(const CStr& file) {
  GObjContainer* container = m_server->GetContainer();
  if (!container) {
    VOK_LOGF(LOG_INFO, "Error: cannot save the scene %s (no game is running)", file.c_str());
    return false;
  }
  // The flag is up only around this one save and is lowered whether or not it succeeded, so a
  // later save through another path does not inherit it.
  container->m_RuntimeSave = 1;
  const bool saved = m_server->SaveScene(file);
  container->m_RuntimeSave = 0;
  if (saved) VOK_LOGF(LOG_INFO, "The game was saved in %s with %d objects", file.c_str(), m_server->GetSavedObjectCount());
  return saved;
}

// A null name is looked up as an empty one.
int32_t ClientLevelGame::GetModelNumberByName(const char* name) { return m_client.GetEngineModel(name ? name : ""); }

float ClientLevelGame::GetGroundHeight(float x, float y) { return m_client.GetLandHeight(x, y); }

float ClientLevelGame::GetAnimationLength(int32_t engineModel, int32_t action) {
  return m_client.GetActionDuration(engineModel, action);
}

float ClientLevelGame::GetAnimationHitTime(int32_t engineModel, int32_t action) {
  return m_client.GetActionKeyTime(engineModel, action);
}

// False both for an id without a node in the scene and for a node without a snapshot.
bool ClientLevelGame::GetNodeFootprint(int32_t objectId, NodeFootprint& footprint) {
  Node* node = m_client.FindNode(objectId);
  return node && StaticFootprint(*node, footprint);
}

CStr ClientLevelGame::GetObjModelName(int32_t objectId) const {
  return m_server->GetObjModelName(objectId);
}

int32_t ClientLevelGame::GetPassValueAt(float x, float y) const {
  const PassMap* coarse = m_server->GetCoarseMap();
  // Before the coarse grid exists, every position reads as outside the map.
  return coarse ? coarse->GetValueAt(x, y) : PassMap::kOutside;
}

int32_t ClientLevelGame::GetModelCount() const {
  const GObjContainer* container = m_server->GetContainer();
  // The container can be absent, in which case the count is 0 and the class name below is empty.
  return container ? container->m_Models.GetModelCount() : 0;
}

CStr ClientLevelGame::GetModelClass(int32_t modelNum) const {
  const GObjContainer* container = m_server->GetContainer();
  return container ? container->m_Models.GetClassName(modelNum) : CStr();
}

// Units and their level records come with the unit library.
float ClientLevelGame::GetModelColRadius(int32_t) const { return 0.0f; }

int32_t ClientLevelGame::GetRelation(int32_t a, int32_t b) const {
  return m_server->GetRelation(a, b);
}
