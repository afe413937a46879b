#include "viskor/ui_game/GameWindows.h"

#include "viskor/client/CVokaris.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;

// ---- The log panel, the fading lines, the minimap and the full map, the counter box ----

void GameWindows::LogAddText(const CStrW& text) { m_messages->Log().AddText(text); }

void GameWindows::LogAddMessage(const CStr& key, const CStrW& argument, int32_t displayName) {
  m_messages->Log().AddMessage(key, argument, displayName != 0);
}

void GameWindows::LogAddMessageById(int32_t id) { m_messages->Log().AddMessageById(id); }

void GameWindows::SetQuestAlert(bool on) { m_messages->Log().SetQuestAlert(on); }

void GameWindows::SetMapAlert(bool on) { m_messages->Log().SetMapAlert(on); }

void GameWindows::AddMapMark(const MapMark& mark) { m_messages->AddMark(mark); }

void GameWindows::RemoveMapMark(int32_t townId, int32_t taskId) { m_messages->DeleteMark(townId, taskId); }

std::unique_ptr<CounterBox> GameWindows::CreateCounterBox() {
  return std::make_unique<CounterBoxLink>(m_messages->CounterBoxes());
}

void GameWindows::InitMapViews() { m_messages->InitMaps(); }

void GameWindows::UpdateMessagesAndMaps() { m_messages->Update(); }

void GameWindows::CleanLevelWindows() { m_messages->CleanLevel(); }
