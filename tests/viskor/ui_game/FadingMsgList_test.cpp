// The fading lines on a clock the test steps, a frame every 100 ms of game time, with lines
// whose height the test chooses: the count rules for 3, 0 and -1 lines, the stacking, the
// fade of the colour codes half-way, and no ageing while the game time stands.
#include "viskor/ui_game/FadingMsgList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StepClock.h"
#include "WindowFakes.h"
#include "support/FakeScreen.h"
#include "viskor/client/GameWindowList.h"

namespace {

using testing_support::FakeScreen;
using ui_game_tests::FadingSettings;
using ui_game_tests::StepClock;

// One frame of test time. Frames moves in whole steps of it, so a span that is no multiple rounds
// up: 250 ms would run three frames.
constexpr uint32_t kFrameMs = 100;

class FadingMsgListTest : public ::testing::Test {
 protected:
  // Every line is lineHeight high.
  FadingMsgList& List() {
    // The list is built on first use, not in the constructor, so a test can set the count or the
    // line height beforehand. After m_list.reset() the next call builds a fresh, empty list.
    if (!m_list) {
      m_list = std::make_unique<FadingMsgList>(m_windows, m_settings.show, m_settings.fade, m_settings.count,
                                               [this](const CStrW&, int32_t, int32_t) {
                                                 // The height is read through this at each
                                                 // measurement, so changing m_lineHeight affects
                                                 // lines measured later.
                                                 return CVector2(200.0f, m_lineHeight);
                                               });
    }
    return *m_list;
  }
  void Frames(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += kFrameMs) {
      // The clock moves before Update, so each update already sees the new time.
      m_clock.Advance(kFrameMs);
      List().Update();
    }
  }
  std::vector<int32_t> States() {
    std::vector<int32_t> states;
    for (const auto& line : List().Lines()) states.push_back(line->GetState());
    return states;
  }
  std::vector<std::u16string> Captions() {
    std::vector<std::u16string> captions;
    for (const auto& line : List().Lines()) captions.emplace_back(line->GetCaption().c_str());
    return captions;
  }
  // AddMessage answers 1 even when the count of 0 shows nothing, so this check holds in those
  // tests too. A failed ASSERT here leaves only Add, not the test that called it.
  void Add(const char16_t* text) { ASSERT_EQ(List().AddMessage(CStrW(text)), 1); }

  StepClock m_clock;
  FakeScreen m_screen;
  GameWindowList m_windows{m_screen.app};
  FadingSettings m_settings;
  float m_lineHeight = 20.0f;
  // Declared last, so it is destroyed before the windows, settings and clock it works with.
  std::unique_ptr<FadingMsgList> m_list;
};

TEST_F(FadingMsgListTest, AFourthLineStartsTheOldestFadingAndAFifthPushesItOut) {
  Add(u"one");
  Add(u"two");
  Add(u"three");
  EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0}));
  Add(u"four");
  // State 0 is a line standing still, 1 a line fading. With a count of 3 the fourth line does not
  // remove the oldest at once; it stays in the list while it fades.
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 0, 0, 0}));
  Frames(500);
  Add(u"five");
  // After 500 ms "one" is only half-way through its fade, yet the fifth line drops it. "two" is
  // now the oldest and starts fading.
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"two", u"three", u"four", u"five"}));
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 0, 0, 0}));
  Frames(1000);
  // "two" began to fade when "five" came, and the 1000 ms since are a whole fade. The others are
  // at most 1500 ms old and still stand.
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"three", u"four", u"five"}));
  EXPECT_EQ(m_windows.Windows().size(), 3u) << "lines gone leave the game windows";
}

TEST_F(FadingMsgListTest, ACountOfZeroShowsNothing) {
  m_settings.count.SetValue("0");
  Add(u"one");
  Add(u"two");
  EXPECT_TRUE(List().Lines().empty());
  EXPECT_TRUE(m_windows.Windows().empty());
}

TEST_F(FadingMsgListTest, ACountOfMinusOneLimitsByHeight) {
  struct Case {
    float height;
    std::vector<int32_t> states;  // after the third line
  };
  // 3 x 170 = 510 lies in the slack: the oldest fades. 3 x 180 = 540 lies beyond: it goes.
  const Case cases[] = {{100.0f, {0, 0, 0}}, {170.0f, {1, 0, 0}}, {180.0f, {0, 0}}};
  m_settings.count.SetValue("-1");
  for (const Case& c : cases) {
    // Drops the previous case's list, so its lines do not count towards this one's height.
    m_list.reset();
    m_lineHeight = c.height;
    Add(u"one");
    Add(u"two");
    Add(u"three");
    EXPECT_EQ(States(), c.states) << c.height;
    EXPECT_EQ(Captions().back(), u"three");
  }
}

TEST_F(FadingMsgListTest, LinesStackUpFromTheBottomEdgeNewestLowest) {
  Add(u"one");
  m_lineHeight = 40.0f;
  Add(u"two");
  const auto& lines = List().Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The newest line ends at 550, so its top is at 510. The older one sits 5 above it with its own
  // height of 20: 510 - 5 - 20 = 485.
  EXPECT_EQ(lines[1]->GetRect().y, 550.0f - 40.0f);
  EXPECT_EQ(lines[0]->GetRect().y, 550.0f - 40.0f - 5.0f - 20.0f);
  EXPECT_EQ(lines[0]->GetRect().x, 65.0f);
  EXPECT_EQ(lines[0]->GetRect().w, 300.0f);
}

TEST_F(FadingMsgListTest, HalfWayThroughTheFadeTheColourCodesCarryHalfTheAlpha) {
  Add(u"@ff00ff00Green and @fffed11bgold@ff00");
  Frames(5000);
  // The line has stood its 5000 ms and the fade is just starting, so the next 500 ms lead exactly
  // to its middle.
  ASSERT_EQ(States(), std::vector<int32_t>{1});
  Frames(500);
  // (1 - 500 / 1000) x 255 = 127.5, truncated; the code cut off at the end stays.
  EXPECT_EQ(Captions()[0], u"@7f00ff00Green and @7ffed11bgold@ff00");
  EXPECT_EQ(std::u16string(List().Lines()[0]->m_captionColor.c_str()), u"@7fffffff");
  Frames(500);
  EXPECT_TRUE(List().Lines().empty());
}

TEST_F(FadingMsgListTest, LinesDoNotAgeWhileTheGameTimeStands) {
  Add(u"paused");
  // A speed of 0 stops the game time while Frames goes on updating, here for four times a line's
  // standing time.
  g_Kernel->GetTimer()->m_speed = 0.0f;
  Frames(20000);
  EXPECT_EQ(States(), std::vector<int32_t>{0});
  g_Kernel->GetTimer()->m_speed = 1.0f;
  // A full 5000 ms is still needed after the pause: none of the paused time was counted.
  Frames(5000);
  EXPECT_EQ(States(), std::vector<int32_t>{1});
}

TEST_F(FadingMsgListTest, WithCodeAlphaRewritesOnlyCompleteCodes) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  const Case cases[] = {{u"", u""}, {u"plain", u"plain"}, {u"@ffffffff", u"@10ffffff"},
                        {u"a@ffffffff", u"a@10ffffff"}, {u"ab@fffffff", u"ab@fffffff"}};
  // 16 is 0x10, so a complete code's ff becomes 10. The last case has seven digits after the @ and
  // stays unchanged.
  for (const Case& c : cases) EXPECT_EQ(std::u16string(WithCodeAlpha(CStrW(c.in), 16).c_str()), c.out);
}

TEST_F(FadingMsgListTest, RemoveAllTakesEveryLineOffTheScreen) {
  Add(u"one");
  Add(u"two");
  List().RemoveAll();
  EXPECT_TRUE(List().Lines().empty());
  EXPECT_TRUE(m_windows.Windows().empty());
}

}  // namespace
