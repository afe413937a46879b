// The network lobby of a host and of a joining player in one process, each with its own net
// manager on real loopback sockets, stepped frame by frame: the join, both player lists, the
// chat both ways under the sender's real name, the start button of a full game, the start,
// the leaving of the host and of an earlier player, and what a player may not send the host.
#include "viskor/menus/NetLobbyDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/EditWnd.h"
#include "engine/ui/StringsListBoxWnd.h"
#include "support/AppHarness.h"
#include "viskor/menus/LobbyText.h"

namespace {

constexpr const char* kLobbyDialog = "data\\if\\dialogs\\netdialog.xml";
// Frames a step may take before the test gives up; loopback needs a handful.
constexpr int kFrameCap = 5000;

int NoBoxInLobby(const CStrW&, const CStrW&, int32_t) { return 1; }

// Answers the host's question for a game name. The @ and # are there on purpose: the lobby has to
// turn this into "Duel at dawn".
CStrW NameTheGame(const CStrW&, const CStrW&, int32_t* result) {
  *result = 1;
  return CStrW(u"Duel@ at #dawn");
}

LobbyMapEntry Level(const char* name, const char16_t* caption, int32_t players) {
  LobbyMapEntry entry;
  entry.caption = CStrW(caption);
  entry.name = name;
  entry.description = CStrW(u"Two lords meet where the road crosses the ridge.");
  entry.maxPlayers = players;
  return entry;
}

// A missing list box counts as one without rows, so a waiting condition can call this at any time.
std::vector<std::u16string> Rows(const StringsListBoxWnd* box) {
  std::vector<std::u16string> rows;
  if (!box) return rows;
  for (const ListLine& line : box->m_lines) rows.emplace_back(line.text.c_str());
  return rows;
}

// The newest chat line.
std::u16string LastChat(const NetLobbyDlg& lobby) {
  // The chat box keeps its lines in one caption, newest first, with | between them: "Alda: well
  // met|Brin: hello" gives "Alda: well met". Without a | the whole caption is returned.
  const std::u16string all = lobby.m_ChatBox->GetCaption().c_str();
  return all.substr(0, all.find(u'|'));
}

// Members are destroyed in reverse order, so the lobby goes before the net manager whose pointer
// it was given.
struct Player {
  std::unique_ptr<SmartNetManager> net;
  std::unique_ptr<NetLobbyDlg> lobby;
};

class NetLobbyTest : public ::testing::Test {
 protected:
  NetLobbyTest() {
    testing_support::AppHarnessOptions options;
    options.dataParts = {"if", "cursors"};
    m_app = std::make_unique<testing_support::AppHarness>(options);
    // Port 0 lets the system pick a free port, so parallel runs don't collide; Host() reads the
    // real one back into m_port for Join().
    m_settings.defaultPort = 0;
    // No beacon leaves the host in these tests but to a port nobody listens on.
    m_settings.broadcastPort = 9;
  }
  // The lobbies are windows, so they go while the application still exists.
  ~NetLobbyTest() override {
    m_players.clear();
    m_app.reset();
  }

  // Built anew on each call from m_limit, so a test that wants another limit must set it before
  // Host() and Join().
  std::vector<LobbyMapEntry> Levels() const { return {Level("highpass", u"High pass", m_limit), Level("ford", u"The ford", 1)}; }

  // Opens the hosting lobby. Its name and model are set as profile fields before Init, which gets
  // empty strings for them; the player list must still show "Alda (RedWizard)".
  NetLobbyDlg& Host() {
    Player p;
    p.net = std::make_unique<SmartNetManager>(m_settings, Clock());
    EXPECT_TRUE(p.net->Start(SmartNetManager::MODE_HOST));
    p.lobby = std::make_unique<NetLobbyDlg>(kLobbyDialog, m_settings, &NoBoxInLobby, &NameTheGame);
    for (const LobbyMapEntry& level : Levels()) p.lobby->AddLevel(level);
    p.lobby->m_ProfileName = "Alda";
    p.lobby->m_ProfileModel = "RedWizard";
    p.lobby->Init(p.net.get(), NetLobbyDlg::MODE_SERVER, CStr(), CStr(), CStr());
    m_port = p.net->GetLocalPort();
    m_players.push_back(std::move(p));
    // The reference stays good when the vector grows, since the lobby itself lives on the heap and
    // only its owning pointer moves.
    return *m_players.back().lobby;
  }

  // Connects to m_port, so a host must have set that first if the player is to be answered. Host
  // and player get the same levels, because a level is selected by name on both sides.
  NetLobbyDlg& Join(const char* name, const char* mage) {
    NetSettings settings = m_settings;
    settings.defaultPort = m_port;
    Player p;
    p.net = std::make_unique<SmartNetManager>(settings, Clock());
    EXPECT_TRUE(p.net->Start(SmartNetManager::MODE_CLIENT));
    p.lobby = std::make_unique<NetLobbyDlg>(kLobbyDialog, settings, &NoBoxInLobby, &NameTheGame);
    for (const LobbyMapEntry& level : Levels()) p.lobby->AddLevel(level);
    p.lobby->Init(p.net.get(), NetLobbyDlg::MODE_CLIENT, CStr("127.0.0.1"), CStr(name), CStr(mage));
    m_players.push_back(std::move(p));
    return *m_players.back().lobby;
  }

  // A lobby that isn't in the list gets the first player's manager, so the list must not be empty.
  SmartNetManager& NetOf(const NetLobbyDlg& lobby) {
    for (Player& p : m_players) {
      if (p.lobby.get() == &lobby) return *p.net;
    }
    return *m_players.front().net;
  }

  // The managers' time: 16 ms a frame.
  SmartNetManager::Clock Clock() {
    // Time moves only with Frame(), so a slow machine can't bring on a timeout by itself. The full
    // cap of 5000 frames is 80 seconds on this clock.
    return [this] { return static_cast<uint32_t>(m_frames) * 16; };
  }

  // One frame of every lobby still open.
  void Frame() {
    // The counter moves once, before the loop, so each lobby is updated with the same time. A
    // lobby with a closing result gets no more updates, but its manager lives on until the fixture
    // ends.
    ++m_frames;
    for (Player& p : m_players) {
      if (p.lobby->ClosingResult() == 0) p.lobby->Update(m_frames * 16, 16);
    }
  }
  // Frames until the condition holds; false at the cap.
  bool StepUntil(const std::function<bool()>& done) {
    // The condition is tested before each frame, so one that already holds costs none; the call
    // after the loop covers what the last frame brought.
    for (int n = 0; n < kFrameCap; ++n) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // For showing that something does not happen, where there is no condition to wait for.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // A packet a player sends straight to the host, past its lobby.
  void SendRaw(NetLobbyDlg& from, const SimpleNetPacket& packet) { NetOf(from).SendToPeers(&packet, -1, -1); }

  std::unique_ptr<testing_support::AppHarness> m_app;
  NetSettings m_settings;
  // The player limit of the "highpass" level, read when a lobby is made.
  int32_t m_limit = 2;
  uint16_t m_port = 0;
  int m_frames = 0;
  std::vector<Player> m_players;
};

bool OkEnabled(const NetLobbyDlg& lobby) { return !lobby.m_Ok->HasStyle(WND_DISABLED); }

TEST_F(NetLobbyTest, APlayerJoinsChatsAndTheFullGameStartsForBoth) {
  ASSERT_TRUE(m_app->Started());
  NetLobbyDlg& host = Host();
  EXPECT_TRUE(OkEnabled(host)) << "a host may create the game";
  // The same button does two things: the first press creates the game under the name asked for, a
  // press once the game is full starts it.
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  ASSERT_TRUE(host.m_GameCreated);
  EXPECT_EQ(std::string(host.m_GameName.c_str()), "Duel at dawn") << "colour and link marks leave the name";
  EXPECT_STREQ(g_Kernel->GetEngineCfg().m_netGameName.GetText(), "Duel at dawn");
  EXPECT_FALSE(OkEnabled(host)) << "one of two players";

  NetLobbyDlg& client = Join("Brin", "GreenWizard");
  EXPECT_FALSE(OkEnabled(client));
  ASSERT_TRUE(StepUntil([&] { return Rows(host.m_PlayersBox).size() == 2 && Rows(client.m_PlayersBox).size() == 2; }))
      << "after " << m_frames << " frames";
  // Each lobby lists its own player first, so the two lists hold the same rows in a different
  // order.
  const std::vector<std::u16string> hostRows = {u"Alda (RedWizard)", u"Brin (GreenWizard)"};
  const std::vector<std::u16string> clientRows = {u"Brin (GreenWizard)", u"Alda (RedWizard)"};
  EXPECT_EQ(Rows(host.m_PlayersBox), hostRows);
  EXPECT_EQ(Rows(client.m_PlayersBox), clientRows);
  EXPECT_TRUE(OkEnabled(host)) << "the game is full";
  EXPECT_FALSE(OkEnabled(client));
  EXPECT_EQ(std::string(client.m_SelectedLevel.c_str()), "highpass");

  client.m_ChatEditBox->SetCaption(CStrW(u"hello"));
  client.OnKey(Wnd::KEY_ENTER, 28, true);
  EXPECT_EQ(LastChat(client), u"Brin: hello") << "the sender sees its own line at once";
  EXPECT_TRUE(client.m_ChatEditBox->GetCaption().empty());
  ASSERT_TRUE(StepUntil([&] { return LastChat(host) == u"Brin: hello"; })) << std::string(lobby_text::Narrow(CStrW(LastChat(host).c_str())));
  host.m_ChatEditBox->SetCaption(CStrW(u"well met"));
  host.OnKey(Wnd::KEY_ENTER, 28, true);
  ASSERT_TRUE(StepUntil([&] { return LastChat(client) == u"Alda: well met"; }));
  // The previous send emptied the edit box, so this sends the name with nothing after it.
  host.OnKey(Wnd::KEY_ENTER, 28, true);
  ASSERT_TRUE(StepUntil([&] { return LastChat(client) == u"Alda: "; })) << "an empty line still goes";

  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  EXPECT_EQ(host.ClosingResult(), NetLobbyDlg::RESULT_START);
  ASSERT_TRUE(StepUntil([&] { return client.ClosingResult() != 0; }));
  EXPECT_EQ(client.ClosingResult(), NetLobbyDlg::RESULT_START);
  EXPECT_EQ(std::string(client.m_SelectedLevel.c_str()), std::string(host.m_SelectedLevel.c_str()));
  EXPECT_FALSE(client.m_ServerClosed);
}

TEST_F(NetLobbyTest, NetDebugLetsTheHostStartAtOnce) {
  // Must come before Host(), which hands the settings to the manager and the lobby. The button is
  // then enabled with one player of two.
  m_settings.debug = 1;
  NetLobbyDlg& host = Host();
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  EXPECT_TRUE(OkEnabled(host));
}

TEST_F(NetLobbyTest, TheHostLeavingClosesThePlayersLobby) {
  NetLobbyDlg& host = Host();
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  NetLobbyDlg& client = Join("Brin", "GreenWizard");
  ASSERT_TRUE(StepUntil([&] { return Rows(client.m_PlayersBox).size() == 2; }));
  host.OnCommand(&host, NetLobbyDlg::CMD_LEAVE, NetLobbyDlg::CMD_LEAVE);
  EXPECT_EQ(host.ClosingResult(), NetLobbyDlg::RESULT_LEFT);
  ASSERT_TRUE(StepUntil([&] { return client.ClosingResult() != 0; }));
  EXPECT_EQ(client.ClosingResult(), NetLobbyDlg::RESULT_LEFT);
  EXPECT_TRUE(client.m_ServerClosed);
}

TEST_F(NetLobbyTest, APlayerWhoJoinedEarlierLeavesEveryList) {
  // Leaves room for a third player, so the game is full only once both have joined.
  m_limit = 3;
  NetLobbyDlg& host = Host();
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  NetLobbyDlg& first = Join("Brin", "GreenWizard");
  ASSERT_TRUE(StepUntil([&] { return Rows(first.m_PlayersBox).size() == 2; }));
  NetLobbyDlg& second = Join("Cato", "BlueWizard");
  ASSERT_TRUE(StepUntil([&] { return Rows(second.m_PlayersBox).size() == 3 && Rows(first.m_PlayersBox).size() == 3; }));
  const std::vector<std::u16string> secondRows = {u"Cato (BlueWizard)", u"Alda (RedWizard)", u"Brin (GreenWizard)"};
  EXPECT_EQ(Rows(second.m_PlayersBox), secondRows) << "the host's row first, then the earlier player";
  EXPECT_TRUE(OkEnabled(host));

  first.OnCommand(&first, NetLobbyDlg::CMD_LEAVE, NetLobbyDlg::CMD_LEAVE);
  // Waits for both lists, since the host and the remaining player need not learn of the leaving in
  // the same frame.
  ASSERT_TRUE(StepUntil([&] { return Rows(second.m_PlayersBox).size() == 2 && Rows(host.m_PlayersBox).size() == 2; }));
  const std::vector<std::u16string> hostRows = {u"Alda (RedWizard)", u"Cato (BlueWizard)"};
  const std::vector<std::u16string> left = {u"Cato (BlueWizard)", u"Alda (RedWizard)"};
  EXPECT_EQ(Rows(host.m_PlayersBox), hostRows);
  EXPECT_EQ(Rows(second.m_PlayersBox), left);
  EXPECT_EQ(second.ClosingResult(), 0) << "the host is still there";
  EXPECT_FALSE(OkEnabled(host)) << "two of three players";
}

TEST_F(NetLobbyTest, APlayerCannotActAsTheHost) {
  NetLobbyDlg& host = Host();
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  NetLobbyDlg& client = Join("Brin", "GreenWizard");
  ASSERT_TRUE(StepUntil([&] { return Rows(client.m_PlayersBox).size() == 2; }));
  // The host's list before the forged packets, compared again at the end.
  const std::vector<std::u16string> rows = Rows(host.m_PlayersBox);

  // Adding a player, choosing a level and starting are the host's to announce. Sent by a player
  // they must leave the host's list, level and closing result as they were.
  SendRaw(client, lobby_text::MakeText(NET_ADD_USER, "Ghost (Leader)", nullptr).hdr);
  SendRaw(client, lobby_text::MakeText(NET_SELECT_LEVEL, "ford", nullptr).hdr);
  CSimplePacket start;
  start.hdr.Command = NET_START_LEVEL;
  SendRaw(client, start.hdr);
  // A line that passes for the host's, in red, on two lines, and a text without its zero.
  SendRaw(client, lobby_text::MakeText(CMD_TEXT_MESSAGE, "Alda: @ffff0000I give up|Alda: really", nullptr).hdr);
  // rfind with position 0 looks only at the start, so this waits for a line beginning with "Brin:
  // ".
  ASSERT_TRUE(StepUntil([&] { return LastChat(host).rfind(u"Brin: ", 0) == 0; }));
  EXPECT_EQ(LastChat(host), u"Brin: Alda: I give upAlda: really");
  // Fills the text field to its last byte, with no terminating zero. The chat line must then be
  // "Brin: ", 6 characters, plus the 100 of the field.
  CTextPacket unterminated;
  std::memset(unterminated.Text1, 'x', sizeof(unterminated.Text1));
  SendRaw(client, unterminated.hdr);
  ASSERT_TRUE(StepUntil([&] { return LastChat(host).size() == 6 + 100; })) << "the whole field, no byte past it";
  // Gives a late effect of the forged packets ten more frames to show before the final checks.
  Steps(10);
  EXPECT_EQ(Rows(host.m_PlayersBox), rows);
  EXPECT_EQ(std::string(host.m_SelectedLevel.c_str()), "highpass");
  EXPECT_EQ(host.ClosingResult(), 0);
}

TEST_F(NetLobbyTest, MessagesTheLobbyDoesNotKnowAndLevelsItDoesNotHaveChangeNothing) {
  NetLobbyDlg& client = Join("Brin", "GreenWizard");
  SmartNetManager local;
  local.Start(SmartNetManager::MODE_LOCAL);
  // The lobby outlives this local manager, so its own must be put back before the test returns.
  // The checks in between are EXPECTs, which don't return early.
  client.m_Net = &local;
  const std::vector<std::u16string> rows = Rows(client.m_PlayersBox);
  CTextPacket unknown = lobby_text::MakeText(CMD_REPLY, "?", nullptr);
  EXPECT_TRUE(client.HandleMessage(unknown.hdr, sizeof(unknown), 0));
  const CTextPacket missing = lobby_text::MakeText(NET_SELECT_LEVEL, "nowhere", nullptr);
  EXPECT_TRUE(client.HandleMessage(missing.hdr, sizeof(missing), 0));
  const CTextPacket shortText = lobby_text::MakeText(NET_ADD_USER, "cut", nullptr);
  // The packet itself is whole; only the length passed says 20 bytes, less than the text field
  // alone.
  EXPECT_TRUE(client.HandleMessage(shortText.hdr, 20, 0)) << "too short for its type";
  EXPECT_EQ(Rows(client.m_PlayersBox), rows);
  EXPECT_EQ(std::string(client.m_SelectedLevel.c_str()), "highpass");
  EXPECT_EQ(client.ClosingResult(), 0);
  client.m_Net = &NetOf(client);
}

TEST_F(NetLobbyTest, ALobbyWithoutLevelsCannotCreateAGame) {
  SmartNetManager net(m_settings, Clock());
  ASSERT_TRUE(net.Start(SmartNetManager::MODE_HOST));
  NetLobbyDlg host(kLobbyDialog, m_settings, &NoBoxInLobby, &NameTheGame);
  host.Init(&net, NetLobbyDlg::MODE_SERVER, CStr(), CStr("Alda"), CStr("RedWizard"));
  EXPECT_EQ(host.SelectedLevel(), -1);
  EXPECT_FALSE(OkEnabled(host));
  // Called directly, the commands get past the disabled button, so the handler itself must refuse
  // them when no level is selected.
  host.OnCommand(&host, NetLobbyDlg::CMD_OK, NetLobbyDlg::CMD_OK);
  host.OnCommand(&host, NetLobbyDlg::CMD_LEVELS, NetLobbyDlg::CMD_LEVELS);
  EXPECT_FALSE(host.m_GameCreated);
  EXPECT_TRUE(host.m_SelectedLevel.empty());
}

TEST_F(NetLobbyTest, AHostThatDoesNotAnswerLeavesThePlayersFramesFree) {
  // A host that took the connection but has not opened its game yet: it reads nothing.
  SmartNetManager silent(m_settings, Clock());
  ASSERT_TRUE(silent.Start(SmartNetManager::MODE_HOST));
  m_port = silent.GetLocalPort();
  NetLobbyDlg& client = Join("Brin", "GreenWizard");
  // 50 frames are 800 ms on the managers' clock. The player's lobby must stay open and unjoined
  // through them without blocking.
  Steps(50);
  EXPECT_FALSE(client.m_Joined);
  EXPECT_EQ(NetOf(client).GetPeerCount(), 1) << "the connect request waits for its answer";
  EXPECT_EQ(client.ClosingResult(), 0);
  int32_t id = -1;
  ASSERT_TRUE(StepUntil([&] {
    // Polls for the waiting player until one has been given an id, then leaves the manager alone
    // while the client's lobby finishes joining.
    if (id == -1) silent.Connect(nullptr, 0, id);
    return client.m_Joined;
  }));
  EXPECT_EQ(silent.GetPeerCount(), 2);
}

}  // namespace
