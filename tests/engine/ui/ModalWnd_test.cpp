/*
 * Exercises modal dialogs in a running app: where input goes, which keys and commands end a
 * dialog, and how nested loops unwind when dialogs end, are destroyed or the app quits. DoModal
 * blocks, so a test queues a step event first and installs a handler that does its work from
 * inside the loop. Work for a later turn, or for a nested loop, is queued as a further step with
 * another tag. The probe windows write what they receive into a journal that the tests compare.
 */
#include "engine/ui/ModalWnd.h"

#include <gtest/gtest.h>

#include "UiTestApp.h"
#include "engine/ui/WndStation.h"
#include "support/EngineTest.h"

namespace {

using ui_test::Filter;
using ui_test::Journal;
using ui_test::ProbeDialog;
using ui_test::ProbeWnd;
using ui_test::UiTestApp;

// Takes a size where CRect takes the far edges: Box(300, 300, 200, 100) reaches to (500, 400).
CRect Box(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }

// A user event that runs the test's steps inside the innermost modal loop.
constexpr int32_t kStep = AE_USER + 1;
// The result a probe step ends a dialog with, to tell it from the dialog's own results.
constexpr int kProbeEnd = 9;

// The tag travels in data0 and tells the handler which step is due.
void PostStep(UiTestApp& app, int32_t tag = 0) { app.PostEvent(kStep, tag, 0, 0, 0); }

// Runs steps(tag) for each kStep event that reaches the game.
void OnStep(UiTestApp& app, std::function<void(int32_t)> steps) {
  // The function is copied, as the handler outlives this call. What the steps themselves capture
  // by reference must live as long as the loops run.
  app.m_onUserEvent = [steps](const AppEvent& event) {
    if (event.type == kStep) steps(event.data0);
  };
}

TEST(ModalWndTest, WhileAModalWindowRunsInputOutsideItGoesToIt) {
  Journal journal;
  UiTestApp app;
  auto* outside = new ProbeWnd(&journal, "outside", Box(0, 0, 100, 100));
  app.AddChild(outside);
  ProbeDialog dialog(&journal, "dialog", Box(300, 300, 200, 100));
  auto* inner = new ProbeWnd(&journal, "inner", Box(10, 10, 50, 50));
  dialog.AddChild(inner);
  app.SetFocus(outside);
  OnStep(app, [&](int32_t) {
    EXPECT_EQ(dialog.GetParentWnd(), &app);
    // Drops what opening the dialog wrote, so that only the input below is compared.
    journal.clear();
    app.Mouse(AE_RBUTTON, 10, 10, 1);
    app.Mouse(AE_LBUTTON, 50, 60, 1);
    app.Mouse(AE_RBUTTON, 315, 315, 1);
    app.Key(AE_KEYDOWN, 'Q');
    // Positions are relative to the window that gets them: the left press at (50, 60) reaches the
    // dialog at (300, 300) as (-250, -240), and the right press at (315, 315) reaches inner as (5,
    // 5). The right press outside leaves no entry. The key goes to the dialog although outside had
    // the focus before.
    EXPECT_EQ(Filter(journal, ""), (Journal{"dialog.L1(-250,-240)", "inner.Enter", "inner.R1(5,5)", "dialog.Key81down"}));
    // Without this the loop would have nothing to end it.
    app.EndModal(&dialog, kProbeEnd);
  });
  PostStep(app);
  EXPECT_EQ(app.DoModal(&dialog), kProbeEnd);
  // A parentless dialog is attached for its modal life only.
  EXPECT_EQ(dialog.GetParentWnd(), nullptr);
  EXPECT_FALSE(app.HasModal());
  EXPECT_EQ(app.GetActive(), &app);
}

// A result of kProbeEnd means that the key did not end the dialog and the second step had to.
// keyResult is what the app answered to the key press, 1 if it was used.
struct ModalKeyCase {
  const char* name;
  uint16_t code;
  bool withDefault;
  int result;  // DoModal's result
  int keyResult;
};

TEST(ModalWndTest, EscapeCancelsAndEnterClicksTheDefaultControlOnlyWithoutModifiers) {
  const ModalKeyCase cases[] = {
      {"Escape", Wnd::KEY_ESCAPE, false, ModalWnd::RESULT_CANCEL, 1},
      {"Shift+Escape", Wnd::KEY_ESCAPE | KEYMOD_LSHIFT, false, kProbeEnd, 0},
      {"Enter without a default control", Wnd::KEY_ENTER, false, kProbeEnd, 0},
      {"Enter with a default control", Wnd::KEY_ENTER, true, kProbeEnd, 1},
      {"Ctrl+Enter", Wnd::KEY_ENTER | KEYMOD_LCTRL, true, kProbeEnd, 0},
  };
  for (const ModalKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    UiTestApp app;
    ProbeDialog dialog(&journal, "dialog", Box(0, 0, 200, 100));
    uint32_t style = WND_VISIBLE;
    if (c.withDefault) style |= WND_DEFAULT;
    auto* ok = new ProbeWnd(&journal, "ok", Box(0, 0, 50, 20), style);
    dialog.AddChild(ok);
    int keyResult = -1;
    OnStep(app, [&](int32_t tag) {
      if (tag == 0) {
        keyResult = app.Key(AE_KEYDOWN, c.code);
        // Ending is left to a later step, so that a dialog closed by the key returns its own
        // result first.
        PostStep(app, 1);
        return;
      }
      app.EndModal(&dialog, kProbeEnd);
    });
    PostStep(app);
    EXPECT_EQ(app.DoModal(&dialog), c.result);
    EXPECT_EQ(keyResult, c.keyResult);
    // The default control is clicked by a Space, code 32, pressed and released in place of the
    // Enter. Escape also answers 1 but must not reach the control, hence the test of both values.
    EXPECT_EQ(Filter(journal, "ok.Key"), c.result == kProbeEnd && c.keyResult == 1
                                             ? (Journal{"ok.Key32down", "ok.Key32up"})
                                             : Journal{});
  }
}

TEST(ModalWndTest, TabMovesThroughTheTabOrderAndShiftTabBack) {
  Journal journal;
  UiTestApp app;
  ProbeDialog dialog(&journal, "dialog", Box(0, 0, 300, 100));
  Wnd* controls[3];
  for (int i = 0; i < 3; ++i) {
    const std::string name = "c" + std::to_string(i);
    controls[i] = new ProbeWnd(&journal, name.c_str(), Box(i * 60.0f, 0, 50, 20), WND_VISIBLE | WND_TABSTOP);
    // The list order differs from the tab order.
    controls[i]->m_order = 2 - i;
    dialog.AddChild(controls[i]);
  }
  std::vector<Wnd*> seen;
  OnStep(app, [&](int32_t) {
    seen.push_back(app.GetActive());
    // From c2 the Tabs lead to c1, to c0 and round to c2. Shift+Tab wraps back to c0, and Ctrl+Tab
    // moves nothing.
    const uint16_t keys[] = {Wnd::KEY_TAB, Wnd::KEY_TAB, Wnd::KEY_TAB, Wnd::KEY_TAB | KEYMOD_RSHIFT,
                             Wnd::KEY_TAB | KEYMOD_LCTRL};
    for (uint16_t key : keys) {
      app.KeyPress(key);
      seen.push_back(app.GetActive());
    }
    app.EndModal(&dialog, kProbeEnd);
  });
  PostStep(app);
  app.DoModal(&dialog);
  // Activation of the dialog activates its control with order 0.
  EXPECT_EQ(seen, (std::vector<Wnd*>{controls[2], controls[1], controls[0], controls[2], controls[0], controls[0]}));
}

TEST(ModalWndTest, CommandsAndCloseRequestsEndTheDialogWithTheirResult) {
  struct CommandCase {
    int param;
    int result;
  };
  // Only 1 to 3 end the dialog, each as its own result. With 0 and 4 it stays open until the
  // second step ends it with 9.
  const CommandCase cases[] = {{0, kProbeEnd}, {1, 1}, {2, 2}, {3, 3}, {4, kProbeEnd}};
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.param);
    Journal journal;
    UiTestApp app;
    ProbeDialog dialog(&journal, "dialog", Box(0, 0, 200, 100));
    auto* button = new ProbeWnd(&journal, "button", Box(0, 0, 50, 20));
    dialog.AddChild(button);
    OnStep(app, [&](int32_t tag) {
      if (tag == 0) {
        EXPECT_EQ(dialog.OnCommand(button, 0, c.param), 1);
        PostStep(app, 1);
        return;
      }
      app.EndModal(&dialog, kProbeEnd);
    });
    PostStep(app);
    EXPECT_EQ(app.DoModal(&dialog), c.result);
  }

  // A dialog that refuses stays open; the ended one posts AE_MODALENDED.
  Journal journal;
  UiTestApp app;
  ProbeDialog dialog(&journal, "dialog", Box(0, 0, 200, 100));
  // Makes the probe refuse to close, so the first request must leave the loop running.
  dialog.m_allowClose = 0;
  OnStep(app, [&](int32_t tag) {
    if (tag == 0) {
      dialog.CloseModal(ModalWnd::RESULT_OK);
      PostStep(app, 1);
      return;
    }
    EXPECT_TRUE(app.IsModal(&dialog));
    dialog.m_allowClose = 1;
    dialog.CloseModal(ModalWnd::RESULT_NO);
  });
  PostStep(app);
  EXPECT_EQ(app.DoModal(&dialog), ModalWnd::RESULT_NO);
  // The refused request is in the journal as well as the accepted one.
  EXPECT_EQ(Filter(journal, "dialog.CloseModal"), (Journal{"dialog.CloseModal", "dialog.CloseModal"}));
}

TEST(ModalWndTest, NestedDialogsEndInOrderAndOnlyTheTopOneCanEnd) {
  Journal journal;
  UiTestApp app;
  auto* owner = new ProbeWnd(&journal, "owner", Box(0, 0, 500, 500));
  app.AddChild(owner);
  ProbeDialog outer(&journal, "outer", Box(0, 0, 200, 100));
  owner->AddChild(&outer);
  ProbeDialog inner(&journal, "inner", Box(0, 0, 100, 50));
  int innerResult = -1;
  OnStep(app, [&](int32_t tag) {
    if (tag == 0) {
      // Queued before the nested DoModal, which does not return until inner has ended. The loop of
      // inner takes this step.
      PostStep(app, 1);
      innerResult = app.DoModal(&inner);
      EXPECT_EQ(app.GetTopModal(), &outer);
      EXPECT_EQ(app.GetActive(), &outer);
      app.EndModal(&outer, ModalWnd::RESULT_OK);
      return;
    }
    EXPECT_EQ(app.GetTopModal(), &inner);
    // Ignored, because outer is not on top. Its later result of RESULT_OK shows that this one was
    // not kept.
    app.EndModal(&outer, ModalWnd::RESULT_CANCEL);
    EXPECT_TRUE(app.IsModal(&outer));
    // Taking a running dialog out of the tree is a programming error, reported and done.
    testing_support::AssertCapture asserts;
    // The assertion is reported but the removal still happens, so inner has no parent while its
    // loop runs on. Ending it afterwards reports nothing more.
    app.RemoveChild(&inner);
    EXPECT_EQ(asserts.Expressions(), std::vector<std::string>{"!IsModal( RT_DYNCAST( wnd, ModalWnd ) )"});
    EXPECT_EQ(inner.GetParentWnd(), nullptr);
    app.EndModal(&inner, ModalWnd::RESULT_NO);
    EXPECT_EQ(asserts.Expressions().size(), 1u);
  });
  PostStep(app);
  EXPECT_EQ(app.DoModal(&outer), ModalWnd::RESULT_OK);
  EXPECT_EQ(innerResult, ModalWnd::RESULT_NO);
  // A dialog that had a parent keeps it.
  EXPECT_EQ(outer.GetParentWnd(), owner);
  EXPECT_EQ(inner.GetParentWnd(), nullptr);
  // The dialog is on the stack, so the test takes it out of its owner before the two are
  // destroyed.
  owner->RemoveChild(&outer);
}

TEST(ModalWndTest, DestroyedDialogsEndTheirLoopsWithResultZero) {
  // Covers the whole test: deleting a running dialog, unlike removing it, must report no
  // assertion.
  testing_support::AssertCapture asserts;
  Journal journal;
  UiTestApp app;
  // The running dialog destroyed by a step of its own loop.
  auto* doomed = new ProbeDialog(&journal, "doomed", Box(0, 0, 100, 100));
  OnStep(app, [&](int32_t) { delete doomed; });
  PostStep(app);
  EXPECT_EQ(app.DoModal(doomed), 0);
  EXPECT_FALSE(app.HasModal());

  // A dialog destroyed while another runs above it: its loop ends once the top one ends.
  auto* lower = new ProbeDialog(&journal, "lower", Box(0, 0, 100, 100));
  ProbeDialog upper(&journal, "upper", Box(0, 0, 50, 50));
  int upperResult = -1;
  bool lowerLoopGoesOn = false;
  // Step 0 runs in the loop of lower and opens upper. Step 1 deletes lower and ends upper, which
  // brings control back into step 0, where step 2 is queued. The loop of lower must end before it
  // takes that step, so the flag stays false.
  OnStep(app, [&](int32_t tag) {
    if (tag == 0) {
      PostStep(app, 1);
      upperResult = app.DoModal(&upper);
      PostStep(app, 2);
      return;
    }
    if (tag == 1) {
      delete lower;
      EXPECT_EQ(app.GetTopModal(), &upper);
      app.EndModal(&upper, ModalWnd::RESULT_OK);
      return;
    }
    lowerLoopGoesOn = true;
  });
  PostStep(app);
  EXPECT_EQ(app.DoModal(lower), 0);
  EXPECT_EQ(upperResult, ModalWnd::RESULT_OK);
  EXPECT_FALSE(lowerLoopGoesOn);
  EXPECT_FALSE(app.HasModal());
  EXPECT_EQ(app.GetActive(), &app);
  EXPECT_TRUE(asserts.Expressions().empty());
}

TEST(ModalWndTest, QuitEndsNestedModalLoopsAtAnyDepth) {
  Journal journal;
  {
  UiTestApp app;
  ProbeDialog first(&journal, "first", Box(0, 0, 300, 300));
  ProbeDialog second(&journal, "second", Box(0, 0, 200, 200));
  ProbeDialog third(&journal, "third", Box(0, 0, 100, 100));
  // Filled from the innermost loop outwards, as each DoModal returns.
  std::vector<int> results;
  OnStep(app, [&](int32_t tag) {
    if (tag == 0) {
      PostStep(app, 1);
      results.push_back(app.DoModal(&second));
      return;
    }
    if (tag == 1) {
      PostStep(app, 2);
      results.push_back(app.DoModal(&third));
      return;
    }
    // Posted from the third loop, so one quit has to unwind all three.
    app.PostEvent(AE_QUIT, 0, 0, 0, 0);
  });
  PostStep(app);
  results.push_back(app.DoModal(&first));
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(app.IsQuitting());
  EXPECT_FALSE(app.HasModal());
  EXPECT_EQ(app.m_childCount, 0);
  // A dialog opened after the quit ends at once.
  EXPECT_EQ(app.DoModal(&first), 0);
  EXPECT_EQ(app.Run(), 1);
  }

  // Closing all dialogs at once answers each of them 0.
  UiTestApp other;
  ProbeDialog a(&journal, "a", Box(0, 0, 10, 10));
  ProbeDialog b(&journal, "b", Box(0, 0, 10, 10));
  int resultOfB = -1;
  OnStep(other, [&](int32_t tag) {
    if (tag == 0) {
      PostStep(other, 1);
      resultOfB = other.DoModal(&b);
      return;
    }
    // Called from the loop of b, this has to end the loop of a below it too.
    other.CloseAllModals();
  });
  PostStep(other);
  EXPECT_EQ(other.DoModal(&a), 0);
  EXPECT_EQ(resultOfB, 0);
}

}  // namespace
