// A level started through the client as every way out of the menu starts it, on the real
// renderer: the loading screen it leaves up asks a local player for a key, a host to wait for
// his players and a joined player to wait for the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "LevelGameView.h"

namespace level_tests {
namespace {

constexpr const char* kPromptShot = "prompt.tga";
constexpr const char* kPromptKeys[] = {"PressKey", "NetServerWait", "WaitNet"};

class StartLevel : public LevelGameView {
 protected:
  ~StartLevel() override {
    m_game.GetState().netMode = 0;
    std::remove(kPromptShot);
  }
  std::string ShotOfTheScreen() {
    m_game.GetRenderer()->ScreenShot(kPromptShot, -1, -1);
    return testing_support::ReadFile(kPromptShot);
  }
};

TEST_F(StartLevel, TheLoadingScreenAsksEachKindOfGameToWaitForItsOwn) {
  DrawPictures();
  // The loading screen as it looks with each of the texts.
  std::map<std::string, std::string> prompts;
  for (const char* key : kPromptKeys) {
    m_game.DrawLoadingScreen(100, m_game.GetString(CStr(key)).c_str());
    prompts[key] = ShotOfTheScreen();
    ASSERT_FALSE(prompts[key].empty());
  }
  // The pictures are compared as a whole; a failure names the pair, not the bytes.
  ASSERT_TRUE(prompts["PressKey"] != prompts["WaitNet"]) << "PressKey and WaitNet look alike";
  ASSERT_TRUE(prompts["WaitNet"] != prompts["NetServerWait"]) << "WaitNet and NetServerWait look alike";
  const std::pair<int32_t, const char*> kinds[] = {
      {GAME_LOCAL, "PressKey"}, {GAME_NET_HOST, "NetServerWait"}, {GAME_NET_CLIENT, "WaitNet"}};
  for (const auto& [kind, expected] : kinds) {
    SCOPED_TRACE(expected);
    m_game.CleanLevel(true);
    GameMode = GS_MENU;
    m_game.GetState().netMode = kind;
    g_Kernel->GetEngineCfg().m_levFileName.SetValue(kLevel);
    ASSERT_EQ(m_game.StartGame(), 1);
    EXPECT_EQ(m_game.IsWaitingForKey(), kind == GAME_LOCAL);
    PressAKey();
    const std::string shot = ShotOfTheScreen();
    for (const char* key : kPromptKeys) EXPECT_EQ(shot == prompts[key], std::string(key) == expected) << key;
  }
}

}  // namespace
}  // namespace level_tests
