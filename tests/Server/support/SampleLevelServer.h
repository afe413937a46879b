#pragma once
// A headless game server with every part the program installs (AI, units, sites, players),
// for the tests and the scenario benchmarks of whole levels. The caller enters a folder that
// serves the sample data first (SampleDataFolder, or the benchmarks' copy of it). Either the
// sample level as its description file names it (models, properties, scene, triggers,
// passability grid), or a bare flat level of the same size with the sample's models and properties and
// nothing in it. The engine is the tests' stub: flat ground, the sample's item lists, and
// every animation 1.2 s long with its blow at 0.4 s. The clock moves by hand a tenth of a
// second per tick, for the path searches' budgets too; each tick replicates as the program's
// frame does, and the bytes sent to the local view are counted.

#include <cstdint>
#include <memory>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/UnitPathBudget.h"
#include "Server/units/UnitsServerPart.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "script/ScriptServerSetup.h"

class SampleLevelServer {
 public:
  static constexpr uint32_t kTickMs = 100;
  static constexpr const char* kSampleLevel = "data\\maps\\greenvale.ssl";

  enum class Level { Sample, Bare };

  // saveFile: a saved scene to start from instead of the level's own.
  SampleLevelServer(Level level, uint32_t seed, const CStr& saveFile = CStr()) {
    // The level's triggers run their scripts on the Kernel's script server, as in the program.
    m_ownsScripts = StartScriptServer(*g_Kernel) != nullptr;
    m_engine.AddServerList("data\\models\\servers.xml");
    m_engine.AnimationSeconds = 1.2f;
    m_engine.HitSeconds = 0.4f;
    ReadLevel(level);
    GameServer::RegisterGameClasses();
    Random::Process().Seed(seed);
    // The path searches' budgets read the game's clock, which stands still within a tick: how
    // busy the machine is changes nothing in the game.
    const MsClock clock = [this] { return m_now; };
    UnitPathBudget::SetClock(clock);
    m_server = std::make_unique<GameServer>(clock);
    m_server->Init();
    m_server->MergePassMaps();
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, saveFile);
    TakeSentBytes();
  }
  ~SampleLevelServer() {
    m_server->Shutdown();
    m_server.reset();
    UnitPathBudget::SetClock({});
    if (m_ownsScripts) StopScriptServer(*g_Kernel);
  }
  SampleLevelServer(const SampleLevelServer&) = delete;
  SampleLevelServer& operator=(const SampleLevelServer&) = delete;

  GameServer& Server() const { return *m_server; }
  GObjContainer& Container() const { return *m_server->GetContainer(); }

  // Saves the running game with its run-time state, as the program's "saveScene" does.
  bool Save(const CStr& file) {
    Container().m_RuntimeSave = 1;
    const bool saved = m_server->SaveScene(file);
    Container().m_RuntimeSave = 0;
    return saved;
  }

  // One frame's work of the server: the commands, the tick and the replication.
  void Tick() {
    m_now += kTickMs;
    m_server->ProcessClientCommands();
    m_server->Tick();
    m_server->ReplicateState();
  }

  // The bytes sent to the local view since the last call; the records are thrown away.
  int64_t TakeSentBytes() {
    SmartNetManager* net = m_server->GetNetManager();
    int64_t bytes = 0;
    while (net && !net->ServerToClient().Empty()) {
      SimpleNetPacket* packet = net->ServerToClient().Pop();
      bytes += GetPacketSize(packet);
      VOK_FREE(packet);
    }
    return bytes;
  }

 private:
  // The bare level keeps the sample's size and data files, and nothing of its content.
  void ReadLevel(Level level) {
    if (!m_engine.ReadLevelFile(kSampleLevel) || level == Level::Sample) return;
    ServerLevelDescription& bare = m_engine.Level;
    bare.PassMap = CStr();
    bare.ObjectNames = CStr();
    bare.ServerDyn = CStr();
    bare.TriggersName = CStr();
  }

  bool m_ownsScripts = false;
  uint32_t m_now = 1000;
  StubServerEngine m_engine;
  AIServerPart m_ai;
  UnitsServerPart m_units;
  SitesServerPart m_sites;
  PlayerServerPart m_player;
  std::unique_ptr<GameServer> m_server;
};
