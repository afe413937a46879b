/*
 * Sets up and removes what a server test runs on: the working directory, a scratch directory, the
 * kernel's file list, the registered classes and the level description. The test helpers then
 * build servers that read their time from m_now, which TickAfter advances before it ticks.
 * TearDown undoes the changes that reach beyond the fixture object.
 */
#include "GameServerFixture.h"

#include <unistd.h>

RT_IMPLEMENT_CLASS(CountingObj, GAllocObj, nullptr)
RT_IMPLEMENT_CLASS(GUnit, GAllocObj, nullptr)

void GameServerTest::SetUp() {
  m_previous = std::filesystem::current_path();
  std::filesystem::current_path(VISKORD_SOURCE_DIR);
  // The process id keeps test processes running side by side apart: process 4711 works in
  // core40_server_4711.
  m_scratch = std::filesystem::temp_directory_path() / ("core40_server_" + std::to_string(getpid()));
  std::filesystem::create_directories(m_scratch);
  FileSystem* files = Kernel::Instance()->GetFileSystem();
  files->Clear();
  files->AddDirectory("data", "*.*");
  ASSERT_TRUE(m_engine.AddServerList("data\\models\\servers.xml"));
  GameServer::RegisterGameClasses();
  UseTestClasses({GPlayer::GetClassRecord(), CountingObj::GetClassRecord(), GUnit::GetClassRecord()});
  ASSERT_TRUE(m_engine.ReadLevelFile("data\\maps\\greenvale.ssl"));
  // The tests place their own objects on open ground: no passability grid, no triggers.
  m_engine.Level.PassMap = CStr();
  m_engine.Level.TriggersName = CStr();
  ASSERT_EQ(SmartNetManager::g_NetManager, nullptr);
}

void GameServerTest::TearDown() {
  Kernel::Instance()->GetFileSystem()->Clear();
  std::filesystem::current_path(m_previous);
  // With an error code remove_all reports a failure instead of throwing, so a leftover scratch
  // file cannot fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(m_scratch, ignored);
}

std::unique_ptr<GameServer> GameServerTest::NewServer() {
  auto server = std::make_unique<GameServer>([this] { return m_now; });
  server->Init();
  return server;
}

void GameServerTest::StartLevel(GameServer& server, const CStr& saveName) {
  server.Init();
  server.MergePassMaps();
  server.LoadLevel(SmartNetManager::MODE_LOCAL, saveName);
}

void GameServerTest::TickAfter(GameServer& server, uint32_t ms) {
  m_now += ms;
  server.Tick();
}

CountingObj* GameServerTest::AddCounting(GameServer& server, const CVector& pos) {
  auto* object = new CountingObj();
  object->AddRef();
  server.GetContainer()->Add(object, -1);
  object->MoveTo(pos);
  return object;
}
