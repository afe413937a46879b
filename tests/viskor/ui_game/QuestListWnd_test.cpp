// Quest rows on the headless application with the sample skin: which entries a list shows
// and in which order, the row's look and geometry, the town list's pictures, expanding a row,
// and rows that outlive the place of their entries in the client's quest vector.
#include "viskor/ui_game/QuestListWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/GfxServer.h"
#include "support/AppHarness.h"
#include "viskor/ui_game/IconTable.h"
#include "viskor/ui_game/PlusButtonWnd.h"

namespace {

// Goes to the icon table in place of a message box and answers 1 at once, so a report cannot halt
// an unattended run.
int NoBoxOnList(const CStrW&, const CStrW&, int32_t) { return 1; }

// The task number is what a sub-quest's parent refers to, and a parent of -1 makes a main quest.
// The quest ID is ten times the task, so code that mixed up the two numbers would find no parent.
QuestEntry ListQuest(int32_t task, const char16_t* title, int32_t parent = -1, int32_t status = 0) {
  QuestEntry entry;
  entry.dialogStringId = task;
  entry.questId = task * 10;
  entry.townId = 7;
  entry.parentId = parent;
  entry.status = status;
  entry.text = title;
  entry.detailText = u"What to do and where";
  return entry;
}

class QuestListTest : public ::testing::Test {
 protected:
  QuestListTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
    m_list = std::make_unique<QuestListWnd>();
    m_list->Create(CStrW(), 0, RectAt(0.0f, 0.0f, 400.0f, 300.0f), 0);
  }
  // The list is destroyed before the application it was created on, so its windows never outlive
  // the renderer and skin.
  ~QuestListTest() override {
    m_list.reset();
    m_app.reset();
  }

  std::vector<std::u16string> Titles() const {
    std::vector<std::u16string> titles;
    for (int32_t i = 0; i < m_list->GetCount(); ++i) titles.emplace_back(m_list->Row(i)->GetCaption().c_str());
    return titles;
  }

  std::unique_ptr<testing_support::AppHarness> m_app;
  std::unique_ptr<QuestListWnd> m_list;
};

// Sub-quests are listed below their parent wherever they stand in the vector: Pelts comes after
// Bridge in the data but is shown after Den. Status 0 is running, and the entry with task -1 ends
// the reading, so the quest behind it appears in no list.
TEST_F(QuestListTest, ListsMainQuestsWithTheirSubQuestsAndStopsAtTheEndMark) {
  ASSERT_TRUE(m_app->Started());
  std::vector<QuestEntry> quests = {ListQuest(1, u"Wolves"),       ListQuest(2, u"Lost ring", -1, 1), ListQuest(11, u"Den", 1),
                                    ListQuest(21, u"Search", 2, 0), ListQuest(3, u"Bridge"),           ListQuest(12, u"Pelts", 1, 2),
                                    ListQuest(-1, u"end"),          ListQuest(4, u"After the end")};
  struct Case {
    const char* what;
    QuestListRules rules;
    std::vector<std::u16string> titles;
  };
  // The rules start out as the log showing every quest, which is why the second set is left as it
  // is and the town sets switch the log off.
  QuestListRules running;
  running.showAll = false;
  QuestListRules all;
  QuestListRules town;
  town.log = false;
  town.townId = 7;
  QuestListRules otherTown = town;
  otherTown.townId = 8;
  const Case cases[] = {
      {"running only: a finished main quest hides its running sub-quest", running, {u"Wolves", u"Den", u"Bridge"}},
      {"all", all, {u"Wolves", u"Den", u"Pelts", u"Lost ring", u"Search", u"Bridge"}},
      {"the town's quests, every status", town, {u"Wolves", u"Den", u"Pelts", u"Lost ring", u"Search", u"Bridge"}},
      {"another town", otherTown, {}},
  };
  for (const Case& c : cases) {
    m_list->Fill(quests, c.rules);
    EXPECT_EQ(Titles(), c.titles) << c.what;
    if (!c.titles.empty()) {
      // Filling leaves the last row selected. The same list is filled again for each case, so the
      // titles also prove that the old rows are removed first.
      EXPECT_EQ(m_list->GetSelected(), m_list->GetCount() - 1) << c.what;
    }
  }
}

TEST_F(QuestListTest, RowsTakeTheirLookAndGeometryFromTheEntry) {
  ASSERT_TRUE(m_app->Started());
  const float border = QuestListWnd::RowBorder();
  ASSERT_GE(border, 0.0f) << "the sample skin has the questLog pane";
  std::vector<QuestEntry> quests = {ListQuest(1, u"Offered"), ListQuest(11, u"Sub", 1), ListQuest(2, u"Silent")};
  // The mainquest mark gives the first row its own caption colour, and the empty text of the third
  // takes away anything to expand, which disables its button.
  quests[0].mainquest = 1;
  quests[2].detailText = CStrW();
  m_list->Fill(quests, QuestListRules());
  ASSERT_EQ(m_list->GetCount(), 3);
  const QuestItemWnd* offered = m_list->Row(0);
  EXPECT_EQ(std::u16string(offered->m_captionColor.c_str()), u"@fffed11b");
  EXPECT_EQ(std::u16string(m_list->Row(1)->m_captionColor.c_str()), u"@ffffffff");
  EXPECT_FLOAT_EQ(offered->m_rect.x, 0.0f);
  EXPECT_GE(offered->m_rect.h, 2.0f * border + 30.0f) << "room for the button";
  EXPECT_FLOAT_EQ(offered->m_rect.w, m_list->GetItemWidth());
  const QuestItemWnd* sub = m_list->Row(1);
  // A sub-quest is moved in by 30 and made narrower by the same 30, so its right edge stays in
  // line with the others. Its text moves along: 50 from the row's left edge in both cases, which
  // is 50 for a main quest and 30 + 50 = 80 here.
  EXPECT_FLOAT_EQ(sub->m_rect.x, 30.0f);
  EXPECT_FLOAT_EQ(sub->m_rect.w, m_list->GetItemWidth() - 30.0f);
  EXPECT_FLOAT_EQ(m_list->GetItem(1).windows[QuestListWnd::SLOT_TEXT]->m_rect.x, 80.0f);
  EXPECT_FLOAT_EQ(m_list->GetItem(0).windows[QuestListWnd::SLOT_TEXT]->m_rect.x, 50.0f);
  EXPECT_FALSE(m_list->GetItem(0).windows[QuestListWnd::SLOT_BUTTON]->HasStyle(WND_DISABLED));
  EXPECT_TRUE(m_list->GetItem(2).windows[QuestListWnd::SLOT_BUTTON]->HasStyle(WND_DISABLED))
      << "nothing to expand";
  EXPECT_EQ(m_list->GetItem(0).windows[QuestListWnd::SLOT_PICTURE], nullptr) << "the log shows only picture files";
  // Collapsed items: row, nothing below, the gap.
  EXPECT_FLOAT_EQ(m_list->GetItem(1).position.y, offered->m_rect.h + 20.0f);
}

TEST_F(QuestListTest, ExpandingARowOpensItsTextAndPictureAndRemeasures) {
  ASSERT_TRUE(m_app->Started());
  IconTable icons(*m_app->GetRenderer(), &NoBoxOnList);
  std::vector<QuestEntry> quests = {ListQuest(1, u"Giver"), ListQuest(2, u"Plain")};
  // Only the first quest names a model, so only its row gets a picture from the icon table. The
  // second has to come out with an empty picture slot.
  quests[0].modelName = CStr("Swordsmen");
  QuestListRules town;
  town.log = false;
  town.townId = 7;
  town.icons = &icons;
  m_list->Fill(quests, town);
  ASSERT_EQ(m_list->GetCount(), 2);
  auto* picture = dynamic_cast<QuestPictureWnd*>(m_list->GetItem(0).windows[QuestListWnd::SLOT_PICTURE]);
  ASSERT_NE(picture, nullptr) << "the giver's icon";
  EXPECT_EQ(picture->GetImage(), icons.GetTexture(CStr("Swordsmen"), 0));
  EXPECT_GE(picture->m_background, 0) << "on the SmallBg pane's picture";
  EXPECT_EQ(m_list->GetItem(1).windows[QuestListWnd::SLOT_PICTURE], nullptr);

  // Both rows are still collapsed, so this is the position that later growth is measured from.
  const float second = m_list->GetItem(1).position.y;
  struct Case {
    int32_t row;
    bool open;
  };
  // Opening row 0, closing it and then opening row 1 shows that the same call works both ways and
  // that a row without a picture opens as well.
  for (const Case c : {Case{0, true}, Case{0, false}, Case{1, true}}) {
    m_list->SelectItem(c.row);
    // The button's command reaches the list first, which has every item re-measured.
    m_list->OnCommand(m_list->GetItem(c.row).windows[QuestListWnd::SLOT_BUTTON], 0, PlusButtonWnd::kExpandCommand);
    m_list->ExpandSelected();
    // Asks for the new positions directly, as no frame is drawn here that could bring them up to
    // date before they are read.
    m_list->Layout();
    const Wnd* text = m_list->GetItem(c.row).windows[QuestListWnd::SLOT_TEXT];
    EXPECT_EQ(text->HasStyle(WND_VISIBLE), c.open);
    EXPECT_EQ(text->m_rect.h > 0.0f, c.open);
    const Wnd* image = m_list->GetItem(c.row).windows[QuestListWnd::SLOT_PICTURE];
    if (image) {
      EXPECT_FLOAT_EQ(image->m_rect.h, c.open ? 75.0f : 0.0f);
    }
    if (c.row == 0) {
      // Text and picture share the same space below the row, so the next row moves down by the
      // taller of the two: a text 40 high still costs the picture's 75. Closed, it returns to
      // where it was.
      const float below = c.open ? std::max(text->m_rect.h, 75.0f) : 0.0f;
      EXPECT_FLOAT_EQ(m_list->GetItem(1).position.y, second + below);
    }
  }
}

TEST_F(QuestListTest, RowsFindTheirEntriesAfterTheVectorMoved) {
  ASSERT_TRUE(m_app->Started());
  std::vector<QuestEntry> quests = {ListQuest(1, u"First"), ListQuest(2, u"Second")};
  // Gives up spare capacity, so that the quests added below force the vector to move its storage
  // and turn any kept entry pointer stale.
  quests.shrink_to_fit();
  m_list->Fill(quests, QuestListRules());
  ASSERT_EQ(m_list->GetCount(), 2);
  const QuestEntry* before = m_list->Row(1)->Entry();
  ASSERT_EQ(before, &quests[1]);
  // Quests arrive while the list is shown: the vector's storage moves.
  for (int32_t task = 3; task < 40; ++task) quests.push_back(ListQuest(task, u"Later"));
  quests[1].status = 1;
  const QuestEntry* after = m_list->Row(1)->Entry();
  // The row must look its entry up again in the vector given to Fill. Comparing addresses proves
  // that it reads the live entry and not a copy, and the vector has to stay alive for as long as
  // rows are asked.
  ASSERT_EQ(after, &quests[1]);
  EXPECT_EQ(after->status, 1);
  // An entry that went leaves its row reading nothing.
  quests.erase(quests.begin());
  EXPECT_EQ(m_list->Row(0)->Entry(), nullptr);
  // The second quest has moved from index 1 to 0 and its row still finds it, so the search goes by
  // the quest's identity and not by its position.
  EXPECT_EQ(m_list->Row(1)->Entry(), &quests[0]);
  // Row 0 has no entry any more, and drawing it must still work, because the list is not refilled
  // at the moment a quest goes.
  m_app->DrawScene([this] {
    DrawContext ctx = DrawContext::Of(m_list.get(), m_list->GetRect(), m_list->GetRect());
    m_list->Draw(ctx);
    for (int32_t i = 0; i < m_list->GetCount(); ++i) m_list->Row(i)->Draw(ctx);
  });
}

}  // namespace
