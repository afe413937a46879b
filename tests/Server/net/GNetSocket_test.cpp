/*
 * Tests the socket wrapper over real loopback connections, first from the host's side and then
 * from the client's. A host collects clients by polling, reads from a chosen one or from whichever
 * has data, and drops a closed one only when told to. The second test follows the count of
 * start-ups through opening, reopening and closing.
 */
#include "Server/net/GNetSocket.h"

#include <gtest/gtest.h>

#include <string>

#include "NetTestSupport.h"

using namespace net_tests;

namespace {

TEST(GNetSocket, AHostAcceptsAndReadsOnlyTheClientAsked) {
  GNetSocket host;
  // Port 0 lets the system pick a free port, which the peers then ask for.
  ASSERT_TRUE(host.Open(GNetSocket::MODE_HOST, 0));
  EXPECT_EQ(host.AcceptOrConnect(nullptr), nullptr);
  RawPeer a(host.GetLocalPort());
  RawPeer b(host.GetLocalPort());
  ASSERT_TRUE(WaitUntil([&] {
    host.AcceptOrConnect(nullptr);
    return host.GetClients().size() == 2;
  }));
  // The test relies on clients being listed in the order they joined: a came first, so this is its
  // address.
  const plat::NetAddress first = host.GetClients()[0].address;
  const plat::NetAddress second = host.GetClients()[1].address;
  ASSERT_TRUE(b.Send({'b', 'b'}));
  ASSERT_TRUE(a.Send({'a'}));
  char buffer[16];
  plat::NetAddress asked = first;
  // Only the first client is read, though the second one has data too.
  int n = 0;
  // Recv gives 0 while nothing has arrived, so the wait ends on data or on an error code.
  WaitUntil([&] { return (n = host.Recv(buffer, sizeof(buffer), &asked, true)) != 0; });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(buffer[0], 'a');
  // A blank address asks for any client, and Recv fills in whose data it read.
  plat::NetAddress any;
  EXPECT_EQ(host.Recv(buffer, sizeof(buffer), &any, true), 2);
  EXPECT_TRUE(plat::SameNetAddress(any, second));

  EXPECT_EQ(host.SendData("x", 1, plat::MakeNetAddress(0x7F000001, 1)), GNetSocket::RESULT_NO_PEER);
  EXPECT_EQ(host.SendData("x", 1, first), 1);
  EXPECT_EQ(a.Read(1), std::vector<unsigned char>{'x'});

  a.Close();
  plat::NetAddress closed = first;
  WaitUntil([&] { return (n = host.Recv(buffer, sizeof(buffer), &closed, true)) != 0; });
  EXPECT_EQ(n, GNetSocket::RESULT_CLOSED);
  // A closed client stays listed until it is removed, so only the first removal finds it.
  EXPECT_TRUE(host.RemoveClient(first));
  EXPECT_FALSE(host.RemoveClient(first));
}

TEST(GNetSocket, AClientConnectsOnceAndOpeningAgainBalancesTheStartUps) {
  const int before = GNetSocket::GetStartupCount();
  GNetSocket host;
  ASSERT_TRUE(host.Open(GNetSocket::MODE_HOST, 0));
  GNetSocket client;
  ASSERT_TRUE(client.Open(GNetSocket::MODE_CLIENT, 0));
  plat::NetAddress to;
  ASSERT_TRUE(plat::ResolveHost("127.0.0.1", host.GetLocalPort(), to));
  EXPECT_NE(client.AcceptOrConnect(&to), nullptr);
  EXPECT_EQ(client.AcceptOrConnect(&to), nullptr);
  EXPECT_EQ(client.SendData("hi", 2, to), 2);
  EXPECT_EQ(GNetSocket::GetStartupCount(), before + 2);
  // Opening again gives back the socket's earlier start-up, so the count stays at two above the
  // start instead of three.
  ASSERT_TRUE(host.Open(GNetSocket::MODE_HOST, 0));
  EXPECT_EQ(GNetSocket::GetStartupCount(), before + 2);
  host.Close();
  client.Close();
  EXPECT_EQ(GNetSocket::GetStartupCount(), before);
  EXPECT_EQ(client.SendData("hi", 2, to), GNetSocket::RESULT_ERROR);
}

}  // namespace
