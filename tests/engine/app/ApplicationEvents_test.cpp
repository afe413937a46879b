// The application's console commands, its handling of keys and quitting, and the detail
// settings it writes back on quit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "core/CVar.h"
#include "support/EngineTest.h"

namespace app_test {
namespace {


constexpr uint32_t kEnter = 4;
constexpr uint32_t kLeftAlt = 0x800;
constexpr uint32_t kScanConsoleKey = 0x29;

// A handler that takes every event and remembers the key codes it saw.
class RecordingSink final : public EventSink {
 public:
  // Returning 1 marks the event as taken. The mask keeps the low 16 bits, which hold the key
  // together with its modifier bits.
  int OnEvent(const AppEvent& event) override {
    if (event.type == AE_KEYDOWN || event.type == AE_KEYUP) m_codes.push_back(event.data0 & 0xFFFF);
    return 1;
  }
  std::vector<int32_t> m_codes;
};

class CommandTest : public AppFixture {
 protected:
  CommandTest() { m_app.RegisterCommands(); }

  // Runs the line, then one pass of the loop; the renderer's mode switches it caused.
  std::vector<std::string> Run(const std::string& line) {
    // The calls are cleared after the command has run and before the queue is dispatched. A mode
    // switch made directly inside the command would therefore be missed, and the test passes only
    // if the command queues it.
    Console().ExecuteLine(CStr(line.c_str()));
    m_renderer.ClearCalls();
    m_app.DispatchQueued();
    std::vector<std::string> switches;
    for (const FakeRenderer::Call& call : m_renderer.CallsNamed("SwitchDisplayModes")) switches.push_back(call.args);
    return switches;
  }
};

struct VideoModeCase {
  const char* name;
  const char* line;
  std::vector<std::string> switches;
  const char* printed;  // null: nothing
};

class VideoModeCommandTest : public CommandTest, public ::testing::WithParamInterface<VideoModeCase> {};

TEST_P(VideoModeCommandTest, QueuesTheModeOrPrintsWhyNot) {
  const VideoModeCase& c = GetParam();
  // Starts from an empty console, because the cases without a message expect no lines at all
  // afterwards.
  Console().Clear();
  EXPECT_EQ(Run(c.line), c.switches);
  const std::vector<std::string> lines = ConsoleLines();
  if (c.printed) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.printed);
  } else {
    EXPECT_TRUE(lines.empty()) << lines.front();
  }
}

// A call with too few arguments prints the usage, while one with two unusable values prints the
// range. Words in place of numbers end up in the range message too. The full-screen flag counts
// when there are exactly three arguments; with a fourth it is ignored and the mode is windowed.
INSTANTIATE_TEST_SUITE_P(
    Lines, VideoModeCommandTest,
    ::testing::Values(
        VideoModeCase{"Windowed", "/videomode 800 600", {"800,600,0"}, nullptr},
        VideoModeCase{"FullScreen", "/videomode 640 480 1", {"640,480,1"}, nullptr},
        VideoModeCase{"FourthArgumentDropsTheFlag", "/videomode 640 480 1 9", {"640,480,0"}, nullptr},
        VideoModeCase{"OneArgument", "/videomode 800", {}, "Usage: /videomode <width> <heigth> [<fullscreen>]"},
        VideoModeCase{"NoArgument", "/videomode", {}, "Usage: /videomode <width> <heigth> [<fullscreen>]"},
        VideoModeCase{"NegativeSize", "/videomode -800 600", {}, "videomode: width and height must lie between 1 and 16384"},
        VideoModeCase{"HugeSize", "/videomode 800 99999999", {}, "videomode: width and height must lie between 1 and 16384"},
        VideoModeCase{"NotANumber", "/videomode wide tall", {}, "videomode: width and height must lie between 1 and 16384"}),
    [](const ::testing::TestParamInfo<VideoModeCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, QuitExitAndShowstats) {
  for (const char* line : {"/quit", "/exit"}) {
    // Forgets the events of the command before, so that each of the two must bring exactly one
    // quit event of its own.
    m_app.m_events.clear();
    Run(line);
    EXPECT_EQ(std::count(m_app.m_events.begin(), m_app.m_events.end(), AE_QUIT), 1) << line;
  }

  EXPECT_FALSE(m_app.IsStatsShown());
  Run("/showstats");
  EXPECT_TRUE(m_app.IsStatsShown());
  Run("/showstats");
  EXPECT_FALSE(m_app.IsStatsShown());
}

// ---- Keys ----

using KeyTest = CommandTest;

TEST_F(KeyTest, AltEnterTogglesFullScreenOncePerPress) {
  // Sends one key event and returns the mode switches from the dispatch that follows. Clearing the
  // calls in between leaves out anything done while the key itself was handled.
  auto press = [&](int32_t type, uint32_t code) {
    Key(type, code);
    m_renderer.ClearCalls();
    m_app.DispatchQueued();
    std::vector<std::string> switches;
    for (const FakeRenderer::Call& call : m_renderer.CallsNamed("SwitchDisplayModes")) switches.push_back(call.args);
    return switches;
  };
  using S = std::vector<std::string>;
  EXPECT_EQ(press(AE_KEYDOWN, kLeftAlt | kEnter), S{"1024,768,1"});
  EXPECT_EQ(press(AE_KEYDOWN, kLeftAlt | kEnter), S{}) << "a held key repeats";
  EXPECT_EQ(press(AE_KEYUP, kLeftAlt | kEnter), S{});
  EXPECT_EQ(press(AE_KEYDOWN, kLeftAlt | kEnter), S{"1024,768,0"});
  // Releasing Alt alone, with Enter never reported as released, also ends the press, so the next
  // Alt+Enter toggles again.
  EXPECT_EQ(press(AE_KEYUP, kLeftAlt), S{});
  EXPECT_EQ(press(AE_KEYDOWN, kLeftAlt | kEnter), S{"1024,768,1"});
  // The configuration variable follows the switches: on, off and on again leaves it at 1.
  EXPECT_EQ(Cfg().m_vidFullScreen.GetInt(), 1);
}

struct KeyCase {
  const char* name;
  int32_t type;
  uint32_t code;
  uint32_t scan;
  bool reachesHandler;
};

class KeyRoutingTest : public AppFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRoutingTest, TheApplicationTakesItsOwnKeysAndPassesTheRest) {
  RecordingSink sink;
  m_app.SetEventHandler(&sink);
  Key(GetParam().type, GetParam().code, GetParam().scan);
  // An EXPECT and not an ASSERT, so a failure still reaches the next line. The sink is a local
  // object, and the application must not keep a pointer to it after the test body ends.
  EXPECT_EQ(sink.m_codes.size(), GetParam().reachesHandler ? 1u : 0u);
  m_app.SetEventHandler(&m_app);
}

// With Ctrl and Shift held, the left pair is taken by the application while the right pair goes
// through to the handler.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRoutingTest,
    ::testing::Values(KeyCase{"PlainKey", AE_KEYDOWN, 'a', 0x1E, true},
                      KeyCase{"ScreenshotKey", AE_KEYDOWN, 20 | 0x1000, 0x58, false},
                      KeyCase{"LeftCtrlLeftShift", AE_KEYDOWN, 'a' | 0x8000 | 0x2000, 0x1E, false},
                      KeyCase{"RightCtrlRightShift", AE_KEYDOWN, 'a' | 0x4000 | 0x1000, 0x1E, true},
                      KeyCase{"AltEnter", AE_KEYDOWN, kLeftAlt | kEnter, 0x1C, false},
                      // The console key goes to the console's handling, not to the handler.
                      KeyCase{"ConsoleKey", AE_KEYDOWN, '`', kScanConsoleKey, false},
                      KeyCase{"ReleaseOfAPlainKey", AE_KEYUP, 'a', 0x1E, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(KeyTest, WithoutTheCommandLineOptionTheConsoleKeyIsSwallowedAndTheConsoleStaysClosed) {
  ASSERT_FALSE(m_app.IsConsoleAllowed());
  ASSERT_EQ(Console().GetState(), vokConsole::STATE_CLOSED);
  Key(AE_KEYDOWN, '`', kScanConsoleKey);
  Key(AE_KEYUP, '`', kScanConsoleKey);
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_CLOSED);
  EXPECT_EQ(m_app.GetEventHandler(), static_cast<EventSink*>(&m_app));

  // An open console closes with the key whatever the command line said.
  m_app.SetEventHandler(&Console());
  ASSERT_EQ(Console().GetState(), vokConsole::STATE_OPEN);
  Key(AE_KEYDOWN, '`', kScanConsoleKey);
  EXPECT_EQ(Console().GetState(), vokConsole::STATE_CLOSED);
  // Closing the console also hands the events back to the application.
  EXPECT_EQ(m_app.GetEventHandler(), static_cast<EventSink*>(&m_app));
}

// ---- Detail settings ----

class SettingsTest : public AppFixture {
 protected:
  // Holds the settings as text and not as numbers, so that the way they are written, such as 1.00
  // for the divider, is compared as well.
  struct Texts {
    std::string ss, ds, divider, water, npatch;
    bool operator==(const Texts&) const = default;
  };
  static Texts Current() {
    return {Cfg().m_ssShadows.GetText(), Cfg().m_dsShadows.GetText(), Cfg().m_lsViewDistanceDivider.GetText(),
            Cfg().m_lsWaterMethod.GetText(), Cfg().m_vidNPatchLevel.GetText()};
  }
  // The quit as the engine handles it; the loop then takes the quit message it left.
  void Quit() {
    // The qualified name calls the engine's own handler even if the class of m_app overrides
    // OnEvent.
    m_app.vokApplication::OnEvent(AppEvent{0.0, AE_QUIT, 0, 0, 0, 0, 0});
    m_app.Run();
  }

  // The configuration outlives a single test, so the texts found at the start are kept and the
  // destructor puts them back, also after a failed assertion.
  SettingsTest() : m_saved(Current()) {}
  ~SettingsTest() override {
    Cfg().m_ssShadows.SetValue(m_saved.ss.c_str());
    Cfg().m_dsShadows.SetValue(m_saved.ds.c_str());
    Cfg().m_lsViewDistanceDivider.SetValue(m_saved.divider.c_str());
    Cfg().m_lsWaterMethod.SetValue(m_saved.water.c_str());
    Cfg().m_vidNPatchLevel.SetValue(m_saved.npatch.c_str());
  }

  Texts m_saved;
};

TEST_F(SettingsTest, QuitWritesTheRememberedSettingsBackUnlessTheGameKeepsTheLiveOnes) {
  SettingsRecord::SaveDefaults();
  EXPECT_EQ(Current(), (Texts{"1", "1", "1.00", "1", "0"}));

  SettingsRecord& remembered = m_app.GetRememberedSettings();
  // The values differ from the defaults and from the live values set below, so the texts after a
  // quit tell which of the three sets was kept.
  remembered = SettingsRecord{0, 2, 2.5f, 3, 1.25f};
  Cfg().m_ssShadows.SetInt(7);
  Cfg().m_lsViewDistanceDivider.SetValue("9.0");
  m_app.SetKeepLiveSettings(true);
  Quit();
  // The two changed variables keep their texts exactly, 9.0 included, which shows that nothing was
  // written back and reformatted.
  EXPECT_EQ(Current(), (Texts{"7", "1", "9.0", "1", "0"}));

  m_app.SetKeepLiveSettings(false);
  Quit();
  // Now the remembered record replaces the live values, 7 with 0 and 9.0 with 2.50, the divider
  // being written with two decimals.
  EXPECT_EQ(Current(), (Texts{"0", "2", "2.50", "3", "1.25"}));

  SettingsRecord loaded;
  // Reads the written texts back into a fresh record, which shows that 2.50 and 1.25 survive the
  // way through text.
  loaded.Load();
  EXPECT_EQ(loaded.dsShadows, 2);
  EXPECT_FLOAT_EQ(loaded.lsViewDistanceDivider, 2.5f);
  EXPECT_FLOAT_EQ(loaded.vidNPatchLevel, 1.25f);
}

}  // namespace
}  // namespace app_test
