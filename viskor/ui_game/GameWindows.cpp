#include "viskor/ui_game/GameWindows.h"

#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/ChatWnd.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;

// ---- The quick spell labels and the spell book (MagicLabel, SpellBook) ----

SpellBook& GameWindows::CreateSpellBook(const CStr& dialogFile, const IconTable* icons, MessageBoxFunction messageBox) {
  m_spellClient.SetIcons(icons);
  m_spellClient.SetMessageBox(messageBox);
  m_spellBook = std::make_unique<SpellBook>(dialogFile, m_spellClient);
  return *m_spellBook;
}

MagicLabel* GameWindows::GetQuickSpellLabel(int32_t place) const {
  if (place < 0 || place >= static_cast<int32_t>(m_quickSpellLabels.size())) return nullptr;
  return m_quickSpellLabels[static_cast<std::size_t>(place)].get();
}

void GameWindows::OnMagicInfo(const CMagicInfoPacket& packet) {
  if (m_spellBook) m_spellBook->OnMagicInfo(packet);
}

void GameWindows::UpdateQuickSlots() {
  const auto& records = m_game->GetMirrors().QuickSpellLabels();
  for (std::size_t place = 0; place < m_quickSpellLabels.size(); ++place) {
    if (m_quickSpellLabels[place] && records[place]) m_quickSpellLabels[place]->SetCharge(records[place]->charge);
  }
  if (m_spellBook) m_spellBook->UpdateQuickSlots();
}

void GameWindows::SetQuickSpellLabel(int32_t place, const MagicLabelInfo* info) {
  if (place < 0 || place >= static_cast<int32_t>(m_quickSpellLabels.size())) return;
  std::unique_ptr<MagicLabel>& label = m_quickSpellLabels[static_cast<std::size_t>(place)];
  if (!info) {
    label.reset();
    return;
  }
  if (!label) label = std::make_unique<MagicLabel>(m_spellClient);
  label->Fill(*info, 0);
}

void GameWindows::ResetSpellBook() {
  if (!m_spellBook) return;
  m_spellBook->LoadDescriptions(CStr(SpellBook::kDescriptionFile));
  m_spellBook->Reset();
}

// ---- The chat window ----

bool GameWindows::CreateChat(const CStr& dialogFile) {
  if (!m_chat) m_chat = std::make_unique<ChatWnd>(dialogFile, *m_game);
  return m_chat->FindChildByName(m_chat->m_InputName) != nullptr;
}

void GameWindows::ActivateChat() {
  if (m_chat && m_game->GetGameWindows().IsInterfaceShown()) m_chat->Activate();
}

void GameWindows::ClearChatInput() {
  if (m_chat) m_chat->ClearInput();
}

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
