// The town key's view of the towns: what the client's mirrors hold of them once the server's
// packets came, and the player the server named.
#include <gtest/gtest.h>

#include "PacketTestSupport.h"
#include "viskor/client/ClientGameData.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/client/TownViews.h"

namespace client_tests {
namespace {

TEST(MirrorTownsTest, AnswersWithTheTownsAndThePlayerOfThePackets) {
  // The view is made before the first packet and asked again afterwards, so it has to read the
  // mirrors at each call and not keep a copy from its construction.
  ServerGameData data;
  InGameWindows windows;
  ClientMirrors mirrors(data, windows);
  const MirrorTowns towns(mirrors);
  TownRecord record;
  EXPECT_TRUE(towns.TownPositions().empty());
  EXPECT_FALSE(towns.FindTown(20, record)) << "no packet of the town yet";

  auto info = Record<CTownInfoPacket>(SRV_CMD_TOWNINFO, 20);
  info.Level = 2;
  info.ModelNum = 7;
  mirrors.ApplyTownInfo(info);
  mirrors.SetTownPosition(20, CVector(1700.0f, 1300.0f, 5.0f));
  mirrors.SetTownPosition(21, CVector(100.0f, 200.0f, 0.0f));
  ASSERT_TRUE(towns.FindTown(20, record));
  EXPECT_EQ(record.modelNum, 7);
  EXPECT_EQ(record.flags, 2);
  EXPECT_FALSE(towns.FindTown(21, record)) << "a position alone is no town record";
  const std::vector<TownSpot> spots = towns.TownPositions();
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[0].townId, 20);
  EXPECT_FLOAT_EQ(spots[0].position.y, 1300.0f);
  // The town lies 180 by 140 away on the map, about 228 and within the limit of 300. With the
  // height difference of 235 it would be about 327, so the distance must be taken without z.
  EXPECT_EQ(NearestTown(spots, CVector(1880.0f, 1160.0f, 240.0f), 300.0f), 20);

  // The player state is global and is put back below. The check between uses EXPECT, which does
  // not leave the test early.
  const ClientPlayerState before = g_playerState;
  g_playerState.playerObjId = 42;
  EXPECT_EQ(towns.PlayerObjectId(), 42);
  g_playerState = before;
}

}  // namespace
}  // namespace client_tests
