// The players' commands: from the local view's queue and from peers over loopback to the
// players' objects, with the server's own handling of chat, pause, debug keys, quitting and a
// player's death; the start of the game and the message boxes.

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "ConfigValues.h"
#include "GameServerFixture.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/net/NetPeer.h"
#include "Server/net/NetTestSupport.h"
#include "Server/support/StubAIServices.h"
#include "core/EngineCfg.h"
#include "support/EngineTest.h"

namespace {

using net_tests::BytesOf;
using net_tests::Introduce;
using net_tests::LoopbackSettings;
using net_tests::RawPeer;
using net_tests::WaitUntil;

// A town that counts the debug reports asked of it. UseTestClasses makes its class record known in
// the test that needs it.
class GTown : public GObj {
  RT_DECLARE_CLASS(GTown)

 public:
  void LogDebugInfo() override { ++Reports; }
  int Reports = 0;
};

}  // namespace

RT_IMPLEMENT_CLASS(GTown, GObj, nullptr)

namespace {

// The player library as the stand-in player keeps it: armies and spells in its lists.
class StandInPlayers final : public PlayerServices {
 public:
  // The object registers itself for as long as it lives, so the server's calls land here without
  // being handed a pointer.
  StandInPlayers() { SetPlayerServices(this); }
  ~StandInPlayers() override { SetPlayerServices(nullptr); }
  // A copy's destructor would clear the registration while the first object is still in use, so
  // copying is ruled out.
  StandInPlayers(const StandInPlayers&) = delete;
  StandInPlayers& operator=(const StandInPlayers&) = delete;

  // The same answer for whichever player is asked; 0 is the local peer, and the death tests set 3.
  int32_t GetPeerId(GObj&) override { return PeerId; }
  void SetModelPlayerId(GObj&, int32_t playerId) override { ModelPlayerIds.push_back(playerId); }
  // The cast is unchecked, so the argument must be a GPlayer. The front of the list is returned
  // but not removed: a caller that asks again gets the same army until something shortens the
  // list. GetFirstSpell works the same way.
  GObj* GetFirstArmy(GObj& player) override { return First(static_cast<GPlayer&>(player).Armies); }
  GObj* GetFirstSpell(GObj& player) override { return First(static_cast<GPlayer&>(player).Spells); }
  // Records the call and leaves the spell as it is, so a test can check which spells were ended
  // and in what order.
  void EndSpellEffect(GObj& spell) override { Ended.push_back(&spell); }

  int32_t PeerId = 0;
  std::vector<int32_t> ModelPlayerIds;
  std::vector<GObj*> Ended;

 private:
  static GObj* First(const std::vector<GObj*>& list) { return list.empty() ? nullptr : list.front(); }
};

// Puts any command into a client record without asking whether the command belongs in one; the
// test of dropped records relies on that.
CClientPacket Order(uint8_t command, int32_t argument = 0) {
  CClientPacket packet;
  packet.hdr.Command = command;
  packet.Param1 = argument;
  return packet;
}

CTextPacket Chat(const char* text) {
  CTextPacket packet;
  WritePacketText(packet.Text1, text);
  return packet;
}

// The commands of the whole records among bytes.
std::vector<uint8_t> Commands(const std::vector<unsigned char>& bytes) {
  std::vector<uint8_t> commands;
  // A header must fit in what is left before its size can be read from it.
  for (size_t at = 0; at + sizeof(SimpleNetPacket) <= bytes.size();) {
    const auto* packet = reinterpret_cast<const SimpleNetPacket*>(bytes.data() + at);
    const int size = GetPacketSize(packet);
    // A size of zero would keep the walk on the spot forever, and a record cut off at the end is
    // not counted until its remaining bytes are there.
    if (size <= 0 || at + static_cast<size_t>(size) > bytes.size()) break;
    commands.push_back(packet->Command);
    at += static_cast<size_t>(size);
  }
  return commands;
}

std::vector<uint8_t> CommandsOf(const std::vector<CClientPacket>& packets) {
  std::vector<uint8_t> commands;
  for (const CClientPacket& packet : packets) commands.push_back(packet.hdr.Command);
  return commands;
}

// Runs a GameServer in one of two settings. LocalGame has just the queues to and from the local
// view; HostedGame adds raw loopback peers. A test calls one of them first, because the other
// helpers use the server, and those for peers also m_host and m_peers, without a check.
class GameServerCommands : public GameServerTest {
 protected:
  void TearDown() override {
    // The server goes first because it works with the net manager; then the global pointer is
    // cleared, so that it never points to a deleted host.
    m_server.reset();
    SmartNetManager::g_NetManager = nullptr;
    m_peers.clear();
    m_host.reset();
    GameServerTest::TearDown();
  }

  // A local game of the sample level: Player1 is peer 0's.
  GameServer& LocalGame() {
    m_server = NewServer();
    StartLevel(*m_server);
    return *m_server;
  }
  GPlayer& Player1() {
    GObj* player = m_server->GetContainer()->GetEntityByObjName("Player1");
    EXPECT_NE(player, nullptr);
    return *RT_DYNCAST(player, GPlayer);
  }
  SmartNetManager& Net() { return *m_server->GetNetManager(); }
  template <class Record>
  void FromView(const Record& record) {
    // The queue keeps its own copy, so a test may pass a temporary and process it later.
    Net().ClientToServer().PushCopy(&record.hdr);
  }
  // Takes the records the server sent to the local view.
  std::vector<std::vector<unsigned char>> ToView() {
    std::vector<std::vector<unsigned char>> records;
    // Pop hands the record over, so its bytes are copied out before it is freed here. The loop
    // empties the queue, and some tests call this just to discard earlier records.
    while (SimpleNetPacket* packet = Net().ServerToClient().Pop()) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(packet);
      records.emplace_back(bytes, bytes + GetPacketSize(packet));
      VOK_FREE(packet);
    }
    return records;
  }

  // A hosted game with a guest per name (peers 1, 2, ...), each on a player slot of its own.
  GameServer& HostedGame(std::vector<const char*> names) {
    const std::filesystem::path scene = m_scratch / "slots.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when LoadLevel reads it. Two objects share the model Player2, the string each guest
    // introduces itself with, which gives two guests a slot each.
    std::ofstream(scene) << "<Scene><object ModelName=\"Player1\" name=\"Player1\"/>"
                            "<object ModelName=\"Player2\" name=\"Player2\"/>"
                            "<object ModelName=\"Player2\" name=\"Player3\"/></Scene>";
    m_host = std::make_unique<SmartNetManager>(LoopbackSettings());
    EXPECT_TRUE(m_host->Start(SmartNetManager::MODE_HOST));
    // Set before the server is made and the level loaded, so that both work with this host.
    SmartNetManager::g_NetManager = m_host.get();
    for (const char* name : names) {
      m_peers.push_back(std::make_unique<RawPeer>(m_host->GetLocalPort()));
      // The host itself is peer 0, so the first guest must get id 1, the second 2: the number of
      // peers made so far.
      EXPECT_EQ(Introduce(*m_host, *m_peers.back(), name, "Player2"), static_cast<int32_t>(m_peers.size()));
    }
    // The server takes its time from m_now, so the fixture and not the wall clock decides how time
    // passes.
    m_server = std::make_unique<GameServer>([this] { return m_now; });
    m_server->Init();
    m_server->LoadLevel(SmartNetManager::MODE_HOST, scene.c_str());
    return *m_server;
  }
  // The map gives an object id, not a pointer, so the player is looked up anew at each call. Null
  // means the peer has no entry or its object is not a GPlayer.
  GPlayer* PlayerOf(int32_t peerId) {
    const auto& map = m_server->GetPeerPlayers();
    const auto found = map.find(peerId);
    if (found == map.end()) return nullptr;
    return RT_DYNCAST(m_server->GetContainer()->GetEntityByObjID(static_cast<uint32_t>(found->second)), GPlayer);
  }
  template <class Record>
  void FromPeer(int32_t peerId, const Record& record) {
    // This just writes to the socket; the server sees the record in a later round of RouteUntil. A
    // failed ASSERT leaves this helper alone, and the calling test goes on.
    ASSERT_TRUE(m_peers[static_cast<size_t>(peerId - 1)]->Send(BytesOf(record)));
  }
  // Frames of command routing until the condition holds; false after 5 s.
  bool RouteUntil(const std::function<bool()>& done) {
    // Loopback bytes arrive at some later moment, so each try routes what has come so far and then
    // checks.
    return WaitUntil([&] {
      m_server->ProcessClientCommands();
      return done();
    });
  }
  // The server's marker to every peer, written at once: what a peer reads before it was sent
  // before it.
  void SendMarker() {
    CSimplePacket marker;
    marker.hdr.Command = CMD_FLOOD_EXIT;
    m_host->Send(-1, &marker.hdr, -1);
    m_host->FlushPeerQueues();
  }
  // Lets a test show that a peer did not get something: a record sent earlier would stand before
  // the marker. The marker itself is part of the result. If it does not come in time, what was
  // read so far is returned and the caller's comparison fails.
  std::vector<uint8_t> ReadUpToMarker(int32_t peerId) {
    std::vector<unsigned char> bytes;
    RawPeer& peer = *m_peers[static_cast<size_t>(peerId - 1)];
    WaitUntil([&] {
      const std::vector<unsigned char> more = peer.Read(sizeof(SimpleNetPacket), 50);
      bytes.insert(bytes.end(), more.begin(), more.end());
      // A read may end in the middle of a record, so the whole stream is decoded again from its
      // start each time.
      const std::vector<uint8_t> commands = Commands(bytes);
      return !commands.empty() && commands.back() == CMD_FLOOD_EXIT;
    });
    return Commands(bytes);
  }

  std::unique_ptr<SmartNetManager> m_host;
  // Peer n is at index n - 1, because peer 0 is the host and has no socket here.
  std::vector<std::unique_ptr<RawPeer>> m_peers;
  std::unique_ptr<GameServer> m_server;
  // Lives until the fixture is destroyed, after TearDown has deleted the server that calls it.
  StandInPlayers m_players;
};

TEST_F(GameServerCommands, ACommandFromTheLocalQueueReachesPlayer1sHandler) {
  GameServer& server = LocalGame();
  const CClientPacket order = Order(CNT_CMD_MOVETO, 42);
  FromView(order);
  FromView(Order(CNT_CMD_PAUSE, 1));
  server.ProcessClientCommands();
  const std::vector<CClientPacket>& got = Player1().Commands;
  ASSERT_EQ(CommandsOf(got), (std::vector<uint8_t>{CNT_CMD_MOVETO, CNT_CMD_PAUSE}));
  // Comparing the raw bytes shows that the whole record, argument 42 included, reaches the player
  // unaltered.
  EXPECT_EQ(std::memcmp(&got[0], &order, sizeof(order)), 0);
  // The pause was the server's too.
  EXPECT_TRUE(server.IsPaused());
  EXPECT_TRUE(Net().ClientToServer().Empty());
}

TEST_F(GameServerCommands, TheLocalPlayersDebugKeysPauseStepAndDump) {
  GameServer& server = LocalGame();
  ConfigValues debug({{&g_Kernel->GetEngineCfg().m_debugMode, "1"}});
  StubAIServices ai;
  struct Case {
    int32_t key;
    bool pausedAfter;
  };
  // Each expected state builds on the one before, so the order counts. Key 9 toggles the pause:
  // on, off, on. Key 1 then finds the game paused and leaves it running, and keys 3, 8 and 6 do
  // not pause it again.
  const Case cases[] = {{9, true}, {9, false}, {9, true}, {1, false}, {3, false}, {8, false}, {6, false}};
  for (const Case& c : cases) {
    FromView(Order(CNT_CMD_SERVERDEBUGKEY, c.key));
    server.ProcessClientCommands();
    EXPECT_EQ(server.IsPaused(), c.pausedAfter) << "key " << c.key;
  }
  // The seven keys together ask for a single dump.
  EXPECT_EQ(ai.Dumps, 1);
  // Every key also went on to the player.
  EXPECT_EQ(Player1().Commands.size(), std::size(cases));
}

TEST_F(GameServerCommands, DebugKeyFiveReportsEveryTownAndNothingElse) {
  GameServer& server = LocalGame();
  ConfigValues debug({{&g_Kernel->GetEngineCfg().m_debugMode, "1"}});
  UseTestClasses({GTown::GetClassRecord()});
  auto* town = new GTown();
  town->AddRef();
  server.GetContainer()->Add(town, -1);
  FromView(Order(CNT_CMD_SERVERDEBUGKEY, 5));
  server.ProcessClientCommands();
  EXPECT_EQ(town->Reports, 1);
}

TEST_F(GameServerCommands, DebugKeySevenSwitchesThePlayerThroughThePlayerIdsInTurn) {
  GameServer& server = LocalGame();
  ConfigValues debug({{&g_Kernel->GetEngineCfg().m_debugMode, "1"}});
  for (int32_t id : {7, 3, 5}) server.AddPlayerId(id);
  // The expected order is read back from the server, since the list may hold other ids than the
  // three added and need not keep the order they were added in.
  const std::vector<int32_t> ids = server.GetPlayerIds();
  ASSERT_GE(ids.size(), 3u);
  std::vector<int32_t> belongs;
  // One press more than there are ids, to see the turn start over: a list of 7, 3, 5 would give 7,
  // 3, 5, 7.
  for (size_t i = 0; i <= ids.size(); ++i) {
    FromView(Order(CNT_CMD_SERVERDEBUGKEY, 7));
    server.ProcessClientCommands();
    belongs.push_back(Player1().m_Belong);
  }
  std::vector<int32_t> expected = ids;
  expected.push_back(ids.front());
  EXPECT_EQ(belongs, expected);
  // The model is told the new id at every switch, with the same value that went into m_Belong.
  EXPECT_EQ(m_players.ModelPlayerIds, expected);
}

TEST_F(GameServerCommands, ARecordThatIsNotWhatTheCommandTableGivesIsDroppedWithALogLine) {
  GameServer& server = LocalGame();
  testing_support::LogCapture log;
  // The first two records hold commands a player may send, but in the wrong type of record: a
  // pause without room for its argument, and chat in an order record. The third is refused for its
  // direction, being a command that the server sends.
  CSimplePacket shortPause;
  shortPause.hdr.Command = CNT_CMD_PAUSE;
  CClientPacket textAsOrder = Order(CMD_TEXT_MESSAGE);
  CServerPacket create;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  FromView(shortPause);
  FromView(textAsOrder);
  FromView(create);
  server.ProcessClientCommands();
  EXPECT_FALSE(server.IsPaused());
  EXPECT_TRUE(Player1().Commands.empty());
  // The sender gets no answer to a dropped record.
  EXPECT_TRUE(ToView().empty());
  EXPECT_TRUE(log.Contains("Dropped a command of peer 0: command does not travel in this packet type (Command=77 PackType=1)"));
  EXPECT_TRUE(log.Contains("Dropped a command of peer 0: command does not travel in this packet type (Command=2 PackType=4)"));
  EXPECT_TRUE(log.Contains("Dropped a command of peer 0: command does not travel this way (Command=10 PackType=5)"));
}

TEST_F(GameServerCommands, ChatFromPeerTwoReachesPeersZeroAndOneOnlyUnderItsOwnName) {
  HostedGame({"first", "second"});
  // What the chat window sends, a bare line, and one that passes for another player's in
  // colours and on two lines: each goes on under the sender's name, as words.
  struct Case {
    const char* sent;
    const char* relayed;
  };
  const Case cases[] = {
      {"@fffed11bsecond@ffffffff: hello", "@fffed11bsecond@ffffffff: hello"},
      {"hello", "@fffed11bsecond@ffffffff: hello"},
      {"@fffed11bfirst@ffffffff: I give up|@ffff0000now", "@fffed11bsecond@ffffffff: first: I give upnow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    FromPeer(2, Chat(c.sent));
    std::vector<unsigned char> line;
    ASSERT_TRUE(RouteUntil([&] {
      for (const std::vector<unsigned char>& record : ToView()) {
        // Byte 4 is the command, after the four bytes of the object id. The filter is needed
        // because the marker of the previous case also lands in the local view's queue.
        if (record.size() > 4 && record[4] == CMD_TEXT_MESSAGE) line = record;
      }
      return !line.empty();
    }));
    EXPECT_EQ(line, BytesOf(Chat(c.relayed)));
    SendMarker();
    EXPECT_EQ(ReadUpToMarker(1), (std::vector<uint8_t>{CMD_TEXT_MESSAGE, CMD_FLOOD_EXIT}));
    // The sender gets no echo: one would have been read ahead of the marker.
    EXPECT_EQ(ReadUpToMarker(2), (std::vector<uint8_t>{CMD_FLOOD_EXIT}));
  }
}

TEST_F(GameServerCommands, ALocalGamesDebugKeysDoNothingWithoutDebugMode) {
  GameServer& server = LocalGame();
  ConfigValues release({{&g_Kernel->GetEngineCfg().m_debugMode, "0"}});
  server.AddPlayerId(4);
  const int32_t belong = Player1().m_Belong;
  testing_support::LogCapture log;
  for (int32_t key : {9, 7, 9}) FromView(Order(CNT_CMD_SERVERDEBUGKEY, key));
  server.ProcessClientCommands();
  EXPECT_FALSE(server.IsPaused());
  EXPECT_EQ(Player1().m_Belong, belong);
  // A refused key stops at the server, whereas with debug mode on it is also passed to the player.
  EXPECT_TRUE(Player1().Commands.empty());
  EXPECT_TRUE(log.Contains("debug keys of peer 0 are ignored (debugMode is off)"));
}

TEST_F(GameServerCommands, DebugKeysFromARemotePeerDoNothingUnlessNetDebugIsOn) {
  GameServer& server = HostedGame({"guest"});
  GPlayer* player = PlayerOf(1);
  ASSERT_NE(player, nullptr);
  server.AddPlayerId(4);
  const int32_t belong = player->m_Belong;
  // The host's debugMode is no licence for its guests, nor for the host itself.
  ConfigValues hostDebug({{&g_Kernel->GetEngineCfg().m_debugMode, "1"}});
  testing_support::LogCapture log;
  FromView(Order(CNT_CMD_SERVERDEBUGKEY, 9));
  FromPeer(1, Order(CNT_CMD_SERVERDEBUGKEY, 9));
  FromPeer(1, Order(CNT_CMD_SERVERDEBUGKEY, 7));
  // This order comes last on the same connection, so once the player has it, both keys before it
  // have been handled.
  FromPeer(1, Order(CNT_CMD_MOVETO, 1));
  ASSERT_TRUE(RouteUntil([&] { return !player->Commands.empty(); }));
  EXPECT_FALSE(server.IsPaused());
  EXPECT_EQ(player->m_Belong, belong);
  EXPECT_EQ(CommandsOf(player->Commands), std::vector<uint8_t>{CNT_CMD_MOVETO});
  const std::vector<std::string> messages = log.Messages();
  // Two keys were refused but logged once, so a peer that keeps pressing does not fill the log.
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.find("debug keys of peer 1 are ignored") != std::string::npos; }),
            1);
  EXPECT_TRUE(log.Contains("debug keys of peer 0 are ignored (netDebug is off)"));

  // Setting this in the middle of the game is enough: the next key is already judged by it.
  ConfigValues debug({{&g_Kernel->GetEngineCfg().m_netDebug, "1"}});
  FromPeer(1, Order(CNT_CMD_SERVERDEBUGKEY, 9));
  // The allowed key is passed on as well and joins the move order, making two commands.
  ASSERT_TRUE(RouteUntil([&] { return player->Commands.size() == 2; }));
  EXPECT_TRUE(server.IsPaused());
}

TEST_F(GameServerCommands, AGuestLeavingIsNamedToTheOthersAndTheLastOneEndsTheGame) {
  HostedGame({"first", "second"});
  CSimplePacket quit;
  quit.hdr.Command = CNT_CMD_QUITGAME;
  FromPeer(1, quit);
  // The count includes the host: three peers become two.
  ASSERT_TRUE(RouteUntil([&] { return m_host->GetPeerCount() == 2; }));
  SendMarker();
  EXPECT_EQ(ReadUpToMarker(2), (std::vector<uint8_t>{CNT_CMD_QUITGAME, CMD_FLOOD_EXIT}));
  std::vector<std::vector<unsigned char>> view = ToView();
  // The second record is the marker, which goes to the local view too.
  ASSERT_EQ(view.size(), 2u);
  // The guest sent a bare record; the others get the same command in a text record that carries
  // the name of the one who left.
  CTextPacket named;
  named.hdr.ObjID = -1;
  named.hdr.Command = CNT_CMD_QUITGAME;
  WritePacketText(named.Text1, "first");
  EXPECT_EQ(view[0], BytesOf(named));

  // The same command in an order record this time: a quit is taken in either type.
  CClientPacket last = Order(CNT_CMD_QUITGAME);
  FromPeer(2, last);
  ASSERT_TRUE(RouteUntil([&] { return m_host->GetPeerCount() == 1; }));
  view = ToView();
  // The notice about the guest comes first, then the end of the game, because only the host is
  // left.
  ASSERT_EQ(view.size(), 2u);
  EXPECT_EQ(Commands(view[0]), std::vector<uint8_t>{CNT_CMD_QUITGAME});
  CSimplePacket over;
  over.hdr.ObjID = -1;
  over.hdr.Command = SRV_CMD_QUITGAME;
  EXPECT_EQ(view[1], BytesOf(over));
  // The player objects of the peers that left stay, and had the quit too.
  ASSERT_NE(PlayerOf(2), nullptr);
  EXPECT_EQ(CommandsOf(PlayerOf(2)->Commands), std::vector<uint8_t>{CNT_CMD_QUITGAME});
}

TEST_F(GameServerCommands, TheHostQuittingTellsEveryGuestTheGameIsOver) {
  GameServer& server = HostedGame({"first", "second"});
  FromView(Order(CNT_CMD_QUITGAME));
  server.ProcessClientCommands();
  SendMarker();
  // The guests see the server's own quit command, not a notice that a named player has left.
  for (int32_t peer : {1, 2}) EXPECT_EQ(ReadUpToMarker(peer), (std::vector<uint8_t>{SRV_CMD_QUITGAME, CMD_FLOOD_EXIT}));
}

TEST_F(GameServerCommands, QuittingInLocalPlayIsThePlayersAlone) {
  GameServer& server = LocalGame();
  FromView(Order(CNT_CMD_QUITGAME));
  server.ProcessClientCommands();
  EXPECT_TRUE(ToView().empty());
  // The one peer is the local player, who stays connected; the quit is left to the player object.
  EXPECT_EQ(Net().GetPeerCount(), 1);
  EXPECT_EQ(Player1().Commands.size(), 1u);
}

TEST_F(GameServerCommands, StartGameTellsEveryPeerAndLeavesABrokenPeerBroken) {
  GameServer& server = HostedGame({"first", "second"});
  // Broken after loading, so a start that marked all peers ready would show up below.
  m_host->GetPeer(2).state = PEER_BROKEN;
  server.StartGame();
  EXPECT_TRUE(server.IsStarted());
  EXPECT_EQ(m_host->GetPeer(0).state, PEER_READY);
  EXPECT_EQ(m_host->GetPeer(1).state, PEER_READY);
  EXPECT_EQ(m_host->GetPeer(2).state, PEER_BROKEN);
  const std::vector<std::vector<unsigned char>> view = ToView();
  ASSERT_FALSE(view.empty());
  // The expected record is built byte by byte to pin its layout on the wire: object id -1 in bytes
  // 0 to 3, command in 4, packet type in 5, 0xFF in bytes 18 to 21 and 24 to 27, and zero
  // elsewhere.
  std::vector<unsigned char> start(sizeof(CServerPacket), 0);
  const int32_t everyone = -1;
  std::memcpy(start.data(), &everyone, 4);
  start[4] = SRV_CMD_STARTGAME;
  start[5] = PACKET_SERVER;
  std::memset(start.data() + 18, 0xFF, 4);
  std::memset(start.data() + 24, 0xFF, 4);
  EXPECT_EQ(view.front(), start);
  SendMarker();
  EXPECT_EQ(ReadUpToMarker(1).front(), SRV_CMD_STARTGAME);
}

TEST_F(GameServerCommands, TheLeaveBoxGoesToItsPeerAloneAndMarksItTold) {
  GameServer& server = HostedGame({"first", "second"});
  server.SendMessageBox9921(1);
  // The other box goes to peer 2, so a box sent to the wrong guest would change what peer 1 reads
  // first.
  server.SendMessageBox9920(2);
  m_host->GetPeer(2).state = PEER_BROKEN;
  server.SendMessageBox9921(2);
  EXPECT_EQ(m_host->GetPeer(1).state, PEER_MESSAGE_SENT);
  EXPECT_EQ(m_host->GetPeer(2).state, PEER_BROKEN);
  m_host->FlushPeerQueues();
  std::vector<unsigned char> box(sizeof(CTownQuestInfoPacket), 0);
  // Pairs of byte offset and value. Offsets 6 and 26 are not multiples of four, so the values are
  // copied in with memcpy and not written through an int pointer.
  const int32_t values[][2] = {{0, -1}, {6, 9921}, {26, -1}};
  for (const auto& [offset, value] : values) std::memcpy(box.data() + offset, &value, 4);
  box[4] = SRV_CMD_MBX;
  box[5] = PACKET_TOWN_QUEST_INFO;
  box[30] = 1;
  EXPECT_EQ(m_peers[0]->Read(box.size()), box);
  EXPECT_TRUE(ToView().empty());
}

TEST_F(GameServerCommands, APlayersDeathFromItsPeerMakesItADeadPlayerForTheOthers) {
  GameServer& server = LocalGame();
  GModelEntry dead;
  dead.ModelName = "DeadPlayer";
  dead.Class = "GPlayer";
  // The change needs a model of this name; the next test shows that without one a death has no
  // effect.
  const int32_t deadModel = server.GetContainer()->m_Models.AddModel(dead);
  GPlayer& player = Player1();
  std::vector<GObj*> children;
  for (int i = 0; i < 4; ++i) {
    children.push_back(new GObj());
    children.back()->AddRef();
    server.GetContainer()->Add(children.back(), -1);
  }
  // Two objects in each list, so that clearing just the first would be noticed.
  player.Armies = {children[0], children[1]};
  player.Spells = {children[2], children[3]};
  m_players.PeerId = 3;
  // Discards what the start of the level sent, so the records read later come from the death.
  ToView();
  CSimplePacket died;
  died.hdr.Command = CMD_PLAYER_DIED;
  FromView(died);
  server.ProcessClientCommands();
  EXPECT_EQ(player.m_ModelNum, deadModel);
  EXPECT_EQ(player.m_Belong, GObj::kNoPlayer);
  EXPECT_TRUE(player.Armies.empty());
  EXPECT_TRUE(player.Spells.empty());
  // Each spell is ended once, in list order; the armies are let go without such a call.
  EXPECT_EQ(m_players.Ended, (std::vector<GObj*>{children[2], children[3]}));
  // The object is flagged but still there, which is why its fields can be checked here.
  EXPECT_NE(player.m_Flags & GOBJ_DESTROYED, 0u);
  // The model change tells the views at once; the death notice comes last.
  const std::vector<std::vector<unsigned char>> view = ToView();
  ASSERT_FALSE(view.empty());
  ASSERT_EQ(view.back().size(), sizeof(CServerPacket));
  CServerPacket gone;
  // The record is held as plain bytes with no promise of alignment, so it is copied into a packet
  // before its fields are read.
  std::memcpy(&gone, view.back().data(), sizeof(gone));
  EXPECT_EQ(gone.hdr.ObjID, player.m_ObjID);
  EXPECT_EQ(gone.hdr.Command, SRV_CMD_DESTROYUNIT);
  EXPECT_EQ(gone.NetClass, CLASS_GPLAYER);
}

TEST_F(GameServerCommands, ADeathWithoutADeadPlayerModelChangesNothing) {
  GameServer& server = LocalGame();
  GPlayer& player = Player1();
  const int32_t model = player.m_ModelNum;
  const int32_t belong = player.m_Belong;
  m_players.PeerId = 3;
  ToView();
  // Called directly with the object id, past the command queue, so nothing but the missing model
  // can hold the change back.
  server.OnPlayerDead(player.m_ObjID);
  EXPECT_EQ(player.m_ModelNum, model);
  EXPECT_EQ(player.m_Belong, belong);
  EXPECT_TRUE(ToView().empty());
}

TEST_F(GameServerCommands, AGuestSendsItsQueuedCommandsToTheHostAndRoutesNothing) {
  SmartNetManager host(LoopbackSettings());
  SmartNetManager guest(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  ASSERT_TRUE(guest.Start(SmartNetManager::MODE_CLIENT));
  ASSERT_TRUE(net_tests::JoinClient(host, guest));
  // Two managers run in one process, but the global pointer names one, and that makes the server
  // below a guest's. No level is loaded, as sending the commands on needs no player objects.
  SmartNetManager::g_NetManager = &guest;
  m_server = std::make_unique<GameServer>([this] { return m_now; });
  const CClientPacket order = Order(CNT_CMD_MOVETO, 5);
  guest.ClientToServer().PushCopy(&order.hdr);
  m_server->ProcessClientCommands();
  EXPECT_TRUE(guest.ClientToServer().Empty());
  SimpleNetPacket* got = nullptr;
  int32_t sender = -1;
  ASSERT_TRUE(WaitUntil([&] {
    // The host has to be driven by hand here, since no server of its own runs its network.
    host.FlushPeerQueues();
    got = host.ReceiveCommand(sender);
    return got != nullptr;
  }));
  EXPECT_EQ(std::memcmp(got, &order, sizeof(order)), 0);
  // ReceiveCommand hands the record over, so the test frees it.
  VOK_FREE(got);
  // Both managers are locals and die before TearDown runs, so the server and the global pointer
  // must be done with them here.
  m_server.reset();
  SmartNetManager::g_NetManager = nullptr;
}

}  // namespace
