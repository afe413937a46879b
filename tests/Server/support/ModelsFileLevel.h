#pragma once
// A level of the stub engine whose models come from a file the test writes, read with the
// sample game's data folder; each start loads it (or a saved game) into a fresh game server
// whose clock the test steps. The game server parts the test needs are made before it.

#include <memory>
#include <string>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/SampleDataFolder.h"
#include "Server/support/StubServerEngine.h"
#include "support/EngineTest.h"

class ModelsFileLevel {
 public:
  explicit ModelsFileLevel(const std::string& models) {
    GameServer::RegisterGameClasses();
    m_engine.Level.LevelSize = 4;
    m_engine.Level.Path = m_dir.Path().c_str();
    m_engine.Level.ServerGameObj = m_dir.File("models.xml").c_str();
    m_engine.AnimatedModels = {"soldier"};
    m_dir.Write("models.xml", models);
  }
  ~ModelsFileLevel() {
    Stop();
    SmartNetManager::g_NetManager = nullptr;
  }
  ModelsFileLevel(const ModelsFileLevel&) = delete;
  ModelsFileLevel& operator=(const ModelsFileLevel&) = delete;

  void Start(const std::string& saveFile = std::string()) {
    Stop();
    m_server = std::make_unique<GameServer>([this] { return m_Now; });
    m_server->Init();
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr(saveFile.c_str()));
  }
  void Stop() {
    if (m_server) m_server->Shutdown();
    m_server.reset();
  }
  void Tick(int count, uint32_t tickMs) {
    for (int i = 0; i < count; ++i) {
      m_Now += tickMs;
      m_server->Tick();
    }
  }

  GameServer& Server() const { return *m_server; }
  GObjContainer& Container() const { return *m_server->GetContainer(); }
  std::string File(const char* name) const { return m_dir.File(name); }

  uint32_t m_Now = 1000;

 private:
  SampleDataFolder m_data;
  testing_support::TempDir m_dir;
  StubServerEngine m_engine;
  std::unique_ptr<GameServer> m_server;
};
