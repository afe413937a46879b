#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include <array>
#include <map>
#include <memory>

#include "viskor/client/ClientMirrors.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/ui_game/MagicLabel.h"
#include "viskor/ui_game/MessageAndMapWindows.h"
#include "viskor/ui_game/MessageBoxFunction.h"
#include "viskor/ui_game/SpellBook.h"
#include "viskor/ui_game/SpellClient.h"
#include "viskor/ui_game/WinLossDlg.h"

class ChatWnd;
class FadeWnd;
class CVokaris;
class IconTable;
class InvWnd;
class TroopInfo;
class TroopLabel;
#include <memory>

#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class IconTable;
class QuestLog;
class TownWnd;
struct TownWindowContent;
class CommandLabelRow;
class DebugWnd;
class DirShowerEffect;
class IconTable;
class PlayerInfo;
class PlayerWnd;
class ObjectHintWnd;
class ServerHintFacts;

class GameWindows final : public InGameWindows {
 public:
  // The application outlives the windows; the windows join its station as children.
  explicit GameWindows(CVokaris& game);
  ~GameWindows() override;
  GameWindows(const GameWindows&) = delete;
  GameWindows& operator=(const GameWindows&) = delete;

  CVokaris& GetGame() const { return *m_game; }

 private:
  CVokaris* m_game;

  // ---- The quick spell labels and the spell book (MagicLabel, SpellBook) ----
 public:
  // The book from its dialog file, its spell slots and the labels' pictures from the icons
  // (null: none), its message boxes through messageBox (null: ShowMessageBox).
  SpellBook& CreateSpellBook(const CStr& dialogFile, const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  SpellBook* GetSpellBook() const { return m_spellBook.get(); }
  // The book and the quick-spell labels, with the game.
  void DestroySpellBook();
  // The label of the quick-spell place; null while the place is empty.
  MagicLabel* GetQuickSpellLabel(int32_t place) const;
  void OnMagicInfo(const CMagicInfoPacket& packet) override;
  // The labels' charges from the client's records, then the book's quick places.
  void UpdateQuickSlots() override;
  void SetQuickSpellLabel(int32_t place, const MagicLabelInfo* info) override;
  void ResetSpellBook() override;

 private:
  VokarisSpellClient m_spellClient{*m_game, nullptr};
  std::unique_ptr<SpellBook> m_spellBook;
  std::array<std::unique_ptr<MagicLabel>, ClientMirrors::kQuickSpellLabels> m_quickSpellLabels;

  // ---- The chat window ----
 public:
  static constexpr const char* kChatDialog = "data\\if\\dialogs\\ChatWnd.xml";
  // Made once for the game; false when its dialog file gave no input line.
  bool CreateChat(const CStr& dialogFile = CStr(kChatDialog));
  ChatWnd* GetChat() const { return m_chat.get(); }
  void DestroyChat();
  // The chat key: opens the chat while the interface is shown.
  void ActivateChat();
  void ClearChatInput() override;

 private:
  std::unique_ptr<ChatWnd> m_chat;

  // ---- The log panel, the fading lines, the minimap and the full map, the counter box ----
 public:
  // The icons of the map views' units and marks; null: none. The table outlives the maps.
  void SetMapIcons(const IconTable* icons);
  // A fresh set of them for the next game, with the map icons; the last game's windows go
  // (off the open game-window list) and the new ones join the list.
  void RemakeMessageWindows();
  LogMenu& GetLogMenu() const { return m_messages->Log(); }
  FadingMsgList& GetFadingMessages() const { return m_messages->Fading(); }
  MinimapWnd& GetMinimap() const { return m_messages->Minimap(); }
  MapWnd& GetFullMap() const { return m_messages->FullMap(); }
  // The counter box's window, null while the server shows none.
  TextMsgWnd* GetCounterBoxWnd() const { return m_messages->CounterBoxes()->Get(); }

  void LogAddText(const CStrW& text) override;
  void LogAddMessage(const CStr& key, const CStrW& argument, int32_t displayName) override;
  void LogAddMessageById(int32_t id) override;
  void SetQuestAlert(bool on) override;
  void SetMapAlert(bool on) override;
  void AddMapMark(const MapMark& mark) override;
  void RemoveMapMark(int32_t townId, int32_t taskId) override;
  std::unique_ptr<CounterBox> CreateCounterBox() override;
  void InitMapViews() override;
  void UpdateMessagesAndMaps() override;
  void CleanLevelWindows() override;
  // The quest log's option comes from the quest log below.
  WindowViewState GetWindowViewState() const override;
  void RestoreLog(const CStrW& text, int32_t mode, int32_t prevMode) override;
  void RestoreMapMarks(const std::vector<MapMark>& marks) override;

 private:
  const IconTable* m_mapIcons = nullptr;
  std::unique_ptr<MessageAndMapWindows> m_messages = std::make_unique<MessageAndMapWindows>(*m_game);

  // ---- The troop labels, the troop command panel and the troop inventory ----
 public:
  // The panel and the inventory from their dialog files, the unit descriptions; the icon
  // table outlives the windows and may be null. messageBox asks their questions
  // (ShowMessageBox when none is given).
  void CreateTroopWindows(const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  // The labels, the panel and the inventory.
  void DestroyTroopWindows();
  TroopInfo* GetTroopPanel() const { return m_troopPanel.get(); }
  InvWnd* GetInventory() const { return m_inventory.get(); }
  TroopLabel* FindTroopLabel(int32_t troopId) const;
  // What the client's inventory key asks: the panel's troop, the inventory prepared for a
  // troop, the inventory run modally (its result, 0 without it).
  const TroopState* PanelTroop() const;
  void ShowInventoryTroop(const TroopState* troop);
  int32_t RunInventory();

  void AddTroopLabel(const TroopState& troop) override;
  void SetTroopLabelIcon(int32_t troopId, const CStr& modelName) override;
  void RemoveTroopLabel(int32_t troopId) override;
  void CloseTroopInventory(int32_t troopId) override;
  void OverrollLabelAt(int32_t troopId, float x, float y) override;
  void LayOutTroopLabels() override;
  bool UpdateTroopPanel() override;

 private:
  // The inventory when it runs modally on that troop; null otherwise.
  InvWnd* InventoryShowing(int32_t troopId) const;

  const IconTable* m_troopIcons = nullptr;
  std::map<int32_t, std::unique_ptr<TroopLabel>> m_troopLabels;
  std::unique_ptr<TroopInfo> m_troopPanel;
  std::unique_ptr<InvWnd> m_inventory;

  // ---- The quest log and the town window ----
 public:
  // Made from their dialog files; icons (may be null) outlives them, messageBox asks the
  // player (ShowMessageBox when none).
  void CreateQuestAndTownWindows(const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  void DestroyQuestAndTownWindows();
  QuestLog* GetQuestLog() const { return m_questLog.get(); }
  TownWnd* GetTownWnd() const { return m_townWnd.get(); }
  // What the town window shows next; the level index comes from the client's town record.
  void SetTown(const TownWindowContent& town);
  // Runs the window modally; its result, 0 without the window.
  int32_t RunQuestLog();
  int32_t RunTownWindow();
  void RefreshTownUnits(int32_t townId) override;
  void RefreshTownQuests(int32_t townId) override;
  void SetShowAllQuests(bool on) override;
  void RefillTownQuests() override;

 private:
  // The town window when it runs modally for that town, else null.
  TownWnd* OpenTownWnd(int32_t townId) const;

  std::unique_ptr<QuestLog> m_questLog;
  std::unique_ptr<TownWnd> m_townWnd;

  // ---- The player panels, the command labels, the debug window, the direction marker, the hint ----
 public:
  // Made with the game's interface; the panel from its dialog file.
  void MakePlayerPanels(const IconTable* icons);
  void DestroyPlayerPanels();
  DirShowerEffect* GetDirection() const { return m_direction.get(); }
  PlayerWnd* GetPlayerWnd() const { return m_playerWnd.get(); }
  ObjectHintWnd* GetObjectHint() const { return m_hint.get(); }
  PlayerInfo* GetPlayerInfo() const { return m_playerInfo.get(); }
  CommandLabelRow* GetCommandLabels() const { return m_commandLabels.get(); }
  DebugWnd* GetDebugWnd() const { return m_debugWnd.get(); }
  void UpdatePlayerInfo() override;
  void RefreshPlayerWnd() override;
  bool IsCommandLabelShown(int32_t index) const override;
  void ShowCommandLabel(int32_t index) override;
  int32_t GetCommandLabelTownId(int32_t index) const override;
  void SetCommandLabelFlashing(int32_t index, bool on) override;
  void UpdateCommandLabels() override;
  void UpdateObjectHint() override;
  void ShowDebugWindow(bool shown) override;
  void RenderAfterScene() override;
  bool DirectionHasNode() override;
  void StartDirection(int32_t x, int32_t y) override;
  void UpdateDirection(int32_t x, int32_t y) override;
  void StopDirection() override;
  CVector Direction() override;

 private:
  std::unique_ptr<PlayerInfo> m_playerInfo;
  std::unique_ptr<PlayerWnd> m_playerWnd;
  std::unique_ptr<CommandLabelRow> m_commandLabels;
  std::unique_ptr<DebugWnd> m_debugWnd;
  std::unique_ptr<DirShowerEffect> m_direction;
  std::unique_ptr<ServerHintFacts> m_hintFacts;
  std::unique_ptr<ObjectHintWnd> m_hint;

  // ---- The win and loss dialog (WinLossDlg); showing and hiding the game windows ----
 public:
  // Made once for the game from its dialog file; the overlay (may be null) fades the game out
  // before the dialog closes. Icons and overlay outlive the dialog.
  WinLossDlg& CreateWinLoss(const IconTable* icons, FadeWnd* fade, const CStr& dialogFile = CStr(WinLossDlg::kDialogFile));
  void DestroyWinLoss();
  WinLossDlg* GetWinLoss() const { return m_winLoss.get(); }
  bool IsWinLossModal() const override;
  void SetUpWinLoss(int32_t messageId) override;
  int32_t PendingWinLoss() const override;
  int32_t RunWinLoss() override;
  bool HideGameWindows() override;
  bool ShowGameWindows() override;

 private:
  std::unique_ptr<WinLossDlg> m_winLoss;

  // ---- The fade overlay of the cinematic mode (FadeWnd) ----
 public:
  // The overlay the cinematic fades show; null: none. It outlives the windows.
  void SetFadeOverlay(FadeWnd* fade) { m_fade = fade; }
  void ShowFade() override;
  void HideFade() override;
  void RaiseFade() override;

 private:
  FadeWnd* m_fade = nullptr;
};
