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
