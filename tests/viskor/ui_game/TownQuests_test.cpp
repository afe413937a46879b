// Taking a quest in the town window on the client's application object: the question and its
// answers, a row whose entry went while the question was open, and the town-talk label's
// quest mark once the town offers nothing more.
#include "viskor/ui_game/TownWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/client/ClientTest.h"
#include "viskor/ui_game/QuestListWnd.h"

namespace {

using client_tests::ClientTest;

constexpr const char* kTownDialog = "data/if/dialogs/TownWnd.xml";
constexpr int32_t kTown = 41;

// The question boxes' texts and answers.
struct Questions {
  std::vector<std::string> keys;
  int answer = 1;
  // Runs while a box is open, in place of the packets that reach the client before the player
  // answers.
  std::function<void()> whileOpen;
};
// Ask is a plain function without an object, so it finds the running test's record through this
// pointer.
Questions* g_questions = nullptr;

int Ask(const CStrW& caption, const CStrW& text, int32_t style) {
  (void)caption;
  // The style goes in front of the text, so one comparison checks both: the question has style 2
  // and the notice that no quest is offered has style 1.
  g_questions->keys.push_back(std::to_string(style) + ":" + CStrW(text).ToCStr(plat::CP_UTF8).c_str());
  // Runs for each box, so a callback that is still set runs again when a second box follows the
  // first.
  if (g_questions->whileOpen) g_questions->whileOpen();
  return g_questions->answer;
}

// The town-talk label, shown near the town.
class LabelWindows final : public InGameWindows {
 public:
  bool IsCommandLabelShown(int32_t index) const override { return index == COMMAND_LABEL_TALK_WITH_TOWN; }
  // Index and state go into one number: 10 is label 1 switched off, 11 the same label switched on.
  void SetCommandLabelFlashing(int32_t index, bool on) override { flashes.push_back(index * 10 + (on ? 1 : 0)); }
  std::vector<int32_t> flashes;
};

// The offered argument is 1 for a quest that can be taken and 0 for one already running. The quest
// id is the task plus 1000, so mixing up the two numbers would show.
QuestEntry TownQuest(int32_t task, int32_t offered) {
  QuestEntry entry;
  entry.dialogStringId = task;
  entry.questId = task + 1000;
  entry.townId = kTown;
  entry.mainquest = offered;
  entry.text = u"A task";
  return entry;
}

class TownQuestsTest : public ClientTest {
 protected:
  void SetUp() override {
    // The dialog file must be in the test's data before the window that reads it is built below.
    WriteData(kTownDialog, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + kTownDialog));
    g_questions = &m_questions;
    m_game.SetInGameWindows(&m_labels);
    m_town = std::make_unique<TownWnd>(CStr(TownWnd::kDialogFile), m_game, nullptr, &Ask);
    m_town->SetTown(kTown, 4, CStrW(u"Hometown"), 0, CStr("Town"));
  }
  void TearDown() override {
    // The window refers to m_game and asks through g_questions, so it goes first.
    m_town.reset();
    m_game.SetInGameWindows(nullptr);
    g_questions = nullptr;
  }
  // The town offers these quests; the window shows them.
  void Offer(std::vector<QuestEntry> quests) {
    // The mirror is replaced first, because OnInitModal builds the rows from it.
    m_game.GetMirrors().TownQuests() = std::move(quests);
    m_town->OnInitModal();
  }
  Wnd* Row(int32_t index) const { return m_town->GetQuestList()->Row(index); }
  // Reads the client's own string table, so the tests name keys and don't depend on the wording.
  std::string Key(const char* key) const { return std::string(m_game.GetString(CStr(key)).ToCStr(plat::CP_UTF8).c_str()); }

  Questions m_questions;
  LabelWindows m_labels;
  std::unique_ptr<TownWnd> m_town;
};

TEST_F(TownQuestsTest, TakingTheLastOfferedQuestClearsTheLabelsMarkAtOnce) {
  ASSERT_NE(m_town->GetQuestList(), nullptr);
  struct Case {
    const char* what;
    std::vector<QuestEntry> quests;
    int32_t row;
    int answer;
    size_t boxes;
    bool markCleared;
  };
  // The mark goes when no entry with mainquest 1 is left. In the first case taking quest 1 leaves
  // only the running quest 2; in the second, quest 2 is still offered. Answer 3 cancels, so quest
  // 1 stays offered and the mark stays.
  const Case cases[] = {
      {"the only offered quest", {TownQuest(1, 1), TownQuest(2, 0)}, 0, 1, 1, true},
      {"another offered quest remains", {TownQuest(1, 1), TownQuest(2, 1)}, 0, 1, 1, false},
      {"a running quest is asked for too", {TownQuest(1, 0)}, 0, 1, 1, true},
      {"cancelled: nothing changes", {TownQuest(1, 1)}, 0, 3, 1, false},
  };
  for (const Case& c : cases) {
    Offer(c.quests);
    // Assigned in place, so g_questions keeps pointing at the same object.
    m_questions = Questions();
    m_questions.answer = c.answer;
    m_labels.flashes.clear();
    m_town->OnCommand(Row(c.row), 0, TownWnd::CMD_TAKE_QUEST);
    ASSERT_EQ(m_questions.keys.size(), c.boxes) << c.what;
    EXPECT_EQ(m_questions.keys[0], "2:" + Key("SubscribeQuest")) << c.what;
    EXPECT_EQ(m_labels.flashes, c.markCleared ? std::vector<int32_t>{10} : std::vector<int32_t>{}) << c.what;
  }
}

TEST_F(TownQuestsTest, ARowWhoseEntryWentWhileAskingTellsNoQuestIsOffered) {
  Offer({TownQuest(1, 1), TownQuest(2, 1)});
  ASSERT_EQ(m_town->GetQuestList()->GetCount(), 2);
  // The town's quest packets take the quest away and grow the vector while the box is open.
  m_questions.whileOpen = [this] {
    std::vector<QuestEntry>& quests = m_game.GetMirrors().TownQuests();
    quests.erase(quests.begin());
    for (int32_t task = 10; task < 60; ++task) quests.push_back(TownQuest(task, 0));
  };
  m_town->OnCommand(Row(0), 0, TownWnd::CMD_TAKE_QUEST);
  ASSERT_EQ(m_questions.keys.size(), 2u);
  EXPECT_EQ(m_questions.keys[1], "1:" + Key("noDynQuest"));
  EXPECT_TRUE(m_labels.flashes.empty()) << "quest 2 is still offered";

  // The rows rebuilt while the box is open: the row asked about is gone.
  m_questions = Questions();
  // Here the row windows are replaced too, so the window passed to OnCommand can't be used once
  // the question returns.
  m_questions.whileOpen = [this] {
    m_game.GetMirrors().TownQuests() = {TownQuest(7, 1)};
    m_town->FillQuestList();
  };
  m_town->OnCommand(Row(0), 0, TownWnd::CMD_TAKE_QUEST);
  ASSERT_EQ(m_questions.keys.size(), 2u);
  EXPECT_EQ(m_questions.keys[1], "1:" + Key("noDynQuest"));
}

TEST_F(TownQuestsTest, EscapeTAndTheCloseCommandEmptyTheQuestRows) {
  // The three ways of closing share one check. The rows are offered anew each time, so a way that
  // leaves them standing can't hide behind the one before.
  for (int way = 0; way < 3; ++way) {
    Offer({TownQuest(1, 1)});
    ASSERT_EQ(m_town->GetQuestList()->GetCount(), 1);
    if (way == 0) m_town->OnKey(Wnd::KEY_ESCAPE, 1, true);
    if (way == 1) m_town->OnKey('t', TownWnd::SCAN_T, true);
    if (way == 2) m_town->OnCommand(m_town.get(), 0, TownWnd::CMD_CLOSE);
    EXPECT_EQ(m_town->GetQuestList()->GetCount(), 0) << way;
  }
}

}  // namespace
