// The item list on the headless application: which item is selected after removals, how far
// a selection scrolls the list to bring its item into view, which clicks select an item, and
// the wheel, the bar and the release notice of an empty or a short list.
#include "viskor/ui_game/ItemListWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/ScrollWnd.h"
#include "support/AppHarness.h"

namespace {

// Items of one window each, as high as the window.
class PlainList final : public ItemListWnd {
 public:
  // The same window fills slot 0 of the item, where MeasureItem and PlaceItem find it, and is a
  // child of the list. It needs its height before AppendItem, because that is the height the item
  // is measured by.
  void Add(float height) {
    auto* wnd = new Wnd();
    wnd->Create(CStrW(), WND_DEFAULT_STYLE, RectAt(0.0f, 0.0f, 100.0f, height), 0);
    ListItem item;
    item.windows[0] = wnd;
    AppendItem(item);
    AddChild(wnd);
  }

 protected:
  bool MeasureItem(int32_t index, CRect& rect) override {
    rect = RectAt(0.0f, 0.0f, 100.0f, GetItem(index).windows[0]->m_rect.h);
    return true;
  }
  bool PlaceItem(int32_t index, const CVector2& offset, const DrawContext&) override {
    // Only y changes; the list stacks its items downwards and hands over each one's offset.
    GetItem(index).windows[0]->m_rect.y = offset.y;
    return true;
  }
};

// The list's commands as its parent receives them.
class Owner final : public Wnd {
 public:
  int OnCommand(Wnd*, int32_t, int32_t param) override {
    // Keeps only the parameter, which is where the id of the list arrives.
    params.push_back(param);
    return 1;
  }
  std::vector<int32_t> params;
};

class ItemListWndTest : public ::testing::Test {
 protected:
  ItemListWndTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
  }
  ~ItemListWndTest() override {
    // The windows go before the application they were created under.
    m_owner.reset();
    m_app.reset();
  }

  // A list of count items of the height in a list 100 high.
  PlainList& MakeList(int count, float itemHeight, int32_t id = 0) {
    // Each call replaces the owner and the list in it, so a test must be done with one list before
    // it asks for the next.
    m_owner = std::make_unique<Owner>();
    m_owner->Create(CStrW(), WND_DEFAULT_STYLE, RectAt(0.0f, 0.0f, 400.0f, 400.0f), 0);
    auto* list = new PlainList();
    list->Create(CStrW(), 0, RectAt(10.0f, 10.0f, 200.0f, 100.0f), id);
    m_owner->AddChild(list);
    for (int i = 0; i < count; ++i) list->Add(itemHeight);
    // Places the items and sets the bar's range, which the tests read without drawing a frame
    // first.
    list->Layout();
    return *list;
  }
  int32_t BarPosition(const PlainList& list) const { return list.GetVBar()->GetPosition(); }
  // Handles what waits in the application's ring.
  void Pump() {
    // An event of the test's own that marks the end. Posted behind whatever is already waiting, it
    // ends the modal loop only after the earlier events were handled.
    constexpr int32_t kEnd = AE_USER + 0x7FFF;
    m_app->onUserEvent = [this](const AppEvent& event) {
      if (event.type != kEnd) return 0;
      m_app->EndModalLoop();
      return 1;
    };
    m_app->PostEvent(kEnd, 0, 0, 0, 0);
    m_app->RunModal();
    // The handler belongs to this call alone; later events must not run into it.
    m_app->onUserEvent = nullptr;
  }

  std::unique_ptr<testing_support::AppHarness> m_app;
  std::unique_ptr<Owner> m_owner;
};

TEST_F(ItemListWndTest, RemovalKeepsOrMovesTheSelection) {
  ASSERT_TRUE(m_app->Started());
  struct Case {
    const char* what;
    int count;
    int32_t selected;
    int32_t removed;
    int32_t selectedAfter;
  };
  // The selection is an index, not an item. Removing item 1 with 3 selected leaves 3, which is now
  // the former item 4. Removing the last of five selects the new last one, 3, even when 0 was
  // selected.
  const Case cases[] = {
      {"an earlier item goes: the index stays", 5, 3, 1, 3},
      {"the last item goes: the new last one", 5, 0, 4, 3},
      {"the selected last item goes", 5, 4, 4, 3},
      {"a later item goes", 5, 1, 3, 1},
      {"the only item goes: the index stays", 1, 0, 0, 0},
      {"an index outside the list changes nothing", 3, 2, 7, 2},
  };
  for (const Case& c : cases) {
    PlainList& list = MakeList(c.count, 10.0f);
    list.SelectItem(c.selected);
    list.RemoveItem(c.removed);
    EXPECT_EQ(list.GetSelected(), c.selectedAfter) << c.what;
    EXPECT_EQ(list.GetCount(), c.removed < c.count ? c.count - 1 : c.count) << c.what;
    // The items below the removed one move up.
    for (int32_t i = 0; i < list.GetCount(); ++i) EXPECT_FLOAT_EQ(list.GetItem(i).position.y, 10.0f * i) << c.what;
  }
}

TEST_F(ItemListWndTest, AnItemOutsideTheMiddleHalfScrollsToMidHeight) {
  ASSERT_TRUE(m_app->Started());
  // Items 10 high in a list 100 high: item n's top lies at 10 n.
  struct Case {
    const char* what;
    int32_t scrolledTo;
    int32_t selected;
    int32_t barAfter;
  };
  // Item 8 has its top at 80, so the list scrolls by 80 - 50 = 30. Item 11 in a list scrolled to
  // 100 shows from 10 to 20, and 110 - 50 = 60 brings its top to the middle. Item 39 would need
  // 390 - 50 = 340 but stops at the range.
  const Case cases[] = {
      {"top at 0.8 H: the top comes to mid-height", 0, 8, 30},
      {"top at 0.7 H: no scroll", 0, 7, 0},
      {"bottom at 0.2 H: scrolls", 100, 11, 60},
      {"bottom at 0.3 H: no scroll", 100, 12, 100},
      {"past the end: the bar clamps", 0, 39, 300},
  };
  for (const Case& c : cases) {
    PlainList& list = MakeList(40, 10.0f);
    // 40 items of 10 are 400 high, less the 100 the list shows.
    ASSERT_EQ(list.GetVBar()->GetRange(), 300);
    list.GetVBar()->SetPosition(c.scrolledTo);
    ASSERT_NEAR(BarPosition(list), c.scrolledTo, 1) << c.what;
    list.SelectItem(c.selected);
    EXPECT_NEAR(BarPosition(list), c.barAfter, 1) << c.what;
    EXPECT_EQ(list.GetSelected(), c.selected) << c.what;
  }
}

TEST_F(ItemListWndTest, TheTopLeftCornerSelectsTheRightAndBottomEdgesDoNot) {
  ASSERT_TRUE(m_app->Started());
  struct Case {
    const char* what;
    float x;
    float y;
    int32_t selected;
  };
  // Item 2 covers x 0 to the item width, y 40 to 60; the item width leaves room for the bar.
  PlainList& probe = MakeList(4, 20.0f);
  // The item width is known only once a list is laid out, so a first list is made just to read it
  // for the table.
  const float width = probe.GetItemWidth();
  ASSERT_GT(width, 100.0f);
  // An item includes its left and top edges but not its right and bottom ones, so y 60 belongs to
  // item 3 alone. The four items end at 80, and a click at 95 hits none.
  const Case cases[] = {
      {"the top-left corner", 0.0f, 40.0f, 2},
      {"inside", width - 1.0f, 59.0f, 2},
      {"the right edge", width, 50.0f, 0},
      {"the bottom edge is the next item's top", 5.0f, 60.0f, 3},
      {"below every item", 5.0f, 95.0f, 0},
  };
  for (const Case& c : cases) {
    // A fresh list starts with item 0 selected, so a 0 in the table means the click selected
    // nothing.
    PlainList& list = MakeList(4, 20.0f);
    ASSERT_EQ(list.GetSelected(), 0);
    list.OnLButton(1, CVector2(c.x, c.y));
    EXPECT_EQ(list.GetSelected(), c.selected) << c.what;
  }
}

TEST_F(ItemListWndTest, WheelStepsAndBarOfShortAndEmptyLists) {
  ASSERT_TRUE(m_app->Started());
  PlainList& empty = MakeList(0, 10.0f, 77);
  empty.OnMouseWheel(-1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(empty.GetSelected(), 0);
  EXPECT_TRUE(empty.GetVBar()->HasStyle(WND_DISABLED)) << "nothing to scroll";
  empty.OnLButton(0, CVector2(5.0f, 5.0f));
  // The release posts its notice instead of calling the parent directly, so the owner has it only
  // after the ring is worked off.
  Pump();
  EXPECT_EQ(m_owner->params, std::vector<int32_t>{77}) << "the release still posts the list's id";

  PlainList& fits = MakeList(10, 10.0f);
  // The bar needs items higher than the list: 10 x 10 = 100 just fits, 11 x 10 = 110 does not.
  EXPECT_TRUE(fits.GetVBar()->HasStyle(WND_DISABLED)) << "items 100 high in a list 100 high";
  PlainList& longer = MakeList(11, 10.0f);
  EXPECT_FALSE(longer.GetVBar()->HasStyle(WND_DISABLED));
  longer.SelectItem(5);
  // A negative wheel step moves down the list: 5 to 6, and the two positive ones below then lead
  // back to 4.
  longer.OnMouseWheel(-1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(longer.GetSelected(), 6);
  longer.OnMouseWheel(1, CVector2(5.0f, 5.0f));
  longer.OnMouseWheel(1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(longer.GetSelected(), 4);
  longer.SelectItem(10);
  longer.OnMouseWheel(-1, CVector2(5.0f, 5.0f));
  EXPECT_EQ(longer.GetSelected(), 10) << "the wheel stops at the last item";
  EXPECT_TRUE(longer.StepSelection(ItemListWnd::STEP_PREVIOUS, 1));
  EXPECT_EQ(longer.GetSelected(), 9);
  // With 0 as the second argument the step is accepted but the selection stays.
  EXPECT_TRUE(longer.StepSelection(ItemListWnd::STEP_NEXT, 0));
  EXPECT_EQ(longer.GetSelected(), 9);
  // A code that is no step is refused with false.
  EXPECT_FALSE(longer.StepSelection(29, 1));
}

}  // namespace
