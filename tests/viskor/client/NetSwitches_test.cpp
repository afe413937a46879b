// The network switches of the command line on the application object started headless on the
// real plug-ins: "-connect" joins and "-host" hosts, and a command line with both joins only,
// the host request refused with its log line rather than a second lobby opened.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Server/net/SmartNetManager.h"
#include "core/Timer.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "support/AppHarness.h"
#include "support/EngineTest.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/GameShell.h"

namespace client_tests {
namespace {

// The sample data in a game folder of its own.
class SwitchesFolder : private testing_support::AppHarnessRoot {
 public:
  SwitchesFolder() : AppHarnessRoot(testing_support::AppHarnessOptions{}) {
    SupplySceneClasses();
    InstallItemServers();
  }
};

// The lobbies asked for, as "lobby<mode>:<address>"; each left at once.
class LobbyShell final : public GameShell {
 public:
  NetLobbyOutcome RunNetLobby(SmartNetManager&, const NetLobbyRequest& request) override {
    if (!lobbies.empty()) lobbies += ' ';
    lobbies += "lobby" + std::to_string(request.mode) + ":" + request.address.c_str();
    return NetLobbyOutcome{};
  }
  std::string lobbies;
};

// The main loop run until the events posted before the marker are handled.
class SwitchesVokaris final : public CVokaris {
 public:
  static constexpr int32_t kMarker = 0x7ff00001;
  void RunPostedEvents() {
    PostEvent(kMarker, 0, 0, 0, 0);
    RunModal();
  }
  int OnUserEvent(const AppEvent& event) override {
    if (event.type != kMarker) return CVokaris::OnUserEvent(event);
    EndModalLoop();
    return 1;
  }
};

struct SwitchCase {
  const char* name;
  const char* commandLine;
  const char* lobbies;
  bool hostRefused;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.commandLine; }

class NetSwitches : public ::testing::TestWithParam<SwitchCase> {
 protected:
  NetSwitches() { vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR); }
  ~NetSwitches() override {
    if (m_started) m_game.Shutdown();
    g_Kernel->GetTimer()->SetFixedStep(0);
    vokApplication::SetPluginFolder("");
    GameMode = GS_SUSPENDED;
  }

  SwitchesFolder m_folder;
  LobbyShell m_shell;
  SwitchesVokaris m_game;
  bool m_started = false;
};

TEST_P(NetSwitches, TheCommandLineOpensOneLobby) {
  const SwitchCase& c = GetParam();
  testing_support::LogCapture log;
  m_game.SetGameShell(&m_shell);
  {
    // The test program opened the log already; init opening it again is expected.
    testing_support::AssertCapture asserts;
    m_started = m_game.init(CStr("data\\config.cfg"), nullptr, CStr(testing_support::TestLogPath().c_str()),
                            CStr(c.commandLine));
  }
  ASSERT_TRUE(m_started) << testing::PrintToString(log.Failures());
  EXPECT_TRUE(m_game.IsNetStartPending());
  m_game.RunPostedEvents();
  EXPECT_EQ(m_shell.lobbies, c.lobbies);
  EXPECT_EQ(log.Contains("the request to host is refused"), c.hostRefused);
  EXPECT_FALSE(m_game.IsNetStartPending());
  m_game.SetGameShell(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Switches, NetSwitches,
                         ::testing::Values(SwitchCase{"Both", "-connect 127.0.0.1 -host", "lobby2:127.0.0.1", true},
                                           SwitchCase{"HostAlone", "-host", "lobby1:", false},
                                           SwitchCase{"ConnectAlone", "-connect 127.0.0.1", "lobby2:127.0.0.1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace client_tests
