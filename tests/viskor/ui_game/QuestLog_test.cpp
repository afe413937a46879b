// The quest log read from the sample dialog file on the client's application object: the
// show-all check, what closing keeps and what it empties, Space acting on the game, and the
// rows of an open log while quests arrive.
#include "viskor/ui_game/QuestLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/CheckWnd.h"
#include "engine/ui/ScrollWnd.h"
#include "support/EngineTest.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ClientTest.h"
#include "viskor/ui_game/QuestListWnd.h"

namespace {

using client_tests::ClientTest;

constexpr const char* kQuestLogDialog = "data/if/dialogs/QuestLog.xml";

// The quest ID differs from the task by 100, so the two cannot be confused unnoticed. The parent
// is given as a task number, with -1 for a main quest.
QuestEntry LogQuest(int32_t task, const char16_t* title, int32_t parent = -1, int32_t status = 0) {
  QuestEntry entry;
  entry.dialogStringId = task;
  entry.questId = 100 + task;
  entry.parentId = parent;
  entry.status = status;
  entry.text = title;
  return entry;
}

class QuestLogTest : public ClientTest {
 protected:
  void SetUp() override {
    WriteData(kQuestLogDialog, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + kQuestLogDialog));
    std::vector<QuestEntry>& quests = m_game.GetMirrors().QuestLog();
    // Two main quests with one step each: one pair is running throughout, while in the other the
    // parent is finished and its step is not. All four show in the full list, two in the running
    // one.
    quests = {LogQuest(1, u"Running"), LogQuest(2, u"Done", -1, 1), LogQuest(21, u"Done's step", 2, 0), LogQuest(11, u"Step", 1)};
    m_log = std::make_unique<QuestLog>(CStr(QuestLog::kDialogFile), m_game);
  }
  void TearDown() override { m_log.reset(); }

  int32_t Rows() const { return m_log->GetList()->GetCount(); }
  // Reads the check box itself, apart from GetShowAll, so a log whose flag and box disagree is
  // caught.
  bool Checked() const {
    return dynamic_cast<CheckWnd*>(m_log->FindChildByName(CStr("ShowAllQuests")))->GetCheck() != 0;
  }

  std::unique_ptr<QuestLog> m_log;
};

TEST_F(QuestLogTest, TheShowAllCheckSwitchesBetweenRunningAndAllQuests) {
  ASSERT_NE(m_log->GetList(), nullptr) << "the placeholder was replaced";
  EXPECT_EQ(m_log->FindChildByName(CStr("QuestList")), nullptr) << "the placeholder is gone";
  EXPECT_TRUE(m_log->GetShowAll());
  EXPECT_TRUE(Checked());
  m_log->OnInitModal();
  EXPECT_EQ(Rows(), 4);
  // The command flips the flag, redraws the check and refills the list in one go. Nothing else is
  // called before the rows are counted.
  m_log->OnCommand(m_log.get(), 0, QuestLog::CMD_SHOW_ALL);
  EXPECT_FALSE(m_log->GetShowAll());
  EXPECT_FALSE(Checked());
  ASSERT_EQ(Rows(), 2) << "the finished quest and its running step are hidden";
  EXPECT_EQ(std::u16string(m_log->GetList()->Row(0)->GetCaption().c_str()), u"Running");
  EXPECT_EQ(std::u16string(m_log->GetList()->Row(1)->GetCaption().c_str()), u"Step");
  // Clearing does more than empty the rows: it also turns show-all back on, so the next opening
  // starts from the full list.
  m_log->Clear();
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(m_log->GetShowAll());
  EXPECT_TRUE(Checked());
}

TEST_F(QuestLogTest, WithoutQuestsTheListIsEmptyAndItsBarDisabled) {
  // The log reads this vector when it opens, so emptying it after the log was built is early
  // enough.
  m_game.GetMirrors().QuestLog().clear();
  m_log->OnInitModal();
  EXPECT_EQ(Rows(), 0);
  ASSERT_NE(m_log->GetList()->GetVBar(), nullptr);
  EXPECT_TRUE(m_log->GetList()->GetVBar()->HasStyle(WND_DISABLED));
}

TEST_F(QuestLogTest, TheCloseCommandKeepsTheRowsEscapeAndQEmptyThem) {
  struct Case {
    const char* what;
    uint16_t code;
    uint8_t scan;
    bool command;
    int32_t rowsAfter;
  };
  const Case cases[] = {
      {"the close command", 0, 0, true, 4},
      {"Escape", Wnd::KEY_ESCAPE, 1, false, 0},
      {"Q", 'q', QuestLog::SCAN_Q, false, 0},
  };
  for (const Case& c : cases) {
    // Each case opens the log again. After the close command the four old rows are still there, so
    // a count of four also shows that opening replaces the rows and does not add to them.
    m_log->OnInitModal();
    ASSERT_EQ(Rows(), 4);
    if (c.command) {
      m_log->OnCommand(m_log.get(), 0, QuestLog::CMD_CLOSE);
    } else {
      EXPECT_TRUE(m_log->OnKey(c.code, c.scan, true)) << c.what;
    }
    EXPECT_EQ(Rows(), c.rowsAfter) << c.what;
  }
}

TEST_F(QuestLogTest, SpaceActsOnTheGameAndTheLogStays) {
  m_game.SetDefaultBindings();
  GameMode = GS_GAME;
  m_log->OnInitModal();
  // Throws away whatever was recorded while the log opened, so the call found below can only come
  // from Space.
  m_game.Take();
  m_log->OnKey(Wnd::KEY_SPACE, QuestLog::SCAN_SPACE, true);
  EXPECT_NE(m_game.Take().find("43+"), std::string::npos) << "the action bound to Space ran";
  // The impulse has to be let go within the same key press, otherwise the game would go on seeing
  // it as held.
  EXPECT_EQ(m_game.PollImpulse(QuestLog::kSpaceImpulse), 0) << "and was let go";
  EXPECT_EQ(Rows(), 4);
}

TEST_F(QuestLogTest, RowsOfAnOpenLogSurviveQuestsArriving) {
  m_log->OnInitModal();
  std::vector<QuestEntry>& quests = m_game.GetMirrors().QuestLog();
  // Without spare capacity the 70 arrivals, tasks 50 to 119, make the storage move while the rows
  // are on show.
  quests.shrink_to_fit();
  for (int32_t task = 50; task < 120; ++task) quests.push_back(LogQuest(task, u"Arrived"));
  // Changed after the move and through the game's own vector, so a row that still read the old
  // storage or a copy would not report the 2 checked below.
  m_game.GetMirrors().QuestLog()[0].status = 2;
  const QuestListWnd& list = *m_log->GetList();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const QuestEntry* entry = list.Row(i)->Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->text.c_str()), std::u16string(list.Row(i)->GetCaption().c_str()));
  }
  EXPECT_EQ(list.Row(0)->Entry()->status, 2);
  m_log->Refill();
  // Arriving quests do not add rows on their own. Refill brings them in: the first four plus 70
  // main quests.
  EXPECT_EQ(Rows(), 4 + 70);
}

}  // namespace
