/*
 * Drives the window station with hand-made mouse, key and drawing calls and checks which windows
 * hear of them. The tests build a small tree of probe windows below the application, which is
 * itself the station, feed it events and compare the shared journal with the expected sequence.
 * What is passed on to the game is collected separately in m_userEvents. Hover, focus, capture and
 * activation are state of the station, so the tests also check that it lets go of windows that
 * leave the tree. Posted commands and tooltip changes take effect only when the event ring is
 * pumped.
 */
#include "engine/ui/WndStation.h"

#include <gtest/gtest.h>

#include <memory>

#include "UiTestApp.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using ui_test::Filter;
using ui_test::Journal;
using ui_test::ProbeWnd;
using ui_test::UiTestApp;

// CRect is built from two corners, while the tests think in position and size, so the far corner
// is worked out here.
CRect StationBox(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }

// Windows are owned by their parents; the test keeps plain pointers.
ProbeWnd* Add(Wnd* parent, Journal* journal, const char* name, const CRect& rect, uint32_t style = WND_VISIBLE) {
  // The child added first is the front one, so the order of these calls decides which of two
  // overlapping windows is hit and which is drawn last.
  auto* wnd = new ProbeWnd(journal, name, rect, style);
  parent->AddChild(wnd);
  return wnd;
}

// ---- Mouse routing ----

struct HitCase {
  const char* name;
  int x;
  int y;
  const char* expected;  // the journal entry, or null when the station itself is the target
};

TEST(WndStationMouseTest, ButtonsGoToTheDeepestFrontMostVisibleTargetInItsCoordinates) {
  // Declared before the application so that it is destroyed after it: the probes hold a pointer to
  // the journal as long as they live. The other tests here keep the same order.
  Journal journal;
  UiTestApp app;
  ProbeWnd* front = Add(&app, &journal, "front", StationBox(100, 100, 200, 200));
  Add(front, &journal, "inner", StationBox(10, 10, 50, 50));
  Add(&app, &journal, "back", StationBox(150, 150, 200, 200));
  Add(&app, &journal, "hidden", StationBox(0, 0, 50, 50), 0);
  ProbeWnd* disabled = Add(&app, &journal, "disabled", StationBox(400, 0, 100, 100), WND_VISIBLE | WND_DISABLED);
  Add(disabled, &journal, "live", StationBox(10, 10, 20, 20));
  Add(&app, &journal, "glass", StationBox(600, 0, 100, 100), WND_VISIBLE | WND_TRANSPARENT);
  Add(&app, &journal, "under", StationBox(600, 0, 50, 50));

  // Points are reported in the coordinates of the target. For 115,115 the front window starts at
  // 100,100 and inner at 10,10 inside it, so inner sees 5,5. The point 300,300 is just past front,
  // which covers 100 up to but not including 300, and so falls to back at 150,150.
  const HitCase cases[] = {
      {"nested child", 115, 115, "inner.R1(5,5)"},
      {"overlap: the first child is in front", 250, 250, "front.R1(150,150)"},
      {"right edge is outside", 300, 300, "back.R1(150,150)"},
      {"hidden window is skipped", 10, 10, nullptr},
      {"disabled window lets the point fall through", 450, 50, nullptr},
      {"child of a disabled window is a target", 415, 15, "live.R1(5,5)"},
      {"transparent window lets a later sibling take it", 610, 10, "under.R1(10,10)"},
      {"transparent window alone", 680, 80, nullptr},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one application, so both records are emptied before each press.
    journal.clear();
    app.m_userEvents.clear();
    app.Mouse(AE_RBUTTON, c.x, c.y, 1);
    const Journal buttons = Filter(journal, "");
    Journal expected;
    if (c.expected) expected.push_back(c.expected);
    Journal seen;
    for (const std::string& entry : buttons) {
      // Keeps only the presses; any other call the event causes is not what this test compares.
      if (entry.find(".R1") != std::string::npos) seen.push_back(entry);
    }
    EXPECT_EQ(seen, expected);
    // The station's own target also reaches the game.
    EXPECT_EQ(app.UserTypes(), c.expected ? std::vector<int32_t>{} : std::vector<int32_t>{AE_RBUTTON});
    EXPECT_FLOAT_EQ(app.GetMousePos().x, static_cast<float>(c.x));
  }
}

TEST(WndStationMouseTest, TheGameHearsOfMovesOverWindowsAsWindowMovesAndWheelStepsAreSigned) {
  Journal journal;
  UiTestApp app;
  Add(&app, &journal, "a", StationBox(0, 0, 100, 100));
  // The first point lies on the window and the second on bare station, which is why the game gets
  // two different event types.
  app.Mouse(AE_MOUSEMOVE, 10, 20);
  app.Mouse(AE_MOUSEMOVE, 500, 500);
  EXPECT_EQ(app.UserTypes(), (std::vector<int32_t>{AE_WNDMOUSEMOVE, AE_MOUSEMOVE}));
  // The step count is carried as a signed number, so scrolling the other way arrives as -2 and not
  // as a large positive value.
  app.Mouse(AE_WHEEL, 10, 20, -2);
  EXPECT_EQ(Filter(journal, "a.Wheel"), Journal{"a.Wheel-2(10,20)"});
  // A window's button handler decides the result; only moves are reported to the game.
  app.m_userEvents.clear();
  EXPECT_EQ(app.Mouse(AE_RBUTTON, 10, 20, 1), 1);
  EXPECT_TRUE(app.m_userEvents.empty());
}

// ---- Keys ----

TEST(WndStationKeyTest, KeysClimbTheFocusChainAndOnlyReachTheGameWithoutAFocusedWindow) {
  Journal journal;
  UiTestApp app;
  ProbeWnd* panel = Add(&app, &journal, "panel", StationBox(0, 0, 300, 300));
  ProbeWnd* group = Add(panel, &journal, "group", StationBox(0, 0, 200, 200));
  ProbeWnd* field = Add(group, &journal, "field", StationBox(0, 0, 100, 100));
  group->m_takesKey = 'A';
  app.SetFocus(field);
  EXPECT_EQ(app.GetFocus(), field);
  journal.clear();

  // The key goes to the focused field first and then up to group, which answers 7. That ends the
  // walk, so panel never hears of it, and 7 becomes the result of the whole event.
  EXPECT_EQ(app.Key(AE_KEYDOWN, 'A'), 7);
  EXPECT_EQ(Filter(journal, ""), (Journal{"field.Key65down", "group.Key65down"}));
  journal.clear();
  // Nobody takes this key, so it passes all three windows and the result is 0.
  EXPECT_EQ(app.Key(AE_KEYDOWN, 'B'), 0);
  EXPECT_EQ(Filter(journal, ""), (Journal{"field.Key66down", "group.Key66down", "panel.Key66down"}));
  // A key no window took is not the game's while a window has the focus.
  EXPECT_TRUE(app.m_userEvents.empty());

  // Passing to the parent does not take the key: the walk still offers it to the parent.
  field->m_style |= WND_PASSTOPARENT;
  journal.clear();
  app.Key(AE_KEYUP, 'C');
  // Group is called twice: once by the field, whose style hands the key on, and once by the
  // station's own walk. Panel is called once because group does not have that style.
  EXPECT_EQ(Filter(journal, ""), (Journal{"field.Key67up", "group.Key67up", "group.Key67up", "panel.Key67up"}));

  // No focused window means that the station itself has the focus, and from then on keys go to the
  // game.
  app.SetFocus(nullptr);
  EXPECT_EQ(app.GetFocus(), &app);
  journal.clear();
  EXPECT_EQ(app.Key(AE_KEYDOWN, Wnd::KEY_ESCAPE, 1), 1);
  EXPECT_TRUE(journal.empty());
  ASSERT_EQ(app.m_userEvents.size(), 1u);
  EXPECT_EQ(app.m_userEvents[0].type, AE_KEYDOWN);
}

// ---- Hover, capture, focus, activation ----

TEST(WndStationStateTest, HoverCaptureFocusAndActivationChangeWithTheirNotifications) {
  Journal journal;
  UiTestApp app;
  ProbeWnd* a = Add(&app, &journal, "a", StationBox(0, 0, 100, 100), WND_VISIBLE | WND_TAKEFOCUS);
  ProbeWnd* b = Add(&app, &journal, "b", StationBox(200, 0, 100, 100));
  ProbeWnd* b1 = Add(b, &journal, "b1", StationBox(0, 0, 10, 10));

  app.Mouse(AE_MOUSEMOVE, 10, 10);
  app.Mouse(AE_MOUSEMOVE, 250, 50);
  app.Mouse(AE_MOUSEMOVE, 500, 500);
  // The old window gets its Leave before the new one gets its Enter. The point 250,50 is 50,50
  // inside b and misses b1, which covers only the first 10 by 10.
  EXPECT_EQ(Filter(journal, ""), (Journal{"a.Enter", "a.Move(10,10)", "a.Leave", "b.Enter", "b.Move(50,50)",
                                          "b.Leave"}));
  EXPECT_EQ(app.GetHover(), &app);

  // With the capture every mouse event goes to the capturing window, wherever the mouse is.
  EXPECT_EQ(app.SetCapture(a), nullptr);
  journal.clear();
  app.Mouse(AE_MOUSEMOVE, 250, 50);
  app.Mouse(AE_RBUTTON, 250, 50, 1);
  // The point lies over b, but b gets nothing. The coordinates are still relative to a, which
  // stands at 0,0, and so show the mouse far outside it.
  EXPECT_EQ(Filter(journal, ""), (Journal{"a.Enter", "a.Move(250,50)", "a.R1(250,50)"}));
  EXPECT_EQ(app.SetCapture(nullptr), a);

  journal.clear();
  app.SetFocus(b);
  app.SetFocus(b1);
  // The old window loses the focus before the new one receives it.
  EXPECT_EQ(Filter(journal, ""), (Journal{"b.SetFocus", "b.KillFocus", "b1.SetFocus"}));
  EXPECT_TRUE(b1->m_hasFocus);
  EXPECT_FALSE(b->m_hasFocus);

  // Activating a window that takes the focus gives it the focus and brings it to the front;
  // leaving it hands the focus back to the station.
  journal.clear();
  EXPECT_EQ(app.Activate(b1), 1);
  // Activating b1 raises b, the ancestor that is a direct child of the station. Before this a was
  // in front, as it was added first.
  EXPECT_EQ(app.GetFirstChildWnd(), b);
  // Activating the window that is already active changes nothing and answers 0, so b1 has a single
  // Activate in the journal.
  EXPECT_EQ(app.Activate(b1), 0);
  EXPECT_EQ(app.Activate(a), 1);
  EXPECT_EQ(app.GetFocus(), a);
  EXPECT_EQ(app.GetFirstChildWnd(), a);
  EXPECT_EQ(app.Activate(nullptr), 1);
  EXPECT_EQ(app.GetActive(), &app);
  EXPECT_EQ(app.GetFocus(), &app);
  EXPECT_EQ(Filter(journal, ""), (Journal{"b1.Activate", "b1.Deactivate", "b1.KillFocus", "a.SetFocus", "a.Activate",
                                          "a.Deactivate", "a.KillFocus"}));
}

// ---- Dragging ----

struct DragCase {
  const char* name;
  uint32_t style;
  int pressX, pressY;
  int moveX, moveY;
  CVector2 expected;  // position in the parent after the release
};

// The window starts at 110,110 and is grabbed at 120,120, so the mouse holds it 10,10 from its
// corner. Moving to 170,140 puts the corner at 160,130. With drag inside, a window of 50 in a
// parent of 300 can stand from 0 to 250, so a corner at 690 becomes 250 and one at -110 becomes 0.
TEST(WndStationDragTest, TheLeftButtonDragsAndDragInsideKeepsTheWindowInItsParent) {
  const DragCase cases[] = {
      {"free", WND_VISIBLE | WND_DRAGGABLE, 120, 120, 170, 140, CVector2(160, 130)},
      {"clamped left and bottom", WND_VISIBLE | WND_DRAGGABLE | WND_DRAGINSIDE, 120, 120, -100, 700,
       CVector2(0, 250)},
      {"clamped right and top", WND_VISIBLE | WND_DRAGGABLE | WND_DRAGINSIDE, 120, 120, 700, -50, CVector2(250, 0)},
      {"not draggable", WND_VISIBLE, 120, 120, 170, 140, CVector2(110, 110)},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    UiTestApp app;
    ProbeWnd* parent = Add(&app, &journal, "parent", StationBox(0, 0, 300, 300));
    ProbeWnd* wnd = Add(parent, &journal, "wnd", StationBox(110, 110, 50, 50), c.style);
    app.Mouse(AE_LBUTTON, c.pressX, c.pressY, 1);
    const bool draggable = (c.style & WND_DRAGGABLE) != 0;
    EXPECT_EQ(app.GetCapture(), draggable ? wnd : nullptr);
    app.Mouse(AE_MOUSEMOVE, c.moveX, c.moveY);
    // The release is sent at the grabbed spot of the window where it now stands, so that the
    // release itself asks for no further movement, even after clamping.
    const CVector2 grabbed = wnd->LocalToScreen(CVector2(10, 10));
    app.Mouse(AE_LBUTTON, static_cast<int>(grabbed.x), static_cast<int>(grabbed.y), 0);
    EXPECT_EQ(app.GetCapture(), nullptr);
    EXPECT_EQ(wnd->m_dragging, 0);
    EXPECT_FLOAT_EQ(wnd->m_rect.x, c.expected.x);
    EXPECT_FLOAT_EQ(wnd->m_rect.y, c.expected.y);
  }
}

TEST(WndStationDragTest, ADragThatLosesTheCaptureGoesBackToWhereItStarted) {
  Journal journal;
  UiTestApp app;
  ProbeWnd* wnd = Add(&app, &journal, "wnd", StationBox(100, 100, 50, 50), WND_VISIBLE | WND_DRAGGABLE);
  app.Mouse(AE_LBUTTON, 110, 110, 1);
  app.Mouse(AE_MOUSEMOVE, 200, 200);
  EXPECT_FLOAT_EQ(wnd->m_rect.x, 190.0f);
  // Taking the capture away in mid-drag cancels the drag. The move that follows would put the
  // window at 220 if the drag were still running; instead it is found back at 100.
  app.SetCapture(nullptr);
  app.Mouse(AE_MOUSEMOVE, 230, 230);
  EXPECT_EQ(wnd->m_dragging, 0);
  EXPECT_FLOAT_EQ(wnd->m_rect.x, 100.0f);
  EXPECT_FLOAT_EQ(wnd->m_rect.y, 100.0f);
}

// ---- Windows leaving the tree ----

TEST(WndStationRemovalTest, RemovingASubtreeMovesFocusHoverCaptureAndActivationOutOfIt) {
  Journal journal;
  UiTestApp app;
  ProbeWnd* p = Add(&app, &journal, "p", StationBox(0, 0, 300, 300));
  ProbeWnd* q = Add(p, &journal, "q", StationBox(0, 0, 200, 200));
  ProbeWnd* r = Add(q, &journal, "r", StationBox(0, 0, 100, 100));
  // Puts all four states inside the subtree of q, some on q and some on r, so that the removal has
  // to clear each of them.
  app.Mouse(AE_MOUSEMOVE, 10, 10);
  ASSERT_EQ(app.GetHover(), r);
  app.SetFocus(r);
  app.SetCapture(q);
  app.Activate(r);
  journal.clear();

  // Hover and activation move to p, the nearest window left in the tree, while the focus goes to
  // the station and the capture is simply dropped. The windows are still alive here, so r hears of
  // its losses.
  p->RemoveChild(q);
  EXPECT_EQ(app.GetFocus(), &app);
  EXPECT_EQ(app.GetHover(), p);
  EXPECT_EQ(app.GetCapture(), nullptr);
  EXPECT_EQ(app.GetActive(), p);
  EXPECT_EQ(Filter(journal, "r."), (Journal{"r.Deactivate", "r.KillFocus", "r.Leave"}));
  EXPECT_FALSE(r->m_hasFocus);
  EXPECT_EQ(q->GetParentWnd(), nullptr);

  // A window destroyed while it hangs nowhere is forgotten as well.
  app.SetFocus(r);
  app.Activate(q);
  // Once removed, q belongs to the test, and deleting it also deletes its child r. The key and the
  // frame that follow would touch freed windows if the station still kept a pointer to either.
  delete q;
  EXPECT_EQ(app.GetFocus(), &app);
  EXPECT_EQ(app.GetActive(), &app);
  app.Key(AE_KEYDOWN, 'X');
  app.DrawAll();
}

TEST(WndStationRemovalTest, EventsNamingADestroyedWindowAreDropped) {
  Journal journal;
  UiTestApp app;
  ProbeWnd* sender = Add(&app, &journal, "sender", StationBox(0, 0, 10, 10));
  ProbeWnd* target = Add(&app, &journal, "target", StationBox(0, 0, 10, 10));
  sender->m_id = 42;
  // Posting only queues the command. It reaches the target in Pump, with the sender's id, 42, and
  // the posted parameter, 6.
  EXPECT_EQ(app.PostCommand(sender, target, 6), 1);
  app.Pump();
  EXPECT_EQ(Filter(journal, "target.Command"), Journal{"target.Command(sender,42,6)"});

  // The handle is taken while the window is alive, because after the delete it is the only way
  // left to ask about it.
  const WndHandle targetHandle = target->GetHandle();
  app.PostCommand(sender, target, 7);
  auto* dialog = new ModalWnd();
  app.AddChild(dialog);
  dialog->CloseModal(1);
  const WndHandle dialogHandle = dialog->GetHandle();
  app.PostEvent(AE_TOOLTIP_SHOW, targetHandle, 0, 0, 0);
  app.PostEvent(AE_TOOLTIP_HIDE, targetHandle, 0, 0, 0);
  // The queue now holds events that name both windows. Each event has to find its window by handle
  // when it is pumped, so a deleted one gives null and the event is dropped.
  delete target;
  delete dialog;
  EXPECT_EQ(Wnd::FromHandle(targetHandle), nullptr);
  EXPECT_EQ(Wnd::FromHandle(dialogHandle), nullptr);
  journal.clear();
  app.Pump();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(app.GetTipOwner(), nullptr);
  EXPECT_FALSE(app.HasModal());

  // Handles are not reused by the windows made next.
  Wnd fresh;
  EXPECT_NE(fresh.GetHandle(), targetHandle);
  EXPECT_NE(fresh.GetHandle(), dialogHandle);
}

// ---- Tooltips ----

void Frames(UiTestApp& app, int count) {
  // The timers advance while drawing, but showing and hiding a tip goes through posted events, so
  // the queue is pumped once after the last frame.
  for (int i = 0; i < count; ++i) app.DrawAll();
  app.Pump();
}

TEST(WndStationTooltipTest, ATipShowsHalfASecondAfterTheMouseEntersAndGoesThreeSecondsLater) {
  Journal journal;
  UiTestApp app;
  ProbeWnd* tipped = Add(&app, &journal, "tipped", StationBox(0, 0, 100, 100));
  ProbeWnd* other = Add(&app, &journal, "other", StationBox(200, 0, 100, 100));
  tipped->m_tipText = u"Hello";
  other->m_tipText = u"Other";
  // Each frame now counts as 100 milliseconds: 5 frames make the delay of 500 and 30 frames the
  // 3000 for which the tip stays.
  g_Kernel->GetTimer()->m_realFrameTime = 100;

  app.Mouse(AE_MOUSEMOVE, 50, 50);
  EXPECT_EQ(tipped->m_tipTimer, 500);
  Frames(app, 4);
  EXPECT_EQ(app.GetTipOwner(), nullptr);
  Frames(app, 1);
  ASSERT_EQ(app.GetTipOwner(), tipped);
  Wnd* tip = tipped->m_tipWnd;
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(app.GetFirstChildWnd(), tip);
  EXPECT_EQ(tip->GetCaption(), CStrW(u"Hello"));
  EXPECT_TRUE(tip->HasStyle(WND_TRANSPARENT));
  // The tip window does not take the mouse from the window under it.
  app.Mouse(AE_MOUSEMOVE, 51, 51);
  EXPECT_EQ(app.GetHover(), tipped);

  Frames(app, 29);
  EXPECT_EQ(app.GetTipOwner(), tipped);
  Frames(app, 1);
  EXPECT_EQ(app.GetTipOwner(), nullptr);
  EXPECT_EQ(tipped->m_tipWnd, nullptr);
  // Only the two test windows are left, so the hidden tip was removed from the station and not
  // just made invisible.
  EXPECT_EQ(app.m_childCount, 2);
  // Once hidden it stays hidden while the mouse stays.
  Frames(app, 50);
  EXPECT_EQ(app.GetTipOwner(), nullptr);

  // Leaving the owner drops its tip in the next frame; a second tip replaces the first.
  app.Mouse(AE_MOUSEMOVE, 500, 500);
  app.Mouse(AE_MOUSEMOVE, 50, 50);
  Frames(app, 5);
  ASSERT_EQ(app.GetTipOwner(), tipped);
  app.Mouse(AE_MOUSEMOVE, 250, 50);
  Frames(app, 1);
  EXPECT_EQ(tipped->m_tipWnd, nullptr);
  Frames(app, 5);
  EXPECT_EQ(app.GetTipOwner(), other);
  // Two windows and one tip: the first tip did not stay behind.
  EXPECT_EQ(app.m_childCount, 3);
}

// ---- Drawing ----

TEST(WndStationDrawTest, TheTreeDrawsBackToFrontClippedByEachParent) {
  // Declared before the application so that it outlives it, since the application is given a
  // pointer to it.
  FakeRenderer renderer;
  Journal journal;
  UiTestApp app;
  app.UseRenderer(&renderer);
  ProbeWnd* a = Add(&app, &journal, "A", StationBox(0, 0, 200, 200));
  Add(a, &journal, "A1", StationBox(180, 180, 50, 50));
  Add(a, &journal, "A2", StationBox(300, 0, 50, 50));
  Add(&app, &journal, "B", StationBox(100, 100, 200, 200));
  ProbeWnd* zero = Add(&app, &journal, "Z", StationBox(500, 500, 0, 0));
  Add(zero, &journal, "Z1", StationBox(10, 10, 20, 20));
  Add(&app, &journal, "H", StationBox(600, 0, 20, 20), 0);

  renderer.ClearCalls();
  EXPECT_EQ(app.DrawAll(), 1);
  Journal draws;
  for (const std::string& entry : journal) {
    if (entry.find(".Draw(") != std::string::npos) draws.push_back(entry);
  }
  // Later children are drawn first and a parent before its own children. Z has no area and is not
  // drawn, yet its child Z1 is, with its own full size as the clip. A1 reaches from 180 to 230 but
  // A ends at 200, so 20 by 20 is left. A2 lies wholly outside A and H is not visible, so neither
  // is drawn.
  EXPECT_EQ(draws, (Journal{"Z1.Draw(510,510 clip 510,510 20,20)", "B.Draw(100,100 clip 100,100 200,200)",
                                          "A.Draw(0,0 clip 0,0 200,200)", "A1.Draw(180,180 clip 180,180 20,20)"}));
  // Each render state pushed for the frame has to be popped again, or it would leak into whatever
  // is drawn next.
  EXPECT_EQ(renderer.StackDepth("ZbState"), 0);
  EXPECT_EQ(renderer.StackDepth("Blend"), 0);
  EXPECT_EQ(renderer.StackDepth("Lighting"), 0);
  ASSERT_FALSE(renderer.Calls().empty());
  EXPECT_EQ(renderer.Calls().front().name, "PushZbState");
}

}  // namespace
