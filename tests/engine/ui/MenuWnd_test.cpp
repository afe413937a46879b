// The popup menu driven through the real main loop: the input is posted to the event ring
// before the click that opens the menu, and the menu's nested modal loop takes it from there.
//
// Without fonts every caption measures nothing, so an item with a UI string is 8 by 2 units
// (its padding) and one without takes no room: the first level stands at x 0 to 8, its
// submenus at 8 to 16 and 16 to 24.

#include "engine/ui/MenuWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ControlTestWorld.h"
#include "UiTestApp.h"
#include "core/Kernel.h"

namespace {

using ui_test::UiTestApp;

constexpr int32_t kOpen = AE_USER + 10;
constexpr int32_t kRecentOne = AE_USER + 11;
constexpr int32_t kEdit = AE_USER + 12;
constexpr int32_t kMissing = AE_USER + 13;
// Runs the test's check inside the menu's modal loop.
constexpr int32_t kCheck = AE_USER + 99;

// Packs a position as the mouse events carry it, y in the upper 16 bits and x in the lower: (20,
// 3) becomes 0x00030014. The mask keeps a negative x from spilling into y.
int32_t MouseWord(int x, int y) {
  return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

// root -> File (Open, Recent -> One), Edit, Missing (no UI string).
class MenuTree {
 public:
  // Items that open a column get command 0, and each leaf a command of its own, so a posted value
  // names the leaf that was chosen.
  MenuTree() {
    Link(&root, {&file, &edit, &missing});
    Link(&file, {&open, &recent});
    Link(&recent, {&one});
    Set(file, "file", 0);
    Set(open, "open", kOpen);
    Set(recent, "recent", 0);
    Set(one, "one", kRecentOne);
    Set(edit, "edit", kEdit);
    Set(missing, "no such key", kMissing);
  }

  MenuItem root, file, open, recent, one, edit, missing;

 private:
  // Needs at least one child, since it takes the front of the list. For the root this gives File,
  // then Edit, then Missing, whose next is null.
  static void Link(MenuItem* parent, std::vector<MenuItem*> children) {
    parent->firstChild = children.front();
    for (std::size_t i = 0; i < children.size(); ++i) {
      children[i]->parent = parent;
      children[i]->next = i + 1 < children.size() ? children[i + 1] : nullptr;
    }
  }
  static void Set(MenuItem& item, const char* key, int32_t command) {
    item.key = key;
    item.command = command;
  }
};

// Puts a closed menu over the tree into an app. The menu points into the tree, so the tree is
// declared before the app and outlives it.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    // The key of Missing is left out here, which is what makes it an item without a UI string.
    for (const char* key : {"file", "open", "recent", "one", "edit"}) app.GetStrings().SetString(key, CStrW(u"x"));
    menu = new MenuWnd();
    menu->SetRoot(&tree.root);
    app.AddChild(menu);
  }

  // Posts the mouse events, then presses and releases the left button at (x, y) on the
  // closed menu; the press runs the menu until it closes. The user-range events posted.
  std::vector<int32_t> OpenAndRun(int x, int y, const std::vector<AppEvent>& inside) {
    // The release goes into the queue before the press is made: the press does not return until
    // the menu closes, so everything the menu is to receive must already be waiting.
    app.PostEvent(AE_LBUTTON, MouseWord(x, y), 0, 0, 0);
    for (const AppEvent& event : inside) app.PushEvent(event);
    app.Mouse(AE_LBUTTON, x, y, 1);
    // Delivers what the menu posted, so that a chosen command is in m_userEvents when it is read.
    app.Pump();
    std::vector<int32_t> commands;
    for (const AppEvent& event : app.m_userEvents) {
      if (event.type >= AE_USER && event.type != kCheck) commands.push_back(event.type);
    }
    // Emptied so that a second run in the same test does not report the commands of the first.
    app.m_userEvents.clear();
    return commands;
  }

  static AppEvent Move(int x, int y) { return AppEvent{0.0, AE_MOUSEMOVE, MouseWord(x, y), 0, 0, 0, 0}; }
  static AppEvent Button(int x, int y, int pressed) {
    return AppEvent{0.0, AE_LBUTTON, MouseWord(x, y), pressed, 0, 0, 0};
  }
  static AppEvent Key(int32_t type, uint16_t code) { return AppEvent{0.0, type, code, 0, 0, 0, 0}; }
  static AppEvent Check() { return AppEvent{0.0, kCheck, 0, 0, 0, 0, 0}; }
  static std::vector<AppEvent> Escape() { return {Key(AE_KEYDOWN, Wnd::KEY_ESCAPE), Key(AE_KEYUP, Wnd::KEY_ESCAPE)}; }

  MenuTree tree;
  UiTestApp app;
  MenuWnd* menu = nullptr;
};

// The events given to the open menu and the commands that must come out, none where the click only
// closes it.
struct ChoiceCase {
  const char* name;
  std::vector<AppEvent> inside;
  std::vector<int32_t> posted;
};

// Each row is 2 high, so y 1 is the first row of a column and y 3 the second. The deep case goes
// over File at (4, 1), Recent at (12, 3) and One at (20, 3). Missing starts at y 4 with no height,
// so the click at (4, 4) hits nothing.
TEST_F(MenuTest, ChoosingALeafPostsExactlyItsCommandAndEveryOtherClickOnlyClosesTheMenu) {
  const auto click = [](int x, int y) { return std::vector<AppEvent>{Button(x, y, 1), Button(x, y, 0)}; };
  const auto then = [](std::vector<AppEvent> a, const std::vector<AppEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const ChoiceCase cases[] = {
      {"a leaf two columns deep", then({Move(4, 1), Move(12, 3), Move(20, 3)}, click(20, 3)), {kRecentOne}},
      {"a first-level leaf", then({Move(4, 3)}, click(4, 3)), {kEdit}},
      {"an item that opens a column", then({Move(4, 1)}, click(4, 1)), {}},
      {"an item without a UI string takes no room", then({Move(4, 4)}, click(4, 4)), {}},
      {"outside the menu", click(100, 100), {}},
      {"Escape", Escape(), {}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The opening click lands on Edit. If its release counted as a choice, kEdit would show up in
    // the cases that expect no command.
    EXPECT_EQ(OpenAndRun(4, 3, c.inside), c.posted);
    EXPECT_FALSE(app.HasModal()) << "the menu closed";
    EXPECT_EQ(menu->GetOpenColumns(), std::vector<MenuItem*>{&tree.root}) << "only the first level stays";
    EXPECT_EQ(menu->GetParentWnd(), &app);
  }
  // The release of the click that opens the menu chooses nothing, also after a choice.
  EXPECT_EQ(OpenAndRun(4, 3, Escape()), std::vector<int32_t>{});
}

TEST_F(MenuTest, HoveringOpensTheItemsColumnRightOfItsOwnAndClosesASiblingsColumn) {
  EXPECT_EQ(menu->GetRect().w, 8.0f) << "the closed menu holds its first level";
  EXPECT_EQ(menu->GetRect().h, 4.0f);
  EXPECT_EQ(tree.missing.rect.h, 0.0f) << "a missing key takes no room";
  // One check for each hover, in the order the moves are posted below.
  std::vector<std::function<void()>> checks = {
      [&] {
        EXPECT_EQ(menu->GetOpenColumns(), (std::vector<MenuItem*>{&tree.root, &tree.file}));
        EXPECT_EQ(tree.open.rect.x, 8.0f);
        EXPECT_EQ(tree.recent.rect.y, 2.0f);
      },
      [&] {
        EXPECT_EQ(menu->GetOpenColumns(), (std::vector<MenuItem*>{&tree.root, &tree.file, &tree.recent}));
        EXPECT_EQ(tree.one.rect.x, 16.0f) << "right of the hovered item's column";
        EXPECT_EQ(tree.one.rect.y, 2.0f) << "at the height of the hovered item";
        EXPECT_EQ(menu->GetRect().w, 24.0f);
        EXPECT_EQ(menu->GetHovered(), &tree.recent);
      },
      [&] {
        EXPECT_EQ(menu->GetOpenColumns(), (std::vector<MenuItem*>{&tree.root, &tree.file}));
        EXPECT_EQ(menu->GetHovered(), &tree.open);
      },
      [&] {
        EXPECT_EQ(menu->GetOpenColumns(), (std::vector<MenuItem*>{&tree.root}));
        EXPECT_EQ(menu->GetHovered(), &tree.edit);
      },
  };
  // Counts the checks that ran. The comparison at the end fails if the menu closed before all of
  // them had their turn.
  std::size_t next = 0;
  app.m_onUserEvent = [&](const AppEvent& event) {
    if (event.type != kCheck) return;
    ASSERT_LT(next, checks.size());
    checks[next++]();
  };
  // Each move is followed by a check, so the handler sees the state that move left. File opens its
  // column, Recent adds a third, Open closes the one of Recent, and Edit closes the one of File.
  std::vector<AppEvent> inside = {Move(4, 1), Check(), Move(12, 3), Check(), Move(12, 1), Check(), Move(4, 3), Check()};
  // Hovering closes nothing for good, so Escape ends the loop.
  for (const AppEvent& event : Escape()) inside.push_back(event);
  EXPECT_EQ(OpenAndRun(4, 1, inside), std::vector<int32_t>{});
  EXPECT_EQ(next, checks.size());
}

// The menu is deleted by a handler called from its own modal loop, with mouse events for it still
// in the queue.
TEST_F(MenuTest, DestroyingTheOpenMenuEndsItAndNothingTouchesItAfterwards) {
  app.m_onUserEvent = [&](const AppEvent& event) {
    if (event.type != kCheck) return;
    delete menu;
    menu = nullptr;
  };
  // The click behind the check lies on Edit and would post kEdit if the deleted menu still took
  // it.
  EXPECT_EQ(OpenAndRun(4, 3, {Move(4, 3), Check(), Button(4, 3, 1), Button(4, 3, 0)}), std::vector<int32_t>{});
  EXPECT_FALSE(app.HasModal());
  EXPECT_EQ(app.GetFirstChildWnd(), nullptr);
}

TEST(MenuDrawTest, TheClosedMenuFillsItsFirstLevelInTheClosedColourOfTheMouseState) {
  control_tests::ControlWorld world;
  for (const char* key : {"file", "edit"}) world.app.GetStrings().SetString(key, CStrW(u"x"));
  MenuTree tree;
  auto* menu = new MenuWnd();
  menu->SetRoot(&tree.root);
  world.app.AddChild(menu);
  for (const bool mouseOver : {false, true}) {
    SCOPED_TRACE(mouseOver);
    // The mouse state is set directly, since no mouse event is sent here.
    menu->m_hovered = mouseOver ? 1 : 0;
    world.ClearCalls();
    world.Draw(menu);
    std::vector<std::string> fills;
    for (const control_tests::DrawnQuad& quad : world.Quads()) {
      // Quads without area are skipped, so that only what covers pixels counts as a fill.
      if (quad.x1 > quad.x0 && quad.y1 > quad.y0) {
        // Writes the rows and the colour as one text, such as "0-2:" and the colour number, so
        // that one comparison covers place, colour and drawing order.
        fills.push_back(std::to_string(static_cast<int>(quad.y0)) + "-" + std::to_string(static_cast<int>(quad.y1)) +
                        ":" + std::to_string(quad.colour));
      }
    }
    const std::string colour = std::to_string(mouseOver ? MenuWnd::kClosedHoverColour : MenuWnd::kClosedColour);
    EXPECT_EQ(fills, (std::vector<std::string>{"0-2:" + colour, "2-4:" + colour}))
        << "File and Edit, not their submenus";
  }
}

}  // namespace
