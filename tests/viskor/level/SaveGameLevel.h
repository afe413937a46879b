#pragma once
// The game view on the test level with its in-game windows, a player profile in the game
// folder and the save slots behind a game shell that forwards to them as the program's does;
// the shell's message boxes are written down and answered from a queue (1 when it is empty).

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LevelGameView.h"
#include "core/EngineCfg.h"
#include "viskor/client/GameShell.h"
#include "viskor/menus/SaveGames.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/IconTable.h"

namespace level_tests {

inline constexpr const char* kSaveProfile = "Saver";

struct ShownBox {
  std::u16string caption;
  std::u16string text;
  int32_t style = 0;
};

class SlotShell final : public GameShell {
 public:
  explicit SlotShell(SaveGames& saves) : m_saves(saves) {}

  int32_t SaveGame(CStr& slotName, const CStr& name) override { return m_saves.SaveGame(slotName, name); }
  int32_t LoadGame(const CStr& name, int32_t mode, CStr& slotName) override {
    return m_saves.LoadGame(name, mode, slotName);
  }
  void GrabScreenshot() override { m_saves.GrabScreenshot(); }
  bool SaveToSlot(const SaveSlotChoice& choice) override { return m_saves.SaveToSlot(choice); }
  bool LoadFromSlot(const SaveSlotChoice& choice) override { return m_saves.LoadFromSlot(choice); }
  // The dialog's part is the test's: it closes with the result and the choice given.
  int32_t RunSaveLoadDialog(int32_t mode, SaveSlotChoice& choice) override {
    modes.push_back(mode);
    choice = dialogChoice;
    return dialogResult;
  }
  int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) override {
    boxes.push_back({caption.c_str(), text.c_str(), style});
    return 1;
  }

  SaveSlotChoice dialogChoice;
  int32_t dialogResult = 1;
  std::vector<int32_t> modes;
  std::vector<ShownBox> boxes;

 private:
  SaveGames& m_saves;
};

inline int SaveLevelYes(const CStrW&, const CStrW&, int32_t) { return 1; }

class SaveGameLevel : public LevelGameView {
 protected:
  void SetUp() override {
    m_icons = std::make_unique<IconTable>(*m_game.GetRenderer(), &SaveLevelYes);
    m_hud.CreateQuestAndTownWindows(m_icons.get(), &SaveLevelYes);
    m_game.SetInGameWindows(&m_hud);
    LevelGameView::SetUp();
    m_profileFolder = std::filesystem::path(m_game.GetStartDir().c_str()) / "data" / "profiles" / kSaveProfile;
    std::filesystem::create_directories(m_profileFolder);
    m_game.GetProfile().m_Name = kSaveProfile;
    m_game.GetProfile().m_Folder = CStr("data\\profiles\\") + kSaveProfile;
    g_Kernel->GetEngineCfg().m_levFileName.SetValue(kLevel);
    m_game.SetGameShell(&m_shell);
  }
  void TearDown() override {
    m_game.SetGameShell(nullptr);
    if (m_game.IsGameInitialised()) m_game.CleanLevel(true);
    m_game.SetInGameWindows(&m_windows);
    m_hud.DestroyQuestAndTownWindows();
    m_icons.reset();
  }

  // What /saveScene writes of the running game, without the net manager's queues, which
  // hold the commands of the frame (and, after a load, the selection sent again), and without
  // the two marks of what the views have yet to hear (an object's creation, a troop's
  // artifacts), which a load sets on purpose so that the client learns the loaded game anew,
  // and without the event queue's debugging count, which the load's game-start notice raises.
  std::string SceneText() {
    const std::filesystem::path file = std::filesystem::path(m_game.GetStartDir().c_str()) / "scene_now.xml";
    EXPECT_TRUE(m_game.GetLevelGame()->SaveScene(CStr(file.string().c_str())));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string scene = text.str();
    const size_t at = scene.find("<NetManager");
    if (at != std::string::npos) scene.erase(at, scene.find('>', at) + 1 - at);
    return WithoutViewMarks(scene);
  }
  static std::string WithoutViewMarks(const std::string& scene) {
    std::string out = std::regex_replace(scene, std::regex(" ArtifactListChanged=\"[01]\""), "");
    out = std::regex_replace(out, std::regex(" EventDebugNum=\"[0-9]+\""), "");
    std::string kept;
    const std::regex flags("Runtime Flags=\"([0-9]+)\"");
    auto last = out.cbegin();
    for (std::sregex_iterator it(out.cbegin(), out.cend(), flags), end; it != end; ++it) {
      kept.append(last, (*it)[0].first);
      kept += "Runtime Flags=\"" + std::to_string((std::stoul((*it)[1].str()) & ~static_cast<unsigned long>(GOBJ_CREATE_PENDING))) + "\"";
      last = (*it)[0].second;
    }
    kept.append(last, out.cend());
    return kept;
  }
  std::filesystem::path Slot(const char* folder, bool quick = false) const {
    return quick ? m_profileFolder / SaveGames::kQuickFolder / folder : m_profileFolder / folder;
  }
  static std::string SlotName(const std::filesystem::path& slot) {
    std::ifstream in(slot / SaveGames::kInfoFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const size_t at = xml.find("name=\"");
    if (at == std::string::npos) return {};
    return xml.substr(at + 6, xml.find('"', at + 6) - at - 6);
  }
  // Saves happen within one clock tick: each slot is given its own time, a second apart.
  void StampSlot(const std::filesystem::path& slot, int seconds) {
    std::filesystem::last_write_time(slot / SaveGames::kInfoFile, m_baseTime + std::chrono::seconds(seconds));
  }

  std::unique_ptr<IconTable> m_icons;
  GameWindows m_hud{m_game};
  SaveGames m_saves{m_game};
  SlotShell m_shell{m_saves};
  std::filesystem::path m_profileFolder;
  std::filesystem::file_time_type m_baseTime = std::filesystem::file_time_type::clock::now();
};

}  // namespace level_tests
