#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include <map>

#include "viskor/client/InGameWindows.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class CVokaris;
class IconTable;
class InvWnd;
class TroopInfo;
class TroopLabel;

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
  void UpdateTroopHud() override;

 private:
  // The inventory when it runs modally on that troop; null otherwise.
  InvWnd* InventoryShowing(int32_t troopId) const;

  const IconTable* m_troopIcons = nullptr;
  std::map<int32_t, std::unique_ptr<TroopLabel>> m_troopLabels;
  std::unique_ptr<TroopInfo> m_troopPanel;
  std::unique_ptr<InvWnd> m_inventory;
};
