#pragma once
// GameShell: what the start and end of a game and the key actions of the game view need of
// the in-game windows and the menus, which the window and menu libraries make and hand to the
// application object: the game's windows made and destroyed with the game, the player's
// windows run modally, the log panel's alerts, the troop and town windows' contents, the game
// menu's items, the main menu window, the level videos, the level and campaign lists and the
// save slots. Without them (before the interface exists, and in tests of the client alone) every
// window is missing and every call is skipped: NoGameShell.

#include <cstdint>
#include <vector>

#include "core/stringW.h"
#include "core/stringvok.h"

class SmartNetManager;
struct GModelEntry;
struct TroopState;

// The windows the key actions run.
enum class ShellWindow : int32_t {
  Map,
  Help,
  QuestLog,
  Perks,
  SpellBook,
  Inventory,
  Town,
  GameMenu,
  Chat,
};

// What a town window shows of a town.
struct TownWindowContent {
  int32_t townId = -1;
  // The town model's entry, checked against the model table.
  const GModelEntry* model = nullptr;
  CStrW name;
  uint8_t flags = 0;
  int32_t modelNum = -1;
};

// What the network start asks of the lobby: the role (1 host, 2 join), the host's address for a
// join, the player's name and mage (empty: the profile's), and whether the start came from
// the command line.
struct NetLobbyRequest {
  int32_t mode = 0;
  CStr address;
  CStr name;
  CStr mage;
  bool commandLine = false;
};

// How the lobby ended: its modal result (3 left or closed), the level the game starts on (its
// name, and its file when the client's level table has it), and whether the host closed the
// game (the player was told so).
struct NetLobbyOutcome {
  int32_t result = 3;
  CStr levelName;
  CStr levelFile;
  bool serverClosed = false;
};

// One row of a level list: a heading row has an empty name.
struct LevelChoice {
  CStr file;
  CStrW caption;
  CStr name;
};

// The entry chosen in the save and load dialog.
struct SaveSlotChoice {
  CStr name;
  CStr folder;
  int32_t flag = 0;
};

class GameShell {
 public:
  virtual ~GameShell() = default;

  // ---- The media start-up and shut-down ----
  // The menus and dialogs that live from the media start-up to its shut-down (the game menu,
  // the main menu window, the level and video lists, the icon table), made once the window
  // station, the renderer and the files are ready; gone first in the shut-down.
  virtual void InitMenus() {}
  virtual void DoneMenus() {}

  // ---- The game's windows ----
  // The debug window, the dialogs of the game, the help dialog, the troop-label pane, the
  // fading messages and the two maps; each one that cannot be made stays missing.
  virtual void CreateGameWindows() {}
  // All of them, in the order they go, and the open game-window list emptied.
  virtual void DestroyGameWindows() {}
  virtual bool HasWindow(ShellWindow window) { return (void)window, false; }
  // Runs the window modally; its result, 0 without the window.
  virtual int32_t RunModal(ShellWindow window) { return (void)window, 0; }

  // ---- The log panel ----
  virtual void SetMapAlert(bool on) { (void)on; }
  virtual void SetQuestAlert(bool on) { (void)on; }
  virtual void ToggleLogSize() {}

  // ---- Troops, towns, spells, chat ----
  // The troop the troop panel shows; null for none.
  virtual const TroopState* PanelTroop() { return nullptr; }
  virtual void ShowInventoryTroop(const TroopState* troop) { (void)troop; }
  virtual void SetTown(const TownWindowContent& town) { (void)town; }
  // The "TalkWithTown" command label is shown.
  virtual bool TownLabelShown() { return false; }
  virtual void CastSelectedSpell() {}
  virtual void ActivateChat() {}

  // ---- The game menu ----
  virtual std::vector<CStr> GameMenuItems() { return {}; }
  virtual void EnableGameMenuItem(const CStr& name, bool enabled) { (void)name, (void)enabled; }
  virtual void BuildGameMenuPage() {}
  virtual void OpenGameMenuPage(const CStr& page) { (void)page; }
  virtual bool GameMenuIsModal() { return false; }

  // ---- The main menu window on the window station ----
  virtual void ShowMainMenu() {}
  virtual void HideMainMenu() {}

  // ---- Videos and the save slots ----
  // The file of the first video of the list shown before the named level; empty for none.
  virtual CStr BeforeGameVideo(const CStr& levelName) { return (void)levelName, CStr(); }
  // A quick-save slot with the slot's name; 0 when it failed.
  virtual int32_t SaveGame(CStr& slotName, const CStr& name) { return (void)slotName, (void)name, 0; }
  virtual int32_t LoadGame(const CStr& name, int32_t mode, CStr& slotName) {
    return (void)name, (void)mode, (void)slotName, 0;
  }
  virtual void GrabScreenshot() {}

  // ---- The network start and the dialogs of the user events ----
  // The lobby run modally on net, which it starts in the request's role.
  virtual NetLobbyOutcome RunNetLobby(SmartNetManager& net, const NetLobbyRequest& request) {
    return (void)net, (void)request, NetLobbyOutcome();
  }
  // The server browser run modally: the chosen host's address, empty for none.
  virtual CStr BrowseNetGames() { return CStr(); }
  // The single levels, or the levels of the campaign "c1", as the level list shows them.
  virtual std::vector<LevelChoice> ListLevels(bool campaign) { return (void)campaign, std::vector<LevelChoice>(); }
  // Every level of the campaign "c1" the level table has, in play order, played or not, one
  // row each and no headings.
  virtual std::vector<LevelChoice> CampaignLevels() { return {}; }
  // The name of the level after the named one in the campaign "c1", played or not; empty after
  // its last level, for a level not in it and when the campaigns cannot be read.
  virtual CStr NextCampaignLevelName(const CStr& levelName) { return (void)levelName, CStr(); }
  // A list box run modally: the row chosen, -1 when cancelled.
  virtual int32_t ChooseFromList(const CStrW& caption, const std::vector<CStrW>& rows) {
    return (void)caption, (void)rows, -1;
  }
  // A text box run modally, starting with text: its result, and the text typed.
  virtual int32_t AskText(const CStrW& caption, CStrW& text) { return (void)caption, (void)text, 0; }
  // A message box (style 1 "ok", 2 "yes" and "no"): its answer, 0 without one.
  virtual int32_t MessageBox(const CStrW& caption, const CStrW& text, int32_t style) {
    return (void)caption, (void)text, (void)style, 0;
  }
  // The game menu's player events (create, select, delete), run inside its modal loop.
  virtual void RunProfileEvent(int32_t event) { (void)event; }
  // The save and load dialog run modally (mode 0 save, 1 load): its result and the entry
  // chosen; -1 when there is no dialog.
  virtual int32_t RunSaveLoadDialog(int32_t mode, SaveSlotChoice& choice) { return (void)mode, (void)choice, -1; }
  virtual bool SaveToSlot(const SaveSlotChoice& choice) { return (void)choice, false; }
  virtual bool LoadFromSlot(const SaveSlotChoice& choice) { return (void)choice, false; }

  // ---- The end of a level and the loading screen ----
  // Ends the game menu's modal run with result 0, when it runs.
  virtual void EndGameMenuModal() {}
  // The file of the first after-level video of the list for the named level; empty for none.
  virtual CStr AfterLevelVideo(const CStr& levelName) { return (void)levelName, CStr(); }
  // The level table's texts ("diz0" to "diz2") and picture file of the named level; false
  // when the table has no such level.
  virtual bool LevelScreenTexts(const CStr& levelName, CStrW (&texts)[3], CStr& image) {
    return (void)levelName, (void)texts, (void)image, false;
  }
};

class NoGameShell final : public GameShell {};
