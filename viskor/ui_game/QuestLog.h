#pragma once
// QuestLog: the modal dialog that lists every quest the player has received, with their
// sub-quests, status marks and expandable descriptions. It rebuilds its rows from the
// client's quest log at every opening; the "ShowAllQuests" check switches between running
// quests only and all of them. Escape and Q close it and empty the rows; Space acts on the
// game as in the game view and leaves the log open.
//
// Without a "QuestList" placeholder in its dialog file the log has no list (logged) and runs
// empty.

#include <cstdint>

#include "core/stringvok.h"
#include "engine/ui/ModalWnd.h"

class CVokaris;
class QuestListWnd;

class QuestLog : public ModalWnd {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\QuestLog.xml";
  enum Command : int32_t { CMD_EXPAND = 500801, CMD_CLOSE = 500900, CMD_SHOW_ALL = 500901 };
  enum ScanCode : uint8_t { SCAN_Q = 16, SCAN_SPACE = 57 };
  static constexpr int32_t kSpaceImpulse = 43;

  QuestLog(const CStr& dialogFile, CVokaris& game);
  QuestLog(const QuestLog&) = delete;
  QuestLog& operator=(const QuestLog&) = delete;
  ~QuestLog() override = default;

  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  int OnInitModal() override;

  void Refill();
  // Empties the rows and shows all quests again.
  void Clear();
  void SetShowAll(bool on);
  bool GetShowAll() const { return m_showAll; }
  QuestListWnd* GetList() const { return m_list; }

 private:
  CVokaris& m_game;
  QuestListWnd* m_list = nullptr;  // a child
  bool m_showAll = true;
};
