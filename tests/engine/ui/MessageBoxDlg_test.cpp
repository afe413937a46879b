// The message dialogs run through the real main loop: the keys are posted to the event ring
// before the dialog opens, and its nested modal loop takes them from there.

#include "engine/ui/MessageBoxDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "UiTestApp.h"
#include "engine/ui/ButtonWnd.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ImageWnd.h"
#include "support/FakeRenderer.h"

namespace {

using ui_test::UiTestApp;

// Runs the checks of a test while the dialog is open.
constexpr int32_t kCheckCommand = AE_USER + 99;

// Queues a whole key stroke, the press and its release, for the loop that is about to start.
void PostKey(UiTestApp& app, uint16_t code) {
  app.PostEvent(AE_KEYDOWN, code, 0, 0, 0);
  app.PostEvent(AE_KEYUP, code, 0, 0, 0);
}

// The captions stand in button order, and their number is also the number of buttons expected.
struct KeyCase {
  const char* name;
  int32_t flags;
  std::vector<uint16_t> keys;
  int result;
  std::vector<const char16_t*> captions;
};

TEST(MessageBoxDlgTest, ShowMessageBoxAnswersEnterWithTheDefaultButtonAndEscapeWithCancel) {
  const uint16_t kTab = Wnd::KEY_TAB;
  // The first button has the focus at the start, so one Tab leads to No and two lead to Cancel.
  // Yes answers with RESULT_OK. Without buttons Enter leaves the dialog open, and the Escape after
  // it ends the loop.
  const KeyCase cases[] = {
      {"OK, Enter", MessageBoxDlg::MB_OK, {Wnd::KEY_ENTER}, ModalWnd::RESULT_OK, {u"OK"}},
      {"OK, Escape", MessageBoxDlg::MB_OK, {Wnd::KEY_ESCAPE}, ModalWnd::RESULT_CANCEL, {u"OK"}},
      {"Yes/No, Enter", MessageBoxDlg::MB_YESNO, {Wnd::KEY_ENTER}, ModalWnd::RESULT_OK, {u"Yes", u"No"}},
      {"Yes/No, Tab then Space", MessageBoxDlg::MB_YESNO, {kTab, Wnd::KEY_SPACE}, ModalWnd::RESULT_NO, {u"Yes", u"No"}},
      {"Yes/No/Cancel, Tab twice then Space",
       MessageBoxDlg::MB_YESNOCANCEL,
       {kTab, kTab, Wnd::KEY_SPACE},
       ModalWnd::RESULT_CANCEL,
       {u"Yes", u"No", u"Cancel"}},
      {"no buttons, Enter then Escape",
       MessageBoxDlg::MB_NOBUTTONS,
       {Wnd::KEY_ENTER, Wnd::KEY_ESCAPE},
       ModalWnd::RESULT_CANCEL,
       {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiTestApp app;
    app.SetDefaultStrings();
    // Fixed captions, so that the expected texts do not depend on the default strings.
    app.GetStrings().SetString("ok", CStrW(u"OK"));
    app.GetStrings().SetString("yes", CStrW(u"Yes"));
    app.GetStrings().SetString("no", CStrW(u"No"));
    app.GetStrings().SetString("cancel", CStrW(u"Cancel"));
    int checked = 0;
    app.m_onUserEvent = [&](const AppEvent& event) {
      if (event.type != kCheckCommand) return;
      ++checked;
      // The class name reads ModalWnd even for this dialog, so the cast rests on ShowMessageBox
      // having opened the only one.
      auto* dialog = static_cast<MessageBoxDlg*>(app.GetTopModal());
      ASSERT_NE(dialog, nullptr);
      EXPECT_STREQ(dialog->GetClass()->m_name, "ModalWnd");
      EXPECT_TRUE(dialog->GetCaption().empty()) << "the open dialog shows no caption";
      const CRect rect = dialog->GetRect();
      // The screen is 1024 by 768: a dialog 300 wide must stand at x 362.
      EXPECT_EQ(rect.x, (1024.0f - rect.w) / 2.0f) << "centred once its size is known";
      EXPECT_EQ(rect.y, (768.0f - rect.h) / 2.0f);
      for (std::size_t i = 0; i < MessageBoxDlg::kMaxButtons; ++i) {
        ButtonWnd* button = dialog->m_buttons[i];
        // Slots are filled from the front, so for Yes/No only 0 and 1 hold a button. The assertion
        // also keeps captions[i] below from reading past its end.
        ASSERT_EQ(button != nullptr, i < c.captions.size()) << i;
        if (!button) continue;
        EXPECT_EQ(std::u16string(button->GetCaption().c_str()), c.captions[i]);
        EXPECT_EQ(button->HasStyle(WND_DEFAULT), i == 0);
      }
    };
    // Queued ahead of the keys, so the dialog is examined before one of them can close it.
    app.PostEvent(kCheckCommand, 0, 0, 0, 0);
    for (uint16_t key : c.keys) PostKey(app, key);
    EXPECT_EQ(ShowMessageBox(CStrW(u"Caption"), CStrW(u"Some text"), c.flags), c.result);
    // The expectations in the handler would pass unseen if it never ran.
    EXPECT_EQ(checked, 1);
    EXPECT_FALSE(app.HasModal());
    EXPECT_EQ(app.GetFirstChildWnd(), nullptr) << "the dialog left the station";
  }
}

// All three buttons are clicked, but only the first has a param in the user range, AE_USER + 3.
// The result of No is a small number that would be read as an engine event if it were posted.
TEST(MessageBoxDlgTest, ANonModalBoxPostsAUserRangeResultAndNeverAnEngineEvent) {
  UiTestApp app;
  const bool wasActive = app.IsActive();
  auto* box = new MessageBoxDlg();
  box->Create(CStrW(u"c"), CStrW(u"text"), CRect(100.0f, 100.0f, 400.0f, 300.0f), MessageBoxDlg::MB_YESNOCANCEL,
              AE_USER + 3, 1000);
  app.AddChild(box);
  // Called by hand, because this box is not run with DoModal.
  box->OnInitModal();
  for (ButtonWnd* button : box->m_buttons) app.SendKeyClick(button, Wnd::KEY_SPACE, 57);
  // The commands, then what they posted.
  app.Pump();
  app.Pump();
  ASSERT_EQ(app.UserTypes(), std::vector<int32_t>{AE_USER + 3}) << "only the positive result in the user range";
  EXPECT_EQ(app.m_userEvents[0].data0, AE_USER + 3) << "the button's param";
  EXPECT_EQ(app.IsActive(), wasActive) << "No (2) did not arrive as an activation";
  EXPECT_FALSE(app.IsQuitting());
}

// With fails set the file name is still given, but the renderer refuses to load it.
struct PictureCase {
  const char* name;
  const char* picture;
  bool fails;
};

// Without fonts the label is its fit margin (5) and its text insets (2 on each side) high;
// every fit moves the children in by a quarter corner.
constexpr float kLabelHeight = 9.0f;

TEST(MessageBoxDlgTest, APictureStandsLeftOfTheTextAndAboveTheButtonsAndAFailedOneLeavesNone) {
  const PictureCase cases[] = {
      {"picture", "pic.tga", false}, {"picture that does not load", "pic.tga", true}, {"no picture", "", false}};
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the app that uses it, so the renderer is destroyed last.
    FakeRenderer fake;
    fake.SetDefaultTextureSize(64, 48);
    if (c.fails) fake.FailTexture(c.picture);
    UiTestApp app;
    app.UseRenderer(&fake);
    // Taken once the app has its renderer, so that only textures of the dialog can make a
    // difference.
    const int texturesBefore = fake.LiveTextureCount();
    const float margin = static_cast<float>(GetGfxServer()->cornerSize / 4);
    const bool shown = *c.picture && !c.fails;
    {
      // Lives in a block of its own, so its destructor has run before the textures are counted
      // again.
      ImageMessageDlg dialog;
      ASSERT_EQ(dialog.Create(CStrW(u"c"), CStrW(u"Hello"), CStr(c.picture), CStr(""),
                              CRect(100.0f, 100.0f, 400.0f, 300.0f), MessageBoxDlg::MB_OK, 1, 1000),
                1);
      EXPECT_EQ(dialog.m_pictureWnd != nullptr, shown);
      EXPECT_EQ(dialog.m_soundId, -1) << "no sound manager";
      app.m_onUserEvent = [&](const AppEvent& event) {
        if (event.type != kCheckCommand) return;
        const Wnd* label = nullptr;
        // The label is found by its text among the children.
        for (Wnd* child = dialog.GetFirstChildWnd(); child; child = child->GetNextWnd()) {
          if (child->GetCaption() == CStrW(u"Hello")) label = child;
        }
        ASSERT_NE(label, nullptr);
        ASSERT_NE(dialog.m_buttons[0], nullptr);
        // Expected places, with m for the margin: beside a picture of 64 by 48 the label starts at
        // 84 + 2m and the buttons at 68 + 2m. Without one they start at 20 + 2m and 19 + 2m,
        // because the height of the label then decides.
        const float textLeft = shown ? 20.0f + 64.0f : 20.0f;
        const float aboveRow = shown ? 10.0f + 48.0f + margin : margin + kLabelHeight;
        EXPECT_EQ(label->GetRect().x, textLeft + 2.0f * margin);
        EXPECT_EQ(dialog.m_buttons[0]->GetRect().y, aboveRow + 10.0f + margin);
        if (shown) {
          EXPECT_EQ(dialog.m_pictureWnd->GetRect().x, 10.0f + 2.0f * margin);
        }
      };
      app.PostEvent(kCheckCommand, 0, 0, 0, 0);
      // Comes after the check and ends the dialog.
      PostKey(app, Wnd::KEY_ESCAPE);
      EXPECT_EQ(app.DoModal(&dialog), ModalWnd::RESULT_CANCEL);
    }
    EXPECT_EQ(fake.LiveTextureCount(), texturesBefore) << "the picture was given back";
  }
}

}  // namespace
