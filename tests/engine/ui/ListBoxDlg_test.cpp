// The list dialog run modally through the real main loop: the keys are posted to the event
// ring before it opens, and its nested modal loop takes them from there.

#include "engine/ui/ListBoxDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestApp.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "engine/ui/WndStation.h"

namespace {

using ui_test::UiTestApp;

// Makes the handler below select the line at index 1. It travels through the same queue as the
// keys, so an Enter posted after it already finds the new selection.
constexpr int32_t kSelectSecond = AE_USER + 98;

// One run of the dialog: what is posted, then what it must answer. Index -1 with an empty text
// means that nothing was picked.
struct PickCase {
  const char* name;
  std::vector<CStrW> items;
  std::vector<int32_t> events;  // key codes, or kSelectSecond
  int32_t result;
  int32_t index;
  const char16_t* text;
};

TEST(ListBoxDlgTest, OkPicksTheSelectedLineCancelForgetsItAndAnEmptyListDisablesOk) {
  const std::vector<CStrW> three = {CStrW(u"alpha"), CStrW(u"beta"), CStrW(u"gamma")};
  const PickCase cases[] = {
      {"Enter picks the first line", three, {Wnd::KEY_ENTER}, ModalWnd::RESULT_OK, 0, u"alpha"},
      {"Enter picks the selected line", three, {kSelectSecond, Wnd::KEY_ENTER}, ModalWnd::RESULT_OK, 1, u"beta"},
      {"Escape", three, {kSelectSecond, Wnd::KEY_ESCAPE}, ModalWnd::RESULT_CANCEL, -1, u""},
      {"Cancel button", three, {Wnd::KEY_TAB, Wnd::KEY_TAB, Wnd::KEY_SPACE}, ModalWnd::RESULT_CANCEL, -1, u""},
      {"no items: Enter does nothing", {}, {Wnd::KEY_ENTER, Wnd::KEY_ESCAPE}, ModalWnd::RESULT_CANCEL, -1, u""},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestApp app;
    // Declared after the app, so the dialog is destroyed before it.
    ListBoxDlg dialog;
    ASSERT_EQ(dialog.Create(CStrW(u"Pick one"), CRect(100.0f, 100.0f, 400.0f, 400.0f), ListBoxDlg::LB_CENTER, c.items),
              1);
    // Runs inside the modal loop. A failed ASSERT leaves only this lambda, so the keys queued
    // behind it can still end the dialog.
    app.m_onUserEvent = [&](const AppEvent& event) {
      if (event.type != kSelectSecond) return;
      ASSERT_NE(dialog.m_list, nullptr);
      EXPECT_EQ(dialog.m_list->GetLineCount(), 3);
      dialog.m_list->SetSelected(1);
    };
    for (int32_t event : c.events) {
      if (event == kSelectSecond) {
        app.PostEvent(kSelectSecond, 0, 0, 0, 0);
        continue;
      }
      app.PostEvent(AE_KEYDOWN, event, 0, 0, 0);
      app.PostEvent(AE_KEYUP, event, 0, 0, 0);
    }
    // Blocks until a key ends the dialog. With no items Enter has no effect, which is why that
    // case needs the Escape after it to return at all.
    EXPECT_EQ(app.DoModal(&dialog), c.result);
    EXPECT_EQ(dialog.m_selectedIndex, c.index);
    EXPECT_EQ(std::u16string(dialog.m_selectedText.c_str()), c.text);
    // The dialog lives on the stack and its controls outlast the loop, so they can be examined
    // once it has closed.
    ASSERT_NE(dialog.m_buttons[0], nullptr);
    EXPECT_EQ(dialog.m_buttons[0]->HasStyle(WND_DISABLED), c.items.empty()) << "OK";
    EXPECT_TRUE(dialog.m_buttons[0]->HasStyle(WND_DEFAULT));
    EXPECT_TRUE(dialog.GetCaption().empty()) << "the title label shows the caption";
    EXPECT_NE(dialog.m_list->m_vScroll, nullptr);
  }
}

}  // namespace
