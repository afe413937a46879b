/*
 * Drives the application's main and nested loops, its event routing, its wait for a key and its
 * command line splitting. Events take two paths: Post queues them until Run or RunModal dispatches
 * them, while OnEvent delivers them at once. TestApplication and RecordingSink note what reaches
 * the game and a handler, and the tests compare those lists. A loop ends only on a quit or
 * EndModalLoop, so one of them has to be queued or arranged before the loop is entered, or the
 * test would hang.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/AppEvent.h"
#include "engine/app/vokApplication.h"
#include "support/NullApplication.h"

namespace {

// The game's side of the application: records what the loop asks of it.
class TestApplication final : public testing_support::NullApplication {
 public:
  void FrameMove() override { ++m_frames; }
  void ResetMotion() override { ++m_motionResets; }
  // The event is recorded before the hook runs, so the list keeps dispatch order even when the
  // hook posts more events or ends the loop. The 1 is the game's answer, which OnEvent passes back
  // for a key without a handler.
  int OnUserEvent(const AppEvent& event) override {
    m_userEvents.push_back(event.type);
    if (m_onUserEvent) m_onUserEvent(event);
    return 1;
  }

  void Post(int32_t type) { PostEvent(type, 0, 0, 0, 0); }
  // Goes past the queue, so the application is active before any loop runs.
  void Activate(bool active) { OnEvent(AppEvent{0.0, AE_ACTIVATE, active ? 1 : 0, 0, 0, 0, 0}); }

  std::vector<int32_t> m_userEvents;
  std::function<void(const AppEvent&)> m_onUserEvent;
  int m_frames = 0;
  int m_motionResets = 0;
};

// A handler that takes everything and remembers the types it saw.
class RecordingSink final : public EventSink {
 public:
  int OnEvent(const AppEvent& event) override {
    m_types.push_back(event.type);
    return 1;
  }
  std::vector<int32_t> m_types;
};

constexpr int32_t kUser1 = AE_USER + 1;
constexpr int32_t kUser2 = AE_USER + 2;
constexpr int32_t kUser3 = AE_USER + 3;

// The key value is 0x1E000041, with 0x41 at the bottom and 0x1E in the top byte. Press and release
// share it, and the tests tell them apart by type.
AppEvent Key(int32_t type) { return AppEvent{0.0, type, 0x41 | (0x1E << 24), 0, 0, 0, 0}; }

// ---- Dispatch in the main loop ----

TEST(ApplicationLoopTest, EventAppendedWhileDispatchingRunsInTheSamePass) {
  TestApplication app;
  // The hook runs in the middle of a pass, so kUser3 joins the queue behind the quit.
  app.m_onUserEvent = [&app](const AppEvent& event) {
    if (event.type == kUser1) app.Post(kUser3);
  };
  app.Post(kUser1);
  app.Post(kUser2);
  // The quit ends the loop at the start of the next pass, so kUser3 must come in this one.
  app.Post(AE_QUIT);
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.m_userEvents, (std::vector<int32_t>{kUser1, kUser2, kUser3}));
}

// EndModalLoop takes effect right after the event being handled: kUser2 is neither dispatched nor
// dropped, and Run finds it later. The recorded list grows across both loops.
TEST(ApplicationLoopTest, EndModalLoopStopsTheNestedLoopAndLeavesTheRestForTheOuterOne) {
  TestApplication app;
  app.m_onUserEvent = [&app](const AppEvent& event) {
    if (event.type == kUser1) app.EndModalLoop();
  };
  app.Post(kUser1);
  app.Post(kUser2);
  app.RunModal();
  EXPECT_EQ(app.m_userEvents, std::vector<int32_t>{kUser1});

  app.Post(AE_QUIT);
  app.Run();
  EXPECT_EQ(app.m_userEvents, (std::vector<int32_t>{kUser1, kUser2}));
}

// The quit outlasts the nested loop that met it. Run returns at once, and kUser1, posted after the
// quit, is never dispatched.
TEST(ApplicationLoopTest, QuitInsideAModalLoopEndsEveryLoop) {
  TestApplication app;
  app.Post(AE_QUIT);
  app.RunModal();
  app.Post(kUser1);
  EXPECT_EQ(app.Run(), 1);
  EXPECT_TRUE(app.m_userEvents.empty());
}

TEST(ApplicationLoopTest, InactiveApplicationDispatchesButRunsNoFrame) {
  TestApplication app;
  app.Post(kUser1);
  app.Post(AE_QUIT);
  app.Run();
  EXPECT_EQ(app.m_userEvents, std::vector<int32_t>{kUser1});
  EXPECT_EQ(app.m_frames, 0);
  EXPECT_EQ(app.m_motionResets, 0);
}

// Loops 1 and 2 each handle one event, which queues the event for the next loop and ends its own.
// Loop 3 queues a quit, which counts only at the start of the next pass. Ending a loop this way
// does not cut its pass short, so all three reach their frame.
TEST(ApplicationLoopTest, ActiveApplicationResetsMotionAndRunsAFrameEachPass) {
  TestApplication app;
  app.Activate(true);
  ASSERT_TRUE(app.IsActive());
  // Each nested loop runs one pass; the third quits instead.
  int passes = 0;
  app.m_onUserEvent = [&](const AppEvent&) {
    if (++passes == 3) return app.Post(AE_QUIT);
    app.Post(kUser1);
    app.EndModalLoop();
  };
  app.Post(kUser1);
  for (int i = 0; i < 3; ++i) app.RunModal();
  EXPECT_EQ(app.m_motionResets, 3);
  EXPECT_EQ(app.m_frames, 3);
}

// ---- The event handler ----

TEST(ApplicationHandlerTest, SwitchingTellsTheOutgoingAndTheIncomingHandler) {
  TestApplication app;
  RecordingSink first;
  RecordingSink second;
  // The application is its own handler until another is set. The cast makes both sides the same
  // base class pointer.
  EXPECT_EQ(app.GetEventHandler(), static_cast<EventSink*>(&app));
  app.SetEventHandler(&first);
  EXPECT_EQ(first.m_types, std::vector<int32_t>{AE_HANDLER_ON});
  app.SetEventHandler(&second);
  EXPECT_EQ(first.m_types, (std::vector<int32_t>{AE_HANDLER_ON, AE_HANDLER_OFF}));
  EXPECT_EQ(second.m_types, std::vector<int32_t>{AE_HANDLER_ON});
  // Null is a valid choice and stays in place: the application does not become the handler again.
  app.SetEventHandler(nullptr);
  EXPECT_EQ(second.m_types, (std::vector<int32_t>{AE_HANDLER_ON, AE_HANDLER_OFF}));
  EXPECT_EQ(app.GetEventHandler(), nullptr);
}

TEST(ApplicationHandlerTest, KeysGoToTheCurrentHandlerAndOtherEventsToTheStation) {
  TestApplication app;
  RecordingSink sink;
  app.SetEventHandler(&sink);
  // Drops the AE_HANDLER_ON that setting the handler sent.
  sink.m_types.clear();
  EXPECT_EQ(app.OnEvent(Key(AE_KEYDOWN)), 1);
  EXPECT_EQ(app.OnEvent(Key(AE_KEYUP)), 1);
  app.OnEvent(AppEvent{0.0, AE_WHEEL, 0, 1, 0, 0, 0});
  app.OnEvent(AppEvent{0.0, kUser2, 0, 0, 0, 0, 0});
  EXPECT_EQ(sink.m_types, (std::vector<int32_t>{AE_KEYDOWN, AE_KEYUP}));
  // The wheel over no window is the station's own, and so the game's.
  EXPECT_EQ(app.m_userEvents, (std::vector<int32_t>{AE_WHEEL, kUser2}));
}

TEST(ApplicationHandlerTest, WithoutAHandlerTheApplicationHandlesKeysItself) {
  TestApplication app;
  app.SetEventHandler(nullptr);
  // No window has the focus: the station hands the key to the game, whose answer counts.
  EXPECT_EQ(app.OnEvent(Key(AE_KEYDOWN)), 1);
  app.OnEvent(AppEvent{0.0, kUser1, 0, 0, 0, 0, 0});
  EXPECT_EQ(app.m_userEvents, (std::vector<int32_t>{AE_KEYDOWN, kUser1}));
}

// ---- Waiting for a key ----

TEST(ApplicationWaitTest, WaitEmptiesTheRingAndOnlyAReleaseOrButtonEndsIt) {
  TestApplication app;
  app.Post(kUser1);
  EXPECT_EQ(app.WaitForKeyPress(), 0);
  EXPECT_TRUE(app.IsWaitingForKey());
  // Asking again during a wait changes nothing.
  EXPECT_EQ(app.WaitForKeyPress(), 0);

  // The press is taken, as the 1 shows, but the wait goes on until the release.
  EXPECT_EQ(app.OnEvent(Key(AE_KEYDOWN)), 1);
  EXPECT_TRUE(app.IsWaitingForKey());
  EXPECT_EQ(app.OnEvent(Key(AE_KEYUP)), 1);
  EXPECT_FALSE(app.IsWaitingForKey());

  app.WaitForKeyPress();
  EXPECT_EQ(app.OnEvent(AppEvent{0.0, AE_RBUTTON, 0, 0, 0, 0, 0}), 1);
  EXPECT_FALSE(app.IsWaitingForKey());

  // An empty list after a full run shows that kUser1 was thrown away with the queue, and that the
  // keys and the button of the waits never reached the game.
  app.Post(AE_QUIT);
  app.Run();
  EXPECT_TRUE(app.m_userEvents.empty());
}

// ---- Command line ----

struct CommandLineCase {
  const char* name;
  const char* line;
  std::vector<const char*> tokens;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, TokensAreRunsOfPrintableBytes) {
  const std::vector<CStr> tokens = vokApplication::SplitCommandLine(CStr(GetParam().line));
  // Stops here on a different count, since the loop below indexes both lists.
  ASSERT_EQ(tokens.size(), GetParam().tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) EXPECT_STREQ(tokens[i].c_str(), GetParam().tokens[i]);
}

// Quotes are ordinary characters and do not group words. The literal with 0x7F and 0xC0 is split
// in pieces because a hex escape takes in every hex digit after it, and would swallow the c and
// the d.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(CommandLineCase{"Empty", "", {}}, CommandLineCase{"OnlySeparators", " \t\r\n ", {}},
                      CommandLineCase{"ConsoleAlone", "-console", {"-console"}},
                      CommandLineCase{"QuotedStaysOneToken", "\"-console\"", {"\"-console\""}},
                      CommandLineCase{"ControlAndHighBytesSeparate", "a\tb\x7F" "c\xC0" "d  e", {"a", "b", "c", "d", "e"}},
                      CommandLineCase{"OptionWithValue", "-inputScript  keys.txt ", {"-inputScript", "keys.txt"}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
