#pragma once
// The client between the main menu and the game, on a stub scene whose ground lies at kMenuTestGround:
// the level loads and clean-ups written down instead of carried out (a load succeeds unless
// the test says otherwise), the menus and windows a recording shell, a video player the test
// stops, a local transport and a game root of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "GameViewTest.h"
#include "RecordingShell.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Timer.h"
#include "platform/sound/RecordingSoundManager.h"
#include "support/EngineTest.h"
#include "viskor/client/VideoBackend.h"

namespace client_tests {
constexpr float kMenuTestGround = 43.932f;

// The level load and clean-up written down; the load succeeds as the test says, and never for
// an empty path or the one named missing, as for a file that is not there.
class MenuGame final : public CVokaris {
 public:
  int LoadLevel(const CStr& path, const CStr& folder, int32_t worldArg, bool loadWorld) override {
    levels.push_back(std::string(path.c_str()) + "|" + folder.c_str() + "|" + std::to_string(worldArg) +
                     (loadWorld ? "|world" : "|keep"));
    return loads && !path.empty() && missing != path.c_str() ? 1 : 0;
  }
  int CleanLevel(bool unloadWorld) override {
    cleans.push_back(unloadWorld);
    return 1;
  }
  std::vector<std::string> levels;
  std::vector<bool> cleans;
  bool loads = true;
  std::string missing;
};

// A video player that plays until the test says it stopped, and refuses files when told.
class MenuTestVideo final : public VideoBackend {
 public:
  bool IsPlaying() override { return playing; }
  bool Play(const CStr& file) override {
    played += file.c_str();
    if (refused) return false;
    playing = true;
    return true;
  }
  void ClearScreen() override {}

  bool playing = false;
  bool refused = false;
  std::string played;
};

class MenuGameTest : public ::testing::Test {
 protected:
  MenuGameTest() {
    RegisterSceneClasses();
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) m_previousDirectory = buffer;
    EXPECT_EQ(chdir(m_root.Path().c_str()), 0);
    m_previousFiles = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_files;
    m_previousNet = SmartNetManager::g_NetManager;
    m_net.Start(SmartNetManager::MODE_LOCAL);
    SmartNetManager::g_NetManager = &m_net;
    m_scene.m_height = [](float, float) { return kMenuTestGround; };
    m_game.SetViewScene(&m_scene);
    m_game.SetGameShell(&m_shell);
    auto video = std::make_unique<MenuTestVideo>();
    m_video = video.get();
    m_game.SetVideoBackend(std::move(video));
    m_shell.menuItems = {CStr("Local Game"), CStr("Network Game"), CStr("Advanced"), CStr("Main Menu"),
                         CStr("Dev tweaks"), CStr("Quit")};
    Cfg().m_musEnable.SetValue("0");
    Cfg().m_sndEnable.SetValue("0");
    GameMode = GS_SUSPENDED;
  }
  ~MenuGameTest() override {
    m_game.SetGameShell(nullptr);
    if (m_game.IsGameInitialised()) m_game.GameDone();
    vokSoundManager = nullptr;
    SmartNetManager::g_NetManager = m_previousNet;
    g_Kernel->m_fileSystem = m_previousFiles;
    Cfg().m_musEnable.SetValue("0");
    Cfg().m_sndEnable.SetValue("0");
    Cfg().m_levFileName.SetValue("Empty");
    if (Timer* timer = g_Kernel->GetTimer()) timer->m_speed = 1.0f;
    GameMode = GS_SUSPENDED;
    m_FollowedTroop = -1;
    m_DeadPlayerLock = 0;
    if (!m_previousDirectory.empty()) {
      EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
    }
  }

  static EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }
  void WithMenuLevel() {
    m_root.Write("data/maps/MainMenu.ssl", "menu");
    m_files.Clear();
    m_files.AddDirectory("data", "*.*");
  }
  RecordingSoundManager& Sound() {
    m_sound = std::make_unique<RecordingSoundManager>(g_Kernel);
    vokSoundManager = m_sound.get();
    Cfg().m_musEnable.SetValue("1");
    Cfg().m_sndEnable.SetValue("1");
    return *m_sound;
  }
  void Mode(int32_t action, int32_t data0 = 0) {
    const int32_t data[2] = {data0, 0};
    m_game.OnModeAction(action, 1, data);
  }
  // The game menu's items that are switched off.
  std::vector<std::string> DisabledItems() const {
    std::vector<std::string> off;
    for (const auto& [name, enabled] : m_shell.enabledItems) {
      if (!enabled) off.push_back(name);
    }
    return off;
  }
  static float Speed() { return g_Kernel->GetTimer()->m_speed; }

  testing_support::TempDir m_root;
  FileSystem m_files;
  SmartNetManager m_net;
  StubViewScene m_scene;
  RecordingShell m_shell;
  std::unique_ptr<RecordingSoundManager> m_sound;
  MenuGame m_game;
  MenuTestVideo* m_video = nullptr;

 private:
  FileSystem* m_previousFiles = nullptr;
  SmartNetManager* m_previousNet = nullptr;
  std::string m_previousDirectory;
};

}  // namespace client_tests
