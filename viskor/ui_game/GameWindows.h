#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include <memory>

#include "viskor/client/InGameWindows.h"

class ChatWnd;

class CVokaris;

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

  // ---- The chat window ----
 public:
  static constexpr const char* kChatDialog = "data\\if\\dialogs\\ChatWnd.xml";
  // Made once for the game; false when its dialog file gave no input line.
  bool CreateChat(const CStr& dialogFile = CStr(kChatDialog));
  ChatWnd* GetChat() const { return m_chat.get(); }
  // The chat key: opens the chat while the interface is shown.
  void ActivateChat();
  void ClearChatInput() override;

 private:
  std::unique_ptr<ChatWnd> m_chat;
};
