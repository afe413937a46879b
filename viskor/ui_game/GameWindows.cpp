#include "viskor/ui_game/GameWindows.h"

#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/ChatWnd.h"

GameWindows::GameWindows(CVokaris& game) : m_game(&game) {}

GameWindows::~GameWindows() = default;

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
