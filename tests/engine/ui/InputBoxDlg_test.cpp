// The input box run through the real main loop: the keys are posted to the event ring before
// the box opens, and its nested modal loop takes them from there.

#include "engine/ui/InputBoxDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestApp.h"

namespace {

using ui_test::UiTestApp;

struct InputCase {
  const char* name;
  std::vector<uint16_t> keys;
  const char16_t* text;
  int32_t result;
};

TEST(InputBoxDlgTest, ShowInputBoxReturnsTheTypedTextAfterOkAndTheInitialTextOtherwise) {
  const InputCase cases[] = {
      {"typed, then Enter", {Wnd::KEY_BACKSPACE, 'a', 'b'}, u"starab", ModalWnd::RESULT_OK},
      {"markup typed is kept escaped", {'@', Wnd::KEY_ENTER}, u"start#@", ModalWnd::RESULT_OK},
      {"typed, then Escape", {'x', 'y', Wnd::KEY_ESCAPE}, u"start", ModalWnd::RESULT_CANCEL},
      {"Tab to Cancel, then Space",
       {'x', Wnd::KEY_TAB, Wnd::KEY_TAB, Wnd::KEY_SPACE},
       u"start",
       ModalWnd::RESULT_CANCEL},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestApp app;
    std::vector<uint16_t> keys = c.keys;
    if (c.result == ModalWnd::RESULT_OK && keys.back() != Wnd::KEY_ENTER) keys.push_back(Wnd::KEY_ENTER);
    for (uint16_t key : keys) {
      app.PostEvent(AE_KEYDOWN, key, 0, 0, 0);
      app.PostEvent(AE_KEYUP, key, 0, 0, 0);
    }
    int32_t result = -1;
    const CStrW text = ShowInputBox(CStrW(u"Name"), CStrW(u"start"), &result);
    EXPECT_EQ(std::u16string(text.c_str()), c.text);
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(app.HasModal());
  }
}

}  // namespace
