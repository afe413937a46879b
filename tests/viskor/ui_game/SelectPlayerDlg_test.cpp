// The new-player dialog read from the sample dialog file on the headless application: the
// mage it opens with, choosing another, its descriptions, and the name field's limit.
#include "viskor/ui_game/SelectPlayerDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ImageWnd.h"
#include "support/AppHarness.h"
#include "viskor/ui_game/IconTable.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSelectPlayerDialog = "data\\if\\dialogs\\selectplayer.xml";

// Answers any message box with 1 without showing it, so a failed load ends up in the checks and
// does not wait for a click.
int NoBoxOnPlayers(const CStrW&, const CStrW&, int32_t) { return 1; }

class SelectPlayerDlgTest : public ::testing::Test {
 protected:
  SelectPlayerDlgTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
    // The descriptions come from a test file with known texts. It has to be in place before a
    // dialog is built, because the dialog loads it while it is constructed.
    const fs::path diz = fs::path(m_app->Root()) / "data" / "if" / "diz" / "player_diz.xml";
    fs::copy_file(fs::path(VISKORD_SOURCE_DIR) / "tests/data/viskor/player_diz.xml", diz,
                  fs::copy_options::overwrite_existing);
    // The file system lists the data folder when it is reset; let it see the new file.
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
    m_icons = std::make_unique<IconTable>(*m_app->GetRenderer(), &NoBoxOnPlayers);
  }
  ~SelectPlayerDlgTest() override {
    // The icon table was built on the application's renderer, so it must go while that renderer
    // still exists.
    m_icons.reset();
    m_app.reset();
  }

  std::u16string Description(const SelectPlayerDlg& dialog) const {
    return dialog.FindChildByName(CStr("Diz"))->GetCaption().c_str();
  }

  std::unique_ptr<testing_support::AppHarness> m_app;
  std::unique_ptr<IconTable> m_icons;
};

TEST_F(SelectPlayerDlgTest, OpensWithTheFirstMageAndChoosesAnother) {
  ASSERT_TRUE(m_app->Started());
  // Capturing starts before the dialog is built, since loading happens in its constructor. The
  // first line is read only if the check fails, when there is at least one.
  testing_support::LogCapture log;
  SelectPlayerDlg dialog(kSelectPlayerDialog, m_icons.get(), &NoBoxOnPlayers);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_EQ(dialog.m_Selected, 0);
  EXPECT_EQ(std::string(dialog.m_ModelName.c_str()), "RedWizard");
  EXPECT_EQ(Description(dialog), u"Master of fire") << "the later item replaces the earlier";
  auto* portrait = dynamic_cast<ImageWnd*>(dialog.FindChildByName(CStr("SelPortrait")));
  ASSERT_NE(portrait, nullptr);
  EXPECT_NE(portrait->GetImage(), rend::INVALID_HANDLE);

  struct Case {
    int32_t command;
    int32_t selected;
    const char* model;
    const char16_t* text;
  };
  // The choices are made out of order, 2, 3, 1, so a dialog that merely stepped to the next mage
  // would fail. A command's distance from CMD_FIRST_CHOICE is the index of the choice.
  const Case cases[] = {{SelectPlayerDlg::CMD_FIRST_CHOICE + 2, 2, "BlueWizard", u"Keeper of storms"},
                        {SelectPlayerDlg::CMD_FIRST_CHOICE + 3, 3, "Leader", u"A captain of many troops"},
                        {SelectPlayerDlg::CMD_FIRST_CHOICE + 1, 1, "GreenWizard", u"Friend of the forest"}};
  for (const Case& c : cases) {
    dialog.OnCommand(&dialog, c.command, c.command);
    EXPECT_EQ(dialog.m_Selected, c.selected);
    EXPECT_EQ(std::string(dialog.m_ModelName.c_str()), c.model);
    EXPECT_EQ(Description(dialog), c.text);
    for (int32_t i = 0; i < SelectPlayerDlg::kChoiceCount; ++i) {
      ASSERT_NE(dialog.m_Choices[i], nullptr);
      // The chosen button has colour 0 and the others 3. Checking all of them after each command
      // also proves that the previous choice was put back.
      EXPECT_EQ(dialog.m_Choices[i]->m_color, i == c.selected ? 0 : 3) << i;
    }
    EXPECT_EQ(portrait->GetImage(), m_icons->GetTexture(c.model, 1));
  }
  // An index out of range is refused, but it does not leave the last choice standing: the model
  // was GreenWizard and returns to the first mage.
  EXPECT_FALSE(dialog.Select(7));
  EXPECT_EQ(std::string(dialog.m_ModelName.c_str()), "RedWizard");
}

TEST_F(SelectPlayerDlgTest, WithoutTheTextsFileEveryDescriptionIsEmpty) {
  // The fixture has already copied the file and had the folder listed, so the file goes missing
  // only now, just before the dialog tries to load it.
  fs::remove(fs::path(m_app->Root()) / "data" / "if" / "diz" / "player_diz.xml");
  testing_support::LogCapture log;
  SelectPlayerDlg dialog(kSelectPlayerDialog, m_icons.get(), &NoBoxOnPlayers);
  const std::vector<std::string> lines = log.Lines();
  // Exactly one line is expected, so the failure is reported once and not again for each mage, and
  // the dialog still opens with its texts left empty.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("SelectPlayerDlg: cannot load diz file") != std::string::npos;
                          }),
            1)
      << lines.size();
  for (const CStrW& text : dialog.m_Descriptions) EXPECT_TRUE(text.empty());
  EXPECT_TRUE(Description(dialog).empty());
}

TEST_F(SelectPlayerDlgTest, TypingPastTheFieldDropsTheExtraCharacters) {
  SelectPlayerDlg dialog(kSelectPlayerDialog, m_icons.get(), &NoBoxOnPlayers);
  Wnd* field = dialog.FindChildById(SelectPlayerDlg::CMD_NAME);
  ASSERT_NE(field, nullptr);
  const CRect rect = field->m_rect;
  // The middle of the field in screen coordinates, because the field's rectangle is relative to
  // the dialog while mouse events are not.
  const CVector2 at = dialog.LocalToScreen(CVector2(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f));
  // The position travels in one number, y in the upper 16 bits and x in the lower: x 300 and y 200
  // give 200 x 65536 + 300 = 13107500.
  const auto word = static_cast<int32_t>((static_cast<uint32_t>(at.y) << 16) | static_cast<uint32_t>(at.x));
  // Press and release on the field give it the keyboard before the first letter. All events are
  // queued up front, as DoModal handles them and returns only when the dialog ends.
  m_app->PostEvent(AE_LBUTTON, word, 1, 0, 0);
  m_app->PostEvent(AE_LBUTTON, word, 0, 0, 0);
  constexpr int kTyped = 100;
  for (int i = 0; i < kTyped; ++i) {
    m_app->PostEvent(AE_KEYDOWN, 'W', 0, 0, 0);
    m_app->PostEvent(AE_KEYUP, 'W', 0, 0, 0);
  }
  // Must be the last event: Enter closes the dialog with RESULT_OK, and letters queued after it
  // would not reach the field.
  m_app->PostEvent(AE_KEYDOWN, Wnd::KEY_ENTER, 0, 0, 0);
  EXPECT_EQ(m_app->DoModal(&dialog), ModalWnd::RESULT_OK);
  const CStrW name = dialog.m_PlayerName;
  // How many letters fit depends on the font and the field, so the test sets bounds and no exact
  // count. The name must have taken several letters, fewer than were typed, and its measured width
  // must stay within the field.
  EXPECT_GT(name.length(), 3);
  EXPECT_LT(name.length(), kTyped);
  EXPECT_LE(GetGfxServer()->MeasureText(name, field->m_font, 0, static_cast<int32_t>(rect.w), true, true).x, rect.w);
  EXPECT_EQ(std::string(dialog.m_ModelName.c_str()), "RedWizard");
}

}  // namespace
