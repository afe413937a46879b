// The network game browser: its rows from the beacons heard (order, one row per text, the
// player count), the selection that follows its host and is gone with it, the join button of
// a full game, the refresh twice a second on a stepped clock, and a host's lobby listed over
// the loopback interface within a second of frames.
#include "viskor/menus/ServerBrowserDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "support/AppHarness.h"
#include "viskor/menus/NetLobbyDlg.h"
#include "viskor/ui_game/StepClock.h"

namespace {

// Tests the browser in two ways: beacons built by hand go straight into ShowServers, and at the
// end a real host lobby is heard over the network. The checks follow one path, from beacon to row
// text, from the selected row to its server, and from the join command to the address left in
// m_Address. Time comes from a stepped clock, so refreshes depend on the frames a test runs and
// not on the machine's speed.
constexpr const char* kBrowserDialog = "data\\if\\dialogs\\netGames.xml";
constexpr const char* kLobbyDialog = "data\\if\\dialogs\\netdialog.xml";

LanServerEntry Entry(const char* name, int32_t players, int32_t limit, uint16_t port) {
  LanServerEntry entry;
  entry.address = plat::MakeNetAddress(0x7F000001, port);
  std::strncpy(entry.beacon.banner, GetNetBanner(true), sizeof(entry.beacon.banner));
  std::strncpy(entry.beacon.serverName, name, sizeof(entry.beacon.serverName));
  entry.beacon.players = players;
  entry.beacon.playerLimit = limit;
  return entry;
}

std::vector<std::u16string> Rows(const ServerBrowserDlg& browser) {
  std::vector<std::u16string> rows;
  for (const ListLine& line : browser.m_GamesBox->m_lines) rows.emplace_back(line.text.c_str());
  return rows;
}

bool JoinEnabled(const ServerBrowserDlg& browser) { return !browser.m_OkButton->HasStyle(WND_DISABLED); }

// A UDP port nobody holds now.
uint16_t FreeUdpPort() {
  const plat::SocketHandle s = plat::OpenUdpSocket(false);
  // Port 0 lets the system choose a free port. Its number has to be read before the socket is
  // closed.
  plat::BindSocket(s, 0);
  const uint16_t port = plat::SocketLocalPort(s);
  plat::CloseSocket(s);
  return port;
}

int NoBoxInBrowser(const CStrW&, const CStrW&, int32_t) { return 1; }

// Answers the host's question for a name: 1 in the result accepts it, and the text returned
// becomes the game's name in the browser's row.
CStrW NameTheGame(const CStrW&, const CStrW&, int32_t* result) {
  *result = 1;
  return CStrW(u"Evening duel");
}

class ServerBrowserTest : public ::testing::Test {
 protected:
  ServerBrowserTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
    m_clock = std::make_unique<ui_game_tests::StepClock>();
    // A port picked for this test keeps beacons of other games on the network out of the list.
    m_settings.broadcastPort = FreeUdpPort();
    m_settings.defaultPort = 0;
  }
  ~ServerBrowserTest() override {
    // The clock goes first, as it was set up after the application.
    m_clock.reset();
    m_app.reset();
  }

  std::unique_ptr<testing_support::AppHarness> m_app;
  std::unique_ptr<ui_game_tests::StepClock> m_clock;
  NetSettings m_settings;
};

TEST_F(ServerBrowserTest, RowsFollowTheTextAndTheSelectionFollowsItsHost) {
  ASSERT_TRUE(m_app->Started());
  ServerBrowserDlg browser(kBrowserDialog, m_settings);
  EXPECT_EQ(std::u16string(browser.m_ListCaption->GetCaption().c_str()), u"Looking for games on the local network...");
  EXPECT_FALSE(JoinEnabled(browser));

  browser.ShowServers({Entry("alpha", 1, 2, 5001), Entry("beta", 0, 2, 5002)});
  EXPECT_EQ(Rows(browser), (std::vector<std::u16string>{u"(0/2) beta", u"(1/2) alpha"})) << "the count leads the text";
  browser.m_GamesBox->SetSelected(1);
  // Called by hand because no frame runs in this test; it sets the caption and the join button
  // from the selection.
  browser.UpdateCaptions();
  EXPECT_EQ(std::u16string(browser.m_ListCaption->GetCaption().c_str()), u"Games on the local network");
  EXPECT_TRUE(JoinEnabled(browser));

  // alpha fills up and moves to the end: the selection goes with it, and it cannot be joined.
  browser.ShowServers({Entry("alpha", 2, 2, 5001), Entry("beta", 0, 2, 5002), Entry("gamma", 1, 3, 5003)});
  EXPECT_EQ(Rows(browser), (std::vector<std::u16string>{u"(0/2) beta", u"(1/3) gamma", u"(2/2) alpha"}));
  // The index moved from 1 to 2 because the selection is kept by host and not by row.
  EXPECT_EQ(browser.m_GamesBox->GetSelected(), 2);
  browser.UpdateCaptions();
  EXPECT_FALSE(JoinEnabled(browser));

  // alpha is no longer heard: no row is selected, not the one that took its index.
  browser.ShowServers({Entry("beta", 0, 2, 5002), Entry("gamma", 1, 3, 5003), Entry("delta", 0, 2, 5004)});
  // The rows are now beta, delta and gamma, so index 2 would be gamma if the index alone were
  // kept.
  EXPECT_EQ(browser.SelectedServer(), nullptr);
  browser.UpdateCaptions();
  EXPECT_FALSE(JoinEnabled(browser));
  // Sent directly, past the disabled button: without a selected server the command itself must
  // leave the address empty.
  browser.OnCommand(&browser, ServerBrowserDlg::CMD_JOIN, ServerBrowserDlg::CMD_JOIN);
  EXPECT_TRUE(browser.m_Address.empty());
}

TEST_F(ServerBrowserTest, TwoHostsWithOneTextMakeOneRowThatJoinsTheLaterHost) {
  ServerBrowserDlg browser(kBrowserDialog, m_settings);
  LanServerEntry later = Entry("twin", 0, 2, 5002);
  // Both the address and the port differ from the first twin, so the address joined shows which of
  // the two the row stands for.
  later.address = plat::MakeNetAddress(0x7F000002, 5002);
  browser.ShowServers({Entry("twin", 0, 2, 5001), later});
  ASSERT_EQ(Rows(browser), std::vector<std::u16string>{u"(0/2) twin"});
  browser.m_GamesBox->SetSelected(0);
  browser.OnCommand(&browser, ServerBrowserDlg::CMD_JOIN, ServerBrowserDlg::CMD_JOIN);
  EXPECT_EQ(std::string(browser.m_Address.c_str()), "127.0.0.2");
}

TEST_F(ServerBrowserTest, AHostNameIsShownAsWordsWithinItsField) {
  ServerBrowserDlg browser(kBrowserDialog, m_settings);
  LanServerEntry entry = Entry("", 0, 2, 5001);
  // Fills the whole field and leaves no ending zero, so RowText has to stop at the field's size.
  std::memset(entry.beacon.serverName, 'n', sizeof(entry.beacon.serverName));
  std::memcpy(entry.beacon.serverName, "@ff00ff00A|B", 12);
  const std::string row = ServerBrowserDlg::RowText(entry).c_str();
  // The first 12 characters shrink to AB, as the colour mark and the bar are dropped. The other 88
  // of the field's 100 stay.
  EXPECT_EQ(row, "(0/2) AB" + std::string(88, 'n'));
}

TEST_F(ServerBrowserTest, AHostsLobbyIsListedWithinASecondOfFrames) {
  SmartNetManager net(m_settings);
  ASSERT_TRUE(net.Start(SmartNetManager::MODE_HOST));
  NetLobbyDlg host(kLobbyDialog, m_settings, &NoBoxInBrowser, &NameTheGame);
  LobbyMapEntry level;
  level.caption = CStrW(u"High pass");
  level.name = "highpass";
  level.maxPlayers = 2;
  host.AddLevel(level);
  host.Init(&net, NetLobbyDlg::MODE_SERVER, CStr(), CStr("Alda"), CStr("RedWizard"));
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  ServerBrowserDlg browser(kBrowserDialog, m_settings);
  int frames = 0;
  // 16 ms frames: a second is 62 of them.
  for (; frames < 62 && browser.m_GamesBox->GetLineCount() == 0; ++frames) {
    m_clock->Advance(16);
    // The host runs first in each frame, so a beacon it sends can be heard by the browser in the
    // same frame.
    host.Update(m_clock->Now(), 16);
    browser.Update(m_clock->Now(), 16);
    // The host may send several beacons within the second; they must still make one row.
    EXPECT_LE(browser.m_GamesBox->GetLineCount(), 1);
    // Frames 0 to 30 end at 31 * 16 = 496 ms at the latest, just short of the half second; frame
    // 31 ends at 512 ms.
    if (frames < 31) {
      EXPECT_EQ(browser.m_GamesBox->GetLineCount(), 0) << "no refresh before half a second";
    }
  }
  // The host itself counts as the one player, and the limit of 2 is the level's maxPlayers.
  ASSERT_EQ(Rows(browser), std::vector<std::u16string>{u"(1/2) Evening duel"}) << frames << " frames";
  browser.m_GamesBox->SetSelected(0);
  // The clock is not advanced here: this frame only lets the join button take up the new
  // selection.
  browser.Update(m_clock->Now(), 16);
  EXPECT_TRUE(JoinEnabled(browser));
  browser.OnCommand(&browser, ServerBrowserDlg::CMD_JOIN, ServerBrowserDlg::CMD_JOIN);
  EXPECT_EQ(std::string(browser.m_Address.c_str()), "127.0.0.1");
}

}  // namespace
