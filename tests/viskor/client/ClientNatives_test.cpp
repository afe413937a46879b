// The client's global script functions called from scripts: the mode switch by name and
// number, the colour clamp of the packet it sends, the player model's flag, and the refusal,
// with a log line, of inputs of the wrong kind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../engine/script/ScriptTestSupport.h"
#include "ClientTest.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "script/ScriptError.h"
#include "support/EngineTest.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

// Runs script chunks against the natives that m_game registers. A local-mode net manager stands in
// the global slot, so what a native sends to players can be read back from its server-to-client
// queue.
class ClientNatives : public ClientTest {
 protected:
  ClientNatives() {
    // The process has one script state: the kernel's server when it has one.
    m_script = g_Kernel->GetScriptServer();
    // A server made here is also kept in m_own, which tells the destructor to delete it. With a
    // borrowed server m_own stays null and the kernel keeps what it had.
    if (!m_script) {
      m_script = m_own = script_test::NewServer();
      EXPECT_EQ(m_script->init(), SCRIPT_SUCCESS);
      g_Kernel->m_scriptServer = m_script;
    }
    m_previousNet = SmartNetManager::g_NetManager;
    // The manager is started before it takes the global slot. The previous pointer is saved
    // because m_net dies with the fixture and the slot must not outlive it.
    m_net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &m_net;
    m_game.RegisterClientNatives();
  }
  ~ClientNatives() override {
    SmartNetManager::g_NetManager = m_previousNet;
    // A borrowed server is left alone. An own one is first taken out of the kernel and then
    // deleted, so the kernel never holds a dead pointer.
    if (!m_own) return;
    g_Kernel->m_scriptServer = nullptr;
    script_test::DeleteServer(m_own);
  }
  int32_t Run(const std::string& text) { return script_test::RunChunk(m_script, text); }
  // The value the expression gives, as text: "nil", a number or "true".
  std::string Eval(const std::string& expression) {
    // Only the first value counts. No value at all gives "none", which is distinct from "nil".
    const std::vector<funcArg> values = script_test::EvalIn(m_script, expression);
    if (values.empty()) return "none";
    const funcArg& value = values[0];
    switch (value.GetType()) {
      case ARGTYPE_INT: return std::to_string(value.GetInt());
      // The fraction is cut off, so 3.0 and 3.7 both read as "3".
      case ARGTYPE_FLOAT: return std::to_string(static_cast<int>(value.GetFloat()));
      // A false boolean is the one case that reads as "nil" here.
      case ARGTYPE_BOOL: return value.GetBool() ? "true" : "nil";
      default: return "other";
    }
  }
  // The packets the natives sent to the local player since the last call.
  std::vector<std::vector<uint8_t>> Sent() {
    std::vector<std::vector<uint8_t>> packets;
    PacketQueue& queue = m_net.ServerToClient();
    for (std::size_t i = 0; i < queue.Size(); ++i) {
      const SimpleNetPacket* packet = queue.At(i);
      const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
      // The bytes are copied out because the queue is emptied below, after which pointers from At
      // must not be used.
      packets.emplace_back(bytes, bytes + GetPacketSize(packet));
    }
    // Emptying the queue lets the next call return only newer packets, which the size checks of
    // the tests count on.
    queue.Clear();
    return packets;
  }

  vokScriptServer* m_script = nullptr;
  vokScriptServer* m_own = nullptr;
  SmartNetManager m_net;
  SmartNetManager* m_previousNet = nullptr;
};

TEST_F(ClientNatives, ChangeModeTakesANameOrANumberAndRefusesTheRest) {
  // A refused call still leaves the chunk successful: only the log line and the missing mode
  // action show it. The number 1.7 gives the same action as 'GS_FOLLOW' and 0 the same as
  // 'GS_GAME', while 3 and -1 fall outside the accepted numbers. A second argument is refused as
  // well.
  const struct {
    const char* call;
    bool refused;
    const char* actions;
  } cases[] = {
      {"ChangeMode('GS_FOLLOW')", false, "4+"}, {"ChangeMode('GS_GAME')", false, "3+"},
      {"ChangeMode('GS_CINEMATIC')", false, "1+"}, {"ChangeMode(0)", false, "3+"},
      {"ChangeMode(1.7)", false, "4+"}, {"ChangeMode(3)", true, ""},
      {"ChangeMode(-1)", true, ""}, {"ChangeMode('GS_MENU')", true, ""},
      {"ChangeMode()", true, ""}, {"ChangeMode(nil)", true, ""},
      {"ChangeMode(1, 2)", true, ""},
  };
  for (const auto& c : cases) {
    // A capture for each case keeps an error line of an earlier call from answering for this one.
    testing_support::LogCapture log;
    EXPECT_EQ(Run(c.call), SCRIPT_SUCCESS) << c.call;
    EXPECT_EQ(log.Contains("Error: script function ChangeMode"), c.refused) << c.call;
    EXPECT_EQ(m_game.Take(), c.actions) << c.call;
  }
}

TEST_F(ClientNatives, AWrongKindIsRefusedWithALogLineAndChangesNothing) {
  m_CameraPacketFlag = 1;
  testing_support::LogCapture log;
  EXPECT_EQ(Run("ShowPlayerModel('yes')"), SCRIPT_SUCCESS);
  EXPECT_EQ(m_CameraPacketFlag, 1);
  EXPECT_TRUE(log.Contains("Error: script function ShowPlayerModel"));
  EXPECT_EQ(Run("SetBelongColor(3)"), SCRIPT_SUCCESS);
  EXPECT_TRUE(log.Contains("Error: script function SetBelongColor"));
  EXPECT_EQ(Run("LinkCameraToTroop(5, 1 == 1)"), SCRIPT_SUCCESS);
  EXPECT_TRUE(log.Contains("Error: script function LinkCameraToTroop")) << "a true boolean is no player";
  // None of the refused calls above may have queued a packet. This call also empties the queue for
  // the count at the end.
  EXPECT_TRUE(Sent().empty());
  // A valid value goes in first, so that the 3 read back shows the refused text left it in place.
  EXPECT_EQ(Run("SetMaxTimescale(3)"), SCRIPT_SUCCESS);
  EXPECT_EQ(Run("SetMaxTimescale('fast')"), SCRIPT_SUCCESS);
  EXPECT_EQ(Eval("GetMaxTimescale()"), "3");
  EXPECT_EQ(Run("LinkCameraToTroop(5, nil)"), SCRIPT_SUCCESS);
  EXPECT_EQ(Sent().size(), 1u) << "nil addresses everybody";
}

TEST_F(ClientNatives, SetBelongColorClampsTheIndexItSends) {
  // The index is held to 0..15: 20 becomes 15, -2 becomes 0, and 7 passes unchanged.
  const struct {
    const char* call;
    int32_t colour;
  } cases[] = {{"SetBelongColor(3, 20)", 15}, {"SetBelongColor(3, -2)", 0}, {"SetBelongColor(3, 7)", 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.call), SCRIPT_SUCCESS) << c.call;
    const std::vector<std::vector<uint8_t>> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << c.call;
    // The size is asserted before the fixed offsets are read, so a shorter packet ends the test
    // instead of being read past its end.
    ASSERT_EQ(sent[0].size(), sizeof(CClientPacket));
    // The record is packed: its fields are read from their offsets.
    const uint8_t command = sent[0][4];
    int32_t belong = 0;
    int32_t colour = 0;
    // The owner takes bytes 6 to 9 and the colour bytes 10 to 13. Neither offset is a multiple of
    // four, so memcpy is used instead of a cast pointer.
    std::memcpy(&belong, sent[0].data() + 6, sizeof belong);
    std::memcpy(&colour, sent[0].data() + 10, sizeof colour);
    EXPECT_EQ(command, CMD_OWNER_COLOUR);
    EXPECT_EQ(belong, 3);
    EXPECT_EQ(colour, c.colour) << c.call;
  }
}

TEST_F(ClientNatives, ThePlayerModelIsShownAndHiddenAndReportedAsOneOrNil) {
  EXPECT_EQ(Run("ShowPlayerModel(1)"), SCRIPT_SUCCESS);
  EXPECT_EQ(Eval("IsPlayerModelVisible()"), "1");
  EXPECT_EQ(Run("ShowPlayerModel(0)"), SCRIPT_SUCCESS);
  EXPECT_EQ(Eval("IsPlayerModelVisible()"), "nil");
}

TEST_F(ClientNatives, ACameraPlaceDuringTheExitFadeIsKeptForItsEnd) {
  // In this stage the camera record goes into the pendingCamera slot instead of the queue, so
  // nothing is sent yet.
  m_game.GetState().cinematicStage = CIN_EXIT_FADE;
  EXPECT_EQ(Run("SetCameraPos(CVector(1, 2, 3), 0.5, 0.25, 0)"), SCRIPT_SUCCESS);
  EXPECT_TRUE(Sent().empty());
  ASSERT_NE(m_game.GetCinematicQueues().pendingCamera, nullptr);
  EXPECT_EQ(m_game.GetCinematicQueues().pendingCamera->hdr.Command, SRV_CMD_CAMERAINFO);
  // With the stage idle again and the slot emptied, the next call sends its packet at once.
  m_game.GetState().cinematicStage = CIN_IDLE;
  m_game.GetCinematicQueues().pendingCamera.reset();
  EXPECT_EQ(Run("SetCameraPos(CVector(1, 2, 3), 0.5, 0.25, 0, 77)"), SCRIPT_SUCCESS);
  EXPECT_EQ(Sent().size(), 1u) << "a number naming no player addresses everybody";
}

TEST_F(ClientNatives, TheFadeFlagsAreSetInOrderSoABadEndFlagKeepsTheStartFlag) {
  int32_t& flags = m_game.GetState().cinematicFlags;
  flags = 0;
  // The start flag is bit 1 and the end flag bit 2, so both together give 3. Clearing only the
  // start flag afterwards leaves 2.
  EXPECT_EQ(Run("SetCinematicFadeParams(1, 1)"), SCRIPT_SUCCESS);
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(Run("SetCinematicFadeParams(0, 'no')"), SCRIPT_SUCCESS);
  EXPECT_EQ(flags, 2) << "the start flag went before the end flag was refused";
}

TEST_F(ClientNatives, EventMusicDoesNothingWithMusicOff) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  // The configuration belongs to the kernel and outlives this test, so the old text is put back at
  // the end.
  const std::string previous = cfg.m_musEnable.GetText();
  cfg.m_musEnable.SetValue("0");
  // The track starts at -1, so an unchanged value shows that the call did nothing.
  m_game.GetMusic().SetEventTrack(-1);
  m_game.GetMusic().SetEventMusic({4, 5});
  EXPECT_EQ(Run("PlayEventMusic(1)"), SCRIPT_SUCCESS);
  EXPECT_EQ(m_game.GetMusic().GetEventTrack(), -1);
  cfg.m_musEnable.SetValue("1");
  // The argument is an index from zero into {4, 5}, so 1 selects track 5.
  EXPECT_EQ(Run("PlayEventMusic(1)"), SCRIPT_SUCCESS);
  EXPECT_EQ(m_game.GetMusic().GetEventTrack(), 5);
  cfg.m_musEnable.SetValue(previous.c_str());
}

}  // namespace
}  // namespace client_tests
