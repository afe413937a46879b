// Every window of the in-game interface and of the menus built from the sample data on the
// program's own application, started headless: each window made by its own constructor or the
// in-game windows' Create functions, then its tree searched for the children and command ids
// its code looks up and every caption and tooltip read for a string key the table lacks
// ("MISSING!"). The check fails on a copy of the data with a required child or a string taken
// out.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "engine/ui/UiStringTable.h"
#include "support/AppHarness.h"
#include "support/EngineTest.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientMirrors.h"
#include "viskor/data/DialogRequirements.h"
#include "viskor/menus/GameMenu.h"
#include "viskor/menus/MainMenuWnd.h"
#include "viskor/menus/NetGameStart.h"
#include "viskor/menus/NetLobbyDlg.h"
#include "viskor/menus/SaveGames.h"
#include "viskor/menus/SaveLoadDlg.h"
#include "viskor/menus/ServerBrowserDlg.h"
#include "viskor/ui_game/ChatWnd.h"
#include "viskor/ui_game/CommandLabel.h"
#include "viskor/ui_game/DebugWnd.h"
#include "viskor/ui_game/ObjectHintWnd.h"
#include "viskor/ui_game/CinemaPanel.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/InvWnd.h"
#include "viskor/ui_game/PlayerInfo.h"
#include "viskor/ui_game/PlayerWnd.h"
#include "viskor/ui_game/QuestLog.h"
#include "viskor/ui_game/SelectPlayerDlg.h"
#include "viskor/ui_game/TownWnd.h"
#include "viskor/ui_game/TroopInfo.h"
#include "viskor/ui_game/TroopLabel.h"

namespace {

namespace fs = std::filesystem;

// The children of a dialog file that its window takes the place of with controls of its own
// (their rectangle and id are all it reads), by the start of their names: they are gone once
// the window is made, the ids stay with the controls.
bool Replaced(const std::string& file, const std::string& child) {
  static const std::map<std::string, std::vector<std::string>> replaced = {
      {"PlayerWnd.xml", {"PerkList"}},
      {"TownWnd.xml", {"UnitsList", "QuestList"}},
      {"QuestLog.xml", {"QuestList"}},
      {"SaveLoad.xml", {"SLButtonList"}},
      {"SpellBook.xml", {"spellbuy", "quickspell"}},
  };
  const auto found = replaced.find(file);
  if (found == replaced.end()) return false;
  for (const std::string& start : found->second) {
    if (child.starts_with(start)) return true;
  }
  return false;
}

int NoBox(const CStrW&, const CStrW&, int32_t) { return 1; }

// The main menu's program, which the build check never asks anything.
class IdleMainMenuHost final : public MainMenuHost {
 public:
  bool HasProfile() const override { return false; }
  void SetGameKind(GameKind) override {}
  void ListVideos(std::vector<CStr>&, std::vector<CStrW>&) const override {}
  int32_t ChooseFromList(const CStrW&, const std::vector<CStrW>&) override { return -1; }
  int32_t MessageBox(const CStrW&, const CStrW&, int32_t) override { return 0; }
  void PlayMenuVideo(const CStr&) override {}
  void Quit() override {}
};

// The sample data in a game folder of its own, changed by the test before the program starts;
// the scene's classes and item servers supplied as the program supplies them.
class WindowsFolder : private testing_support::AppHarnessRoot {
 public:
  explicit WindowsFolder(const std::function<void(const fs::path&)>& change)
      : AppHarnessRoot(testing_support::AppHarnessOptions{}) {
    SupplySceneClasses();
    InstallItemServers();
    if (change) change(fs::path(m_root.Path()) / "data");
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  }
};

const Wnd* FindBelow(const Wnd& parent, const std::function<bool(const Wnd&)>& match) {
  for (const Wnd* child = parent.GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (match(*child)) return child;
    if (const Wnd* found = FindBelow(*child, match)) return found;
  }
  return nullptr;
}

// The text as the fault line shows it; letters beyond ASCII as "?".
std::string Plain(const std::u16string& text) {
  std::string plain;
  for (char16_t c : text) plain += c < 0x80 ? static_cast<char>(c) : '?';
  return plain;
}

// The window's texts (its own and its children's) that show a key the string table lacks.
void MissingTexts(const Wnd& wnd, const std::string& where, std::vector<std::string>& faults) {
  const std::u16string missing = UiStringTable::kMissingSuffix;
  for (const CStrW& text : {wnd.GetCaption(), wnd.m_tipText}) {
    const std::u16string shown = text.c_str();
    if (shown.find(missing) != std::u16string::npos) {
      faults.push_back(where + ": " + std::string(wnd.m_name.c_str()) + " shows " + Plain(shown));
    }
  }
  for (const Wnd* child = wnd.GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    MissingTexts(*child, where, faults);
  }
}

// The faults of one window made from its dialog file, one line each.
void CheckDialogWindow(const char* file, const Wnd* wnd, std::vector<std::string>& faults) {
  if (!wnd) {
    faults.push_back(std::string(file) + ": the window was not made");
    return;
  }
  for (const interface_data::DialogRequirement& dialog : interface_data::Dialogs()) {
    if (std::string(dialog.file) != file) continue;
    for (const char* name : dialog.children) {
      if (Replaced(file, name)) continue;
      const CStr wanted(name);
      if (!FindBelow(*wnd, [&](const Wnd& child) { return child.m_name == wanted; })) {
        faults.push_back(std::string(file) + ": no child " + name);
      }
    }
    for (int id : dialog.ids) {
      if (!FindBelow(*wnd, [id](const Wnd& child) { return child.m_id == id; })) {
        faults.push_back(std::string(file) + ": no control with id " + std::to_string(id));
      }
    }
  }
  MissingTexts(*wnd, file, faults);
}

// The program started on the folder, every window made, the faults found.
class WindowsBuild {
 public:
  explicit WindowsBuild(const std::function<void(const fs::path&)>& change = nullptr) : m_folder(change) {
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    testing_support::AssertCapture asserts;
    m_started = m_game.init(CStr("data\\config.cfg"), nullptr, CStr(testing_support::TestLogPath().c_str()), CStr(""));
  }
  ~WindowsBuild() {
    if (m_game.IsGameInitialised()) {
      m_game.CleanLevel(true);
      m_game.GameDone();
    }
    if (m_started) m_game.Shutdown();
    vokApplication::SetPluginFolder("");
  }

  bool Started() const { return m_started; }

  std::vector<std::string> Faults() {
    std::vector<std::string> faults;
    IconTable icons(*m_game.GetRenderer(), &NoBox);
    GameInterface(icons, faults);
    OwnWindows(icons, faults);
    MenuPages(faults);
    return faults;
  }

 private:
  void GameInterface(const IconTable& icons, std::vector<std::string>& faults) {
    GameWindows windows(m_game);
    windows.CreateSpellBook(CStr(SpellBook::kDialogFile), &icons, &NoBox);
    windows.CreateChat();
    windows.CreateTroopWindows(&icons, &NoBox);
    windows.CreateQuestAndTownWindows(&icons, &NoBox);
    windows.MakePlayerPanels(&icons);
    CheckDialogWindow("SpellBook.xml", windows.GetSpellBook(), faults);
    CheckDialogWindow("ChatWnd.xml", windows.GetChat(), faults);
    CheckDialogWindow("LogMenu.xml", &windows.GetLogMenu(), faults);
    CheckDialogWindow("TroopInfo.xml", windows.GetTroopPanel(), faults);
    CheckDialogWindow("InvWnd.xml", windows.GetInventory(), faults);
    CheckDialogWindow("QuestLog.xml", windows.GetQuestLog(), faults);
    CheckDialogWindow("TownWnd.xml", windows.GetTownWnd(), faults);
    CheckDialogWindow("PlayerInfo.xml", windows.GetPlayerInfo(), faults);
    CheckDialogWindow("PlayerWnd.xml", windows.GetPlayerWnd(), faults);
    CheckDialogWindow("PerkDiz.xml", windows.GetPlayerWnd() ? windows.GetPlayerWnd()->GetDescriptionBox() : nullptr,
                      faults);
    MissingTexts(windows.GetMinimap(), "minimap", faults);
    MissingTexts(windows.GetFullMap(), "map", faults);
    if (CommandLabelRow* labels = windows.GetCommandLabels()) {
      MissingTexts(labels->Label(0), "command label", faults);
      MissingTexts(labels->Label(1), "command label", faults);
    }
    const TroopState troop(7);
    windows.AddTroopLabel(troop);
    if (const TroopLabel* label = windows.FindTroopLabel(7)) {
      MissingTexts(*label, "troop label", faults);
    } else {
      faults.push_back("the troop label was not made");
    }
    if (windows.GetDebugWnd()) MissingTexts(*windows.GetDebugWnd(), "debug window", faults);
    if (windows.GetObjectHint()) MissingTexts(*windows.GetObjectHint(), "object hint", faults);
  }

  void OwnWindows(const IconTable& icons, std::vector<std::string>& faults) {
    const SelectPlayerDlg select(CStr("data\\if\\dialogs\\selectplayer.xml"), &icons, &NoBox);
    CheckDialogWindow("selectplayer.xml", &select, faults);
    std::deque<int32_t> boxes;
    const CinemaPanel cinema(CStr(CinemaPanel::kDialogFile), m_game, boxes, m_game.GetDialogStrings());
    CheckDialogWindow("CinemaPanel.xml", &cinema, faults);
    const NetLobbyDlg lobby(CStr(NetGameStart::kLobbyDialog));
    CheckDialogWindow("netdialog.xml", &lobby, faults);
    const ServerBrowserDlg browser(CStr(NetGameStart::kBrowserDialog));
    CheckDialogWindow("netGames.xml", &browser, faults);
    IdleMainMenuHost host;
    const MainMenuWnd mainMenu(CStr(MainMenuWnd::kDialogFile), nullptr, host);
    CheckDialogWindow("MainMenuWnd.xml", &mainMenu, faults);
    SaveGames saves(m_game);
    SaveLoadDlg slots(saves, nullptr, &NoBox);
    slots.SetMode(SaveLoadDlg::MODE_LOAD);
    CheckDialogWindow("SaveLoad.xml", &slots, faults);
  }

  // Every page of the game menu, built as the player opens it.
  void MenuPages(std::vector<std::string>& faults) {
    GameMenu menu;
    menu.SetMessageBox(&NoBox);
    std::vector<GameMenuItem*> pages = {&menu.m_Root};
    for (std::size_t i = 0; i < pages.size(); ++i) {
      for (const auto& child : pages[i]->m_Children) {
        if (child->IsPage()) pages.push_back(child.get());
      }
      menu.m_CurrentPage = pages[i];
      menu.m_TopPage = pages[i];
      menu.BuildPage();
      MissingTexts(menu, std::string("game menu page ") + pages[i]->m_Name.c_str(), faults);
    }
  }

  WindowsFolder m_folder;
  CVokaris m_game;
  bool m_started = false;
};

TEST(WindowsBuildTest, EveryWindowFindsItsChildrenAndTextsInTheSampleData) {
  WindowsBuild build;
  ASSERT_TRUE(build.Started()) << "see " << testing_support::TestLogPath();
  EXPECT_EQ(build.Faults(), std::vector<std::string>());
}

// A copy of the sample data with one line taken out of a file, and the faults it makes.
struct DataFault {
  const char* file;  // below data/
  const char* line;  // the start of what is taken out, to the end of its element
  std::vector<std::string> faults;
};

TEST(WindowsBuildTest, WhatAFileLacksIsFound) {
  const DataFault cases[] = {
      {"if/dialogs/TroopInfo.xml",
       "<Node name=\"Disband\"",
       {"TroopInfo.xml: no child Disband", "TroopInfo.xml: no control with id 600203"}},
      {"if/strings/uiEditStrings.xml",
       "<string id=\"Disband\"",
       {"TroopInfo.xml: Disband shows DisbandMISSING!", "InvWnd.xml: Disband shows DisbandMISSING!"}},
  };
  for (const DataFault& fault : cases) {
    WindowsBuild build([&fault](const fs::path& data) {
      const fs::path file = data / fault.file;
      std::string text = testing_support::ReadFile(file.string());
      const std::size_t at = text.find(fault.line);
      const std::size_t end = text.find("/>", at);
      ASSERT_NE(end, std::string::npos) << fault.file;
      text.erase(at, end + 2 - at);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    });
    ASSERT_TRUE(build.Started()) << "see " << testing_support::TestLogPath();
    EXPECT_EQ(build.Faults(), fault.faults) << fault.file;
  }
}

}  // namespace
