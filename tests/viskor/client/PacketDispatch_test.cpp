// The client's dispatch of server packets: a table of golden packets and what each leaves in
// the mirrors, the scene and the windows; records that do not carry their command's fields
// are dropped before a field is read.

#include <functional>

#include "ClientTest.h"
#include "PacketTestSupport.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

// Each test runs with player 1 as the local one, a small model and perk table, and windows that
// write their calls down. What the constructor sets in the globals and in the kernel's
// configuration outlives a test, so the destructor has to put it back.
class DispatchTest : public ClientTest {
 protected:
  DispatchTest() {
    data.models = {{3, "Archer"}, {4, "Knight"}};
    data.perks.resize(1);
    // Perk 7 is the one id the game data knows, so 8 and 20000 below are unknown.
    data.perks[0].ID = 7;
    m_game.SetGameData(&data);
    m_game.SetInGameWindows(&windows);
    m_game.GetMirrors().Clear();
    m_LocalBelong = 1;
    GameMode = GS_GAME;
    // The setting is kept as text and restored as text. Music has to be on for the attack and
    // flight packets to choose a track.
    m_previousMusic = g_Kernel->GetEngineCfg().m_musEnable.GetText();
    g_Kernel->GetEngineCfg().m_musEnable.SetValue("1");
  }
  ~DispatchTest() override {
    g_Kernel->GetEngineCfg().m_musEnable.SetValue(m_previousMusic.c_str());
    // data and windows are members of this class and are destroyed before m_game, so the game must
    // let go of both pointers here.
    m_game.SetInGameWindows(nullptr);
    m_game.SetGameData(nullptr);
    m_game.GetMirrors().Clear();
    m_LocalBelong = 1000;
    GameMode = GS_SUSPENDED;
  }

  // The size handed over is that of the buffer and not of the record type, which lets a test send
  // a record cut short.
  void Send(const std::vector<uint8_t>& bytes) {
    m_game.DispatchServerPacket(reinterpret_cast<const SimpleNetPacket*>(bytes.data()), bytes.size());
  }

  TableGameData data;
  RecordingWindows windows;
  std::string m_previousMusic;
};

// The low bit of PosState is the selected bit. x is the packed position in quarters of a world
// unit, so 40 arrives as 10.0.
CServerPacket Unit(int32_t id, int16_t belong, uint8_t netClass, uint16_t x) {
  auto unit = Record<CServerPacket>(SRV_CMD_UPDATEUNIT, id);
  unit.Belong = belong;
  unit.NetClass = netClass;
  unit.PosState = 0x01;
  unit.Pos[0] = x;
  return unit;
}

// Create and update share one record type, so a copy with another command is enough.
CServerPacket Created(CServerPacket unit) {
  unit.hdr.Command = SRV_CMD_CREATEUNIT;
  return unit;
}

// Unused slots hold -1 and must not reach the town's list. The models go into the first slots; the
// calls here pass one or two of the eight that fit.
CRepositoryPacket SellList(int32_t town, uint8_t page, std::vector<int16_t> models) {
  auto list = Record<CRepositoryPacket>(SRV_CMD_TOWN_SELLLIST, town);
  list.Page = page;
  for (std::size_t i = 0; i < 8; ++i) list.Models[i] = -1;
  for (std::size_t i = 0; i < models.size(); ++i) list.Models[i] = models[i];
  return list;
}

// One row of the table: the packets are sent in their order, and check runs once, after the last
// of them.
struct Golden {
  const char* name;
  std::vector<std::vector<uint8_t>> packets;
  std::function<void(RecordingVokaris&, RecordingWindows&)> check;
};

TEST_F(DispatchTest, GoldenPacketsLeaveTheirMarks) {
  auto resource = Record<CPlayerResourcePacket>(SRV_CMD_PLAYERRESOURCE);
  resource.Experience = 123;
  resource.Score = -1;  // unsigned 16 bits on the wire
  resource.Further = 77;
  auto townInfo = Record<CTownInfoPacket>(SRV_CMD_TOWNINFO, 50);
  townInfo.Level = 2;
  townInfo.ModelNum = 4;
  auto knownPerk = Record<CPerkInfoPacket>(SRV_CMD_GOT_PERK);
  knownPerk.Perk = 7;
  auto unknownPerk = knownPerk;
  unknownPerk.Perk = 8;
  auto highPerk = knownPerk;
  highPerk.Perk = 20000;
  const std::vector<Golden> table = {
      {"experience and score travel in hundreds",
       {Bytes(resource)},
       [](RecordingVokaris&, RecordingWindows&) {
         EXPECT_EQ(g_playerState.experience, 12300);
         EXPECT_EQ(g_playerState.score, 65535 * 100);
         // Unlike experience and score, this value is taken over without the factor of 100.
         EXPECT_EQ(g_playerState.elapsedTime, 77);
       }},
      {"a sell list with page 0 replaces, another page appends",
       {Bytes(SellList(50, 0, {3, 4})), Bytes(SellList(50, 1, {4})), Bytes(SellList(60, 0, {3})),
        Bytes(SellList(60, 0, {4}))},
       [](RecordingVokaris& game, RecordingWindows& w) {
         // Page 0 brings 3 and 4 and page 1 another 4, which is appended although the list has it
         // already. Town 60 gets page 0 twice and keeps the second list.
         EXPECT_EQ(game.GetMirrors().Towns().at(50).sellList, (std::vector<int32_t>{3, 4, 4}));
         EXPECT_EQ(game.GetMirrors().Towns().at(60).sellList, (std::vector<int32_t>{4}));
         // The windows are told once for each packet, whether it replaced or appended.
         EXPECT_EQ(w.Take(), "townUnits 50\ntownUnits 50\ntownUnits 60\ntownUnits 60\n");
       }},
      {"town information keeps the sell list",
       {Bytes(SellList(50, 0, {3})), Bytes(townInfo)},
       [](RecordingVokaris& game, RecordingWindows&) {
         const TownInfo& town = game.GetMirrors().Towns().at(50);
         EXPECT_EQ(town.sellList, std::vector<int32_t>{3});
         EXPECT_EQ(town.level, 2);
         EXPECT_EQ(town.modelNum, 4);
       }},
      {"unknown and high perk ids are ignored, a known one kept once",
       {Bytes(unknownPerk), Bytes(highPerk), Bytes(knownPerk), Bytes(knownPerk)},
       [](RecordingVokaris&, RecordingWindows&) {
         ASSERT_EQ(g_ownedPerks.size(), 1u);
         EXPECT_EQ(g_ownedPerks[0].ID, 7);
       }},
      {"an ally's unit loses its selected bit, the player's own keeps it",
       {Bytes(Unit(5, 2, CLASS_GUNIT, 8)), Bytes(Unit(6, 1, CLASS_GUNIT, 8))},
       [](RecordingVokaris& game, RecordingWindows&) {
         // Both updates reach the scene with the bit set on the wire. It is cleared for owner 2,
         // who is not the local player, and stays for owner 1. The scene's copy is raw bytes,
         // hence the offset of the field.
         ASSERT_EQ(game.scenePackets.size(), 2u);
         EXPECT_EQ(game.scenePackets[0][offsetof(CServerPacket, PosState)], 0);
         EXPECT_EQ(game.scenePackets[1][offsetof(CServerPacket, PosState)], 1);
       }},
      {"a town's unit updates add one position, then move it",
       {Bytes(Unit(50, 2, CLASS_GTOWN, 8)), Bytes(Unit(50, 2, CLASS_GTOWN, 40)), Bytes(Unit(51, 2, CLASS_GUNIT, 8))},
       [](RecordingVokaris&game, RecordingWindows&) {
         const auto& towns = game.GetMirrors().TownPositions();
         // The first update puts town 50 at x 8 / 4 = 2 and the second moves the same entry to 40
         // / 4 = 10. Unit 51 is no town and adds nothing.
         ASSERT_EQ(towns.size(), 1u);
         EXPECT_EQ(towns[0].townId, 50);
         EXPECT_FLOAT_EQ(towns[0].position.x, 10.0f);
       }},
      {"a town's create gives its position too, and goes on to the scene",
       {Bytes(Created(Unit(52, 1, CLASS_GTOWN, 80))), Bytes(Created(Unit(53, 1, CLASS_GUNIT, 8)))},
       [](RecordingVokaris& game, RecordingWindows&) {
         const auto& towns = game.GetMirrors().TownPositions();
         ASSERT_EQ(towns.size(), 1u);
         EXPECT_EQ(towns[0].townId, 52);
         EXPECT_FLOAT_EQ(towns[0].position.x, 20.0f);
         // Taking the position does not use the packet up: the town's create and the unit's both
         // go on.
         EXPECT_EQ(game.scenePackets.size(), 2u);
       }},
      {"the attack music is not restarted",
       {Bytes(Record<CSimplePacket>(SRV_CMD_MUS_ATTACK)), Bytes(Record<CSimplePacket>(SRV_CMD_MUS_ATTACK)),
        Bytes(Record<CSimplePacket>(SRV_CMD_MUS_FLY))},
       [](RecordingVokaris& game, RecordingWindows&) {
         // Three packets make two choices: track 2 for the first attack, none for the second as it
         // already plays, then track 0 for the flight.
         EXPECT_EQ(game.musicChosen, (std::vector<int32_t>{2, 0}));
       }},
  };
  for (const Golden& golden : table) {
    SCOPED_TRACE(golden.name);
    // All rows share one game, so whatever the checks read is reset before each row. The music
    // state of -1 matches no track, which makes the first music packet count as a change.
    m_game.GetMirrors().Clear();
    m_game.scenePackets.clear();
    m_game.musicChosen.clear();
    m_game.GetState().musicState = -1;
    windows.Take();
    for (const auto& packet : golden.packets) Send(packet);
    golden.check(m_game, windows);
    // The drop counter is not reset between rows, so it has to stay 0 throughout. An ignored perk
    // id is no drop, since its record is well formed.
    EXPECT_EQ(m_game.GetDispatch().GetDropped(), 0u);
  }
}

TEST_F(DispatchTest, ATroopLabelFollowsItsOwnerAndModel) {
  auto info = Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, 9);
  info.Belong = 1;
  info.ModelNum = 3;
  Send(Bytes(info));
  // The same record again must not add a second label or set the icon anew.
  Send(Bytes(info));
  info.ModelNum = 4;
  Send(Bytes(info));
  // When the troop passes to another owner its inventory is closed first and its label removed
  // after that.
  info.Belong = 2;
  Send(Bytes(info));
  EXPECT_EQ(windows.Take(), "addLabel 9\nlabelIcon 9 Knight\ncloseInventory 9\nremoveLabel 9\n");
  EXPECT_TRUE(m_game.GetState().labelsChanged);
  // The troop itself stays in the mirrors, with its last model, after its label has gone.
  EXPECT_EQ(m_game.GetMirrors().Troops().at(9).modelNum, 4);
}

TEST_F(DispatchTest, RecordsThatDoNotCarryTheirFieldsAreDropped) {
  // A text command in a header-only record, a troop record one byte short, a player sound
  // without its id byte, a camera with a broken number, a colour index out of range.
  const auto text = Record<CSimplePacket>(CMD_TEXT_MESSAGE);
  auto troop = Bytes(Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, 9));
  troop.pop_back();
  const auto sound = Record<CPositionPacket>(SRV_CMD_PLAYER_SOUND);
  auto camera = Record<CCameraInfoPacket>(SRV_CMD_CAMERAINFO);
  camera.Values[0] = std::numeric_limits<float>::infinity();
  auto colour = Record<CClientPacket>(CMD_OWNER_COLOUR);
  colour.Param2 = 16;
  for (const auto& bytes : {Bytes(text), troop, Bytes(sound), Bytes(camera), Bytes(colour)}) Send(bytes);
  // The counter alone would not show a record that was applied in part before it was dropped, so
  // the mirrors and the windows are looked at as well.
  EXPECT_EQ(m_game.GetDispatch().GetDropped(), 5u);
  EXPECT_TRUE(m_game.GetMirrors().Troops().empty());
  EXPECT_TRUE(m_game.GetMirrors().BelongColours().empty());
  EXPECT_EQ(windows.Take(), "");
}

// Three packets about target 1 leave two entries, both with status 1. The failure of target 2,
// which no start announced, adds a third entry that has status 2 from the outset.
TEST_F(DispatchTest, CompletingAnUnseenQuestAddsItAlreadyCompleted) {
  auto start = Record<CTownQuestInfoPacket>(SRV_CMD_STARTQUEST, 50);
  start.QuestID = 100;
  start.TargetID = 1;
  Send(Bytes(start));
  Send(Bytes(start));
  auto done = start;
  done.hdr.Command = SRV_CMD_COMPLETEQUEST;
  Send(Bytes(done));
  done.TargetID = 2;
  done.hdr.Command = SRV_CMD_FAILEDQUEST;
  Send(Bytes(done));
  const auto& log = m_game.GetMirrors().QuestLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].status, 1);
  EXPECT_EQ(log[1].status, 1);
  EXPECT_EQ(log[2].status, 2);
  // The log's questId is the packet's TargetID, here 2, and not its QuestID, which is still 100.
  EXPECT_EQ(log[2].questId, 2);
}

TEST_F(DispatchTest, MessageBoxesOfTheEndReachTheLog) {
  for (int32_t id : {9800, 9920}) {
    auto box = Record<CTownQuestInfoPacket>(SRV_CMD_MBX);
    box.QuestID = id;
    Send(Bytes(box));
  }
  // Box 9800 leaves no call at all, while 9920 sets up the end screen first and then writes to the
  // log.
  EXPECT_EQ(windows.Take(), "winLoss 9920\nlogId 9920\n");
}

}  // namespace
}  // namespace client_tests
