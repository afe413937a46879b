// The dialog strings of a level and of the common file, and the list of shown game windows.
#include "viskor/client/DialogStrings.h"

#include <gtest/gtest.h>

#include "ClientTest.h"
#include "engine/scene/vokLevel.h"
#include "engine/ui/Wnd.h"

namespace client_tests {
namespace {

// ReloadDialogStrings reads this file after the level's own, so its records win where both files
// use an id.
constexpr const char* kCommon = "data/if/diz/dialogs.xml";

// The level's folder and file name are joined with a backslash into data\maps\vale\strings.xml.
// The tests write that same file with forward slashes.
class DialogStringsTest : public ClientTest {
 protected:
  DialogStringsTest() {
    m_level.m_path = "data\\maps\\vale";
    m_level.m_dlgStrings = "strings.xml";
  }

  vokLevel m_level;
};

TEST_F(DialogStringsTest, TheLaterRecordOfAnIdWinsAlsoAcrossTheFiles) {
  // The first record of id 7 fills every attribute and the second only the text. The later one
  // replaces the whole record instead of merging into it, so the ids and the time fall back to -1,
  // the two marks to 0 and the image to empty.
  WriteData("data/maps/vale/strings.xml",
            "<resource>\n"
            "  <string id=\"7\" value=\"first\" image=\"a.tga\" sound=\"a.wav\" parentId=\"3\" dizId=\"4\" time=\"5\""
            " mainquest=\"1\" isTownMark=\"1\" modelName=\"Mage\"/>\n"
            "  <string id=\"7\" value=\"level\"/>\n"
            "  <string id=\"8\" value=\"only the level's\"/>\n"
            "  <string value=\"no id\"/>\n"
            "</resource>\n");
  WriteData(kCommon, "<resource><string id=\"8\" value=\"common\" time=\"12\"/><string id=\"x9\"/></resource>");
  ASSERT_TRUE(m_game.ReloadDialogStrings(&m_level));
  const DialogStrings& strings = m_game.GetDialogStrings();
  ASSERT_NE(strings.Find(7), nullptr);
  const DialogString& seven = *strings.Find(7);
  EXPECT_EQ(seven.text, CStrW(u"level"));
  EXPECT_EQ(seven.image, CStr(""));
  EXPECT_EQ(seven.parentId, -1);
  EXPECT_EQ(seven.dizId, -1);
  EXPECT_EQ(seven.time, -1);
  EXPECT_EQ(seven.mainquest, 0);
  EXPECT_EQ(seven.isTownMark, 0);
  EXPECT_EQ(strings.Find(8)->text, CStrW(u"common"));
  EXPECT_EQ(strings.Find(8)->time, 12);
  // A missing or non-numeric id reads as 0; the common file's "x9" replaced "no id".
  ASSERT_NE(strings.Find(0), nullptr);
  EXPECT_EQ(strings.Find(0)->text, CStrW());
  EXPECT_EQ(strings.Find(9), nullptr);
  // Six records were read, but they share the three ids 7, 8 and 0.
  EXPECT_EQ(strings.Size(), 3u);
}

TEST_F(DialogStringsTest, AllAttributesOfARecordAreRead) {
  // A negative id is a key like any other, and isTownMark keeps its number 2 instead of being
  // reduced to 0 or 1.
  WriteData(kCommon,
            "<resource><string id=\"-4\" value=\"text\" image=\"a.tga\" sound=\"a.wav\" parentId=\"3\" dizId=\"4\""
            " time=\"5\" mainquest=\"1\" isTownMark=\"2\" modelName=\"Mage\"/></resource>");
  ASSERT_TRUE(m_game.LoadDialogStrings(CStr(kCommon)));
  const DialogString* record = m_game.GetDialogStrings().Find(-4);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text, CStrW(u"text"));
  EXPECT_EQ(record->image, CStr("a.tga"));
  EXPECT_EQ(record->sound, CStr("a.wav"));
  EXPECT_EQ(record->parentId, 3);
  EXPECT_EQ(record->dizId, 4);
  EXPECT_EQ(record->time, 5);
  EXPECT_EQ(record->mainquest, 1);
  EXPECT_EQ(record->isTownMark, 2);
  EXPECT_EQ(record->modelName, CStr("Mage"));
}

// Without the level's file the common one is not read either, and the table stays empty.
TEST_F(DialogStringsTest, AMissingLevelFileLeavesTheTableEmpty) {
  WriteData(kCommon, "<resource><string id=\"1\" value=\"common\"/></resource>");
  // The table is filled first, so the size of 0 below shows that the failed reload dropped the
  // earlier strings.
  ASSERT_TRUE(m_game.LoadDialogStrings(CStr(kCommon)));
  testing_support::LogCapture log;
  EXPECT_FALSE(m_game.ReloadDialogStrings(&m_level));
  EXPECT_EQ(m_game.GetDialogStrings().Size(), 0u);
  EXPECT_TRUE(log.Contains("Load dialog strings: ReadXmlFile: Cannot open file data\\maps\\vale\\strings.xml"));
  // A level without a DLGSTRINGS value names its bare folder.
  m_level.m_dlgStrings = "";
  // With an empty file name the joined path ends in the backslash after the folder, and the open
  // fails there.
  EXPECT_FALSE(m_game.ReloadDialogStrings(&m_level));
  EXPECT_TRUE(log.Contains("Cannot open file data\\maps\\vale\\"));
}

TEST_F(DialogStringsTest, ABrokenFileKeepsWhatTheTableHad) {
  WriteData(kCommon, "<resource><string id=\"1\" value=\"kept\"/></resource>");
  // The text breaks off inside the tag of id 2. The parse fails as a whole, so no part of that
  // record may reach the table.
  WriteData("data/broken.xml", "<resource><string id=\"2\"");
  ASSERT_TRUE(m_game.LoadDialogStrings(CStr(kCommon)));
  testing_support::LogCapture log;
  // Unlike a reload, loading a single file does not empty the table first, so the record of id 1
  // survives the failure.
  EXPECT_FALSE(m_game.LoadDialogStrings(CStr("data\\broken.xml")));
  EXPECT_TRUE(log.Contains("Load dialog strings: ReadXmlFile: Cannot parse file data\\broken.xml"));
  EXPECT_EQ(m_game.GetDialogStrings().Find(1)->text, CStrW(u"kept"));
  EXPECT_EQ(m_game.GetDialogStrings().Find(2), nullptr);
}

class GameWindowsTest : public ClientTest {
 protected:
  GameWindowsTest() {
    // The windows must be created here because ShowGameWnd refuses a window that was not.
    for (Wnd& wnd : m_windows) wnd.Create(CStrW(), WND_VISIBLE, CRect(0, 0, 10, 10), 0);
  }
  ~GameWindowsTest() override {
    // The window list in m_game holds plain pointers, and this array is destroyed before the base
    // class's m_game. Hiding a window that was never shown changes nothing, so all of them can be
    // passed.
    for (Wnd& wnd : m_windows) m_game.HideGameWnd(&wnd);
  }

  Wnd m_windows[3];
};

TEST_F(GameWindowsTest, AWindowIsListedOnceInTheOrderOfFirstShowing) {
  EXPECT_TRUE(m_game.ShowGameWnd(&m_windows[1]));
  EXPECT_TRUE(m_game.ShowGameWnd(&m_windows[0]));
  // Showing a listed window again succeeds but neither adds a second entry nor moves it behind
  // window 0.
  EXPECT_TRUE(m_game.ShowGameWnd(&m_windows[1]));
  EXPECT_EQ(m_game.GetGameWindows().Windows(), (std::vector<Wnd*>{&m_windows[1], &m_windows[0]}));
  EXPECT_TRUE(m_game.IsDirectChild(&m_windows[1]));
  // Hiding undoes both halves of showing: the entry in the list and the attachment as a direct
  // child.
  EXPECT_TRUE(m_game.HideGameWnd(&m_windows[1]));
  EXPECT_FALSE(m_game.IsDirectChild(&m_windows[1]));
  EXPECT_EQ(m_game.GetGameWindows().Windows(), (std::vector<Wnd*>{&m_windows[0]}));
  // Never shown: nothing changes.
  EXPECT_TRUE(m_game.HideGameWnd(&m_windows[2]));
  EXPECT_EQ(m_game.GetGameWindows().Windows(), (std::vector<Wnd*>{&m_windows[0]}));
}

TEST_F(GameWindowsTest, WhileTheInterfaceIsHiddenAShownWindowIsListedButNotAttached) {
  // The list and the attachment are separate states: the window is remembered in the list although
  // it is not a child now.
  m_game.GetGameWindows().SetInterfaceShown(false);
  EXPECT_TRUE(m_game.ShowGameWnd(&m_windows[0]));
  EXPECT_FALSE(m_game.IsDirectChild(&m_windows[0]));
  EXPECT_EQ(m_game.GetGameWindows().Windows(), (std::vector<Wnd*>{&m_windows[0]}));
}

TEST_F(GameWindowsTest, NullAndUncreatedWindowsAreRefused) {
  Wnd uncreated;
  EXPECT_FALSE(m_game.ShowGameWnd(nullptr));
  EXPECT_FALSE(m_game.ShowGameWnd(&uncreated));
  // Null gives false, whereas a created window that was never shown gives true.
  EXPECT_FALSE(m_game.HideGameWnd(nullptr));
  EXPECT_TRUE(m_game.GetGameWindows().Windows().empty());
}

}  // namespace
}  // namespace client_tests
