// The client's frame in its order: what the server replicated in one frame reaches the
// client's dispatch in the next, before the camera moves, and the local server runs after the
// camera in the same frame. And the media start-up's order without a level: its time line,
// then the main menu's mode action.
#include <gtest/gtest.h>

#include <string>

#include "PacketTestSupport.h"
#include "ClientTest.h"
#include "GameViewTest.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/Kernel.h"
#include "engine/scene/Client.h"
#include "engine/ui/Cursor.h"
#include "support/EngineTest.h"
#include "core/EngineCfg.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientLevelGame.h"

namespace client_tests {
namespace {

// The frame's calls as a line of words.
struct FrameLog {
  std::string calls;
  void Note(const std::string& call) { calls += calls.empty() ? call : " " + call; }
};

class FrameVokaris final : public RecordingVokaris {
 public:
  explicit FrameVokaris(FrameLog& log) : m_log(log) {}
  void DispatchServerPacket(const SimpleNetPacket* packet, size_t) override {
    m_log.Note("packet" + std::to_string(packet->ObjID));
  }

 private:
  FrameLog& m_log;
};

// The camera's update asks the scene for the level's bounds (more than once: one word for it).
class CameraScene final : public StubViewScene {
 public:
  explicit CameraScene(FrameLog& log) : m_log(log) {}
  CameraLevel Level() override {
    const std::string word = "camera";
    if (m_log.calls.size() < word.size() || m_log.calls.compare(m_log.calls.size() - word.size(), word.size(), word)) {
      m_log.Note(word);
    }
    return StubViewScene::Level();
  }

 private:
  FrameLog& m_log;
};

// Each frame of the server replicates one packet named after the frame.
class ReplicatingGame final : public ClientLevelGame {
 public:
  ReplicatingGame(Client& client, FrameLog& log, SmartNetManager& net)
      : ClientLevelGame(client), m_log(log), m_net(net) {}
  void RunFrame() override {
    m_log.Note("server");
    SimpleNetPacket packet(PACKET_SIMPLE, kPauseState);
    packet.ObjID = ++m_frame;
    m_net.ServerToClient().PushCopy(&packet);
  }
  static constexpr uint8_t kPauseState = 53;

 private:
  FrameLog& m_log;
  SmartNetManager& m_net;
  int32_t m_frame = 0;
};

class ClientFrameTest : public ClientTest {
 protected:
  ClientFrameTest() : m_frames(m_log), m_scene(m_log) {
    m_previousNet = SmartNetManager::g_NetManager;
    m_net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &m_net;
  }
  ~ClientFrameTest() override {
    m_frames.GameDone();
    m_frames.DoneMedia();
    SmartNetManager::g_NetManager = m_previousNet;
  }

  FrameLog m_log;
  SmartNetManager m_net;
  SmartNetManager* m_previousNet = nullptr;
  FrameVokaris m_frames;
  CameraScene m_scene;
};

TEST_F(ClientFrameTest, TheServersStateOfAFrameReachesTheClientBeforeTheCameraOfTheNext) {
  m_frames.SetViewScene(&m_scene);
  ASSERT_EQ(m_frames.GameInit(), 1);
  m_frames.SetLevelGame(std::make_unique<ReplicatingGame>(*m_frames.GetClient(), m_log, m_net));
  GameMode = GS_GAME;
  m_frames.FrameMove();
  EXPECT_EQ(m_log.calls, "camera server");
  m_log.calls.clear();
  m_frames.FrameMove();
  EXPECT_EQ(m_log.calls, "packet1 camera server");
  // Suspended, the frame takes nothing: the packet waits.
  m_log.calls.clear();
  GameMode = GS_SUSPENDED;
  m_frames.FrameMove();
  EXPECT_EQ(m_log.calls, "");
  GameMode = GS_GAME;
  m_frames.FrameMove();
  EXPECT_EQ(m_log.calls, "packet2 camera server");
  m_frames.SetViewScene(nullptr);
}

TEST_F(ClientFrameTest, WithoutALevelTheMediaStartUpLogsItsTimeAndThenEntersTheMainMenu) {
  testing_support::LogCapture log;
  ASSERT_TRUE(m_game.InitMedia());
  size_t begin = 0, timed = 0, index = 0;
  for (const std::string& message : log.Messages()) {
    ++index;
    if (message == "--- Init Media ---") begin = index;
    if (message.rfind("----------------------- Init media in: ", 0) == 0) timed = index;
  }
  ASSERT_NE(begin, 0u);
  ASSERT_NE(timed, 0u);
  EXPECT_LT(begin, timed);
  // The main menu's mode action comes last.
  EXPECT_EQ(m_game.Take(), "5+");
  EXPECT_STREQ(g_Kernel->GetEngineCfg().m_debugMode.GetText(), "0");
  EXPECT_NE(m_game.GetCursor(0), nullptr);
  EXPECT_EQ(m_game.GetCursor(7)->texture, -1);
  EXPECT_EQ(m_game.GetCursor(14), nullptr);
}

TEST_F(ClientFrameTest, ALevelIsNotLoadedWithoutAGameAndCleaningEmptiesTheTables) {
  EXPECT_EQ(m_game.LoadLevel(CStr("data\\maps\\none.ssl"), CStr(), 0, true), 0);
  ASSERT_EQ(m_game.GameInit(), 1);
  client_tests::FillLevelMirrors(m_game.GetMirrors());
  ASSERT_FALSE(client_tests::LevelMirrorsEmpty(m_game.GetMirrors()));
  m_game.GetState().interfaceHidden = true;
  EXPECT_EQ(m_game.CleanLevel(true), 1);
  EXPECT_TRUE(client_tests::LevelMirrorsEmpty(m_game.GetMirrors()));
  EXPECT_FALSE(m_game.GetState().interfaceHidden);
  EXPECT_EQ(m_game.GetClient()->GetRegisteredCount(), 0u);
  m_game.GameDone();
  EXPECT_EQ(m_game.GetClient(), nullptr);
  EXPECT_EQ(Client::Current(), nullptr);
}

}  // namespace
}  // namespace client_tests
