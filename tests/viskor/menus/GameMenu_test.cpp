// The game menu run modally on the headless application with the sample interface data: its
// pages, the moves between them by Back, Close and Escape, and its captions.
#include "viskor/menus/GameMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuTestApp.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

namespace menu_tests {
namespace {

using GameMenuTest = MenuTest;
using Captions_ = std::vector<std::u16string>;

const CStrW kBack(u"Back");
const CStrW kClose(u"Close");

// Opening a page by name makes it both the current and the top page, which is why its last button
// reads Close and not Back. The name "main" leads to the page that the navigation cases below know
// as "Main Menu".
TEST_F(GameMenuTest, OpeningAPageByName) {
  ASSERT_TRUE(m_app->Started());
  ASSERT_TRUE(m_menu->OpenPage("main"));
  EXPECT_EQ(Captions(), (Captions_{u"Save Game", u"Load Game", u"Replay Mission", u"Options", u"Dev tweaks",
                                   u"Quit to Main Menu", u"Quit to Windows", u"Close"}));
  // Two pages carry this name, one under Network Game and one under Local Game, so the parent
  // shows which was found.
  ASSERT_TRUE(m_menu->OpenPage("Player Menu"));
  ASSERT_NE(m_menu->m_CurrentPage->m_Parent, nullptr);
  EXPECT_TRUE(m_menu->m_CurrentPage->m_Parent->IsNamed("Network Game")) << "the first in tree order";
  EXPECT_EQ(Captions(), (Captions_{u"Select Existing Player", u"Create New Player", u"Delete Player", u"Close"}));
  // Three ways to fail: an item of the main page that is not itself a page, an unknown name and an
  // empty one. Each must leave the page opened before untouched.
  for (const char* refused : {"Save Game", "Nowhere", ""}) {
    EXPECT_FALSE(m_menu->OpenPage(refused)) << refused;
    EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed("Player Menu")) << refused;
    EXPECT_EQ(m_menu->m_TopPage, m_menu->m_CurrentPage) << refused;
  }
}

// Checks the column's arithmetic. A button takes its height h plus a gap of h / 4, and a spacer h
// / 3 plus the same gap: with h = 24, buttons would start 30 apart and spacers 14 apart.
TEST_F(GameMenuTest, APageIsAColumnOfItsVisibleItemsWithTheCloseButtonBelow) {
  ASSERT_TRUE(m_menu->OpenPage("Detail options"));
  const float h = static_cast<float>(GetGfxServer()->btnHeight);
  std::vector<const Wnd*> controls;
  for (const Wnd* child = m_menu->GetFirstChildWnd(); child; child = child->GetNextWnd()) controls.push_back(child);
  ASSERT_EQ(controls.size(), 12u) << "eleven items and Close";
  // The order of the child windows is not relied on; sorting from top to bottom gives the indices
  // below their meaning.
  std::sort(controls.begin(), controls.end(), [](const Wnd* a, const Wnd* b) { return a->m_rect.y < b->m_rect.y; });
  EXPECT_FLOAT_EQ(controls[0]->m_rect.y, 50.0f);
  EXPECT_FLOAT_EQ(controls[1]->m_rect.y, 50.0f + h * 1.25f);
  // The four spacers at the end: a third of a button each, with the gap after it.
  float y = controls[7]->m_rect.y;
  for (std::size_t i = 7; i < 11; ++i) {
    EXPECT_FLOAT_EQ(controls[i]->m_rect.y, y) << i;
    EXPECT_FLOAT_EQ(controls[i]->m_rect.h, h * 0.33333334f) << i;
    y += h * 0.25f + h * 0.33333334f;
  }
  // After the loop y is where another item would start, the last gap included. The 35 is a fixed
  // distance that does not grow with the button height.
  EXPECT_FLOAT_EQ(controls[11]->m_rect.y, y + 35.0f);
  // The button keeps the Back command even when its caption is Close.
  EXPECT_EQ(controls[11]->m_id, GameMenu::CMD_BACK);
  EXPECT_EQ(controls[11]->GetCaption(), kClose);
}

TEST_F(GameMenuTest, EveryCaptionOfTheTreeIsInTheStringTable) {
  // An explicit stack replaces recursion. The order of the visits does not matter here, since each
  // name is looked up on its own.
  std::vector<const GameMenuItem*> open = {&m_menu->m_Root};
  int named = 0;
  while (!open.empty()) {
    const GameMenuItem* item = open.back();
    open.pop_back();
    for (const auto& child : item->m_Children) open.push_back(child.get());
    // Comes after the children are pushed, so an item without a name is skipped but what lies
    // below it is still checked.
    if (item->m_Name.empty()) continue;
    ++named;
    CStrW text;
    EXPECT_TRUE(m_app->FindString(text, item->m_Name)) << "no string " << item->m_Name.c_str();
  }
  // Keeps the test from passing on a tree that is empty or cut short.
  EXPECT_GT(named, 70);
  // The closing button's captions are looked up separately from the names in the tree.
  for (const char* key : {"Close", "Back"}) {
    CStrW text;
    EXPECT_TRUE(m_app->FindString(text, key)) << key;
  }
}

// One way through the menu: the page it opens at, the clicks and keys, then the page each
// step leads to (empty: the menu has ended) and the caption of its last button.
struct Step {
  const char16_t* click;  // a control's caption, or null for Escape
  const char* page;
  const char16_t* last;
};

// The profile matters for Back on the player page: without one it ends the menu, with one it goes
// up a page. Escape goes up even without a profile.
struct NavigationCase {
  const char* name;
  const char* openAt;
  bool withProfile;
  std::vector<Step> steps;
};

TEST_F(GameMenuTest, BackCloseAndEscapeMoveBetweenPages) {
  const NavigationCase cases[] = {
      {"Back and Close from Options", "Options", false,
       {{u"Video settings", "Video settings", u"Back"}, {u"Back", "Options", u"Close"}, {u"Close", "", nullptr}}},
      {"Escape goes up, then ends", "main", false,
       {{u"Options", "Options", u"Back"}, {u"Audio settings", "Audio settings", u"Back"},
        {nullptr, "Options", u"Back"}, {nullptr, "Main Menu", u"Close"}, {nullptr, "", nullptr}}},
      {"Back from the player page without a profile closes", "Local Game", false,
       {{u"Player Menu", "Player Menu", u"Back"}, {u"Back", "", nullptr}}},
      {"Escape from the player page without a profile goes up", "Local Game", false,
       {{u"Player Menu", "Player Menu", u"Back"}, {nullptr, "Local Game", u"Close"}, {nullptr, "", nullptr}}},
      {"Back from the player page with a profile goes up", "Network Game", true,
       {{u"Player Menu", "Player Menu", u"Back"}, {u"Back", "Network Game", u"Close"}, {u"Close", "", nullptr}}},
  };
  // Each step queues an input and, unless it ends the menu, a check that runs after it. The whole
  // chain is queued first and then played by a single RunMenu.
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_Kernel->GetEngineCfg().m_profile.SetValue(c.withProfile ? "Alice" : "");
    ASSERT_TRUE(m_menu->OpenPage(c.openAt));
    std::size_t done = 0;
    for (const Step& step : c.steps) {
      Then([this, step] {
        if (step.click) {
          ClickChild(*m_menu, CStrW(step.click));
        } else {
          Key(Wnd::KEY_ESCAPE);
        }
      });
      // An empty page marks the step that ends the menu. No check is queued for it, as this run
      // would be over before it could be reached.
      if (!*step.page) break;
      Then([this, step, &done] {
        ++done;
        EXPECT_TRUE(m_app->IsModal(m_menu.get())) << "still open before " << step.page;
        EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed(step.page)) << m_menu->m_CurrentPage->m_Name.c_str();
        // Close appears only on the page the case was opened at: Options ends with Close in the
        // first case, but with Back in the second, where it was reached from the main page.
        EXPECT_EQ(Captions().back(), std::u16string(step.last));
      });
    }
    EXPECT_EQ(RunMenu(), 0);
    EXPECT_FALSE(m_app->IsModal(m_menu.get()));
    // Counts the checks that ran: five steps in the Escape case give four checks, and 4 + 1 = 5. A
    // menu that ended too early would leave done short.
    EXPECT_EQ(done + 1, c.steps.size()) << "the last step ends the menu";
    EXPECT_FALSE(m_menu->m_ShowVideoMode);
  }
}

TEST_F(GameMenuTest, TheHeadersFollowThePages) {
  ASSERT_TRUE(m_menu->OpenPage("Options"));
  Then([this] { ClickChild(*m_menu, CStrW(u"Video settings")); });
  Then([this] {
    EXPECT_TRUE(m_menu->m_ShowVideoMode);
    EXPECT_FALSE(m_menu->m_ShowProfileHeader);
    ClickChild(*m_menu, kBack);
  });
  Then([this] {
    EXPECT_FALSE(m_menu->m_ShowVideoMode);
    m_menu->Close();
  });
  EXPECT_EQ(RunMenu(), 0);
  // The same menu object is opened and run again after Close, so a flag left over from the first
  // run would show here.
  ASSERT_TRUE(m_menu->OpenPage("Local Game"));
  Then([this] {
    EXPECT_TRUE(m_menu->m_ShowProfileHeader);
    m_menu->Close();
  });
  EXPECT_EQ(RunMenu(), 0);
}

}  // namespace
}  // namespace menu_tests
