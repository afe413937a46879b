// The message log panel from the shipped dialog file on a recording host: the line format
// and the "%" rules of AddMessage, the three sizes and their switches, the buttons'
// commands, the 800 ms blink of the alerts, and the bound on the lines kept.
#include "viskor/ui_game/LogMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StepClock.h"
#include "WindowFakes.h"
#include "support/FakeScreen.h"
#include "viskor/client/GameWindowList.h"
#include "viskor/support/DataFolderTest.h"
#include "viskor/ui_game/FadingMsgList.h"

namespace {

using testing_support::DataFolderTest;
using testing_support::FakeScreen;
using ui_game_tests::FadingSettings;
using ui_game_tests::StepClock;

// Stands in for the client behind the panel and notes what the buttons ask of it. The "the "
// before a model name shows whether a message went through ModelDisplayName, and only dialog
// string 5 has a text, so any other id tests the empty case.
class RecordingHost final : public LogMenuHost {
 public:
  void PressImpulse(int32_t impulse) override { impulses.push_back(impulse); }
  void RunGameMenu() override { ++menuRuns; }
  CStrW ModelDisplayName(const CStrW& model) const override { return CStrW(u"the ") + model; }
  CStrW DialogText(int32_t id) const override { return id == 5 ? CStrW(u"Dialog five") : CStrW(); }

  std::vector<int32_t> impulses;
  int menuRuns = 0;
};

class LogMenuTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    WriteData("data/if/dialogs/LogMenu.xml",
              testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/data/if/dialogs/LogMenu.xml"));
    // The file must be written and served before the LogMenu below is built, since the panel gets
    // its children from it.
    ServeData();
    // The three kinds of string AddMessage has to tell apart: one with a "%", one without, and one
    // that exists but is empty.
    m_screen.app.GetStrings().SetString(CStr("found"), CStrW(u"Found %!"));
    m_screen.app.GetStrings().SetString(CStr("plain"), CStrW(u"Nothing to fill"));
    m_screen.app.GetStrings().SetString(CStr("blank"), CStrW());
    // The lines get no size here; these tests only look at which lines arrive.
    m_fading = std::make_unique<FadingMsgList>(m_windows, m_settings.show, m_settings.fade, m_settings.count,
                                               [](const CStrW&, int32_t, int32_t) { return CVector2(); });
    m_log = std::make_unique<LogMenu>(CStr(LogMenu::kDialogFile), m_windows, m_host, m_fading.get());
  }
  void TearDown() override {
    // The log goes first because it holds a plain pointer to the fading list.
    m_log.reset();
    m_fading.reset();
    DataFolderTest::TearDown();
  }

  std::u16string Text() const { return m_log->GetLogText().c_str(); }
  Wnd* Child(const char* name) const { return m_log->FindChildByName(CStr(name)); }
  float Height(const char* name) const { return Child(name)->GetRect().h; }
  // These tests read m_color of a button as a state number: 0 at rest, 3 on SizeLog while the log
  // is hidden, kAlertState while an alert is lit.
  uint32_t State(const char* name) const { return static_cast<uint32_t>(Child(name)->m_color); }

  StepClock m_clock;
  FakeScreen m_screen;
  GameWindowList m_windows{m_screen.app};
  FadingSettings m_settings;
  RecordingHost m_host;
  std::unique_ptr<FadingMsgList> m_fading;
  std::unique_ptr<LogMenu> m_log;
};

TEST_F(LogMenuTest, TheDialogGivesEveryChildAndThePanelJoinsTheGameWindows) {
  for (const char* name : {"MsgList", "LogBg", "SizeLog", "Log", "Menu", "Map", "Quest"}) {
    EXPECT_NE(Child(name), nullptr) << name;
  }
  EXPECT_EQ(m_windows.Windows(), std::vector<Wnd*>{m_log.get()});
  EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_HALF);
  // The previous size starts as hidden, so the first toggle from the half size has a hidden size
  // to go to.
  EXPECT_EQ(m_log->GetPrevSizeMode(), LogMenu::SIZE_HIDDEN);
}

TEST_F(LogMenuTest, ALineIsABreakWhiteADashAndTheTextAndFadesToo) {
  ASSERT_TRUE(m_log->AddLine(CStrW(u"Hello")));
  EXPECT_EQ(Text(), u"|@ffffffff-Hello");
  ASSERT_TRUE(m_log->AddText(CStrW(u"again")));
  EXPECT_EQ(Text(), u"|@ffffffff-Hello|@ffffffff-again");
  // An empty text is refused and makes no fading line either, hence the two lines counted next.
  EXPECT_FALSE(m_log->AddText(CStrW()));
  ASSERT_EQ(m_fading->Lines().size(), 2u);
  // The fading line gets the bare text, without the break, the colour code and the dash.
  EXPECT_EQ(std::u16string(m_fading->Lines()[1]->GetCaption().c_str()), u"again");
}

TEST_F(LogMenuTest, AddMessageFillsTheFirstPercentOrAddsNothing) {
  struct Case {
    const char* key;
    const char16_t* argument;
    bool displayName;
    bool added;
    const char16_t* line;
  };
  // An empty argument is refused only if the string has a "%" to fill: "found" adds nothing, while
  // "plain" is added as it is. An empty string and an empty key add nothing, whatever the
  // argument.
  const Case cases[] = {
      {"found", u"gold", false, true, u"Found @fffed11bgold@ffffffff!"},
      {"found", u"Orcs", true, true, u"Found @fffed11bthe Orcs@ffffffff!"},
      {"found", u"", false, false, u""},
      {"plain", u"", false, true, u"Nothing to fill"},
      {"blank", u"x", false, false, u""},
      {"", u"x", false, false, u""},
  };
  for (const Case& c : cases) {
    // Each case compares the whole log, so the line of the case before must be gone.
    m_log->Clear();
    EXPECT_EQ(m_log->AddMessage(CStr(c.key), CStrW(c.argument), c.displayName), c.added) << c.key;
    EXPECT_EQ(Text(), c.added ? u"|@ffffffff-" + std::u16string(c.line) : u"") << c.key;
  }
}

TEST_F(LogMenuTest, AddMessageByIdAddsTheDialogStringOrNothing) {
  // The host has an empty text for 6, and an empty text is not added.
  EXPECT_FALSE(m_log->AddMessageById(6));
  EXPECT_EQ(Text(), u"");
  EXPECT_TRUE(m_log->AddMessageById(5));
  EXPECT_EQ(Text(), u"|@ffffffff-Dialog five");
}

TEST_F(LogMenuTest, TheThreeSizesSetTheHeights) {
  const float list = m_log->m_MsgListFullHeight;
  const float background = m_log->m_BgFullHeight;
  ASSERT_GT(list, 0.0f);
  EXPECT_EQ(Height("MsgList"), list * 0.5f);
  // The background loses exactly the height the list loses, so its margin round the list stays the
  // same. With a list of 200 in a background of 240, the half size gives 100 and 140.
  EXPECT_EQ(Height("LogBg"), background - list * 0.5f);
  m_log->SetSize(LogMenu::SIZE_FULL);
  EXPECT_EQ(Height("MsgList"), list);
  EXPECT_EQ(Height("LogBg"), background);
  EXPECT_EQ(Child("SizeLog")->m_paneVariant, 1);
  m_log->SetSize(LogMenu::SIZE_HIDDEN);
  EXPECT_EQ(Height("MsgList"), 0.0f);
  EXPECT_EQ(Height("LogBg"), 0.0f);
  EXPECT_EQ(State("SizeLog"), 3u);
  // A mode that is none of the three is stored, but the heights are left as they were, here the 0
  // of the hidden size.
  m_log->SetSize(7);
  EXPECT_EQ(m_log->GetSizeMode(), 7);
  EXPECT_EQ(Height("MsgList"), 0.0f);
}

TEST_F(LogMenuTest, ToggleSizeHidesAndBringsBackTheSizeItHad) {
  for (const int32_t mode : {LogMenu::SIZE_FULL, LogMenu::SIZE_HALF}) {
    m_log->SetSize(mode);
    // The first toggle remembers the current size as the previous one and hides the log; the
    // second goes back to it. Running both modes shows that the size is remembered and not fixed.
    m_log->ToggleSize();
    EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_HIDDEN);
    m_log->ToggleSize();
    EXPECT_EQ(m_log->GetSizeMode(), mode);
  }
}

TEST_F(LogMenuTest, TheSizeCommandSwitchesFullAndHalfAndLeavesHidden) {
  m_log->OnCommand(nullptr, LogMenu::CMD_SIZE, 0);
  EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_FULL);
  m_log->OnCommand(nullptr, LogMenu::CMD_SIZE, 0);
  EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_HALF);
  m_log->SetSize(LogMenu::SIZE_HIDDEN);
  // From hidden the command changes nothing. The previous size is still the half one, so a later
  // toggle can bring that back.
  m_log->OnCommand(nullptr, LogMenu::CMD_SIZE, 0);
  EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_HIDDEN);
  EXPECT_EQ(m_log->GetPrevSizeMode(), LogMenu::SIZE_HALF);
}

TEST_F(LogMenuTest, APressOnSizeLogSwitchesTheSizeOnce) {
  const CRect size = Child("SizeLog")->GetRect();
  m_log->OnLButton(1, CVector2(size.x + 2.0f, size.y + 2.0f));
  // The press switches the size, not the release. If the release below switched as well, the size
  // would be half again at the last check.
  EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_FULL);
  m_log->OnLButton(0, CVector2(size.x + 2.0f, size.y + 2.0f));
  // Two units left of the button, so this press misses it.
  m_log->OnLButton(1, CVector2(size.x - 2.0f, size.y + 2.0f));
  EXPECT_EQ(m_log->GetSizeMode(), LogMenu::SIZE_FULL);
}

TEST_F(LogMenuTest, TheButtonsPressTheirKeysAndOpenTheMenu) {
  for (const int32_t id : {int32_t{LogMenu::CMD_LOG}, int32_t{LogMenu::CMD_MAP}, int32_t{LogMenu::CMD_QUEST},
                           int32_t{LogMenu::CMD_MENU}, int32_t{1234}}) {
    // Every id is answered with 1, even 1234, which belongs to no button and leaves no trace on
    // the host.
    EXPECT_EQ(m_log->OnCommand(nullptr, id, 0), 1);
  }
  // The impulses come in the order of the commands: log, map, quest. The menu button presses none
  // and calls RunGameMenu instead.
  EXPECT_EQ(m_host.impulses, (std::vector<int32_t>{48, 39, 41}));
  EXPECT_EQ(m_host.menuRuns, 1);
}

TEST_F(LogMenuTest, AnAlertBlinksItsButtonEvery800MsAndClearingStopsItAtOnce) {
  // The first argument is the time and the second the time since the last update. This call sets
  // the start at 1000, so the first blink is due at 1800: 799 ms are too few, and 1 more lights
  // the button.
  m_log->Update(1000, 0);
  m_log->SetMapAlert(true);
  m_log->Update(1799, 799);
  EXPECT_EQ(State("Map"), 0u);
  m_log->Update(1800, 1);
  EXPECT_EQ(State("Map"), LogMenu::kAlertState);
  EXPECT_EQ(State("Quest"), 0u) << "the quest has no news";
  m_log->Update(2599, 799);
  EXPECT_EQ(State("Map"), LogMenu::kAlertState);
  // Each 800 ms turns the state over: lit at 1800, dark at 2600, lit at 3400.
  m_log->Update(2600, 1);
  EXPECT_EQ(State("Map"), 0u);
  m_log->Update(3400, 800);
  ASSERT_EQ(State("Map"), LogMenu::kAlertState);
  // Cleared while the button is lit, which shows that it goes dark without waiting for the next
  // update; the turn at 4200 then does not light it again.
  m_log->SetMapAlert(false);
  EXPECT_EQ(State("Map"), 0u);
  m_log->Update(4200, 800);
  EXPECT_EQ(State("Map"), 0u);
}

TEST_F(LogMenuTest, ClearEmptiesTheLogAndBothAlerts) {
  m_log->AddText(CStrW(u"news"));
  m_log->SetMapAlert(true);
  m_log->SetQuestAlert(true);
  // Lights the button by hand instead of waiting for a blink, so that Clear has a lit state to
  // reset.
  Child("Quest")->m_color = static_cast<int32_t>(LogMenu::kAlertState);
  ASSERT_TRUE(m_log->Clear());
  EXPECT_EQ(Text(), u"");
  EXPECT_FALSE(m_log->GetMapAlert());
  EXPECT_FALSE(m_log->GetQuestAlert());
  EXPECT_EQ(State("Quest"), 0u);
  EXPECT_EQ(m_log->LineCount(), 0);
}

TEST_F(LogMenuTest, OnlyTheNewestLinesAreKeptAddedOrRestored) {
  std::u16string saved;
  for (int i = 0; i < LogMenu::kMaxLines + 50; ++i) {
    const std::u16string line = u"line " + std::u16string(CStrW(i).c_str());
    m_log->AddLine(CStrW(line.c_str()));
    saved += u"|@ffffffff-" + line;
  }
  EXPECT_EQ(m_log->LineCount(), LogMenu::kMaxLines);
  EXPECT_EQ(Text().rfind(u"|@ffffffff-line 50|", 0), 0u);
  const std::u16string last = u"-line " + std::u16string(CStrW(LogMenu::kMaxLines + 49).c_str());
  EXPECT_EQ(Text().substr(Text().size() - last.size()), last);

  m_log->Clear();
  m_log->SetCaption(CStrW(saved.c_str()));
  EXPECT_EQ(m_log->LineCount(), LogMenu::kMaxLines);
  EXPECT_EQ(Text().rfind(u"|@ffffffff-line 50|", 0), 0u);
  // A saved log of one endless line keeps its end.
  m_log->SetCaption(CStrW(std::u16string(LogMenu::kMaxChars + 10, u'x').append(u"end").c_str()));
  // The text was 13 characters over the bound, and the cut is made at its start, where the oldest
  // text is.
  EXPECT_EQ(Text().size(), LogMenu::kMaxChars);
  EXPECT_EQ(Text().substr(Text().size() - 3), u"end");
  EXPECT_EQ(m_log->LineCount(), 1);
  // A short saved log comes back as it was.
  m_log->SetCaption(CStrW(u"head|@ffffffff-one"));
  // The text does not start with a break, and none is put before it.
  EXPECT_EQ(Text(), u"head|@ffffffff-one");
  EXPECT_EQ(m_log->LineCount(), 2);
}

}  // namespace
