// The counter box with a measure of 8 by 16 pixels a character: its caption from a label
// and a value, and its size from its text.
#include "viskor/ui_game/TextMsgWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FakeScreen.h"
#include "viskor/client/GameWindowList.h"

namespace {

using testing_support::FakeScreen;

class TextMsgWndTest : public ::testing::Test {
 protected:
  // Silent is a known key with an empty text, which is how a value without a label is tested.
  TextMsgWndTest() {
    m_screen.app.GetStrings().SetString(CStr("Wave"), CStrW(u"Wave"));
    m_screen.app.GetStrings().SetString(CStr("Silent"), CStrW());
  }
  // Stands in for the font, so sizes can be worked out by hand: five characters give 40 by 16.
  static CVector2 Measure(const CStrW& text, int32_t, int32_t) {
    return CVector2(8.0f * static_cast<float>(text.length()), 16.0f);
  }
  std::u16string Caption() const { return m_box.GetCaption().c_str(); }

  FakeScreen m_screen;
  // The list is built on the screen's application and the box enters itself in the list, so the
  // order of these members matters.
  GameWindowList m_windows{m_screen.app};
  TextMsgWnd m_box{CStrW(u"start"), m_windows, &Measure};
};

TEST_F(TextMsgWndTest, TheCaptionIsTheLabelABlankAndTheValue) {
  struct Case {
    const char* key;
    bool number;
    const char16_t* caption;
  };
  // An empty label drops the blank as well, so the caption is 7 and not a blank followed by 7.
  const Case cases[] = {{"Wave", true, u"Wave 7"}, {"Wave", false, u"Wave left"}, {"Silent", true, u"7"},
                        {"Silent", false, u"left"}};
  for (const Case& c : cases) {
    if (c.number) {
      m_box.SetTextValue(CStr(c.key), 7);
    } else {
      m_box.SetCaptionText(CStr(c.key), CStrW(u"left"));
    }
    EXPECT_EQ(Caption(), c.caption) << c.key;
  }
}

TEST_F(TextMsgWndTest, TheBoxFitsItsTextFromItsCorner) {
  EXPECT_EQ(m_box.GetRect().w, 8.0f * 5.0f + 10.0f);
  m_box.SetTextValue(CStr("Wave"), 7);
  const CRect rect = m_box.GetRect();
  EXPECT_EQ(rect.x, 1.0f);
  EXPECT_EQ(rect.y, 75.0f);
  // Wave 7 has six characters: 48 and a margin of 10 give a width of 58. The height is 16 and 20,
  // so 36.
  EXPECT_EQ(rect.w, 8.0f * 6.0f + 10.0f);
  EXPECT_EQ(rect.h, 16.0f + 20.0f);
  EXPECT_EQ(m_box.m_BoxWidth, rect.w);
  EXPECT_EQ(m_box.m_style, TextMsgWnd::kStyle);
  EXPECT_EQ(m_box.m_paneName, CStr("wnd3"));
  EXPECT_EQ(m_windows.Windows(), std::vector<Wnd*>{&m_box});
}

}  // namespace
