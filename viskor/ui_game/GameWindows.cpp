#include "viskor/ui_game/GameWindows.h"

#include "Server/gameserver/GModelTable.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/GameShell.h"
#include "viskor/ui_game/QuestLog.h"
#include "viskor/ui_game/TownWnd.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;

// ---- The quest log and the town window ----

void GameWindows::CreateQuestAndTownWindows(const IconTable* icons, MessageBoxFunction messageBox) {
  m_questLog = std::make_unique<QuestLog>(CStr(QuestLog::kDialogFile), *m_game);
  m_townWnd = std::make_unique<TownWnd>(CStr(TownWnd::kDialogFile), *m_game, icons, messageBox);
}

void GameWindows::DestroyQuestAndTownWindows() {
  for (ModalWnd* wnd : {static_cast<ModalWnd*>(m_townWnd.get()), static_cast<ModalWnd*>(m_questLog.get())}) {
    if (wnd && m_game->IsShownModal(wnd)) m_game->EndModal(wnd, ModalWnd::RESULT_NONE);
  }
  m_townWnd.reset();
  m_questLog.reset();
}

void GameWindows::SetTown(const TownWindowContent& town) {
  if (!m_townWnd) return;
  const auto& towns = m_game->GetMirrors().Towns();
  const auto record = towns.find(town.townId);
  const int32_t levelIndex = record != towns.end() ? record->second.level : 0;
  const int32_t kind = town.model ? town.model->TypeBits : 0;
  m_townWnd->SetTown(town.townId, kind, town.name, levelIndex, town.model ? town.model->ModelName : CStr());
}

int32_t GameWindows::RunQuestLog() { return m_questLog ? m_game->DoModal(m_questLog.get()) : 0; }

int32_t GameWindows::RunTownWindow() { return m_townWnd ? m_game->DoModal(m_townWnd.get()) : 0; }

void GameWindows::SetQuestAlert(bool on) {
  if (on && m_questLog && m_game->IsShownModal(m_questLog.get())) m_questLog->Refill();
}

TownWnd* GameWindows::OpenTownWnd(int32_t townId) const {
  const bool open = m_townWnd && m_game->IsShownModal(m_townWnd.get()) && m_townWnd->GetTownId() == townId;
  return open ? m_townWnd.get() : nullptr;
}

void GameWindows::RefreshTownUnits(int32_t townId) {
  if (TownWnd* town = OpenTownWnd(townId)) town->FillUnitsList();
}

void GameWindows::RefreshTownQuests(int32_t townId) {
  if (TownWnd* town = OpenTownWnd(townId)) town->FillQuestList();
}
