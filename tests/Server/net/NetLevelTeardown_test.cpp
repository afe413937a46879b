// Cleaning a level leaves no record of it in the net manager's queues.
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "Server/net/SmartNetManager.h"

using namespace net_tests;

namespace {

// The records go straight into the queues, past Send and the sockets, so a manager in local mode
// with no peer is enough.
TEST(NetLevelTeardown, ClearingTheQueuesEmptiesEveryQueueOfTheLevel) {
  FakeClock clock;
  SmartNetManager net(LoopbackSettings(), clock.Function());
  ASSERT_TRUE(net.Start(SmartNetManager::MODE_LOCAL));
  CDebugDrawPacket drawing;
  CServerPacket update;
  update.hdr.Command = SRV_CMD_CREATEUNIT;
  for (int i = 0; i < 3; ++i) {
    net.HoldingQueue().PushCopy(&drawing.hdr);
    net.ServerToClient().PushCopy(&update.hdr);
    // A server record does for this direction too: only the entries are counted, and nothing takes
    // them out to look at the command.
    net.ClientToServer().PushCopy(&update.hdr);
  }
  net.ClearQueues();
  EXPECT_EQ(net.HoldingQueue().Size(), 0u) << "the level's debug drawing outlives it";
  EXPECT_EQ(net.ServerToClient().Size(), 0u);
  EXPECT_EQ(net.ClientToServer().Size(), 0u);
  EXPECT_EQ(net.GetMode(), SmartNetManager::MODE_LOCAL) << "a level's teardown keeps the game's connection";
}

}  // namespace
