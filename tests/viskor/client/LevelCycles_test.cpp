// The sample level loaded and cleaned a hundred times in one process by the started client:
// every clean leaves the client's tables, the scene's replicated nodes and the world empty,
// and the sanitizers find no leak at the end. The start-up itself enters the main menu with
// its level behind it.
#include <gtest/gtest.h>

#include "PacketTestSupport.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/Client.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/World.h"
#include "support/AppHarness.h"
#include "support/EngineTest.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

constexpr const char* kSampleLevel = "data\\maps\\greenvale.ssl";
constexpr int kCycles = 100;

testing_support::AppHarnessOptions SampleData() {
  SupplySceneClasses();
  testing_support::AppHarnessOptions options;
  options.width = 320;
  options.height = 240;
  return options;
}

// The client started as the program starts it, on the sample data in a folder of its own.
class StartedClient : private testing_support::AppHarnessRoot, public CVokaris {
 public:
  StartedClient() : AppHarnessRoot(SampleData()) {
    SetPluginFolder(VISKORD_PLUGIN_DIR);
    InstallItemServers();
    testing_support::AssertCapture asserts;
    m_started = init(CStr("data\\config.cfg"), nullptr, CStr(testing_support::TestLogPath().c_str()), CStr(""));
  }
  ~StartedClient() override {
    if (m_started) Shutdown();
    SetPluginFolder("");
    GameMode = GS_SUSPENDED;
  }
  bool m_started = false;
};

TEST(LevelCyclesTest, AHundredLoadsAndCleansOfTheSampleLevelLeaveNothingBehind) {
  StartedClient game;
  ASSERT_TRUE(game.m_started);
  // The start-up entered the main menu with its level.
  EXPECT_EQ(GameMode, GS_MENU);
  ASSERT_TRUE(game.IsGameInitialised());
  EXPECT_TRUE(game.GetClient()->GetWorld()->IsLoaded());
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    client_tests::FillLevelMirrors(game.GetMirrors());
    game.CleanLevel(true);
    EXPECT_EQ(game.GetClient()->GetRegisteredCount(), 0u) << cycle;
    EXPECT_FALSE(game.GetClient()->GetWorld()->IsLoaded()) << cycle;
    EXPECT_TRUE(client_tests::LevelMirrorsEmpty(game.GetMirrors())) << cycle;
    EXPECT_TRUE(game.GetDescriptions().units.empty()) << cycle;
    EXPECT_EQ(game.GetDialogStrings().Size(), 0u) << cycle;
    game.GameDone();
    EXPECT_EQ(Client::Current(), nullptr) << cycle;
    ASSERT_EQ(game.GameInit(), 1) << cycle;
    ASSERT_EQ(game.LoadLevel(CStr(kSampleLevel), CStr(), 0, true), 1) << cycle;
    ASSERT_TRUE(game.GetClient()->GetWorld()->IsLoaded()) << cycle;
  }
}

}  // namespace
}  // namespace client_tests
