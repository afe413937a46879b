// The game client's fog of war: renewed around the units of the local player and his allies,
// closing behind a unit that walks away, and the units' not-friendly flags.

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "engine/scene/FogOfWarRenewal.h"
#include "engine/scene/NodeGameUnit.h"

namespace scene_tests {
namespace {

// The world holds a map of two scene cells per side: 9 x 9 fog cells of 80 units. The local
// player is 1; player 2 is his ally and player 3 an enemy (the fake server's relations).
class FogOfWarRenewalTest : public ClientTest {
 protected:
  static constexpr int32_t kLocal = 1;

  void SetUp() override {
    ClientTest::SetUp();
    GetWorld().AllocateMaps(2);
  }

  // A game unit of the owner at (x, y) that sees 320 units around it (r = 4 fog cells); on a
  // fog cell's corner the cell under it is fully seen.
  void AddUnit(int32_t id, int16_t owner, float x, float y) {
    CServerPacket packet = ServerPacket(id, SRV_CMD_CREATEUNIT, 0x2000, CVector(x, y, 0));
    packet.Belong = owner;
    packet.ClassValue = 16;
    Apply(packet);
    ASSERT_NE(RT_DYNCAST(m_client->FindNode(id), NodeGameUnit), nullptr);
  }
  void MoveUnit(int32_t id, float x, float y) { Apply(PositionPacket(id, SRV_CMD_UPDATEUNIT, CVector(x, y, 0), 0)); }
  int32_t NotFriendly(int32_t id) {
    int32_t flag = -1;
    m_client->FindNode(id)->GetProperty(NODE_PROP_CLIENT_MODEL_FLAGS, &flag);
    return flag;
  }
  int Fog(float x, float y) { return GetWorld().GetFogOfWar(x, y); }
};

TEST_F(FogOfWarRenewalTest, OwnAndAlliedUnitsRevealAndAreFriendlyOthersNeither) {
  AddUnit(1, 1, 160, 160);
  AddUnit(2, 2, 560, 560);
  AddUnit(3, 3, 560, 160);
  AddUnit(4, 1000, 160, 560);
  FogOfWarRenewal::Renew(GetWorld(), m_game, kLocal);

  EXPECT_EQ(Fog(160, 160), 255);
  EXPECT_EQ(Fog(560, 560), 255);
  EXPECT_EQ(Fog(560, 160), 0) << "an enemy reveals nothing";
  EXPECT_EQ(Fog(160, 560), 0) << "a unit without an owner reveals nothing";
  EXPECT_EQ(NotFriendly(1), 0);
  EXPECT_EQ(NotFriendly(2), 0);
  EXPECT_EQ(NotFriendly(3), 1);
  EXPECT_EQ(NotFriendly(4), 1);

  // Seen from player 3, his own unit is the friendly one.
  FogOfWarRenewal::Renew(GetWorld(), m_game, 3);
  EXPECT_EQ(Fog(560, 160), 255);
  EXPECT_EQ(Fog(160, 160), 0);
  EXPECT_EQ(NotFriendly(1), 1);
  EXPECT_EQ(NotFriendly(3), 0);
}

// The first frame renews, the next 19 keep the map as it is, the 20th renews again: the
// ground a unit left falls back under the fog and its new place is seen.
TEST_F(FogOfWarRenewalTest, TheFogFollowsAUnitEveryTwentiethFrame) {
  AddUnit(1, 1, 160, 160);
  FogOfWarRenewal fog;
  fog.FrameMove(GetWorld(), m_game, kLocal);
  ASSERT_EQ(Fog(160, 160), 255);
  MoveUnit(1, 560, 560);
  for (uint32_t frame = 1; frame < FogOfWarRenewal::kFramesPerRenewal; ++frame) {
    fog.FrameMove(GetWorld(), m_game, kLocal);
  }
  EXPECT_EQ(Fog(160, 160), 255);
  EXPECT_EQ(Fog(560, 560), 0);
  fog.FrameMove(GetWorld(), m_game, kLocal);
  EXPECT_EQ(Fog(160, 160), 0);
  EXPECT_EQ(Fog(560, 560), 255);
}

// Before the server names the local player (1000) nobody's units reveal the map, not even
// those without an owner.
TEST_F(FogOfWarRenewalTest, NoLocalPlayerYetRevealsNothing) {
  AddUnit(1, 1, 160, 160);
  AddUnit(4, 1000, 560, 560);
  FogOfWarRenewal::Renew(GetWorld(), m_game, NODE_NO_OWNER);
  EXPECT_EQ(Fog(160, 160), 0);
  EXPECT_EQ(Fog(560, 560), 0);
  EXPECT_EQ(NotFriendly(4), 1);
}

// With the fog of war off the map is left alone; the flags are set all the same.
TEST_F(FogOfWarRenewalTest, WithTheFogOffOnlyTheFlagsAreSet) {
  FogOfWarOff off;
  AddUnit(1, 1, 160, 160);
  AddUnit(3, 3, 560, 160);
  GetWorld().m_fogOfWar[0] = 9;
  FogOfWarRenewal::Renew(GetWorld(), m_game, kLocal);
  EXPECT_EQ(Fog(10, 10), 9);
  EXPECT_EQ(Fog(160, 160), 0) << "nothing is revealed";
  EXPECT_EQ(NotFriendly(1), 0);
  EXPECT_EQ(NotFriendly(3), 1);
}

}  // namespace
}  // namespace scene_tests
