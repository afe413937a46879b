/*
 * Builds the state of a level, advances it once per frame and answers queries about it. Init
 * creates the grid, container, relations, maps and script services in dependency order and
 * publishes many of them through global pointers; Shutdown withdraws those pointers and destroys
 * the objects. Tick flushes the network, works out a bounded time step and passes it to the
 * installed parts, then the objects, then the event runner. The container is the shared centre:
 * models, rules and object lookups go through it, and it is null before Init and after Shutdown.
 */
#include "Server/gameserver/GameServer.h"

#include <cstring>

#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServerParts.h"
#include "Server/gameserver/LevelObjectPlacer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/ServerNatives.h"
#include "Server/gameserver/ServerScriptServices.h"
#include "Server/net/NetPeer.h"
#include "Server/net/SmartNetManager.h"
#include "core/Assert.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "script/vokScriptServer.h"

namespace {

// Set by the constructor and cleared by the destructor only if it still names that server, so
// destroying an older instance does not hide a newer one.
GameServer* g_server = nullptr;

constexpr const char* kContainerName = "g_ObjContainer";
constexpr float kFineCell = 0.5f;
constexpr float kGridCell = 4.0f;
constexpr float kGridHeight = 100.0f;

// The game-event names scripts and decision files use, in id order from 1.
constexpr const char* kEventNames[] = {
    "GE_GAME_START", "GE_SUBSCRIBE", "GE_UNSUBSCRIBE", "GE_OBJECT_ENTERS_LOCATION", "GE_OBJECT_LEAVES_LOCATION",
    "GE_OBJECT_IN_LOCATION", "GE_OBJECT_ACTIVATED", "GE_OBJECT_DEACTIVATED", "GE_OBJECT_DIE", "GE_OBJECT_DIE_SENSE",
    "GE_END_TTL", "GE_END_ANIMATION", "GE_TIME_PERIOD", "GE_FREE", "GE_ENEMY_LOST", "GE_ENEMY_DESTROYED",
    "GE_UNDER_ATTACK", "GE_NOTICE_ENEMY", "GE_TARGET_REACHED", "GE_TARGET_UNREACHED", "GE_OBJECT_ENTERS_OBJECT",
    "GE_OBJECT_LEAVES_OBJECT", "GE_MAKE_STRIKE", "GE_MAKE_SHOT", "GE_PICKUP_THING", "GE_QUEST_SUBSCRIBE",
    "GE_END_CINEMATIC", "GE_SKIP_CINEMATIC", "GE_OPEN_CHARSKILLS_SCREEN", "GE_OPEN_SPELLBOOK_SCREEN",
    "GE_OPEN_TOWN_SCREEN", "GE_OPEN_TROOP_INVENTORY_SCREEN", "GE_OPEN_FINAL_SCREEN", "GE_CLOSE_CHARSKILLS_SCREEN",
    "GE_CLOSE_SPELLBOOK_SCREEN", "GE_CLOSE_TOWN_SCREEN", "GE_CLOSE_TROOP_INVENTORY_SCREEN",
};
// Ids start at 1, so the last id must equal the number of names. This catches a missing or extra
// name, but not two names in the wrong order.
static_assert(sizeof(kEventNames) / sizeof(kEventNames[0]) == GE_CLOSE_TROOP_INVENTORY_SCREEN);

// Without a Kernel or timer the time stays at 0, so steps measured with this clock are 0 too.
uint32_t KernelRealTime() {
  Timer* timer = g_Kernel ? g_Kernel->GetTimer() : nullptr;
  return timer ? timer->GetRealTime() : 0;
}

void RunConsoleLine(const char* line) {
  if (!g_Kernel || !g_Kernel->m_engineCfg || !g_Kernel->GetEngineCfg().m_console) return;
  g_Kernel->GetEngineCfg().m_console->ExecuteLine(line);
}

}  // namespace

GameServer::GameServer(MsClock clock) : m_Clock(std::move(clock)), m_DtRing(kRingSize, 0.0f) {
  VOK_ASSERT(g_Kernel);
  // The fallback must be in place before NowSeconds is used, because that calls m_Clock without
  // checking it.
  if (!m_Clock) m_Clock = KernelRealTime;
  g_server = this;
  // A net manager that already exists is used but not owned; m_OwnNet is filled only when this
  // server had to create one.
  if (!SmartNetManager::g_NetManager) {
    m_OwnNet = std::make_unique<SmartNetManager>();
    SmartNetManager::g_NetManager = m_OwnNet.get();
    m_OwnNet->Start(SmartNetManager::MODE_LOCAL);
  }
}

GameServer::~GameServer() {
  // The notice has to be queued before Shutdown, which clears the net queues.
  SendQuitGame();
  // No frame follows: the notice leaves now.
  if (SmartNetManager* net = GetNetManager()) net->FlushPeerQueues();
  Shutdown();
  // The global pointer is withdrawn before the manager is destroyed, and only if it is this
  // server's own.
  if (m_OwnNet && SmartNetManager::g_NetManager == m_OwnNet.get()) SmartNetManager::g_NetManager = nullptr;
  m_OwnNet.reset();
  if (g_server == this) g_server = nullptr;
}

GameServer* GameServer::Instance() { return g_server; }

GRelationship* GameServer::GetRelationship() { return g_server ? g_server->m_Relations.get() : nullptr; }

// The key is a pointer to a member of EngineCfg, for example &EngineCfg::m_netDebug. The 0
// returned without a configuration makes switches read as off.
int32_t GameServer::ConfigInt(CVar EngineCfg::*key) {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return 0;
  return (g_Kernel->GetEngineCfg().*key).GetInt();
}

// Compares class records by address, so an object of a derived class does not match. A null object
// or an unregistered name gives false.
bool GameServer::IsExactClass(const GObj* object, const char* className) {
  const rtClass* record = g_Kernel ? g_Kernel->FindClass(className) : nullptr;
  return object && record && object->GetClass() == record;
}

SmartNetManager* GameServer::GetNetManager() const { return SmartNetManager::g_NetManager; }

void GameServer::RegisterGameClasses() {
  RegisterGameServerClasses();
  // The lookup by name keeps a repeated call from registering this class again.
  if (g_Kernel && !g_Kernel->FindClass("GAllocObj")) g_Kernel->RegisterClass(GAllocObj::GetClassRecord());
  ForEachGameServerPart([](GameServerPart& part) { part.RegisterClasses(); });
}

float GameServer::NowSeconds() const { return static_cast<float>(m_Clock()) * 0.001f; }

const ServerLevelDescription* GameServer::Level() const {
  const ServerEngineServices* services = GetServerEngineServices();
  return services ? &services->GetLevel() : nullptr;
}

// Half the side of the level: a LevelSize of 4 gives 4 * 32 * 0.5 = 64, which callers double to
// 128 for the full side. Without engine services it is 0.
float GameServer::HalfExtent() const {
  const ServerLevelDescription* level = Level();
  return level ? static_cast<float>(level->LevelSize) * 32.0f * 0.5f : 0.0f;
}

void GameServer::Init() {
  // Tearing down first lets Init be called again for another level; on a new server the null
  // checks in Shutdown make it pass through.
  Shutdown();
  m_DebugPlayerIndex = -1;
  m_CinematicMode = false;
  if (!SmartNetManager::g_NetManager) {
    m_OwnNet = std::make_unique<SmartNetManager>();
    SmartNetManager::g_NetManager = m_OwnNet.get();
  }
  // Starts the step measurement here, so that time spent before Init does not count towards the
  // first tick.
  m_LastTickTime = NowSeconds();
  const float extent = HalfExtent() * 2.0f;
  m_Grid = std::make_unique<GSpatialGrid>(kGridCell, kGridCell, kGridHeight, extent, extent, kGridHeight);
  GSpatialGrid::SetInstance(m_Grid.get());
  CreateContainer();
  // The natives are registered before the two script files run, so that the scripts find them.
  if (vokScriptServer* scripts = g_Kernel->GetScriptServer()) RegisterServerNatives(*scripts);
  RunConsoleLine("/conScript data\\scripts\\server.lua");
  RunConsoleLine("/conScript data\\scripts\\magic.lua");
  // The parts create their level state before the event runner is asked for, since the event queue
  // comes from a part.
  ForEachGameServerPart([](GameServerPart& part) { part.CreateLevelState(); });
  if (GameEventRunner* runner = GetGameEventRunner()) {
    for (int32_t id = 1; id <= GE_CLOSE_TROOP_INVENTORY_SCREEN; ++id) runner->RegisterEventName(kEventNames[id - 1], id);
  }
  m_Relations = std::make_unique<GRelationship>();
  CreateMaps();
  GPathSearch::SetDefaultClock(m_Clock);
  GObj::RegisterProperties();
  ForEachGameServerPart([](GameServerPart& part) { part.RegisterNames(); });
  m_Container->m_Models.DefineGameConstants();
  SetGameMapServices(this);
  m_ScriptServices = std::make_unique<ServerScriptServices>(*this);
  SetContainerScriptServices(m_ScriptServices.get());
  m_Placer = std::make_unique<LevelObjectPlacer>();
  g_ObjectPlacer = m_Placer.get();
}

// Creates the container by class name through the Kernel. If that yields no GObjContainer, it logs
// the error and allocates one directly, so m_Container is never null afterwards.
void GameServer::CreateContainer() {
  Object* created = g_Kernel->New("GObjContainer");
  m_Container = RT_DYNCAST(created, GObjContainer);
  if (!m_Container) {
    VOK_LOGF(LOG_INFO, "Error: GameServer: the class GObjContainer is not registered");
    m_Container = new GObjContainer();
  }
  // Frees the name in case an earlier container still holds it.
  g_Kernel->UnregisterObject(kContainerName);
  g_Kernel->RegisterObject(m_Container, kContainerName);
  // This reference belongs to m_Container and is given back by the Release in Shutdown.
  m_Container->AddRef();
  GObjContainer::SetInstance(m_Container);
}

void GameServer::CreateMaps() {
  const ServerLevelDescription* level = Level();
  const float extent = HalfExtent() * 2.0f;
  const float cell = level ? static_cast<float>(level->PassMapSize) : 0.0f;
  m_Coarse = std::make_unique<PassMap>();
  m_Coarse->Init(cell, cell, extent, extent, 0.0f, 0.0f);
  m_Coarse->Clear();
  m_Fine = std::make_unique<PassMap>();
  m_Fine->Init(kFineCell, kFineCell, extent, extent, 0.0f, 0.0f);
  m_Fine->Clear();
  SetPassMaps(m_Coarse.get(), m_Fine.get());
  ForEachGameServerPart([this](GameServerPart& part) { part.SetPassMaps(m_Coarse.get(), m_Fine.get()); });
  // Loading follows Clear, which would otherwise wipe the values read. Only the coarse map comes
  // from a file; the fine one is filled by MergePassMaps and StampFootprint.
  if (level && !level->PassMap.empty()) m_Coarse->LoadRaw(level->GetFilePath(level->PassMap).c_str());
}

// Each global pointer that is compared first is cleared only if it still refers to this server's
// object. m_Started, m_Paused and the player ids keep their values.
void GameServer::Shutdown() {
  if (GetGameMapServices() == this) SetGameMapServices(nullptr);
  if (m_ScriptServices && GetContainerScriptServices() == m_ScriptServices.get()) SetContainerScriptServices(nullptr);
  m_ScriptServices.reset();
  if (m_Placer && g_ObjectPlacer == m_Placer.get()) g_ObjectPlacer = nullptr;
  m_Placer.reset();
  // Must come before the container is released and the grid destroyed, while both the object list
  // and the grid still exist.
  UnlinkAllFromGrid();
  if (m_Container) {
    if (GObjContainer::Instance() == m_Container) GObjContainer::SetInstance(nullptr);
    if (g_Kernel && g_Kernel->FindObject(kContainerName) == m_Container) g_Kernel->UnregisterObject(kContainerName);
    m_Container->Release();
    m_Container = nullptr;
  }
  m_Relations.reset();
  GSpatialGrid::SetInstance(nullptr);
  m_Grid.reset();
  SetPassMaps(nullptr, nullptr);
  ForEachGameServerPart([](GameServerPart& part) { part.SetPassMaps(nullptr, nullptr); });
  m_Coarse.reset();
  m_Fine.reset();
  GPathSearch::SetDefaultClock({});
  ClearNetQueues();
  m_PeerToPlayer.clear();
  // Comes last, so the parts' level state is still there while the container and its objects are
  // released.
  ForEachGameServerPart([](GameServerPart& part) { part.DestroyLevelState(); });
}

// Objects that outlive the level (a script may still hold one) must not point into the grid.
void GameServer::UnlinkAllFromGrid() {
  if (!m_Container) return;
  for (GObj* object : m_Container->GetObjects()) {
    if (GAllocObj* placed = RT_DYNCAST(object, GAllocObj)) placed->UnlinkFromGrid();
  }
}

void GameServer::ClearNetQueues() {
  SmartNetManager* net = GetNetManager();
  if (net) net->ClearQueues();
}

// Network flushing and flood notices happen even before the start and on a guest; the game itself
// advances only when started and not on a guest.
void GameServer::Tick() {
  SmartNetManager* net = GetNetManager();
  // Sampled before the flush, so that SendFloodNotices can tell when the flush ended a blockage.
  const bool wasBlocked = net && net->IsWouldBlock();
  if (net) net->FlushPeerQueues();
  SendFloodNotices(wasBlocked);
  if (!m_Started || (net && net->GetMode() == SmartNetManager::MODE_CLIENT)) return;
  const float now = NowSeconds();
  float dt = now - m_LastTickTime;
  // The negated test also catches a NaN, which dt < 0 would let through.
  if (!(dt >= 0.0f)) dt = 0.0f;
  // Time above the limit is dropped, not caught up: a frame of 0.4 s advances the game by 0.25 s,
  // and the next step is measured from now.
  if (dt > kMaxStep) dt = kMaxStep;
  AverageStep(dt);
  if (m_UseAverage) dt = m_DtAverage;
  if (!m_Paused) {
    GPathSearch::ResetTickCounters();
    if (net) net->HoldingQueue().Clear();
    // Repeated because dt may now be the running average, whose repeated additions can carry
    // rounding errors.
    if (dt > kMaxStep) dt = kMaxStep;
    m_LastStep = dt;
    ForEachGameServerPart([dt](GameServerPart& part) { part.BeginTick(dt, kUpdateKind); });
    UpdateObjects(dt);
    if (GameEventRunner* runner = GetGameEventRunner()) runner->Update(dt, kUpdateKind);
  }
  // Updated while paused too, so the length of a pause does not arrive as one step on resuming.
  m_LastTickTime = now;
  // In step mode the game pauses again after each tick, so each resume advances it by a single
  // tick.
  if (ConfigInt(&EngineCfg::m_StepMode) == 1) m_Paused = true;
  NoticeWaitingPeers();
}

void GameServer::NoticeWaitingPeers() {
  SmartNetManager* net = GetNetManager();
  if (!net || net->GetMode() != SmartNetManager::MODE_HOST || ConfigInt(&EngineCfg::m_netDebug) != 0) return;
  if (net->CheckStartedPeers() == -1) return;
  for (int i = 0; i < net->GetPeerCount(); ++i) {
    const NetPeer& peer = net->GetPeer(i);
    const bool waiting = peer.state == PEER_CONNECTED || peer.state == PEER_ASKED_START;
    // The insertion succeeds only the first time for a peer id. It must stay behind the waiting
    // test, or a peer that is not waiting would be marked as told.
    if (waiting && m_WaitNoticeSent.insert(peer.id).second) SendMessageBox9920(peer.id);
  }
}


// The enter notice goes out on every tick that is still blocked after the flush, the exit notice
// only on the tick where the blockage has ended.
void GameServer::SendFloodNotices(bool wasBlocked) {
  SmartNetManager* net = GetNetManager();
  if (!net) return;
  if (net->IsWouldBlock()) {
    CTextPacket text;
    text.hdr.ObjID = -1;
    text.hdr.Command = CMD_FLOOD_ENTER;
    CStr names;
    net->GetBusyPeerNames(names);
    std::strncpy(text.Text1, names.c_str(), NET_TEXT_SIZE - 1);
    net->Send(-1, &text.hdr, -1);
  } else if (wasBlocked) {
    CSimplePacket notice;
    notice.hdr.ObjID = -1;
    notice.hdr.Command = CMD_FLOOD_EXIT;
    net->Send(-1, &notice.hdr, -1);
  }
}

void GameServer::AverageStep(float dt) {
  if (m_RingFilling && m_RingIndex < kRingSize) {
    m_DtRing[static_cast<size_t>(m_RingIndex)] = dt;
    float sum = 0.0f;
    for (int32_t i = 0; i <= m_RingIndex; ++i) sum += m_DtRing[static_cast<size_t>(i)];
    m_DtAverage = sum / static_cast<float>(m_RingIndex + 1);
    ++m_RingIndex;
    return;
  }
  m_RingFilling = false;
  if (m_RingIndex >= kRingSize) m_RingIndex = 0;
  float& slot = m_DtRing[static_cast<size_t>(m_RingIndex)];
  // Uses the old value of the slot, so it must run before the slot is overwritten.
  m_DtAverage += (dt - slot) / static_cast<float>(kRingSize);
  slot = dt;
  ++m_RingIndex;
}

void GameServer::UpdateObjects(float dt) {
  if (!m_Container) return;
  // Both the mode and the configuration key are needed; with the key at 0 a cinematic leaves all
  // objects updating.
  const bool cinematicOnly = m_CinematicMode && ConfigInt(&EngineCfg::m_useCinematicUpdate) != 0;
  // Updates may create objects; those wait for the next tick.
  const std::vector<GObj*> objects = m_Container->GetObjects();
  // The copy holds plain pointers, so an object in it must stay alive until the loop has passed
  // it. Objects marked deleted leave the container later, in ReplicateState.
  for (GObj* object : objects) {
    if (cinematicOnly && !object->IsInCinematicList()) continue;
    object->Update(dt, kUpdateKind);
  }
}

void GameServer::MergePassMaps() {
  if (!m_Coarse || !m_Fine) return;
  for (int32_t row = 0; row < m_Fine->GetRows(); ++row) {
    for (int32_t col = 0; col < m_Fine->GetColumns(); ++col) {
      float x = 0.0f, y = 0.0f;
      m_Fine->CellCenter(col, row, &x, &y);
      // The coarse map is sampled at the centre of the fine cell, with kOutside as the value that
      // marks a blocked cell.
      if (m_Coarse->GetValueAt(x, y) == PassMap::kOutside) m_Fine->AddCell(col, row, 128);
    }
  }
}

void GameServer::StampFootprint(const NodeFootprint& footprint) {
  footprints::StampTarget target;
  target.Coarse = m_Coarse.get();
  target.Fine = m_Fine.get();
  target.HalfExtent = HalfExtent();
  if (m_Container) {
    const int32_t value = m_Container->m_GameRules.PassValueToUnit;
    // The rule is an int32 but the target takes a byte. Clamping turns 300 into 255 and -5 into 0,
    // where a bare cast would turn 300 into 44.
    target.PassValueToUnit = static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
  }
  footprints::StampFootprint(footprint, target);
}

// Keeps the list sorted and free of duplicates: adding 3 to {1, 4} gives {1, 3, 4}, and adding 4
// again changes nothing. SwitchDebugPlayer steps through it in this order.
void GameServer::AddPlayerId(int32_t playerId) {
  auto at = std::lower_bound(m_PlayerIds.begin(), m_PlayerIds.end(), playerId);
  if (at == m_PlayerIds.end() || *at != playerId) m_PlayerIds.insert(at, playerId);
}

int32_t GameServer::GetModelNum(const CStr& name) const {
  return m_Container ? m_Container->m_Models.GetModelNum(name) : -1;
}

// Without a relations table, everyone counts as an enemy.
int32_t GameServer::GetRelation(int32_t a, int32_t b) const {
  return m_Relations ? m_Relations->GetRelation(a, b) : GRelationship::LEVEL_ENEMY;
}

CStr GameServer::GetObjModelName(int32_t objId) const {
  GObj* object = m_Container ? m_Container->GetEntityByObjID(static_cast<uint32_t>(objId)) : nullptr;
  if (!object) return "Model Unknown";
  // Objects made by class name have no model; the view asks about them too.
  const GModelTable& models = m_Container->m_Models;
  if (object->m_ModelNum < 0 || object->m_ModelNum >= models.GetModelCount()) return "Model Unknown";
  return models.GetModel(static_cast<uint32_t>(object->m_ModelNum)).ModelName;
}

// A display name found for the object's own name wins; if that text is empty, the display name of
// its model is used.
CStrW GameServer::GetObjDisplayName(int32_t objId) const {
  GObj* object = m_Container ? m_Container->GetEntityByObjID(static_cast<uint32_t>(objId)) : nullptr;
  if (!object) return CStrW(u"Model Unknown");
  CStrW text = m_Container->GetObjectDisplayName(object->m_Name);
  if (!text.empty()) return text;
  const GModelEntry& model = m_Container->m_Models.GetModel(static_cast<uint32_t>(object->m_ModelNum));
  return m_Container->m_Models.GetDisplayName(model.ModelName);
}

// This and the two display-name getters after it use m_Container unchecked, so they may be called
// only between Init and Shutdown.
const GModelEntry& GameServer::GetModel(int32_t modelNum) const {
  return m_Container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
}

CStrW GameServer::GetModelDisplayName(const CStr& name) const { return m_Container->m_Models.GetDisplayName(name); }

CStrW GameServer::GetModelDisplayNameByNum(int32_t modelNum) const {
  return m_Container->m_Models.GetDisplayNameByNum(static_cast<uint32_t>(modelNum));
}

int32_t GameServer::GetObjectCount() const {
  return m_Container ? static_cast<int32_t>(m_Container->GetObjects().size()) : 0;
}

// Tick resets these counters at the start of each unpaused tick, so the figures cover the time
// since then.
int32_t GameServer::GetPathStepCount() const { return GPathSearch::GetTickCounters().searches; }

int32_t GameServer::GetTroopPathStepCount() const { return GPathSearch::GetTickCounters().troopSteps; }
