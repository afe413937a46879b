#include "GameServerFixture.h"

#include <unistd.h>

#include "core/XmlHandle.h"

RT_IMPLEMENT_CLASS(CountingObj, GAllocObj, nullptr)
RT_IMPLEMENT_CLASS(GUnit, GAllocObj, nullptr)

void GameServerTest::SetUp() {
  m_previous = std::filesystem::current_path();
  std::filesystem::current_path(VISKORD_SOURCE_DIR);
  m_scratch = std::filesystem::temp_directory_path() / ("core40_server_" + std::to_string(getpid()));
  std::filesystem::create_directories(m_scratch);
  FileSystem* files = Kernel::Instance()->GetFileSystem();
  files->Clear();
  files->AddDirectory("data", "*.*");
  ASSERT_TRUE(m_engine.AddServerList("data\\models\\servers.xml"));
  GameServer::RegisterGameClasses();
  UseTestClasses({GPlayer::GetClassRecord(), CountingObj::GetClassRecord(), GUnit::GetClassRecord()});
  ref_ptr<FileStreamProxy> stream(files->CreateStream());
  ASSERT_TRUE(stream->Open("data\\maps\\greenvale.ssl", cmn::FILE_MODE_READ));
  ref_ptr<XmlHandle> ini = NewXmlHandle();
  ASSERT_TRUE(ini->Load(stream.get()));
  ServerLevelDescription& level = m_engine.Level;
  level.Path = ini->GetString("LEVEL", "PATH");
  level.LevelSize = ini->GetInt("LEVEL", "LEVELSIZE");
  level.PassMapSize = 2;
  // The sample level's scene, whether or not the level file names it yet.
  level.ServerDyn = "scene.xml";
  level.ServerGlobProp = ini->GetString("LEVEL", "SERVERGLOBPROP");
  level.ServerGameObj = ini->GetString("LEVEL", "SERVERGAMEOBJ");
  level.ModelNames = ini->GetString("LEVEL", "MODELNAMES");
  level.ObjectNames = ini->GetString("LEVEL", "OBJECTNAMES");
  ASSERT_EQ(SmartNetManager::g_NetManager, nullptr);
}

void GameServerTest::TearDown() {
  Kernel::Instance()->GetFileSystem()->Clear();
  std::filesystem::current_path(m_previous);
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
