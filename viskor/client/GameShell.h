#pragma once
// GameShell: what the start and end of a game and the key actions of the game view need of
// the in-game windows and the menus, which the window and menu libraries make and hand to the
// application object: the game's windows made and destroyed with the game, the player's
// windows run modally, the log panel's alerts, the troop and town windows' contents, the game
// menu's items, the main menu window, the level videos, the start of a game and the save
// slots. Without them (before the interface exists, and in tests of the client alone) every
// window is missing and every call is skipped: NoGameShell.

#include <cstdint>
#include <vector>

#include "core/stringW.h"
#include "core/stringvok.h"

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

class GameShell {
 public:
  virtual ~GameShell() = default;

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

  // ---- Videos, the start of a game, the save slots ----
  // The file of the first video of the list shown before the named level; empty for none.
  virtual CStr BeforeGameVideo(const CStr& levelName) { return (void)levelName, CStr(); }
  // Plays the video and starts the game when it ends: 0 playing, 1 another video already
  // plays (nothing starts), 2 the player could not be made.
  virtual int32_t PlayVideo(const CStr& file) { return (void)file, 2; }
  virtual int32_t StartGame() { return 1; }
  // A quick-save slot with the slot's name; 0 when it failed.
  virtual int32_t SaveGame(CStr& slotName, const CStr& name) { return (void)slotName, (void)name, 0; }
  virtual int32_t LoadGame(const CStr& name, int32_t mode, CStr& slotName) {
    return (void)name, (void)mode, (void)slotName, 0;
  }
  virtual void GrabScreenshot() {}
};

class NoGameShell final : public GameShell {};
