#pragma once
// GameWindows: the in-game windows as the client reaches them. It owns the heads-up windows
// and dialogs of a game (made when the game's interface is built, gone when it is taken down)
// and answers the client's calls by handing each to the window it concerns. A window not made
// yet, or whose dialog file failed, leaves the call's default answer.
//
// Each family of windows keeps its own block of members and overrides below.

#include <array>
#include <memory>

#include "viskor/client/ClientMirrors.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/ui_game/MagicLabel.h"
#include "viskor/ui_game/SpellBook.h"
#include "viskor/ui_game/SpellClient.h"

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

  // ---- The quick spell labels and the spell book (MagicLabel, SpellBook) ----
 public:
  // The book from its dialog file, its spell slots and the labels' pictures from the icons
  // (null: none), its message boxes through messageBox (null: ShowMessageBox).
  SpellBook& CreateSpellBook(const CStr& dialogFile, const IconTable* icons, MessageBoxFunction messageBox = nullptr);
  SpellBook* GetSpellBook() const { return m_spellBook.get(); }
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
  // The chat key: opens the chat while the interface is shown.
  void ActivateChat();
  void ClearChatInput() override;

 private:
  std::unique_ptr<ChatWnd> m_chat;
};
