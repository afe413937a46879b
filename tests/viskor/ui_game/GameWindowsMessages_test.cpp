// The log panel, the fading lines, the map views and the counter box as the client reaches
// them through the in-game windows: the server's counter box packets make one box and change
// it, the level's clean-up removes the box, the marks, the log and the fading lines, and the
// log and mark calls reach both maps and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "viskor/client/ClientTest.h"
#include "viskor/ui_game/GameWindows.h"
#include "viskor/ui_game/MinimapMarkWnd.h"

namespace {

using client_tests::ClientTest;

class GameWindowsMessagesTest : public ClientTest {
 protected:
  GameWindowsMessagesTest() {
    WriteData("data/if/dialogs/LogMenu.xml",
              testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/data/if/dialogs/LogMenu.xml"));
    // Built after the dialog file is written, so the log panel can find its children in it.
    m_windows = std::make_unique<GameWindows>(m_game);
    m_game.SetInGameWindows(m_windows.get());
  }
  ~GameWindowsMessagesTest() override {
    // The client lets go of the windows before they are destroyed, so it is not left with a
    // pointer to them.
    m_game.SetInGameWindows(nullptr);
    m_game.DeleteCounterBox();
    m_windows.reset();
  }

  // Sends the packet the way the server's arrive, through DispatchServerPacket. The string key
  // travels in Text2, the literal text in Text1 and the number in ObjID.
  void SendCounterBox(const char* key, const char* value, int32_t number) {
    CTextPacket packet;
    packet.hdr.Command = SRV_CMD_SETCOUNTERBOX;
    packet.hdr.ObjID = number;
    std::strncpy(packet.Text2, key, sizeof packet.Text2 - 1);
    std::strncpy(packet.Text1, value, sizeof packet.Text1 - 1);
    m_game.DispatchServerPacket(&packet.hdr, sizeof packet);
  }
  std::u16string BoxCaption() const { return m_windows->GetCounterBoxWnd()->GetCaption().c_str(); }
  // Compares addresses only and never looks into wnd, so it can be asked about a box that has
  // already been removed.
  bool Shown(const Wnd* wnd) {
    const std::vector<Wnd*>& shown = m_game.GetGameWindows().Windows();
    return std::find(shown.begin(), shown.end(), wnd) != shown.end();
  }
  // The town number becomes objId and the task number questId; RemoveMapMark finds a mark by the
  // two together.
  static MapMark Mark(int32_t town, int32_t task) {
    MapMark mark;
    mark.position = CVector(100.0f, 100.0f, 0.0f);
    mark.objId = town;
    mark.questId = task;
    return mark;
  }

  std::unique_ptr<GameWindows> m_windows;
};

TEST_F(GameWindowsMessagesTest, TheServerChangesOneCounterBox) {
  m_game.GetStrings().SetString(CStr("Enemies"), CStrW(u"Enemies left:"));
  SendCounterBox("Enemies", "", 12);
  TextMsgWnd* box = m_windows->GetCounterBoxWnd();
  ASSERT_NE(box, nullptr);
  // The key's string, a space and the number from the packet make the caption.
  EXPECT_EQ(BoxCaption(), u"Enemies left: 12");
  EXPECT_TRUE(Shown(box));
  // With no key the literal text is the whole caption, and the number 0 does not appear in it.
  SendCounterBox("", "Hold the bridge", 0);
  EXPECT_EQ(m_windows->GetCounterBoxWnd(), box) << "no second box";
  EXPECT_EQ(BoxCaption(), u"Hold the bridge");
  CSimplePacket remove;
  remove.hdr.Command = SRV_CMD_DELETECOUNTERBOX;
  m_game.DispatchServerPacket(&remove.hdr, sizeof remove);
  EXPECT_EQ(m_windows->GetCounterBoxWnd(), nullptr);
  EXPECT_FALSE(Shown(box));
}

TEST_F(GameWindowsMessagesTest, CleaningTheLevelRemovesTheCounterBoxUntilTheServerSetsItAgain) {
  SendCounterBox("", "Old game", 0);
  // Kept for its address only, to check below that this box has left the game windows.
  const TextMsgWnd* old = m_windows->GetCounterBoxWnd();
  ASSERT_NE(old, nullptr);
  m_game.CleanLevel(false);
  EXPECT_EQ(m_windows->GetCounterBoxWnd(), nullptr);
  EXPECT_FALSE(Shown(old));
  // The clean-up does not block later boxes: the next packet makes one again.
  SendCounterBox("", "New game", 0);
  ASSERT_NE(m_windows->GetCounterBoxWnd(), nullptr);
  EXPECT_EQ(BoxCaption(), u"New game");
}

TEST_F(GameWindowsMessagesTest, CleaningTheLevelEmptiesTheLogTheLinesAndTheMarks) {
  // One call fills both the log and the fading lines, which is why a fading line is expected
  // below.
  m_windows->LogAddText(CStrW(u"A line"));
  m_windows->AddMapMark(Mark(3, 1));
  m_windows->SetMapAlert(true);
  // These three checks show that there was something to remove; without them the empty lists after
  // the clean-up would prove nothing.
  ASSERT_EQ(m_windows->GetFullMap().Marks().size(), 1u);
  ASSERT_EQ(m_windows->GetMinimap().Marks().size(), 1u);
  ASSERT_EQ(m_windows->GetFadingMessages().Lines().size(), 1u);
  m_game.CleanLevel(false);
  EXPECT_TRUE(m_windows->GetLogMenu().GetLogText().empty());
  EXPECT_FALSE(m_windows->GetLogMenu().GetMapAlert());
  EXPECT_TRUE(m_windows->GetFadingMessages().Lines().empty());
  EXPECT_TRUE(m_windows->GetFullMap().Marks().empty());
  EXPECT_TRUE(m_windows->GetMinimap().Marks().empty());
}

TEST_F(GameWindowsMessagesTest, MarksGoToBothMapsAndLeaveBothByTheirKeys) {
  m_windows->AddMapMark(Mark(3, 1));
  m_windows->AddMapMark(Mark(4, 1));
  // Both marks carry task 1, so the removal has to match the town as well; only the mark of town 4
  // is left.
  m_windows->RemoveMapMark(3, 1);
  ASSERT_EQ(m_windows->GetFullMap().Marks().size(), 1u);
  ASSERT_EQ(m_windows->GetMinimap().Marks().size(), 1u);
  EXPECT_EQ(m_windows->GetMinimap().Marks()[0]->Info().objId, 4);
}

TEST_F(GameWindowsMessagesTest, TheLogCallsReachTheLogAndItsFadingLines) {
  m_game.GetStrings().SetString(CStr("newQ"), CStrW(u"New quest: %"));
  m_windows->LogAddMessage(CStr("newQ"), CStrW(u"Bridge"), 0);
  // A break, the white code and a dash open the line. The argument takes the place of the "%" in
  // its own colour, and the text after it is white again.
  EXPECT_EQ(std::u16string(m_windows->GetLogMenu().GetLogText().c_str()),
            u"|@ffffffff-New quest: @fffed11bBridge@ffffffff");
  EXPECT_EQ(m_windows->GetFadingMessages().Lines().size(), 1u);
  m_windows->LogAddMessageById(424242);
  // The id adds no line here, so the count is still the one from the message above.
  EXPECT_EQ(m_windows->GetLogMenu().LineCount(), 1);
  m_windows->SetQuestAlert(true);
  EXPECT_TRUE(m_windows->GetLogMenu().GetQuestAlert());
}

}  // namespace
