// The menus' side of the client's network start and level choice on the sample level table:
// a lobby's end as the client gets it (the level's name also when the table lacks its file),
// the level lists as rows, and the campaign's levels and next level for its way on.
#include "viskor/menus/NetShellPart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "Server/player/GProfile.h"
#include "support/AppHarness.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/NetLobbyDlg.h"

namespace {

// Checks what NetShellPart and NetGameStart hand the shell from a loaded LevelTable. A test loads
// the table first, builds the object on it, and compares the names and files that come out with
// the table's own lists or with the sample's known levels. The fixture's application supplies the
// data folder, and its profile is left without played levels. SilentBox answers 1 to any box, so
// nothing here waits for a player.
int SilentBox(const CStrW&, const CStrW&, int32_t) { return 1; }

class NetShellPartTest : public ::testing::Test {
 protected:
  NetShellPartTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors", "levels.xml", "campaigns.xml"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
  }

  std::unique_ptr<testing_support::AppHarness> m_app;
  GProfile m_profile;
};

TEST_F(NetShellPartTest, ALobbyLevelMissingFromTheTableComesWithItsNameAndNoFile) {
  LevelTable table(&SilentBox);
  ASSERT_TRUE(table.LoadLevels());
  const NetGameStart start(table, NetSettings(), &SilentBox);
  SmartNetManager net{NetSettings()};
  NetLobbyDlg lobby(CStr(NetGameStart::kLobbyDialog), NetSettings(), &SilentBox);
  // Set by hand in place of a choice in the lobby. The same lobby then ends twice, so the second
  // outcome must not carry over the empty file of the first.
  lobby.m_SelectedLevel = CStr("nowhere");
  const NetLobbyOutcome missing = NetShellPart::ToShellOutcome(start.Finish(lobby, NetLobbyDlg::RESULT_START, net));
  EXPECT_EQ(missing.result, NetLobbyDlg::RESULT_START);
  EXPECT_EQ(std::string(missing.levelName.c_str()), "nowhere");
  EXPECT_TRUE(missing.levelFile.empty());

  lobby.m_SelectedLevel = CStr("highpass");
  const NetLobbyOutcome found = NetShellPart::ToShellOutcome(start.Finish(lobby, NetLobbyDlg::RESULT_START, net));
  EXPECT_EQ(std::string(found.levelFile.c_str()), "data\\maps\\highpass.ssl");
}

TEST_F(NetShellPartTest, TheSingleLevelsComeAsRowsWithTheirFilesAndNames) {
  LevelTable table(&SilentBox);
  ASSERT_TRUE(table.LoadLevels());
  std::vector<CStr> files;
  std::vector<CStrW> captions;
  std::vector<CStr> names;
  ASSERT_TRUE(table.ListSingleLevels(files, captions, names, true));
  const NetShellPart part(table, m_profile, &SilentBox);
  const std::vector<LevelChoice> rows = part.ListLevels(false);
  ASSERT_EQ(rows.size(), names.size());
  // Without this an empty table would pass, since the loop below would compare nothing.
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(std::string(rows[i].name.c_str()), names[i].c_str());
    EXPECT_EQ(std::string(rows[i].file.c_str()), files[i].c_str());
  }
}

TEST_F(NetShellPartTest, TheCampaignsWayOnCountsEveryLevelPlayedOrNot) {
  LevelTable table(&SilentBox);
  ASSERT_TRUE(table.LoadLevels());
  const NetShellPart part(table, m_profile, &SilentBox);
  // Nothing played: the choice offers the first level alone, under its heading.
  const std::vector<LevelChoice> offered = part.ListLevels(true);
  // Two rows stand for one level here: row 0 is the heading, known by its empty name, and row 1 is
  // ford.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_TRUE(offered[0].name.empty());
  EXPECT_EQ(std::string(offered[1].name.c_str()), "ford");
  const std::vector<LevelChoice> campaign = part.CampaignLevels();
  // Also two rows, but both are levels: this list has no heading and holds ridge although ford is
  // unplayed.
  ASSERT_EQ(campaign.size(), 2u);
  EXPECT_EQ(std::string(campaign[0].name.c_str()), "ford");
  EXPECT_EQ(std::string(campaign[0].file.c_str()), "data\\maps\\ford.ssl");
  EXPECT_EQ(std::string(campaign[1].name.c_str()), "ridge");
  EXPECT_EQ(std::string(campaign[1].file.c_str()), "data\\maps\\ridge.ssl");
  // The last level, an unknown name and an empty name all give an empty string, so a caller cannot
  // tell the campaign's end from a wrong name by this result alone.
  const std::pair<const char*, const char*> next[] = {{"ford", "ridge"}, {"ridge", ""}, {"nowhere", ""}, {"", ""}};
  for (const auto& [level, after] : next) {
    EXPECT_EQ(std::string(part.NextCampaignLevelName(CStr(level)).c_str()), after) << level;
  }
}

}  // namespace
