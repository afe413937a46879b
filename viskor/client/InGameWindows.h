#pragma once
// What the client asks of the in-game windows, which a later library builds and hands to the
// application object: the log panel, the two map views, the spell book, the player panels,
// the town and inventory windows, the labels and the counter box that the server's packets
// change; the fade overlay, the cinema panel and the win and loss dialog of cinematic mode and
// the message boxes; showing and hiding the game windows; the direction indicator of a
// right-button order. Each call does nothing here and answers "none" or success, which is also
// what the client wants while a window does not exist (before the interface is built, and in
// tests of the client alone).

#include <cstdint>
#include <memory>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "core/CVector.h"
#include "core/stringW.h"
#include "core/stringvok.h"

struct MagicLabelInfo;
struct TroopState;

// A marker of the full map and the minimap.
struct MapMark {
  CVector position;
  int32_t objId = -1;
  int32_t questId = -1;
  CStrW text;
  CStr image;
  int32_t townMark = 0;
};

// What a saved game keeps of the windows: the quest log's option, the message log's text and
// its size modes, the full map's marks in its order.
struct WindowViewState {
  bool showAllQuests = true;
  CStrW logText;
  int32_t logMode = 1;
  int32_t prevLogMode = 2;
  std::vector<MapMark> marks;
};

// The small text window that the server fills: a text with either a second text or a number.
class CounterBox {
 public:
  virtual ~CounterBox() = default;
  virtual void SetCaptionText(const CStr& caption, const CStrW& text) = 0;
  virtual void SetTextValue(const CStr& caption, int32_t value) = 0;
  virtual void SetText(const CStrW& text) = 0;
  // The text it shows.
  virtual CStrW GetText() const { return CStrW(); }
};

// The two command labels.
enum CommandLabelIndex : int32_t {
  COMMAND_LABEL_OWN_TOWER = 0,
  COMMAND_LABEL_TALK_WITH_TOWN = 1,
};

class InGameWindows {
 public:
  virtual ~InGameWindows() = default;

  // The log panel; nothing for an empty text.
  virtual void LogAddText(const CStrW&) {}
  // The argument replaces the first "%" of the key's string; flag 1: it is a model name.
  virtual void LogAddMessage(const CStr&, const CStrW&, int32_t) {}
  virtual void LogAddMessageById(int32_t) {}
  virtual void SetQuestAlert(bool) {}
  virtual void SetMapAlert(bool) {}
  // Both map views.
  virtual void AddMapMark(const MapMark&) {}
  virtual void RemoveMapMark(int32_t, int32_t) {}
  virtual void OnMagicInfo(const CMagicInfoPacket&) {}
  virtual void UpdateQuickSlots() {}
  virtual void UpdatePlayerInfo() {}
  virtual void RefreshPlayerWnd() {}
  // The town window's lists, when it is the shown modal window and shows that town.
  virtual void RefreshTownUnits(int32_t) {}
  virtual void RefreshTownQuests(int32_t) {}
  // Closes the inventory window when it is the shown modal window for that troop.
  virtual void CloseTroopInventory(int32_t) {}
  // The label of a quick-spell slot changed; null when the slot is empty now.
  virtual void SetQuickSpellLabel(int32_t, const MagicLabelInfo*) {}
  // The troop labels: made, given another model's icon, removed.
  virtual void AddTroopLabel(const TroopState&) {}
  virtual void SetTroopLabelIcon(int32_t, const CStr&) {}
  virtual void RemoveTroopLabel(int32_t) {}
  // The command labels by CommandLabelIndex.
  virtual bool IsCommandLabelShown(int32_t) const { return false; }
  virtual void ShowCommandLabel(int32_t) {}
  virtual int32_t GetCommandLabelTownId(int32_t) const { return -1; }
  virtual void SetCommandLabelFlashing(int32_t, bool) {}
  // A new counter box, null when none can be made.
  virtual std::unique_ptr<CounterBox> CreateCounterBox() { return nullptr; }
  // The troop's label announces itself under an armed spell when the point (interface
  // coordinates) lies on it.
  virtual void OverrollLabelAt(int32_t, float, float) {}

  // The fade overlay; raising puts it on top of the game view's children.
  virtual void ShowFade() {}
  virtual void HideFade() {}
  virtual void RaiseFade() {}

  // The cinema panel. Hiding drops its queued boxes; stopping ends the box it shows.
  virtual bool ShowCinemaPanel() { return true; }
  virtual bool HideCinemaPanel() { return true; }
  virtual void StopCinemaBox() {}
  virtual bool CinemaPanelShowsBox() { return false; }
  // Milliseconds left of the box shown.
  virtual float CinemaBoxTimeLeft() { return 0.0f; }

  // The game windows and dialogs. The game menu, when it is open modally, goes back to its
  // main page.
  virtual bool HideGameWindows() { return true; }
  virtual bool ShowGameWindows() { return true; }
  virtual void ResetGameMenu() {}
  // The win and loss dialog: whether it runs modally now, and marking it pending for a message.
  virtual bool IsWinLossModal() const { return false; }
  virtual void SetUpWinLoss(int32_t) {}

  // The frame's window steps. The troop labels take their places in the grid (in troop-id
  // order) and their pane its height; the troop panel follows the selection and answers whether
  // it shows a selected troop.
  virtual void LayOutTroopLabels() {}
  virtual bool UpdateTroopPanel() { return false; }
  // The win and loss dialog's pending kind (0 win, else loss) once it was set up; -1 none.
  virtual int32_t PendingWinLoss() const { return -1; }
  // The command labels' town talk and the object hint (not in a cinematic).
  virtual void UpdateCommandLabels() {}
  virtual void UpdateObjectHint() {}
  // The note that the interface is hidden, shown while it is.
  virtual void ShowInterfaceOffNote(bool) {}

  // The direction indicator: (-1, -1, -1) until the cursor moved with the button held.
  virtual bool DirectionHasNode() { return false; }
  virtual void StartDirection(int32_t, int32_t) {}
  virtual void UpdateDirection(int32_t, int32_t) {}
  virtual void StopDirection() {}
  virtual CVector Direction() { return CVector(-1.0f, -1.0f, -1.0f); }

  // The spell book, when a level was loaded: it forgets the spell chosen for casting and reads
  // the spells' descriptions for the level's models.
  virtual void ResetSpellBook() {}
  // The chat window: its input line is cleared with the level.
  virtual void ClearChatInput() {}

  // ---- The log panel, the fading lines, the map views and the counter box over a level ----
  // A level is loaded: the map views take its map picture and size.
  virtual void InitMapViews() {}
  // Each frame of a game: the fading lines age, the map views follow the camera and the units.
  virtual void UpdateMessagesAndMaps() {}
  // A level is cleaned: the map marks, the log, the fading lines and the counter box go, so
  // the next level (or a loaded game) starts without the last one's.
  virtual void CleanLevelWindows() {}

  // What the windows draw into the scene after it (the direction indicator), and the debug
  // window shown or hidden.
  virtual void RenderAfterScene() {}
  virtual void ShowDebugWindow(bool) {}

  // The scripts' natives: the spell book takes the cheated path of its magic info.
  virtual void SetSpellBookCheated() {}

  // ---- The view state of a saved game ----
  virtual WindowViewState GetWindowViewState() const { return WindowViewState(); }
  virtual void SetShowAllQuests(bool) {}
  // The log emptied and given the text; the fading lines removed; the size mode set, and the
  // previous one kept when it differs from it.
  virtual void RestoreLog(const CStrW&, int32_t, int32_t) {}
  // Both map views lose their marks and take these; only when both views exist.
  virtual void RestoreMapMarks(const std::vector<MapMark>&) {}
  // The town window fills its quest list again from the client's town quests.
  virtual void RefillTownQuests() {}

  // ---- The win and loss dialog run modally ----
  // Its action: 0 back to the main menu, 1 go on, 2 replay the level; -1 without the dialog.
  virtual int32_t RunWinLoss() { return -1; }
};
