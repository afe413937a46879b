#include "viskor/ui_game/GameWindows.h"

#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/ui_game/InvWnd.h"
#include "viskor/ui_game/TroopCommands.h"
#include "viskor/ui_game/TroopInfo.h"
#include "viskor/ui_game/TroopLabel.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;

// ---- The troop labels, the troop command panel and the troop inventory ----

void GameWindows::CreateTroopWindows(const IconTable* icons, MessageBoxFunction messageBox) {
  m_troopIcons = icons;
  m_troopPanel = std::make_unique<TroopInfo>(CStr(TroopInfo::kDialogFile), *m_game, icons, messageBox);
  m_inventory = std::make_unique<InvWnd>(CStr(InvWnd::kDialogFile), *m_game, icons, messageBox);
  m_inventory->LoadUnitDescriptions(CStr(InvWnd::kDescriptionFile));
}

void GameWindows::DestroyTroopWindows() {
  m_troopLabels.clear();
  m_troopPanel.reset();
  m_inventory.reset();
}

TroopLabel* GameWindows::FindTroopLabel(int32_t troopId) const {
  const auto label = m_troopLabels.find(troopId);
  return label == m_troopLabels.end() ? nullptr : label->second.get();
}

const TroopState* GameWindows::PanelTroop() const { return m_troopPanel ? m_troopPanel->GetTroop() : nullptr; }

void GameWindows::ShowInventoryTroop(const TroopState* troop) {
  if (m_inventory) m_inventory->ShowTroop(troop);
}

int32_t GameWindows::RunInventory() { return m_inventory ? m_game->DoModal(m_inventory.get()) : 0; }

void GameWindows::AddTroopLabel(const TroopState& troop) {
  auto& label = m_troopLabels[troop.troopId];
  if (!label) label = std::make_unique<TroopLabel>(*m_game, m_troopIcons);
  label->SetTroop(troop.troopId);
  label->SetModel(troop.modelNum, troop_hud::IconOf(m_troopIcons, m_game->GetGameData().GetModelName(troop.modelNum), 0));
  m_game->ShowGameWnd(label.get());
}

void GameWindows::SetTroopLabelIcon(int32_t troopId, const CStr& modelName) {
  TroopLabel* label = FindTroopLabel(troopId);
  if (!label) return;
  const TroopState* troop = label->GetTroop();
  label->SetModel(troop ? troop->modelNum : label->GetModelNum(), troop_hud::IconOf(m_troopIcons, modelName, 0));
}

void GameWindows::RemoveTroopLabel(int32_t troopId) {
  m_troopLabels.erase(troopId);
  InvWnd* inventory = InventoryShowing(troopId);
  if (!inventory) return;
  inventory->OnCloseModal();
  m_game->EndModal(inventory, InvWnd::RESULT_GONE);
  inventory->ForgetTroop();
}

void GameWindows::CloseTroopInventory(int32_t troopId) {
  InvWnd* inventory = InventoryShowing(troopId);
  if (!inventory) return;
  inventory->OnCloseModal();
  m_game->EndModal(inventory, InvWnd::RESULT_CLOSED);
}

InvWnd* GameWindows::InventoryShowing(int32_t troopId) const {
  InvWnd* inventory = m_inventory.get();
  if (!inventory || inventory->GetTroopId() != troopId || !m_game->IsShownModal(inventory)) return nullptr;
  return inventory;
}

void GameWindows::OverrollLabelAt(int32_t troopId, float x, float y) {
  TroopLabel* label = FindTroopLabel(troopId);
  if (label && label->m_rect.Contains(CVector2(x, y))) label->SendOverroll();
}

void GameWindows::UpdateTroopHud() {
  // The mirrors drop their labels with the level; a label left without its entry would keep
  // a cell of the grid.
  const auto& labelled = m_game->GetMirrors().TroopLabels();
  std::erase_if(m_troopLabels, [&labelled](const auto& label) { return labelled.count(label.first) == 0; });
  SelectedTroops.clear();
  int32_t cell = 0;
  for (const auto& [id, label] : m_troopLabels) {
    label->PlaceInGrid(cell++);
    const TroopState* troop = label->GetTroop();
    if (troop && troop->selected) SelectedTroops.push_back(id);
  }
  if (m_troopPanel) m_troopPanel->Refresh();
}
