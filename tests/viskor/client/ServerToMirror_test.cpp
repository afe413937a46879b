// The two sides together: the player's mage on a headless server sends its state packets to
// the local view, and the client's dispatch fills its mirrors from exactly those records.

#include "PacketTestSupport.h"
#include "Server/player/PlayerFixture.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {
namespace {

class ServerToMirrorTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    fireball = AddSpell("Fireball", 25, 1);
    auto* record = new GPlayerModelProperties();
    record->quickspell_size = 2;
    record->magic_skill = 3;
    record->gold = 300;
    player = CreatePlayer(AddPlayerModel(record), 1);
    ASSERT_NE(player, nullptr);
    game.SetInGameWindows(&windows);
    game.GetMirrors().Clear();
  }
  void TearDown() override {
    game.GetMirrors().Clear();
    m_LocalBelong = 1000;
    PlayerTest::TearDown();
  }
  // Every packet the server sent to the view, through the client's dispatch.
  void Deliver() {
    for (const Sent& sent : TakePackets()) {
      game.DispatchServerPacket(reinterpret_cast<const SimpleNetPacket*>(sent.Bytes.data()), sent.Bytes.size());
    }
  }

  int32_t fireball = -1;
  GPlayer* player = nullptr;
  RecordingWindows windows;
  CVokaris game;
};

TEST_F(ServerToMirrorTest, ThePlayersPacketsFillThePlayerState) {
  player->SendState();
  Deliver();
  EXPECT_EQ(game.GetDispatch().GetDropped(), 0u);
  EXPECT_EQ(g_playerState.playerObjId, static_cast<int32_t>(player->m_ObjID));
  EXPECT_EQ(m_LocalBelong, 1);
  EXPECT_EQ(g_playerState.gold, 300);
  EXPECT_EQ(g_playerState.magicSkill, 3);
  EXPECT_EQ(g_playerState.quickSpellSlots, 2);
  // A perk the table does not hold reaches the client and is ignored there.
  CPerkInfoPacket perk;
  perk.Perk = 5;
  game.DispatchServerPacket(&perk.hdr, sizeof(perk));
  EXPECT_TRUE(g_ownedPerks.empty());
}

}  // namespace
}  // namespace client_tests
