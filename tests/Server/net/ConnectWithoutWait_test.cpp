// A guest's connect that never waits for the host inside a call, on a clock the test steps:
// it keeps its request open while the host is silent, gives it up when the host's answer is
// overdue and asks again on the next call, and is connected once the host answers.
#include <gtest/gtest.h>

#include <cstdint>

#include "NetTestSupport.h"
#include "Server/net/SmartNetManager.h"

namespace {

TEST(ConnectWithoutWait, ASilentHostLeavesTheRequestOpenUntilItIsOverdue) {
  uint32_t now = 0;
  const NetSettings settings = net_tests::LoopbackSettings();
  SmartNetManager host(settings, [&] { return now; });
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  SmartNetManager guest(settings, [&] { return now; });
  ASSERT_TRUE(guest.Start(SmartNetManager::MODE_CLIENT));
  int32_t id = -1;

  EXPECT_EQ(guest.ConnectWithoutWait("127.0.0.1", host.GetLocalPort(), id), -1);
  ASSERT_EQ(guest.GetPeerCount(), 1) << "the request is out";
  now += SmartNetManager::HANDSHAKE_MS - 1;
  EXPECT_EQ(guest.ConnectWithoutWait("127.0.0.1", host.GetLocalPort(), id), -1);
  EXPECT_EQ(guest.GetPeerCount(), 1) << "still in time";
  now += 1;
  EXPECT_EQ(guest.ConnectWithoutWait("127.0.0.1", host.GetLocalPort(), id), -1);
  EXPECT_EQ(guest.GetPeerCount(), 0) << "overdue: given up";

  // Asked again, and the host takes it in this time.
  int32_t hostSide = -1;
  EXPECT_TRUE(net_tests::WaitUntil([&] {
    const int joined = guest.ConnectWithoutWait("127.0.0.1", host.GetLocalPort(), id);
    host.FlushPeerQueues();
    if (hostSide == -1) host.Connect(nullptr, 0, hostSide);
    return joined >= 0;
  }));
  EXPECT_EQ(id, guest.GetPeer(0).id);
  EXPECT_EQ(guest.GetPeer(0).state, PEER_READY);
  EXPECT_GT(hostSide, 0);
}

}  // namespace
