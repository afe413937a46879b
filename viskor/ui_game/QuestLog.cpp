/*
 * Fills a quest list from the client's mirrored log and turns keys and commands into changes of
 * that list. The constructor puts the list in place of a placeholder, OnInitModal fills it at
 * opening, and the expand and show-all commands act on it while open. The list pointer may be
 * null, so its uses are guarded.
 */
#include "viskor/ui_game/QuestLog.h"

#include <memory>

#include "core/Log.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/DialogFile.h"
#include "viskor/client/CVokaris.h"
#include "viskor/ui_game/ListPlaceholder.h"
#include "viskor/ui_game/QuestListWnd.h"

QuestLog::QuestLog(const CStr& dialogFile, CVokaris& game) : m_game(game) {
  LoadExistingDialog(this, dialogFile);
  auto list = std::make_unique<QuestListWnd>();
  if (ReplacePlaceholder(*this, CStr("QuestList"), *list)) {
    // Ownership passes to the window only after the replacement succeeded; otherwise the
    // unique_ptr deletes the list.
    m_list = list.release();
  } else {
    VOK_LOG(LOG_INFO, "QuestLog: the dialog has no QuestList, the log stays empty");
  }
  SetShowAll(true);
}

void QuestLog::SetShowAll(bool on) {
  // Changes the flag and the check mark but not the rows; a caller that wants them to follow calls
  // Refill afterwards.
  m_showAll = on;
  if (auto* check = dynamic_cast<CheckWnd*>(FindChildByName(CStr("ShowAllQuests")))) check->SetCheck(on ? 1 : 0);
}

void QuestLog::Refill() {
  if (!m_list) return;
  QuestListRules rules;
  rules.log = true;
  rules.showAll = m_showAll;
  m_list->Fill(m_game.GetMirrors().QuestLog(), rules);
}

void QuestLog::Clear() {
  if (m_list) m_list->RemoveAll();
  SetShowAll(true);
}

int QuestLog::OnInitModal() {
  Refill();
  return 1;
}

int QuestLog::OnKey(uint16_t code, uint8_t scanCode, bool pressed) {
  if (pressed && (code == KEY_ESCAPE || scanCode == SCAN_Q)) {
    CloseModal(RESULT_NONE);
    if (m_list) m_list->RemoveAll();
    return 1;
  }
  if (pressed && scanCode == SCAN_SPACE) {
    m_game.SetImpulseState(kSpaceImpulse, 1, 0, 0);
    m_game.ClearImpulse(kSpaceImpulse);
  }
  return ModalWnd::OnKey(code, scanCode, pressed);
}

int QuestLog::OnCommand(Wnd*, int32_t, int32_t param) {
  switch (param) {
    case CMD_EXPAND:
      if (m_list) m_list->ExpandSelected();
      break;
    case CMD_CLOSE: CloseModal(RESULT_NONE); break;
    case CMD_SHOW_ALL:
      SetShowAll(!m_showAll);
      Refill();
      break;
    default: break;
  }
  return 1;
}
