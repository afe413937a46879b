// The view state of a saved game read back into the client: what a file lacks keeps the
// client's value or its whole part, the army slots, the quests' dialog strings, the selection
// sent to the server in its order, and the files that do not read.
#include "viskor/client/GameInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientTest.h"
#include "Server/net/SmartNetManager.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ViewInput.h"

namespace client_tests {
namespace {

// Read hands this one path to both WriteData and ReadViewState, so the text a test gives is the
// text that gets loaded.
constexpr const char* kViewFile = "data/save/game_info.xml";

// The fixture first fills the view state with values that differ from those in the tests' files,
// so a kept, a replaced and a cleared value can be told apart: the yaw starts at 0.5 and a file
// gives 1.25. Tests then load text through Read and look at the globals, the mirrors and the
// commands from Posted.
class GameInfoReadTest : public ClientTest {
 protected:
  GameInfoReadTest() {
    // The manager is a global pointer, so the old one is saved before m_net takes its place.
    m_previousNet = SmartNetManager::g_NetManager;
    SmartNetManager::g_NetManager = &m_net;
    g_viewCamera.x = 11.0f;
    g_viewCamera.yaw = 0.5f;
    CommandState = CS_MOVE;
    m_FollowedTroop = 4;
    SelectedTroops = {1, 2};
    // A slot that still holds 77 after a read was left alone, and an empty one was cleared.
    for (auto& army : m_game.GetViewState().troopGroups) army = {77};
    QuestEntry kept;
    kept.dialogStringId = 99;
    m_game.GetMirrors().QuestLog() = {kept};
    m_game.GetMirrors().TownQuests() = {kept};
  }
  // These globals outlive the fixture, so each test has to put them back. The pointer is restored
  // while m_net still exists, since members are destroyed after this body and it would otherwise
  // dangle.
  ~GameInfoReadTest() override {
    SmartNetManager::g_NetManager = m_previousNet;
    SelectedTroops.clear();
    CommandState = CS_NONE;
    m_FollowedTroop = -1;
    g_viewCamera = ViewCamera();
  }

  // Gives 0 for a file that is missing or breaks off, and 1 once the XML could be read, even if it
  // holds no gameInfo.
  int Read(const std::string& text) {
    WriteData(kViewFile, text);
    return m_game.ReadViewState(CStr(kViewFile));
  }
  // The commands are read out before the buffer is cleared, so a second call gives only what was
  // sent since the first.
  std::vector<SentCommand> Posted() {
    std::vector<SentCommand> sent = ReadCommands(m_net.ClientToServer());
    m_net.ClientToServer().Clear();
    return sent;
  }
  const std::vector<int32_t>& Army(int slot) { return m_game.GetViewState().troopGroups[static_cast<size_t>(slot)]; }

  SmartNetManager m_net;
  SmartNetManager* m_previousNet = nullptr;
};

TEST_F(GameInfoReadTest, AFileThatDoesNotReadChangesNothing) {
  EXPECT_EQ(m_game.ReadViewState(CStr("data/save/missing.xml")), 0);
  // The text already names troop 8 when it breaks off, yet the followed troop has to stay 4:
  // nothing is applied from a document that is only partly there.
  EXPECT_EQ(Read("<gameInfo><player curTroop=\"8\""), 0) << "cut short";
  EXPECT_EQ(Read("<other><player curTroop=\"8\"/></other>"), 1) << "no gameInfo: read, nothing restored";
  EXPECT_EQ(m_FollowedTroop, 4);
  EXPECT_EQ(CommandState, CS_MOVE);
  EXPECT_EQ(SelectedTroops, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(m_game.GetMirrors().QuestLog().size(), 1u);
}

TEST_F(GameInfoReadTest, AMissingAttributeKeepsTheValueAndAMissingElementItsPart) {
  // The questList is present but empty while the townQuestList is absent. The first replaces its
  // list with nothing, the second leaves its list with the fixture's entry.
  ASSERT_EQ(Read("<gameInfo><player curTroop=\"8\"><camera rotYaw=\"1.250\"/></player><questList/></gameInfo>"), 1);
  EXPECT_EQ(m_FollowedTroop, 8);
  // The command and the selection are exceptions to the keeping of values: the fixture's CS_MOVE
  // and troops 1 and 2 are lost.
  EXPECT_EQ(CommandState, CS_NONE) << "a missing curCommand gives 0";
  EXPECT_TRUE(SelectedTroops.empty()) << "a missing selectedTroops empties the selection";
  EXPECT_FLOAT_EQ(g_viewCamera.yaw, 1.25f);
  EXPECT_FLOAT_EQ(g_viewCamera.x, 11.0f) << "no worldOrigin";
  EXPECT_EQ(Army(3), (std::vector<int32_t>{77})) << "no armiesList";
  EXPECT_TRUE(m_game.GetMirrors().QuestLog().empty()) << "an empty questList";
  EXPECT_EQ(m_game.GetMirrors().TownQuests().size(), 1u) << "no townQuestList";
  EXPECT_TRUE(Posted().empty()) << "no selection, nothing sent";
}

TEST_F(GameInfoReadTest, TheArmyListNamesEverySlotFromZeroToNine) {
  // Once the list is there it replaces all ten slots, so 77 disappears even from slots it does not
  // name. Troop 8 stands only under keys that are no slot (10, x and a missing one) and must land
  // nowhere.
  ASSERT_EQ(Read("<gameInfo><player><armiesList>"
                 "<army key=\"0\" troops=\"5 6\"/><army key=\"9\" troops=\"7\"/><army key=\"10\" troops=\"8\"/>"
                 "<army key=\"x\" troops=\"8\"/><army troops=\"8\"/><army key=\"4\"/>"
                 "</armiesList></player></gameInfo>"),
            1);
  // Would also fail if an unreadable or missing key counted as 0, since troop 8 would then reach
  // this slot.
  EXPECT_EQ(Army(0), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(Army(9), (std::vector<int32_t>{7}));
  for (int slot : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_TRUE(Army(slot).empty()) << "slot " << slot;
}

TEST_F(GameInfoReadTest, AQuestTakesItsDialogStringsValuesUnlessTheFileGivesThem) {
  // The table has to be loaded before the read, because quests look up their dlgId in it. It holds
  // string 30 but not 31.
  WriteData("data/if/diz/dialogs.xml",
            "<resource><string id=\"30\" value=\"x\" image=\"q.tga\" parentId=\"3\" mainquest=\"1\"/></resource>");
  ASSERT_TRUE(m_game.LoadDialogStrings(CStr("data/if/diz/dialogs.xml")));
  ASSERT_EQ(Read("<gameInfo><questList>"
                 "<quest dlgId=\"30\" taskId=\"2\" townId=\"7\" complete=\"1\" msg=\"Find\" diz=\"Far\"/>"
                 "<quest dlgId=\"30\" picture=\"own.tga\"/><quest dlgId=\"31\"/><quest/>"
                 "</questList></gameInfo>"),
            1);
  const std::vector<QuestEntry>& quests = m_game.GetMirrors().QuestLog();
  ASSERT_EQ(quests.size(), 4u);
  EXPECT_EQ(quests[0].image, CStr("q.tga"));
  EXPECT_EQ(quests[0].parentId, 3);
  EXPECT_EQ(quests[0].mainquest, 1);
  // The file's names differ from the fields': taskId fills questId, complete fills status, msg
  // fills text and diz fills detailText.
  EXPECT_EQ(quests[0].questId, 2);
  EXPECT_EQ(quests[0].townId, 7);
  EXPECT_EQ(quests[0].status, 1);
  EXPECT_EQ(quests[0].text, CStrW(u"Find"));
  EXPECT_EQ(quests[0].detailText, CStrW(u"Far"));
  EXPECT_EQ(quests[1].image, CStr("own.tga"));
  EXPECT_EQ(quests[2].image, CStr("")) << "not in the table";
  EXPECT_EQ(quests[2].parentId, -1);
  // A quest without attributes still makes an entry, with -1 for its ids and not 0.
  EXPECT_EQ(quests[3].dialogStringId, -1);
  EXPECT_EQ(quests[3].questId, -1);
  EXPECT_EQ(quests[3].townId, -1);
}

TEST_F(GameInfoReadTest, TheSelectionGoesToTheServerSelectingTheFirstThenAddingEach) {
  ASSERT_EQ(Read("<gameInfo><player selectedTroops=\"5 9\"/></gameInfo>"), 1);
  EXPECT_EQ(SelectedTroops, (std::vector<int32_t>{5, 9}));
  const std::vector<SentCommand> sent = Posted();
  ASSERT_EQ(sent.size(), 3u);
  // Two troops make three commands, because the first is sent twice: 5 is selected, then 5 and 9
  // are each added.
  const uint8_t expected[3] = {CNT_CMD_SELECTUNIT, CNT_CMD_ADDSELECTUNIT, CNT_CMD_ADDSELECTUNIT};
  const int32_t troops[3] = {5, 5, 9};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].Command, expected[i]) << i;
    EXPECT_EQ(sent[i].ObjID, -1) << i;
    EXPECT_EQ(sent[i].Param1, troops[i]) << i;
    EXPECT_EQ(sent[i].Param2, 0) << i;
  }
}

// A record written and read back holds what it held, every quest field and army slot too.
TEST_F(GameInfoReadTest, ADocumentReadsBackAsItWasWritten) {
  GameInfo written;
  written.gameMode = 1;
  written.playingCampaign = true;
  written.command = CS_SPELL;
  written.spellId = 12;
  written.spellType = 1;
  written.insideCam = true;
  written.curTroop = 6;
  written.selected = {6, 3};
  written.camera.SetPosition(CVector(1.5f, 2.25f, 3.0f));
  written.camera.yaw = 0.125f;
  written.camera.fovX = 1.5f;
  written.lookAt = CVector(4.0f, 5.0f, 6.0f);
  written.rho = 200.0f;
  written.armies[0] = {1};
  // Only the first and last slots are filled, so comparing the whole array also checks that those
  // between stay empty.
  written.armies[9] = {2, 3};
  QuestEntry quest;
  quest.text = CStrW(u"Go");
  quest.detailText = CStrW(u"There");
  quest.image = CStr("p.tga");
  quest.status = 2;
  // The four ids run from 40 to 43, so two attributes mixed up on the way would show.
  quest.dialogStringId = 40;
  quest.parentId = 41;
  quest.questId = 42;
  quest.townId = 43;
  quest.mainquest = 1;
  quest.isTownMark = 1;
  quest.modelName = CStr("Mage");
  written.quests = {quest};
  // Two entries here against one in quests, so swapped lists would fail the size checks.
  written.townQuests = {quest, quest};
  written.windows.showAllQuests = false;
  written.windows.logText = CStrW(u"line one|line two");
  written.windows.logMode = 0;
  written.windows.prevLogMode = 1;
  written.windows.marks = {MapMark{CVector(7.0f, 8.0f, 0.0f), 3, 4, CStrW(u"mark"), CStr("big.tga"), 1}};
  written.lastTown = LastTownView{5, CVector(1.0f, 2.0f, 3.0f), 0.25f, 0.5f, 0.75f};
  written.boxDialogs = {9001, 9002};
  written.hasCounter = true;
  written.counterText = CStrW(u"3 left");
  const std::string path = std::string(m_root.Path()) + "/written.xml";
  CStr error;
  ASSERT_TRUE(WriteXmlFile(path.c_str(), BuildGameInfoDocument(written).get(), error)) << error.c_str();
  ref_ptr<XmlDocument> document = ReadXmlFile(path.c_str(), &error);
  ASSERT_TRUE(document) << error.c_str();
  GameInfo read;
  ASSERT_TRUE(ReadGameInfoDocument(*document, m_game.GetDialogStrings(), read));
  EXPECT_EQ(read.gameMode, 1);
  EXPECT_TRUE(read.playingCampaign);
  EXPECT_EQ(read.command, CS_SPELL);
  EXPECT_EQ(read.spellId, 12);
  EXPECT_EQ(read.spellType, 1);
  EXPECT_TRUE(read.insideCam);
  EXPECT_EQ(read.curTroop, 6);
  EXPECT_EQ(read.selected, written.selected);
  EXPECT_FLOAT_EQ(read.camera.x, 1.5f);
  EXPECT_FLOAT_EQ(read.camera.y, 2.25f);
  EXPECT_FLOAT_EQ(read.camera.yaw, 0.125f);
  EXPECT_FLOAT_EQ(read.camera.fovX, 1.5f);
  EXPECT_FLOAT_EQ(read.lookAt.z, 6.0f);
  EXPECT_FLOAT_EQ(read.rho, 200.0f);
  EXPECT_EQ(read.armies, written.armies);
  ASSERT_EQ(read.quests.size(), 1u);
  ASSERT_EQ(read.townQuests.size(), 2u);
  // Takes the second town quest, so an entry after the first is checked too. The braces copy both
  // quests into a temporary list that lives as long as the loop.
  for (const QuestEntry& got : {read.quests[0], read.townQuests[1]}) {
    EXPECT_EQ(got.text, quest.text);
    EXPECT_EQ(got.detailText, quest.detailText);
    EXPECT_EQ(got.image, quest.image);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.dialogStringId, 40);
    EXPECT_EQ(got.parentId, 41);
    EXPECT_EQ(got.questId, 42);
    EXPECT_EQ(got.townId, 43);
    EXPECT_EQ(got.mainquest, 1);
    EXPECT_EQ(got.isTownMark, 1);
    EXPECT_EQ(got.modelName, quest.modelName);
  }
  EXPECT_FALSE(read.windows.showAllQuests);
  EXPECT_EQ(read.windows.logText, written.windows.logText);
  EXPECT_EQ(read.windows.logMode, 0);
  EXPECT_EQ(read.windows.prevLogMode, 1);
  ASSERT_EQ(read.windows.marks.size(), 1u);
  EXPECT_FLOAT_EQ(read.windows.marks[0].position.y, 8.0f);
  EXPECT_EQ(read.windows.marks[0].objId, 3);
  EXPECT_EQ(read.windows.marks[0].questId, 4);
  EXPECT_EQ(read.windows.marks[0].text, CStrW(u"mark"));
  EXPECT_EQ(read.windows.marks[0].image, CStr("big.tga"));
  EXPECT_EQ(read.windows.marks[0].townMark, 1);
  EXPECT_EQ(read.lastTown.townId, 5);
  EXPECT_FLOAT_EQ(read.lastTown.position.z, 3.0f);
  EXPECT_FLOAT_EQ(read.lastTown.roll, 0.75f);
  EXPECT_EQ(read.boxDialogs, written.boxDialogs);
  EXPECT_TRUE(read.hasCounter);
  EXPECT_EQ(read.counterText, written.counterText);
}

}  // namespace
}  // namespace client_tests
