// The player pages of the game menu with scripted input on the headless application: a new
// player made in the new-player dialog, names that make nothing, and deleting after two
// questions.
#include "viskor/menus/ProfileMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "MenuTestApp.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/Codepage.h"
#include "engine/ui/ListBoxDlg.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "viskor/menus/ProfileFiles.h"
#include "viskor/ui_game/SelectPlayerDlg.h"

namespace menu_tests {
namespace {

namespace fs = std::filesystem;
using PlayerPagesTest = MenuTest;

// Plays the player pages through the menu loop and also calls the profile code directly. Scripted
// steps are queued with Then and Now before RunMenu, and a hook on player events fills the dialog
// that such an event opens. Results are read from the page tree, the boxes shown, the folders on
// disk and the current profile. That profile is held twice, in the engine's profile variable and
// in the profile object's name, and the tests expect both to change together.
std::string ProfileVariable() { return g_Kernel->GetEngineCfg().m_profile.GetText(); }

// The menu's header band on the screen: the menu stands at (362, 34), its header 20 below.
constexpr uint32_t kBandLeft = 362;
constexpr uint32_t kBandRight = 662;
constexpr uint32_t kBandTop = 50;
// Right and bottom are exclusive, so the band is 300 by 30 pixels, 9000 in all, and starts 4 rows
// above the header at 34 + 20 = 54.
constexpr uint32_t kBandBottom = 80;

// Counts the pixels of the header band alone, so changes elsewhere on the page do not matter. Both
// images must cover the band.
int DifferingPixels(const testing_support::TestImage& a, const testing_support::TestImage& b) {
  int count = 0;
  for (uint32_t y = kBandTop; y < kBandBottom; ++y) {
    for (uint32_t x = kBandLeft; x < kBandRight; ++x) count += a.At(x, y) != b.At(x, y) ? 1 : 0;
  }
  return count;
}

class PlayerPages : public PlayerPagesTest {
 protected:
  fs::path Profiles() const { return fs::path(Root()) / "data" / "profiles"; }

  // Holds paths and no contents: comparing two snapshots shows what was made or removed, not a
  // file rewritten in place.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) paths.insert(entry.path().string());
    return paths;
  }

  // Types the name into the new-player dialog, picks the mage and presses Enter.
  void FillDialog(const std::string& name, const char* mage) {
    // Only installs the hook; the typing happens when the event comes, after this method has
    // returned. The name is therefore captured as a copy, while the mage is a bare pointer and
    // must outlive the run, as a literal does.
    m_beforePlayerEvent = [this, name, mage](int32_t type) {
      if (type != UM_CREATE_PLAYER) return;
      Now([this, name, mage] {
        auto* dialog = TopModal<SelectPlayerDlg>();
        // A failed ASSERT leaves this step only; the steps queued after it still run.
        ASSERT_NE(dialog, nullptr);
        ClickNamed(*dialog, "name");
        Type(name);
        ClickNamed(*dialog, mage);
        Key(Wnd::KEY_ENTER);
      });
    };
  }

  // The dialog is still open and has asked for a name; Escape cancels it.
  void CheckDemand();

  // Picks the name in the list dialog the next player event opens.
  void PickInList(const std::string& name) {
    // Drops a hook left by FillDialog, so that its script cannot run against the list dialog.
    m_beforePlayerEvent = nullptr;
    Now([this, name] {
      auto* list = TopModal<ListBoxDlg>();
      ASSERT_NE(list, nullptr);
      for (std::size_t i = 0; i < list->m_items.size(); ++i) {
        // The list holds wide text, so each item is converted to the engine's codepage before it
        // is compared with the name's bytes. If none matches, the selection stays as it was and
        // Enter is pressed all the same.
        if (CStrW(list->m_items[i]).ToCStr(GetEngineCodepage()) == CStr(name.c_str())) {
          list->m_list->SetSelected(static_cast<int32_t>(i));
        }
      }
      Key(Wnd::KEY_ENTER);
    });
  }
};

TEST_F(PlayerPages, ALocalGameWithoutAProfileMakesANewPlayerAndShowsItsName) {
  ASSERT_TRUE(m_app->Started());
  // What the main menu's "Local Game" does while no profile is chosen.
  m_menu->OpenPlayerMenu(true);
  FillDialog("Alice", "GreenWizard");
  testing_support::TestImage before;
  testing_support::TestImage after;
  // The steps capture the two images by reference, which holds because RunMenu below plays them
  // before this function ends.
  Then([&] {
    EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed("Player Menu"));
    EXPECT_TRUE(m_menu->m_CurrentPage->m_Parent->IsNamed("Local Game"));
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Select Existing Player", u"Create New Player",
                                                        u"Delete Player", u"Close"}));
    EXPECT_TRUE(m_menu->FindChildById(GameMenu::CMD_SELECT_PLAYER)->HasStyle(WND_DISABLED)) << "no profile yet";
    EXPECT_FALSE(m_menu->FindChildById(GameMenu::CMD_CREATE_PLAYER)->HasStyle(WND_DISABLED));
    // Taken before the click, while no name stands in the header, as the picture to compare with.
    before = m_app->DrawScene([this] { m_app->DrawAll(); });
    ClickChild(*m_menu, CStrW(u"Create New Player"));
  });
  Then([&] {
    // Making the player leads back from Player Menu to the page it was opened from.
    EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed("Local Game"));
    EXPECT_TRUE(m_menu->m_ShowProfileHeader);
    after = m_app->DrawScene([this] { m_app->DrawAll(); });
    Key(Wnd::KEY_ESCAPE);
  });
  EXPECT_EQ(RunMenu(), 0);
  EXPECT_TRUE(TakeBoxes().empty());

  const std::string text = testing_support::ReadFile((Profiles() / "Alice" / "Profile.xml").string());
  EXPECT_NE(text.find("<Profile name=\"Alice\" modelName=\"GreenWizard\" title=\"Alice\">"), std::string::npos) << text;
  EXPECT_NE(text.find("DialogPause=\"0\""), std::string::npos) << text;
  EXPECT_EQ(ProfileVariable(), "Alice");
  EXPECT_EQ(std::string(m_profile.m_Name.c_str()), "Alice");
  EXPECT_EQ(std::string(m_profile.m_ModelName.c_str()), "GreenWizard");
  EXPECT_FALSE(m_menu->m_Root.Find("Local Game")->Find("Delete Player")->m_Disabled);

  // Both pictures are taken inside steps, so a step that never ran would leave an empty image for
  // the pixel count to read.
  ASSERT_FALSE(before.pixels.empty());
  ASSERT_FALSE(after.pixels.empty());
  // 200 of the band's 9000 pixels is enough to show drawn text without fixing the exact glyphs.
  EXPECT_GT(DifferingPixels(before, after), 200) << "the header with the name is drawn";
}

TEST_F(PlayerPages, AnEmptyNameAsksForOneAndTheDialogStaysOpen) {
  m_menu->OpenPlayerMenu(true);
  m_beforePlayerEvent = [this](int32_t) {
    Now([this] {
      Key(Wnd::KEY_ENTER);
      // The check is a step of its own, so the Enter before it is handled first and the box has
      // been shown by then.
      Now([this] { CheckDemand(); });
    });
  };
  Then([this] { ClickChild(*m_menu, CStrW(u"Create New Player")); });
  Then([this] {
    EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed("Player Menu")) << "cancelled";
    Key(Wnd::KEY_ESCAPE);
  });
  EXPECT_EQ(RunMenu(), 0);
  // is_empty throws for a missing path, so this also needs the profiles folder itself to be there.
  EXPECT_TRUE(fs::is_empty(Profiles()));
}

// Expects exactly one box, as TakeBoxes hands over those shown so far. A failed ASSERT returns
// before the Escape and leaves the dialog open.
void PlayerPages::CheckDemand() {
      ASSERT_NE(TopModal<SelectPlayerDlg>(), nullptr);
      const std::vector<Box> boxes = TakeBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, std::u16string(m_app->GetString("DemandPlayerName").c_str()));
      Key(Wnd::KEY_ESCAPE);
}

TEST_F(PlayerPages, AnExistingOrRefusedNameShowsItsStringAndMakesNothing) {
  // Made on disk directly, without the menu, so Alice exists but is not the current profile. That
  // is why the profile variable is still expected to be empty after each case.
  ASSERT_EQ(CreateProfileFiles(Root(), "Alice", "RedWizard").error, ProfileCreateError::NONE);
  const std::u16string exists = m_app->GetString("ProfileExists").c_str();
  const std::u16string refused = m_app->GetString("ErrorProfile").c_str();
  struct Case {
    std::string name;
    const std::u16string* text;  // the start of the box's text
  };
  const Case cases[] = {{"Alice", &exists}, {"..", &refused}, {"a/b", &refused}, {"a\\b", &refused}, {" x", &refused}};
  // Taken after Alice is made, so her folder is part of the state that must not change.
  const std::set<std::string> tree = Tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_menu->OpenPlayerMenu(true);
    FillDialog(c.name, "Leader");
    Then([this] { ClickChild(*m_menu, CStrW(u"Create New Player")); });
    Then([this] {
      EXPECT_TRUE(m_menu->m_CurrentPage->IsNamed("Player Menu"));
      Key(Wnd::KEY_ESCAPE);
    });
    EXPECT_EQ(RunMenu(), 0);
    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start is compared, because the box may add more after the string.
    EXPECT_EQ(boxes[0].text.substr(0, c.text->size()), *c.text);
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(ProfileVariable(), "");
  }
  // One character past the longest name allowed, the first length that is refused. It goes
  // straight to CreateProfile without the dialog.
  const std::string tooLong(kMaxProfileNameLength + 1, 'n');
  EXPECT_FALSE(m_profiles->CreateProfile(tooLong.c_str(), "Leader"));
  ASSERT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(Tree(), tree);
}

// One round of deleting. In the answers 1 is yes and 2 is no, and the box count equals the
// questions asked: a first answer of 2 ends it after one box.
struct DeleteCase {
  const char* name;
  const char* picked;
  std::deque<int> answers;
  bool removed;
  const char* current;  // the profile variable afterwards
  std::size_t boxes;
};

TEST_F(PlayerPages, DeletingAsksTwiceAndEmptiesTheCurrentProfileOnlyWhenItsFolderIsGone) {
  const DeleteCase cases[] = {
      {"both answers yes", "Alice", {1, 1}, true, "", 2},
      {"no to the second question", "Alice", {1, 2}, false, "Alice", 2},
      {"no to the first question", "Alice", {2}, false, "Alice", 1},
      {"another profile", "Bob", {1, 1}, true, "Alice", 2},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"Alice", "Bob"}) {
      // A case that was refused leaves its folder, and creating a taken name fails, so only what
      // the previous round removed is made again.
      if (fs::exists(Profiles() / name)) continue;
      ASSERT_EQ(CreateProfileFiles(Root(), name, "Leader").error, ProfileCreateError::NONE);
    }
    // Set anew in each round, because the first case empties both the variable and the name.
    g_Kernel->GetEngineCfg().m_profile.SetValue("Alice");
    m_profile.m_Name = "Alice";
    AnswerBoxes(c.answers);
    PickInList(c.picked);
    // True also when the player says no, so the result does not tell whether a folder was removed;
    // the disk is asked for that.
    EXPECT_TRUE(m_profiles->DeletePlayer());
    EXPECT_EQ(TakeBoxes().size(), c.boxes);
    EXPECT_EQ(fs::exists(Profiles() / c.picked), !c.removed);
    EXPECT_EQ(ProfileVariable(), c.current);
    // The name must be empty exactly when the variable is: after Bob is deleted, both still say
    // Alice.
    EXPECT_EQ(m_profile.m_Name.empty(), *c.current == '\0');
  }
}

TEST_F(PlayerPages, AFailedDeleteIsReportedAndKeepsTheCurrentProfile) {
  ASSERT_EQ(CreateProfileFiles(Root(), "Alice", "Leader").error, ProfileCreateError::NONE);
  fs::path deep = Profiles() / "Alice";
  // Runs kMaxDeleteDepth + 2 times, from 0 to the limit plus 1, so the innermost folder lies
  // beyond the depth that deleting accepts.
  for (int32_t level = 0; level <= kMaxDeleteDepth + 1; ++level) deep /= "d";
  fs::create_directories(deep);
  g_Kernel->GetEngineCfg().m_profile.SetValue("Alice");
  m_profile.m_Name = "Alice";
  PickInList("Alice");
  EXPECT_TRUE(m_profiles->DeletePlayer());
  const std::vector<Box> boxes = TakeBoxes();
  // The two questions come first, so the report of the failure is the third box, at index 2.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].caption, std::u16string(m_app->GetString("error").c_str()));
  EXPECT_EQ(boxes[2].text, std::u16string(m_app->GetString("ErrorDelete").c_str()) + u" Alice");
  EXPECT_EQ(ProfileVariable(), "Alice");
  EXPECT_EQ(std::string(m_profile.m_Name.c_str()), "Alice");
}

TEST_F(PlayerPages, DeletingTheLastProfileDisablesTheProfileButtons) {
  ASSERT_EQ(CreateProfileFiles(Root(), "Alice", "Leader").error, ProfileCreateError::NONE);
  m_menu->OpenPlayerMenu(true);
  for (const char* game : {"Local Game", "Network Game"}) {
    // Alice has a folder but was not chosen as the current profile, so the button depends on there
    // being a profile to delete.
    EXPECT_FALSE(m_menu->m_Root.Find(game)->Find("Delete Player")->m_Disabled) << game;
  }
  PickInList("Alice");
  EXPECT_TRUE(m_profiles->DeletePlayer());
  for (const char* game : {"Local Game", "Network Game"}) {
    EXPECT_TRUE(m_menu->m_Root.Find(game)->Find("Select Existing Player")->m_Disabled) << game;
    EXPECT_TRUE(m_menu->m_Root.Find(game)->Find("Delete Player")->m_Disabled) << game;
  }
  // The loop above checks the flags in the page tree; this checks the button on the page now
  // shown, which takes up the change only when the page is built again.
  EXPECT_TRUE(m_menu->FindChildById(GameMenu::CMD_DELETE_PLAYER)->HasStyle(WND_DISABLED)) << "the page is rebuilt";
}

}  // namespace
}  // namespace menu_tests
