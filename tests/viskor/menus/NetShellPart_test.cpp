// The menus' side of the client's network start and level choice on the sample level table:
// a lobby's end as the client gets it (the level's name also when the table lacks its file),
// and the level lists as rows.
#include "viskor/menus/NetShellPart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "Server/player/GProfile.h"
#include "support/AppHarness.h"
#include "viskor/menus/LevelTable.h"
#include "viskor/menus/NetLobbyDlg.h"

namespace {

int SilentBox(const CStrW&, const CStrW&, int32_t) { return 1; }

class NetShellPartTest : public ::testing::Test {
 protected:
  NetShellPartTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors", "levels.xml"};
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
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(std::string(rows[i].name.c_str()), names[i].c_str());
    EXPECT_EQ(std::string(rows[i].file.c_str()), files[i].c_str());
  }
}

}  // namespace
