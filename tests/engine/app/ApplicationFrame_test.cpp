// The frame: what it draws and in what order, device loss, screenshots, the network start,
// and the switch between display modes with its fallback.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "engine/app/GameServices.h"
#include "support/EngineTest.h"

namespace app_test {
namespace {

using Calls = std::vector<std::string>;
using testing_support::LogCapture;

constexpr uint32_t kF12 = 20;
// The fake renderer records a call as its name and its arguments in decimal, so 0xFFFFFFFF reads
// 4294967295 here.
const std::string kDepthClear = "ClearViewport(6,4294967295)";
const std::string kScreenShot = "ScreenShot((null),-1,-1)";
// The renderer calls of an ordinary frame. The view's own drawing leaves no entry here: the test
// application notes it in m_renders instead.
const Calls kDrawnFrame = {"StatsNewFrame", "BeginScene", kDepthClear, "EndScene", "PresentScene"};

using FrameTest = AppFixture;

// The single false in m_renders means the view was drawn once, without asking for a full redraw.
TEST_F(FrameTest, DrawsTheViewUnderTheWindowsThenPresentsAndRebuildsTheStatusLine) {
  EXPECT_EQ(m_app.Frame(), 1);
  EXPECT_EQ(FrameCalls(), kDrawnFrame);
  EXPECT_EQ(m_app.m_renders, std::vector<bool>{false});
  EXPECT_EQ(m_app.m_frameMoves, 1);
  // regex_match must cover the whole line, so extra text fails. The rate itself may be any number
  // with exactly three decimals, since it depends on the machine.
  EXPECT_TRUE(std::regex_match(m_app.GetStatusLine().c_str(), std::regex(R"(\d+\.\d{3} fps \(1024x768x32\))")))
      << m_app.GetStatusLine().c_str();
}

// Each row is one frame: what CanRender answers, whether F12 went down before it, and what the
// frame must do.
struct LossStep {
  // 0 means the device is lost, 1 that it is ready, and 2 that it is ready after the mode was set
  // again, which calls for a full redraw.
  int canRender;
  bool screenshotKey;
  Calls calls;
  // One entry for each time the view is drawn, true for a full redraw. It stays empty when the
  // frame draws nothing.
  std::vector<bool> renders;
};

// F12 goes down in frame 1, while the device is lost. The request survives frame 2 and is served
// in frame 3, between EndScene and PresentScene. Frame 4 is ordinary again, which shows that both
// the screenshot request and the full redraw are used up once served.
TEST_F(FrameTest, ALostDeviceDrawsNothingAndTheFrameAfterRedrawsInFullAndTakesTheWaitingScreenshot) {
  const LossStep steps[] = {
      {1, false, kDrawnFrame, {false}},
      {0, true, {"StatsNewFrame"}, {}},
      {0, false, {"StatsNewFrame"}, {}},
      {1, false, {"StatsNewFrame", "BeginScene", kDepthClear, "EndScene", kScreenShot, "PresentScene"}, {true}},
      {1, false, kDrawnFrame, {false}},
      // The renderer had to set the mode again.
      {2, false, kDrawnFrame, {true}},
  };
  LogCapture log;
  int frame = 0;
  for (const LossStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame++);
    if (step.screenshotKey) Key(AE_KEYDOWN, kF12);
    m_renderer.SetCanRender(step.canRender);
    // Entries pile up from frame to frame, so the list is emptied to hold just this step's.
    m_app.m_renders.clear();
    m_app.Frame();
    EXPECT_EQ(FrameCalls(), step.calls);
    EXPECT_EQ(m_app.m_renders, step.renders);
    EXPECT_FALSE(m_app.GetStatusLine().empty());
  }
  // Six moves for six frames: the game is updated in the two lost frames as well.
  EXPECT_EQ(m_app.m_frameMoves, frame);
  // The exact one-line list also proves that a single key press gives a single screenshot.
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Screenshot saved"});
  EXPECT_TRUE(log.Contains("Screen shot"));
}

// No scene was opened, so neither the depth clear nor EndScene may follow. The screenshot and the
// present do not depend on the scene.
TEST_F(FrameTest, AFailedBeginSceneDrawsNothingButStillTakesTheScreenshotAndPresents) {
  m_renderer.FailBeginScene(true);
  Key(AE_KEYDOWN, kF12 | 0x2000);  // Shift does not matter
  m_app.Frame();
  EXPECT_EQ(FrameCalls(), (Calls{"StatsNewFrame", "BeginScene", kScreenShot, "PresentScene"}));
  EXPECT_TRUE(m_app.m_renders.empty());
}

// The two switches act at different depths. Disabled drawing leaves the statistics call and the
// game update in place, while a wait for a key skips those too, so the move count stays at 1.
TEST_F(FrameTest, DisabledRenderStillUpdatesTheGameAndAWaitForAKeyStopsTheWholeFrame) {
  m_app.DisableRender();
  m_app.Frame();
  EXPECT_EQ(FrameCalls(), Calls{"StatsNewFrame"});
  EXPECT_EQ(m_app.m_frameMoves, 1);

  // Drawing is enabled again so that the wait alone accounts for the empty call list.
  m_app.EnableRender();
  m_app.WaitForKeyPress();
  m_app.Frame();
  EXPECT_TRUE(FrameCalls().empty());
  EXPECT_EQ(m_app.m_frameMoves, 1);
  EXPECT_TRUE(m_app.m_renders.empty());
}

// ClearScreen opens and closes a scene of its own only when none is open; it presents in both
// cases. The colour 4278190080 is 0xFF000000, opaque black.
TEST_F(FrameTest, ClearScreenClearsToBlackInsideOrOutsideAScene) {
  EXPECT_EQ(m_app.ClearScreen(), 0) << "no main window";
  int window = 0;
  // The check only needs a pointer that is not null, so the address of a local will do.
  Cfg().m_mainWnd = &window;
  EXPECT_EQ(m_app.ClearScreen(), 1);
  EXPECT_EQ(FrameCalls(), (Calls{"BeginScene", "ClearViewport(3,4278190080)", "EndScene", "PresentScene"}));
  m_renderer.BeginScene();
  m_renderer.ClearCalls();
  EXPECT_EQ(m_app.ClearScreen(), 1);
  EXPECT_EQ(FrameCalls(), (Calls{"ClearViewport(3,4278190080)", "PresentScene"}));
  // The configuration must not keep the address of a local that is about to go out of scope.
  Cfg().m_mainWnd = nullptr;
}

TEST_F(FrameTest, WorldToScreenGivesThePixelWidthOfALengthAtItsDistance) {
  // The fake renderer projects a point onto itself: the width is the length along the camera's
  // x axis, whatever the distance.
  EXPECT_FLOAT_EQ(m_app.WorldToScreen(CVector(3.0f, 0.0f, 4.0f), 2.0f), 2.0f);
  // The sign of the length is dropped: -2 gives the same width as 2.
  EXPECT_FLOAT_EQ(m_app.WorldToScreen(CVector(3.0f, 0.0f, 4.0f), -2.0f), 2.0f);
  EXPECT_FLOAT_EQ(m_app.WorldToScreen(CVector(0.0f, 0.0f, 10.0f), 1.5f), 1.5f);
}

// ---- The network start ----

struct NetCase {
  const char* name;
  // 0 is a local game, 1 a server and 2 a client.
  int32_t mode;
  bool requested;
  bool waitingForPeers;
  bool allStarted;
  // The index of a peer whose connection broke, or -1 when there is none.
  int32_t brokenPeer;
  // After one frame:
  bool waitingForNetStart;
  bool waitingForKey;
  bool renderEnabled;
  int frameMoves;
  // Checked after the first frame and again after a second one, so a start that repeats is caught.
  int gameStarts;
  // The loading screen with the key prompt was drawn (it alone clears the colour target).
  bool prompt;
};

class NetworkStartTest : public AppFixture, public ::testing::WithParamInterface<NetCase> {
 protected:
  // The global pointers refer to the two members below. This body runs before the members are
  // destroyed, so nothing can reach them through the globals afterwards.
  ~NetworkStartTest() override {
    SetNetManager(nullptr);
    SetGameServer(nullptr);
  }
  FakeNet m_net;
  FakeServer m_server;
};

TEST_P(NetworkStartTest, TheFrameWaitsUntilThePeersAreReady) {
  const NetCase& c = GetParam();
  m_net.m_mode = c.mode;
  m_net.m_requested = c.requested;
  m_net.m_waitingForPeers = c.waitingForPeers;
  m_net.m_allStarted = c.allStarted;
  m_net.m_brokenPeer = c.brokenPeer;
  SetNetManager(&m_net);
  SetGameServer(&m_server);
  // Drawing starts out disabled, so a row that ends with it enabled shows that the frame itself
  // turned it on.
  m_app.DisableRender();
  m_app.RequestNetworkStart();
  // Calls made before the frame must not count towards the prompt.
  m_renderer.ClearCalls();
  m_app.Frame();
  int prompts = 0;
  for (const FakeRenderer::Call& call : m_renderer.CallsNamed("ClearViewport")) prompts += call.args == "1,0";
  EXPECT_EQ(prompts, c.prompt ? 1 : 0);
  EXPECT_EQ(m_app.IsWaitingForNetworkStart(), c.waitingForNetStart);
  EXPECT_EQ(m_app.IsWaitingForKey(), c.waitingForKey);
  EXPECT_EQ(m_app.IsRenderEnabled(), c.renderEnabled);
  EXPECT_EQ(m_app.m_frameMoves, c.frameMoves);
  EXPECT_EQ(m_server.m_starts, c.gameStarts);
  m_app.Frame();
  EXPECT_EQ(m_server.m_starts, c.gameStarts) << "the game starts once";
}

// A local game starts within the frame although allStarted is false, and drawing stays off. A
// server whose peers are ready shows the prompt and holds back both the move and the start while
// it waits for a key; a client in the same state goes straight on with one move and no start.
// Broken peer 0 ends the server's wait with a start, without a prompt.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkStartTest,
    ::testing::Values(
        // name, mode, requested, peers, all started, broken | net wait, key wait, render, moves, starts, prompt
        NetCase{"LocalGameStartsAtOnce", 0, true, true, false, -1, false, false, false, 1, 1, false},
        NetCase{"NotRequestedYet", 1, false, true, true, -1, true, false, false, 0, 0, false},
        NetCase{"StillWaitingForPeers", 1, true, true, false, -1, true, false, false, 0, 0, false},
        NetCase{"ServerConfirmedWaitsForAKey", 1, true, true, true, -1, false, true, false, 0, 0, true},
        NetCase{"ClientConfirmedDraws", 2, true, true, true, -1, false, false, true, 1, 0, false},
        NetCase{"BrokenPeerEndsTheWait", 1, true, true, false, 0, false, false, true, 1, 1, false},
        NetCase{"ClientWithoutPeersToWaitFor", 2, true, false, false, -1, false, false, true, 1, 0, false},
        NetCase{"ServerWithoutPeersToWaitFor", 1, true, false, false, -1, false, true, false, 0, 0, true}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

// ---- Display modes ----

struct ModeCase {
  const char* name;
  int failures;  // switches the renderer refuses
  int32_t width;
  int32_t height;
  int32_t fullScreen;
  int result;
  // The arguments of the switches asked of the renderer, in order; the fallback comes second.
  Calls switches;
  // Width, height and full screen flag as the configuration holds them afterwards.
  int32_t finalMode[3];
  int modeChanges;
  // Both failing calls, the fallback and the one that asked for it, queue a quit.
  int quits;
  std::vector<std::string> logLines;
};

class DisplayModeTest : public AppFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeTest, SwitchesOrFallsBackAndTellsTheConsole) {
  const ModeCase& c = GetParam();
  LogCapture log;
  // The renderer refuses this many switches and then accepts again, so 1 fails the request alone
  // and 2 fails the fallback as well.
  m_renderer.FailSwitches(c.failures);
  EXPECT_EQ(m_app.SwitchDisplayMode(nullptr, c.width, c.height, c.fullScreen), c.result);
  Calls switches;
  for (const FakeRenderer::Call& call : m_renderer.CallsNamed("SwitchDisplayModes")) switches.push_back(call.args);
  EXPECT_EQ(switches, c.switches);
  EXPECT_EQ(Cfg().m_vidWidth.GetInt(), c.finalMode[0]);
  EXPECT_EQ(Cfg().m_vidHeight.GetInt(), c.finalMode[1]);
  EXPECT_EQ(Cfg().m_vidFullScreen.GetInt(), c.finalMode[2]);
  int modeChanges = 0;
  for (int32_t type : m_app.m_events) modeChanges += type == AE_MODECHANGED;
  EXPECT_EQ(modeChanges, c.modeChanges);
  // The console is laid out for the viewport: ten pixels a character, less two.
  EXPECT_EQ(Console().GetText().GetColumns(), static_cast<int32_t>(m_renderer.GetViewport().Width) / 10 - 2);
  for (const std::string& line : c.logLines) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  // A row without log lines is one that must succeed without a fallback.
  if (c.logLines.empty()) {
    EXPECT_FALSE(log.Contains("fallback"));
  }

  // What the switch itself produced is dropped, so the checks below see just what its queued
  // events cause.
  m_renderer.ClearCalls();
  m_app.m_renders.clear();
  m_app.m_events.clear();
  m_app.DispatchQueued();
  EXPECT_EQ(m_app.m_renders, std::vector<bool>{c.modeChanges > 0}) << "a changed mode redraws in full";
  EXPECT_EQ(std::count(m_app.m_events.begin(), m_app.m_events.end(), AE_QUIT), c.quits);
}

// Every attempted switch raises one mode change, refused or not: none for the same mode, one for a
// plain switch, two with a fallback. With one refusal, 640x480 fails, 1024x768 is restored and the
// result is still 1. With two, the configuration also returns to 1024x768, but the result is 0 and
// two quits are waiting.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayModeTest,
    ::testing::Values(
        ModeCase{"SameModeChangesNothing", 0, 1024, 768, 0, 1, {}, {1024, 768, 0}, 0, 0, {}},
        ModeCase{"NewMode", 0, 640, 480, 0, 1, {"640,480,0"}, {640, 480, 0}, 1, 0, {}},
        ModeCase{"FullScreen", 0, 800, 600, 1, 1, {"800,600,1"}, {800, 600, 1}, 1, 0, {}},
        ModeCase{"FailedSwitchFallsBack",
                 1, 640, 480, 0, 1, {"640,480,0", "1024,768,0"}, {1024, 768, 0}, 2, 0,
                 {"trying to fallback to previous mode"}},
        ModeCase{"DoubleFailureQuits",
                 2, 640, 480, 0, 0, {"640,480,0", "1024,768,0"}, {1024, 768, 0}, 2, 2,
                 {"trying to fallback to previous mode",
                  "ERROR! vokApplication::SwitchDisplayMode() failed to recover"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_test
