// The game menu's settings and actions on the headless application: the gamma sliders and
// Default through to the renderer plug-in's ramp, the video modes, the volume sliders through
// a recording sound backend, the detail settings, the confirmations and the posted events,
// and the configuration file written at exit with the new values.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "MenuTestApp.h"
#include "brantor/TestHooks.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/SliderWnd.h"
#include "platform/sound/RecordingSoundManager.h"

namespace menu_tests {
namespace {

// The renderer plug-in the harness loaded, found among the process's modules by its name.
const BrantelTestHooks* RendererHooks() {
  // The lambda captures nothing, so it converts to the plain function pointer dl_iterate_phdr
  // takes, and the string travels through out. When no module matches, the path stays empty and
  // the caller gets null.
  std::string path;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        // The name brantel.so is ten characters long, and the size test comes first because a
        // shorter name would make size() - 10 wrap round. Comparing just the ending lets a name
        // with a directory in front match as well.
        if (name.size() >= 10 && name.compare(name.size() - 10, 10, "brantel.so") == 0) {
          *static_cast<std::string*>(out) = name;
          // A nonzero result stops the iteration, so the first matching module is taken.
          return 1;
        }
        return 0;
      },
      &path);
  if (path.empty()) return nullptr;
  // RTLD_NOLOAD gives a handle only when the module is already loaded, so the counters read later
  // belong to the copy the application draws with and not to a second one.
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!module) return nullptr;
  auto hooks = reinterpret_cast<BrantelTestHooksFunc>(dlsym(module, "brantelTestHooks"));
  // This drops just the reference taken by dlopen above. The harness's own load keeps the module
  // mapped, which is why the function pointer can still be called on the next line.
  dlclose(module);
  return hooks ? hooks() : nullptr;
}

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// Puts recorders between the menu and its surroundings: m_sound takes the place of the global
// sound manager, message boxes go to RecordBox, and events are noted in m_events before the
// fixture's usual handler sees them. The configuration belongs to the kernel and not to the test,
// so the values listed in the constructor are copied there and put back in the destructor.
class GameMenuSettings : public MenuTest {
 protected:
  GameMenuSettings() {
    m_savedSound = vokSoundManager;
    vokSoundManager = &m_sound;
    m_menu->SetMessageBox(&RecordBox);
    // The game's events are written down on their way to the fixture's own handling.
    m_handler = m_app->onUserEvent;
    m_app->onUserEvent = [this](const AppEvent& event) {
      // The range test leans on the numeric order of the UM_ constants: an event outside it is
      // handled but never noted. Quit events are noted too, so a test that expects an empty list
      // also rules out an unwanted quit.
      if (event.type == kAppQuitEvent || (event.type >= UM_NET_SERVER && event.type <= UM_NET_CLIENT_IP)) {
        m_events.push_back(event.type);
      }
      // Noted or not, the event still reaches the earlier handler, and its result is passed on
      // unchanged.
      return m_handler(event);
    };
    // The text is kept rather than a number, so a value such as 0.50 returns in exactly the form
    // it had.
    for (CVar* var : {&Cfg().m_gammaGamma, &Cfg().m_gammaBrightness, &Cfg().m_gammaContrast, &Cfg().m_sndVolume,
                      &Cfg().m_musVolume, &Cfg().m_sndEnable, &Cfg().m_musEnable, &Cfg().m_ssShadows,
                      &Cfg().m_lsViewDistanceDivider, &Cfg().m_netQuality}) {
      m_saved.emplace_back(var, var->GetText());
    }
  }
  // Runs before the base class is torn down, while m_app still exists. The event handler has to go
  // back because the lambda holds this, and the sound pointer because m_sound ends with the
  // fixture.
  ~GameMenuSettings() override {
    m_app->onUserEvent = m_handler;
    for (auto& [var, text] : m_saved) var->SetValue(text.c_str());
    vokSoundManager = m_savedSound;
  }

  template <typename T>
  T& Control(int32_t id) {
    T* control = dynamic_cast<T*>(m_menu->FindChildById(id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
  }
  // Imitates a drag by the user. The value has to be set before the command is sent, since the
  // command carries only the control and its id, and the menu must take the new value from the
  // slider.
  void Slide(int32_t id, int32_t value) {
    auto& slider = Control<SliderWnd>(id);
    slider.SetValue(value);
    m_menu->OnCommand(&slider, 0, id);
  }
  std::string Text(const CVar& var) const { return var.GetText(); }

  RecordingSoundManager m_sound;
  CVOKSoundManager* m_savedSound = nullptr;
  std::vector<std::pair<CVar*, std::string>> m_saved;
  std::function<int(const AppEvent&)> m_handler;
  std::vector<int32_t> m_events;
};

// Follows a gamma value both ways: from variable to slider when the page opens, then from slider
// to variable and renderer. The sliders work in whole hundredths, so 37 is stored as 0.37.
TEST_F(GameMenuSettings, GammaSlidersStoreHundredthsAndReachTheRenderer) {
  ASSERT_TRUE(m_app->Started());
  const BrantelTestHooks* hooks = RendererHooks();
  ASSERT_NE(hooks, nullptr);
  // In double arithmetic 0.29 * 100 comes out just below 29, so a conversion that cuts off the
  // fraction would show 28. The value is set before the page opens because that is when the slider
  // picks it up.
  Cfg().m_gammaGamma.SetValue("0.29");
  ASSERT_TRUE(m_menu->OpenPage("Display settings"));
  EXPECT_EQ(Control<SliderWnd>(17).GetValue(), 29) << "0.29 is shown as 29";
  EXPECT_EQ(Control<SliderWnd>(17).GetMax(), 100);
  // Counted after the page is open, so the difference below covers the slider move alone: one
  // move, one new ramp.
  const uint64_t ramps = hooks->control->counters.gammaRamps;
  Slide(17, 37);
  EXPECT_EQ(Text(Cfg().m_gammaGamma), "0.37");
  EXPECT_EQ(hooks->control->counters.gammaRamps, ramps + 1);
  Slide(18, 80);
  EXPECT_EQ(Text(Cfg().m_gammaBrightness), "0.80");
  EXPECT_NE(hooks->control->gammaRamp.red[128], 128u * 257u) << "a brighter ramp";

  // Default has to bring back all three settings, including slider 19, which this test has not
  // moved. Sliders, variables and the renderer's ramp are each checked, as any of them could be
  // left behind.
  m_menu->OnCommand(&Control<Wnd>(20), 0, 20);
  for (int32_t id : {17, 18, 19}) EXPECT_EQ(Control<SliderWnd>(id).GetValue(), 50) << id;
  for (const CVar* var : {&Cfg().m_gammaGamma, &Cfg().m_gammaBrightness, &Cfg().m_gammaContrast}) {
    EXPECT_EQ(Text(*var), "0.50");
  }
  const d3d::GammaRamp& ramp = hooks->control->gammaRamp;
  // The neutral ramp divides by 256 and not 255, and the integer division rounds down: entry 0 is
  // 0, entry 64 is 16383 and entry 255 is 65279, so the top entry stays below 65535.
  for (int i : {0, 64, 255}) EXPECT_EQ(ramp.green[i], static_cast<uint16_t>(65535u * static_cast<unsigned>(i) / 256u));
}

TEST_F(GameMenuSettings, TheConfigurationWrittenAtExitHoldsTheNewValues) {
  ASSERT_TRUE(m_menu->OpenPage("Display settings"));
  Slide(19, 64);
  ASSERT_TRUE(m_menu->OpenPage("Audio settings"));
  Slide(21, 33);
  const std::string file = (std::filesystem::path(Root()) / "config.cfg").string();
  ASSERT_TRUE(Cfg().Save(file.c_str()));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("gammaContrast"), std::string::npos);
  EXPECT_NE(text.str().find("0.64"), std::string::npos) << text.str();
  // Both variables are moved away from the saved values first; otherwise the checks after Load
  // would pass even if it read nothing.
  Cfg().m_gammaContrast.SetValue("0.10");
  Cfg().m_sndVolume.SetValue("1");
  ASSERT_TRUE(Cfg().Load(file.c_str()));
  EXPECT_EQ(Text(Cfg().m_gammaContrast), "0.64");
  EXPECT_EQ(Text(Cfg().m_sndVolume), "33");
}

// Pairs are group and volume: the sound volume goes to group 2 and the music volume to group 1. A
// volume is stored as the slider's whole number, without the hundredths used for gamma.
TEST_F(GameMenuSettings, VolumeSlidersReachTheSoundBackendWhileTheirSoundIsOn) {
  Cfg().m_sndEnable.SetValue("1");
  Cfg().m_musEnable.SetValue("1");
  Cfg().m_sndVolume.SetValue("40");
  Cfg().m_musVolume.SetValue("70");
  ASSERT_TRUE(m_menu->OpenPage("Audio settings"));
  // Takes the recorded calls and clears them, so each expectation sees only what happened since
  // the one before.
  auto volumes = [this] {
    std::vector<std::pair<int32_t, int32_t>> calls;
    for (const SoundCall& call : m_sound.CallsOf("SetGroupVolume")) calls.emplace_back(call.group, call.volume);
    m_sound.ClearCalls();
    return calls;
  };
  using Calls = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(volumes(), (Calls{{2, 40}, {1, 70}})) << "opening the page applies both";
  EXPECT_EQ(Control<SliderWnd>(21).GetValue(), 40);
  Slide(21, 15);
  Slide(22, 90);
  EXPECT_EQ(volumes(), (Calls{{2, 15}, {1, 90}}));
  EXPECT_EQ(Text(Cfg().m_sndVolume), "15");
  EXPECT_EQ(Text(Cfg().m_musVolume), "90");

  // Switching the sound off stops the calls for group 2, but the slider still writes its variable.
  Cfg().m_sndEnable.SetValue("0");
  Slide(21, 5);
  Slide(22, 60);
  EXPECT_EQ(volumes(), (Calls{{1, 60}})) << "the music follows musEnable alone";
  EXPECT_EQ(Text(Cfg().m_sndVolume), "5") << "the value is kept without sound";
  Cfg().m_musEnable.SetValue("0");
  Slide(22, 10);
  EXPECT_EQ(volumes(), Calls{});
  EXPECT_EQ(Text(Cfg().m_musVolume), "10");
}

TEST_F(GameMenuSettings, DetailSettingsInAGameEditTheVariables) {
  Cfg().m_ssShadows.SetValue("1");
  ASSERT_TRUE(m_menu->OpenPage("Detail options"));
  EXPECT_EQ(Control<CheckWnd>(13).GetCheck(), 1);
  // Unlike Slide, nothing is changed on the control beforehand: the menu itself flips the variable
  // and then has to bring the check mark in line with it.
  m_menu->OnCommand(&Control<CheckWnd>(13), 0, 13);
  EXPECT_EQ(Text(Cfg().m_ssShadows), "0");
  EXPECT_EQ(Control<CheckWnd>(13).GetCheck(), 0);
  Slide(15, 80);
  EXPECT_EQ(Text(Cfg().m_lsViewDistanceDivider), "0.80");
  ASSERT_TRUE(m_menu->OpenPage("Net settings"));
  // This slider runs to 1000 and its value is stored unscaled, so 640 becomes "640" and not
  // "6.40".
  EXPECT_EQ(Control<SliderWnd>(23).GetMax(), 1000);
  Slide(23, 640);
  EXPECT_EQ(Text(Cfg().m_netQuality), "640");
}

// Steps given to Then run one after another inside RunMenu. The command and its checks are
// separate steps, so the mode switch can take effect in between, and the last step must close the
// menu or the run would not end.
TEST_F(GameMenuSettings, WindowedRunsTheVideoModeCommand) {
  ASSERT_TRUE(m_app->Started());
  Cfg().m_vidWidth.SetValue("800");
  Cfg().m_vidHeight.SetValue("600");
  Cfg().m_vidFullScreen.SetValue("1");
  ASSERT_TRUE(m_menu->OpenPage("Video settings"));
  Then([this] { m_menu->OnCommand(&Control<Wnd>(2), 0, 2); });
  Then([this] {
    EXPECT_EQ(Cfg().m_vidWidth.GetInt(), 800);
    EXPECT_EQ(Cfg().m_vidHeight.GetInt(), 600);
    EXPECT_EQ(Cfg().m_vidFullScreen.GetInt(), 0) << "the mode switch ran windowed";
    m_menu->Close();
  });
  EXPECT_EQ(RunMenu(), 0);
}

// One menu command and the event it must post; closes tells whether the command ends the menu by
// itself.
struct ActionCase {
  const char* name;
  int32_t id;
  int32_t event;
  bool closes;
};

// The parameter interface is added beside the fixture because GameMenuSettings is a plain fixture;
// this way the cases share its event recorder.
class GameMenuActions : public GameMenuSettings, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(GameMenuActions, PostTheirEvent) {
  ASSERT_TRUE(m_menu->OpenPage("main"));
  // No sender is passed, so these commands must work from the id alone. No answers are queued
  // either: the replay command asks for confirmation, and the harness's default answer has to let
  // it through.
  Then([this] { m_menu->OnCommand(nullptr, 0, GetParam().id); });
  Then([this] { m_menu->Close(); });
  EXPECT_EQ(RunMenu(), 0);
  // A command that closes the menu ends the run before its event is handled.
  if (GetParam().closes) {
    EXPECT_EQ(RunMenu(), 0);
  }
  // Compares the whole list, so a repeated event or an additional quit fails the case as well as a
  // wrong one.
  EXPECT_EQ(m_events, std::vector<int32_t>{GetParam().event});
}

// The generator at the end turns each case's name into part of the test name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, GameMenuActions,
                         ::testing::Values(ActionCase{"Save", 26, UM_SAVE_GAME, true},
                                           ActionCase{"Load", 27, UM_LOAD_GAME, true},
                                           ActionCase{"Replay", 28, UM_REPLAY_LEVEL, true},
                                           ActionCase{"SingleLevels", 29, UM_SINGLE_LEVELS, true},
                                           ActionCase{"Campaign", 30, UM_CAMPAIGN, true},
                                           ActionCase{"Server", 10, UM_NET_SERVER, true},
                                           ActionCase{"Client", 11, UM_NET_CLIENT, true},
                                           ActionCase{"ClientIp", 12, UM_NET_CLIENT_IP, true},
                                           ActionCase{"ExitGame", 34, UM_EXIT_GAME, false}),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST_F(GameMenuSettings, ARefusedConfirmationChangesNothing) {
  ASSERT_TRUE(m_menu->OpenPage("main"));
  // One answer for each of the two boxes, used in order; 0 refuses.
  AnswerBoxes({0, 0});
  Then([this] {
    m_menu->OnCommand(nullptr, 0, 28);
    m_menu->OnCommand(nullptr, 0, 35);
  });
  // Needed because a refused command leaves the menu open.
  Then([this] { m_menu->Close(); });
  EXPECT_EQ(RunMenu(), 0);
  const std::vector<Box> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].style, 2);
  EXPECT_EQ(boxes[0].caption, u"Replay this level");
  EXPECT_EQ(boxes[0].text, u"Are you sure?");
  EXPECT_EQ(boxes[1].caption, u"");
  EXPECT_EQ(boxes[1].text, u"Leave the game?");
  EXPECT_TRUE(m_events.empty());
}

}  // namespace
}  // namespace menu_tests
