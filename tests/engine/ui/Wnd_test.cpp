/*
 * Checks a single window and the tree it forms with its children: defaults, properties,
 * coordinates, tab order, fitting and tooltips. Most tests create a UiTestApp first, because it
 * serves as the window station that gives the strings, the screen size and the mouse position.
 * Windows are then built by hand and called directly, mostly without going through the event ring.
 * A window added to a parent belongs to it, while one that hangs nowhere has to be deleted by the
 * test.
 */
#include "engine/ui/Wnd.h"

#include <gtest/gtest.h>

#include <set>

#include "UiTestApp.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ModalWnd.h"
#include "engine/ui/WndStation.h"
#include "support/EngineTest.h"

namespace {

using ui_test::UiTestApp;

CRect WndBox(float x, float y, float w, float h) { return CRect(x, y, x + w, y + h); }

// A style of 0 would not give a window without styles, since Create then keeps the default one.
Wnd* AddWnd(Wnd* parent, const CRect& rect, uint32_t style = WND_VISIBLE, int32_t id = 0) {
  auto* wnd = new Wnd();
  wnd->Create(CStrW(), style, rect, id);
  parent->AddChild(wnd);
  return wnd;
}

TEST(WndTest, ANewWindowHasTheDefaultsAndCreateAndItsPropertySetWhatTheyAreGiven) {
  UiTestApp app;
  // Loads the default strings so that ^ok^ in the caption below can be resolved.
  app.SetDefaultStrings();
  Wnd wnd;
  EXPECT_EQ(wnd.m_style, 0x20Cu);
  EXPECT_FALSE(wnd.IsCreated());
  EXPECT_EQ(wnd.m_captionColor, CStrW(u"@ffffffff"));
  EXPECT_EQ(wnd.m_paneName, CStr("defaultWnd"));
  EXPECT_EQ(wnd.m_tipTimer, -1);
  EXPECT_EQ(wnd.m_order, -1);
  EXPECT_EQ(wnd.m_backImage, -1);
  EXPECT_EQ(wnd.m_paneFlags, 7);
  EXPECT_EQ(wnd.m_wrap, 2);
  EXPECT_STREQ(wnd.GetClassName(), "Wnd");

  // Style 0 keeps the current style; captions have their ^key^ references expanded.
  EXPECT_EQ(wnd.Create(u"^ok^ then ^nokey^ and ^", 0, WndBox(1, 2, 3, 4), 17), 1u);
  EXPECT_TRUE(wnd.IsCreated());
  EXPECT_EQ(wnd.m_style, 0x20Cu);
  EXPECT_EQ(wnd.GetCaption(), CStrW(u"Ok then nokeyMISSING! and ^"));
  EXPECT_FLOAT_EQ(wnd.GetRect().w, 3.0f);
  EXPECT_EQ(wnd.m_id, 17);
  // A style other than 0 replaces the whole style and is not added to it, so the default bits are
  // gone.
  wnd.Create(CStrW(), WND_VISIBLE, CRect(), 0);
  EXPECT_EQ(wnd.m_style, static_cast<uint32_t>(WND_VISIBLE));

  ModalWnd dialog;
  EXPECT_EQ(dialog.m_style, 0x420Cu);
  EXPECT_STREQ(dialog.GetClassName(), "ModalWnd");
  EXPECT_STREQ(app.GetClassName(), "Wnd");
  EXPECT_STREQ(app.GetStationClass()->m_name, "WndStation");
  EXPECT_EQ(GetWndStation(), &app);
  EXPECT_EQ(app.GetHover(), &app);
  EXPECT_EQ(app.GetFocus(), &app);
  EXPECT_EQ(app.GetActive(), &app);
  EXPECT_EQ(app.m_style, static_cast<uint32_t>(WND_NODRAW));
  EXPECT_FLOAT_EQ(app.GetRect().w, 1024.0f);
  EXPECT_FLOAT_EQ(app.GetRect().h, 768.0f);

  // The tip is the window's one property.
  EXPECT_EQ(wnd.SetProperty(WND_PROP_TIP, u"Tip"), 1);
  EXPECT_EQ(wnd.m_tipText, CStrW(u"Tip"));
  CStrW out;
  EXPECT_EQ(wnd.GetProperty(WND_PROP_TIP, &out), 1);
  EXPECT_EQ(out, CStrW(u"Tip"));
  // Null clears the tip and still counts as success; only an unknown property id answers 0.
  EXPECT_EQ(wnd.SetProperty(WND_PROP_TIP, nullptr), 1);
  EXPECT_TRUE(wnd.m_tipText.empty());
  EXPECT_EQ(wnd.SetProperty(0x4001, u"x"), 0);
  EXPECT_EQ(wnd.GetProperty(0x4001, &out), 0);
  std::set<int> ids;
  EXPECT_EQ(wnd.EnumProperties(&ids), 1);
  EXPECT_EQ(ids, std::set<int>{WND_PROP_TIP});
}

TEST(WndTest, TheTreeKeepsItsListsWholeAndCoordinatesFollowTheAncestors) {
  UiTestApp app;
  Wnd* a = AddWnd(&app, WndBox(100, 50, 300, 300), WND_VISIBLE, 1);
  Wnd* b = AddWnd(a, WndBox(10, 20, 100, 100), WND_VISIBLE, 2);
  Wnd* c = AddWnd(b, WndBox(1, 2, 10, 10), WND_VISIBLE, 3);
  b->m_name = "b";

  // Each ancestor adds its own position: 5 + 1 + 10 + 100 is 116 across, and 5 + 2 + 20 + 50 is 77
  // down.
  const CVector2 screen = c->LocalToScreen(CVector2(5, 5));
  EXPECT_FLOAT_EQ(screen.x, 116.0f);
  EXPECT_FLOAT_EQ(screen.y, 77.0f);
  const CVector2 local = c->ScreenToLocal(screen);
  EXPECT_FLOAT_EQ(local.x, 5.0f);
  EXPECT_FLOAT_EQ(local.y, 5.0f);
  // The corners 2,3 and 7,8 give a size of 5 by 5. Only the position is moved to the screen; the
  // size stays.
  const CRect rect = b->RectToScreen(CRect(2, 3, 7, 8));
  EXPECT_FLOAT_EQ(rect.x, 112.0f);
  EXPECT_FLOAT_EQ(rect.y, 73.0f);
  EXPECT_FLOAT_EQ(rect.w, 5.0f);
  EXPECT_EQ(a->FindChildById(2), b);
  // Window 3 is a child of b, and the search looks only at direct children.
  EXPECT_EQ(a->FindChildById(3), nullptr);
  EXPECT_EQ(a->FindChildByName("b"), b);
  EXPECT_EQ(a->FindChildByName("B"), nullptr);

  // Collects the failed asserts of the calls below, which are wrong on purpose, so that the test
  // can count them.
  testing_support::AssertCapture asserts;
  // Only windows can be children; a window cannot hang below itself.
  auto* plain = new Object();
  EXPECT_EQ(a->AddChild(plain), 0);
  // A refused child does not change hands, so the test still has to delete it.
  delete plain;
  EXPECT_EQ(c->AddChild(a), 0);
  // Removing a window that is not a child leaves both lists as they were.
  EXPECT_EQ(a->RemoveChild(c), 0);
  EXPECT_EQ(b->GetFirstChildWnd(), c);
  EXPECT_EQ(a->m_childCount, 1);
  EXPECT_FALSE(a->IsDirectChild(nullptr));
  // The four come from the two refused additions, the refused removal and the question about a
  // null child.
  EXPECT_EQ(asserts.Expressions().size(), 4u);
  EXPECT_TRUE(asserts.Saw("w"));

  // Adding a window that hangs elsewhere moves it.
  EXPECT_EQ(a->AddChild(c), 1);
  EXPECT_EQ(b->m_childCount, 0);
  EXPECT_EQ(b->GetFirstChildWnd(), nullptr);
  EXPECT_EQ(a->m_childCount, 2);
  EXPECT_EQ(c->GetParentWnd(), a);

  // A clone copies the layout and the children, but is a window of its own.
  a->m_caption = u"caption";
  auto* copy = static_cast<Wnd*>(a->Clone());
  EXPECT_NE(copy->GetHandle(), a->GetHandle());
  EXPECT_EQ(Wnd::FromHandle(copy->GetHandle()), copy);
  EXPECT_EQ(copy->GetParentWnd(), nullptr);
  EXPECT_EQ(copy->m_childCount, 2);
  EXPECT_FLOAT_EQ(copy->m_rect.w, 300.0f);
  EXPECT_EQ(copy->m_id, 1);
  EXPECT_TRUE(copy->m_caption.empty());
  // The copy has no parent that would delete it.
  delete copy;
}

struct TabCase {
  const char* name;
  int fromOrder;  // -1: from no window
  bool backwards;
  int expectedOrder;  // -1: none
};

TEST(WndTest, NextInTabOrderWrapsAtBothEnds) {
  Wnd parent;
  // Added out of sequence, so that the order number and not the place in the child list has to
  // decide.
  for (int order : {2, 0, 1}) {
    Wnd* control = AddWnd(&parent, CRect(), WND_VISIBLE | WND_TABSTOP);
    control->m_order = order;
  }
  // Not a tab stop: never chosen, and its order does not count.
  AddWnd(&parent, CRect(), WND_VISIBLE)->m_order = 7;
  const TabCase cases[] = {
      {"from nothing", -1, false, 0}, {"forward", 0, false, 1},         {"forward wraps", 2, false, 0},
      {"backward", 2, true, 1},       {"backward wraps", 0, true, 2},  {"past the end", 5, false, 0},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.name);
    // This window is not a child of parent, so its order number is all the search can go by. That
    // is how a start of 5, which no tab stop has, can be tried: nothing follows it, so the search
    // wraps to 0.
    Wnd from;
    from.m_order = c.fromOrder;
    Wnd* next = parent.NextInTabOrder(c.fromOrder < 0 ? nullptr : &from, c.backwards);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_order, c.expectedOrder);
  }
  Wnd empty;
  // A window whose only child is no tab stop has nothing to offer, and the answer is null.
  AddWnd(&empty, CRect(), WND_VISIBLE)->m_order = 0;
  EXPECT_EQ(empty.NextInTabOrder(nullptr, false), nullptr);
}

TEST(WndTest, FittingToChildrenMovesThemInAndGrowsByACorner) {
  UiTestApp app;
  Wnd wnd;
  wnd.m_rect = WndBox(5, 6, 1, 1);
  // With no children the window gets just the border of 32 by 32.
  wnd.FitToChildren();
  EXPECT_FLOAT_EQ(wnd.m_rect.w, 32.0f);
  EXPECT_FLOAT_EQ(wnd.m_rect.h, 32.0f);
  Wnd* a = AddWnd(&wnd, WndBox(0, 0, 100, 20));
  AddWnd(&wnd, WndBox(10, 30, 50, 40));
  // The children together cover 100 by 70, from 0,0 to 100,70, and 32 is added each way, giving
  // 132 by 102. The window keeps its own position while the children move in by 8.
  wnd.FitToChildren();
  EXPECT_FLOAT_EQ(wnd.m_rect.x, 5.0f);
  EXPECT_FLOAT_EQ(wnd.m_rect.w, 132.0f);
  EXPECT_FLOAT_EQ(wnd.m_rect.h, 102.0f);
  EXPECT_FLOAT_EQ(a->m_rect.x, 8.0f);
  EXPECT_FLOAT_EQ(a->m_rect.y, 8.0f);
  // The caption is empty, so what remains is the margin of 5 each way.
  wnd.FitToCaption(GfxServer::FONT_WND, 100);
  EXPECT_FLOAT_EQ(wnd.m_rect.w, 5.0f);
  EXPECT_FLOAT_EQ(wnd.m_rect.h, 5.0f);
}

TEST(WndTest, TheTipTimerArmsOnEnterShowsAndHides) {
  UiTestApp app;
  Wnd* wnd = AddWnd(&app, WndBox(0, 0, 100, 100));
  wnd->m_tipText = u"Tip";
  Wnd orphan;
  orphan.m_tipText = u"Tip";
  // A window that hangs nowhere does not arm its timer, even though it has a tip text.
  orphan.OnMouseEnter();
  EXPECT_EQ(orphan.m_tipTimer, -1);

  wnd->OnMouseEnter();
  EXPECT_EQ(wnd->m_tipTimer, 500);
  // One millisecond is left after this step, so there is no tip yet.
  wnd->Update(0, 499);
  EXPECT_EQ(wnd->m_tipWnd, nullptr);
  // The step overshoots by 99, but that is not taken off the display time: the timer starts again
  // at the full 3000.
  wnd->Update(0, 100);
  ASSERT_NE(wnd->m_tipWnd, nullptr);
  EXPECT_EQ(wnd->m_tipWnd->m_paneName, CStr("wnd3"));
  EXPECT_EQ(wnd->m_tipTimer, 3000);
  // The timer has run out, but the events are never pumped here, so the tip window stays until the
  // mouse leaves.
  wnd->Update(0, 5000);
  EXPECT_EQ(wnd->m_tipTimer, -1);
  // A tip window the station never showed goes with the mouse.
  wnd->OnMouseLeave();
  EXPECT_EQ(wnd->m_tipWnd, nullptr);
  EXPECT_FALSE(wnd->m_hovered);
}

struct TipPlacementCase {
  const char* name;
  float mouseX, mouseY;
  float x, y;
};

TEST(WndTest, TooltipsOpenBelowTheMouseAndStayOnTheScreen) {
  UiTestApp app;
  Wnd wnd;
  wnd.m_tipText = u"Tip";
  // No fonts are loaded: the text measures 0 by 0 and the tip is 37 by 13.
  const TipPlacementCase cases[] = {
      {"centred under the mouse", 500, 300, 481.5f, 300},
      {"pulled in from the right", 1020, 300, 987, 300},
      {"pulled up from the bottom", 500, 760, 481.5f, 755},
      {"left edge wins over the right", -30, -5, 0, 0},
  };
  for (const TipPlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    app.SetMousePos(c.mouseX, c.mouseY);
    Wnd* tip = wnd.CreateTooltipWindow();
    EXPECT_FLOAT_EQ(tip->m_rect.w, 37.0f);
    EXPECT_FLOAT_EQ(tip->m_rect.h, 13.0f);
    EXPECT_FLOAT_EQ(tip->m_rect.x, c.x);
    EXPECT_FLOAT_EQ(tip->m_rect.y, c.y);
    EXPECT_EQ(tip->m_style, 0xF00u);
    EXPECT_EQ(tip->m_font, GfxServer::FONT_TOOLTIP);
    // The tip is only created here and never added to the station, so it has to be deleted in each
    // round.
    delete tip;
  }
}

}  // namespace
