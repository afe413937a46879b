// The save and load dialog on the profile's slots: the new-slot row first and the slots
// newest first (a slot dated in the future too), the name and overwrite questions, the choice
// it closes with in both modes, and deleting a slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "SaveGameLevel.h"
#include "engine/ui/Wnd.h"
#include "viskor/menus/SaveLoadDlg.h"

namespace level_tests {
namespace {

namespace fs = std::filesystem;

// The dialog takes its question box as a plain function, which cannot reach the fixture, so
// questions and answers live outside it. SetUp clears both, or one test's leftovers would reach
// the next.
std::vector<std::u16string> g_dialogQuestions;
std::deque<int> g_dialogAnswers;

// Notes the question and gives the next queued answer: 1 is yes, 2 is no. An empty queue means
// yes, so {2} refuses the first question and accepts those after it.
int AskInDialogTest(const CStrW&, const CStrW& text, int32_t) {
  g_dialogQuestions.emplace_back(text.c_str());
  if (g_dialogAnswers.empty()) return 1;
  const int answer = g_dialogAnswers.front();
  g_dialogAnswers.pop_front();
  return answer;
}

class SaveLoadDialog : public SaveGameLevel {
 protected:
  void SetUp() override {
    SaveGameLevel::SetUp();
    g_dialogQuestions.clear();
    g_dialogAnswers.clear();
    m_dialog = std::make_unique<SaveLoadDlg>(m_saves, nullptr, &AskInDialogTest);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests and helpers
    // use the list without checking it again.
    ASSERT_NE(m_dialog->GetList(), nullptr) << "the dialog file has no list";
  }
  void TearDown() override {
    // The dialog is built on the base's saves and goes first, before the base takes the level and
    // its windows down.
    m_dialog.reset();
    SaveGameLevel::TearDown();
  }

  // Three regular slots a second apart ("Oldest" first), a quick slot between them.
  void MakeSlots() {
    const char* names[] = {"Oldest", "Middle", "Newest"};
    for (int i = 0; i < 3; ++i) {
      CStr name(names[i]);
      ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
      // The regular slots get 0, 2 and 4 seconds and the quick slot below gets 3. Newest first
      // this gives 00000002, the quick slot, 00000001, 00000000.
      StampSlot(Slot(CStr::format_("%08d", i).c_str()), 2 * i);
    }
    CStr quick;
    // An empty name makes this a quick save. Quick slots are numbered on their own, so it is a
    // second 00000000, in the quick folder.
    ASSERT_EQ(m_saves.SaveGame(quick, CStr()), 1);
    StampSlot(Slot("00000000", true), 3);
  }
  // The mode is set before the list is filled. Calling OnInitModal directly needs no modal loop,
  // and opening the same dialog again puts its closing result back to 0.
  void Open(int32_t mode) {
    m_dialog->SetMode(mode);
    m_dialog->OnInitModal();
  }
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders;
    for (int32_t i = 0; i < m_dialog->GetList()->GetCount(); ++i) {
      const SaveSlotItem* row = m_dialog->GetList()->Row(i);
      // The "q" keeps the quick 00000000 apart from the regular one. The new-slot row has no
      // folder and shows as an empty string.
      folders.push_back(std::string(row->m_Quick ? "q" : "") + row->m_Folder.c_str());
    }
    return folders;
  }
  SaveSlotItem& Row(int32_t index) const { return *m_dialog->GetList()->Row(index); }
  void Type(int32_t row, const char16_t* text) const { Row(row).m_NameBox->SetCaption(CStrW(text)); }
  void Command(int32_t id) const { m_dialog->OnCommand(nullptr, 0, id); }
  bool Disabled(const char* child) const { return m_dialog->FindChildByName(CStr(child))->HasStyle(WND_DISABLED); }

  std::unique_ptr<SaveLoadDlg> m_dialog;
};

TEST_F(SaveLoadDialog, SaveModeListsTheNewSlotFirstThenTheSlotsNewestFirst) {
  MakeSlots();
  // The oldest slot dated a day ahead: it goes first among the slots, never before the new one.
  StampSlot(Slot("00000000"), 86400);
  Open(SaveLoadDlg::MODE_SAVE);
  // At 86400 seconds the first slot is ahead of those at 4, 3 and 2, yet the row with the empty
  // folder stays on top.
  EXPECT_EQ(Folders(), (std::vector<std::string>{"", "00000000", "00000002", "q00000000", "00000001"}));
  EXPECT_EQ(std::u16string(Row(1).m_NameBox->GetCaption().c_str()), u"Oldest");
  EXPECT_EQ(m_dialog->GetList()->GetSelected(), 0);
  EXPECT_TRUE(Disabled("Delete")) << "the new-slot row has nothing to delete";
  EXPECT_FALSE(Disabled("SaveLoad"));
  EXPECT_EQ(std::string(Row(0).m_LevelFile.c_str()), kLevel);
}

TEST_F(SaveLoadDialog, SavingAsksForANameAndBeforeGoingOverASlot) {
  MakeSlots();
  Open(SaveLoadDlg::MODE_SAVE);
  // The new-slot row is selected and has no name yet, so OK only asks for one.
  Command(SaveLoadDlg::CMD_OK);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"Please type a name"}));
  EXPECT_EQ(m_dialog->GetClosedWith(), 0) << "stays open";

  g_dialogQuestions.clear();
  Type(0, u"Fresh");
  Command(SaveLoadDlg::CMD_OK);
  EXPECT_TRUE(g_dialogQuestions.empty()) << "a new slot asks nothing";
  EXPECT_EQ(m_dialog->GetClosedWith(), 1);
  EXPECT_EQ(std::string(m_dialog->GetChoice().name.c_str()), "Fresh");
  // The empty folder tells the save to make a new slot.
  EXPECT_EQ(std::string(m_dialog->GetChoice().folder.c_str()), "");

  // An existing slot: "no" keeps the dialog open, "yes" chooses the slot's folder.
  Open(SaveLoadDlg::MODE_SAVE);
  // The row is chosen before anything is typed, since leaving a row with a new name asks a
  // question of its own.
  m_dialog->GetList()->ChooseRow(1);
  Type(1, u"Over the newest");
  g_dialogQuestions.clear();
  // One "no" for two presses of OK: the second finds the queue empty and gets yes, so the same
  // question is noted twice.
  g_dialogAnswers = {2};
  Command(SaveLoadDlg::CMD_OK);
  EXPECT_EQ(m_dialog->GetClosedWith(), 0);
  Command(SaveLoadDlg::CMD_OK);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"Save over this game?", u"Save over this game?"}));
  EXPECT_EQ(m_dialog->GetClosedWith(), 1);
  EXPECT_EQ(std::string(m_dialog->GetChoice().name.c_str()), "Over the newest");
  EXPECT_EQ(std::string(m_dialog->GetChoice().folder.c_str()), "00000002");

  // A renamed quick slot becomes a new regular slot.
  Open(SaveLoadDlg::MODE_SAVE);
  const std::vector<std::string> folders = Folders();
  // Looks the row up by its label, as its place depends on the slots' times: here it is 2, after
  // the new-slot row and 00000002.
  const int32_t quick = static_cast<int32_t>(std::find(folders.begin(), folders.end(), "q00000000") - folders.begin());
  m_dialog->GetList()->ChooseRow(quick);
  Type(quick, u"Kept apart");
  Command(SaveLoadDlg::CMD_OK);
  // The flag still tells that a quick row was chosen, but its folder is not passed on, so the save
  // does not go over the quick slot.
  EXPECT_EQ(std::string(m_dialog->GetChoice().folder.c_str()), "");
  EXPECT_EQ(m_dialog->GetChoice().flag, 1);
}

TEST_F(SaveLoadDialog, LeavingARowWithANewNameAsksAboutThatRow) {
  MakeSlots();
  Open(SaveLoadDlg::MODE_SAVE);
  Type(0, u"Typed first");
  // Yes saves the row being left, row 0, and not row 1 that was just chosen. That row is a new
  // slot, so the question is "Save game"; the existing slot further down gets "Save over this
  // game?".
  g_dialogAnswers = {1};
  m_dialog->GetList()->ChooseRow(1);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"Save game"}));
  EXPECT_EQ(m_dialog->GetClosedWith(), 1);
  EXPECT_EQ(std::string(m_dialog->GetChoice().name.c_str()), "Typed first");
  EXPECT_EQ(std::string(m_dialog->GetChoice().folder.c_str()), "");

  Open(SaveLoadDlg::MODE_SAVE);
  g_dialogQuestions.clear();
  m_dialog->GetList()->ChooseRow(1);
  EXPECT_TRUE(g_dialogQuestions.empty()) << "no name typed";
  EXPECT_FALSE(Disabled("Delete"));
  Type(1, u"Renamed");
  g_dialogAnswers = {2};
  m_dialog->GetList()->ChooseRow(2);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"Save over this game?"}));
  EXPECT_EQ(m_dialog->GetClosedWith(), 0);
}

TEST_F(SaveLoadDialog, LoadModeListsTheSlotsAloneAndAsksBeforeLeavingAGame) {
  MakeSlots();
  Open(SaveLoadDlg::MODE_LOAD);
  EXPECT_EQ(Folders(), (std::vector<std::string>{"00000002", "q00000000", "00000001", "00000000"}));
  EXPECT_EQ(m_dialog->GetList()->GetSelected(), 0);
  EXPECT_FALSE(m_dialog->FindChildByName(CStr("Delete"))->HasStyle(WND_VISIBLE));
  m_dialog->GetList()->ChooseRow(1);
  g_dialogAnswers = {2};
  Command(SaveLoadDlg::CMD_OK);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"Leave the game you are playing?"}));
  EXPECT_EQ(m_dialog->GetClosedWith(), 0);
  g_dialogQuestions.clear();
  // The same command with the same row, now from the main menu. The mode is put back at once, so
  // that the rest of the test and the teardown find the game mode.
  GameMode = GS_MENU;
  Command(SaveLoadDlg::CMD_OK);
  GameMode = GS_GAME;
  EXPECT_TRUE(g_dialogQuestions.empty()) << "from the main menu nothing is left";
  EXPECT_EQ(m_dialog->GetClosedWith(), 1);
  EXPECT_EQ(std::string(m_dialog->GetChoice().folder.c_str()), "00000000");
  // The folder alone would fit two slots, as the regular "Oldest" is 00000000 too; the flag marks
  // the quick one.
  EXPECT_EQ(m_dialog->GetChoice().flag, 1);
  EXPECT_EQ(std::string(m_dialog->GetChoice().name.c_str()), "Quick Save 1");
}

TEST_F(SaveLoadDialog, DeletingTakesTheSlotAwayAndTheOnlyOneDisablesLoading) {
  CStr name("Only");
  ASSERT_EQ(m_saves.SaveGame(name, CStr()), 1);
  Open(SaveLoadDlg::MODE_LOAD);
  ASSERT_EQ(Folders(), (std::vector<std::string>{"00000000"}));
  // The first delete gets no, the second finds the queue empty and gets yes.
  g_dialogAnswers = {2};
  Command(SaveLoadDlg::CMD_DELETE);
  EXPECT_TRUE(fs::exists(Slot("00000000"))) << "the answer was no";
  Command(SaveLoadDlg::CMD_DELETE);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"Delete saved game", u"Delete saved game"}));
  EXPECT_FALSE(fs::exists(Slot("00000000")));
  EXPECT_TRUE(Folders().empty());
  EXPECT_TRUE(Disabled("SaveLoad"));
  Command(SaveLoadDlg::CMD_OK);
  EXPECT_EQ(m_dialog->GetClosedWith(), 2) << "OK on an empty list cancels";
}

TEST_F(SaveLoadDialog, AMissingProfileFolderSaysSoAndListsNothing) {
  // The profile keeps its name while its folder is gone. Even the new-slot row is then left out,
  // though the dialog opens in save mode.
  fs::remove_all(m_profileFolder);
  Open(SaveLoadDlg::MODE_SAVE);
  EXPECT_EQ(g_dialogQuestions, (std::vector<std::u16string>{u"No such player"}));
  EXPECT_TRUE(Folders().empty());
}

}  // namespace
}  // namespace level_tests
