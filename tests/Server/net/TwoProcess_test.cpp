// A host and a client over loopback: in two processes, and in one with the client's
// handshake on a thread of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "Server/net/SmartNetManager.h"
#include "core/Hooks.h"
#include "platform/clock/Clock.h"
#include "support/EngineTest.h"

using namespace net_tests;

namespace {

constexpr int kRecords = 10000;

// The client's side: join, check the host's names, send the records a frame at a time.
int RunClient(const char* hostName, uint16_t port, int records) {
  // Each failure returns a number of its own, which the parent sees as the child's exit code. That
  // is how a broken step in the other process can be told apart.
  SmartNetManager client(LoopbackSettings());
  if (!client.Start(SmartNetManager::MODE_CLIENT)) return 10;
  client.SetLocalName("Guest");
  client.SetLocalMageName("Player2");
  int32_t id = -1;
  if (client.Connect(hostName, port, id) != 1 || id != 1) return 11;
  if (std::strcmp(client.GetPeerName(1), "Host") != 0) return 12;
  if (std::strcmp(client.GetPeerMageName(1), "Player1") != 0) return 13;
  for (int i = 0; i < records; ++i) {
    const CClientPacket p = Command(CNT_CMD_MOVETO, i);
    client.ClientToServer().PushCopy(&p.hdr);
    // A flush after every hundredth record stands for a frame, so the records leave in batches
    // while more are still being queued.
    if (i % 100 == 99) client.FlushOutgoing();
  }
  // Until every record left, then until the host says the game is over.
  const uint32_t start = plat::MillisecondClock();
  // The unsigned difference stays right even if the millisecond clock wraps round to zero during
  // the wait.
  while (plat::MillisecondClock() - start < 20000) {
    // One flush may not get everything into the socket, so flushing goes on until the host's
    // notice shows that all the records have arrived.
    client.FlushOutgoing();
    client.ReceiveToQueue();
    for (SimpleNetPacket* p; (p = client.ServerToClient().Pop());) {
      // The command is read before the packet is freed, and the return comes after, so the packet
      // is not leaked.
      const bool quit = p->Command == SRV_CMD_QUITGAME;
      VOK_FREE(p);
      if (quit) return 0;
    }
    plat::SleepMs(1);
  }
  return 14;
}

void HostSession(const char* hostName, int records) {
  SmartNetManager host(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  host.SetLocalName("Host");
  host.SetLocalMageName("Player1");
  // The port is read before the child starts, because the child learns it only through the values
  // it takes along.
  const uint16_t port = host.GetLocalPort();
  ForkedPeer child;
  child.Start([&] { return RunClient(hostName, port, records); });

  int32_t id = -1;
  // The child may try to connect before the host first gets here. The host has listened since
  // Start, so the attempt waits until Connect takes it in.
  ASSERT_TRUE(WaitUntil([&] {
    int32_t out = -1;
    id = host.Connect(nullptr, 0, out);
    return id >= 0;
  }));
  EXPECT_EQ(id, 1);
  EXPECT_STREQ(host.GetPeerName(1), "Guest");
  EXPECT_STREQ(host.GetPeerMageName(1), "Player2");

  int next = 0;
  bool inOrder = true;
  WaitUntil([&] {
    host.FlushPeerQueues();
    int32_t sender = -1;
    while (SimpleNetPacket* p = host.ReceiveCommand(sender)) {
      const CClientPacket expected = Command(CNT_CMD_MOVETO, next);
      // The record's number is its object id, so comparing all the bytes checks order and content
      // together. The result is gathered in a flag and checked once after the loop, not ten
      // thousand times inside it.
      inOrder = inOrder && sender == 1 && GetPacketSize(p) == static_cast<int>(sizeof(expected)) &&
                std::memcmp(p, &expected, sizeof(expected)) == 0;
      ++next;
      VOK_FREE(p);
    }
    return next >= records;
  }, 20000);
  EXPECT_EQ(next, records);
  EXPECT_TRUE(inOrder);
  CSimplePacket quit;
  quit.hdr.Command = SRV_CMD_QUITGAME;
  // The child runs until it sees this notice, so it is sent only after the records were counted.
  // Without it the child would give up with 14.
  host.Send(1, &quit.hdr, -1);
  host.FlushPeerQueues();
  EXPECT_EQ(child.Wait(20000), 0);
}

TEST(TwoProcesses, TenThousandClientRecordsArriveInOrderAndByteIdentical) { HostSession("127.0.0.1", kRecords); }

TEST(TwoProcesses, AHandshakeByHostNameExchangesTheNames) { HostSession("localhost", 10); }

TEST(TwoProcesses, AClientWithoutAHostGivesUpWithinTheBound) {
  SmartNetManager host(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  const uint16_t port = host.GetLocalPort();
  // The host never answers: its frames do not run.
  SmartNetManager client(LoopbackSettings());
  ASSERT_TRUE(client.Start(SmartNetManager::MODE_CLIENT));
  const uint32_t start = plat::MillisecondClock();
  int32_t id = -1;
  // The host's port is open, so the connection itself can succeed. What is missing is the answer
  // to the introduction, and the client has to stop waiting for it by itself.
  EXPECT_EQ(client.Connect("127.0.0.1", port, id), -1);
  EXPECT_LT(plat::MillisecondClock() - start, 4000u);
  // A failed handshake must leave no half-joined server behind in the list.
  EXPECT_EQ(client.GetPeerCount(), 0);
  EXPECT_EQ(client.Connect("", port, id), -1);
}

}  // namespace

namespace {

TEST(ClientSide, TheHostsQuitNoticeArrivesAndItsCloseMarksTheServerBroken) {
  testing_support::LogCapture log;
  SmartNetManager host(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  SmartNetManager client(LoopbackSettings());
  ASSERT_TRUE(client.Start(SmartNetManager::MODE_CLIENT));
  // The client's handshake waits for the answer; the host answers from this thread.
  ASSERT_TRUE(JoinClient(host, client));

  host.Disconnect();
  bool quit = false;
  ASSERT_TRUE(WaitUntil([&] {
    client.ReceiveToQueue();
    for (SimpleNetPacket* p; (p = client.ServerToClient().Pop());) {
      quit = quit || p->Command == SRV_CMD_QUITGAME;
      VOK_FREE(p);
    }
    // Both must be seen: the notice sent before the close may not be lost when the close is
    // noticed. On the client the server is the first entry, place 0, although its id in the log is
    // 1.
    return quit && client.FindBrokenPeer() == 0;
  }));
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: it closed the connection"));
  // Polling after the drop must find nothing to read and must not touch the closed connection.
  EXPECT_EQ(client.Poll(), nullptr);
}

}  // namespace

namespace {

// The records a guest took from the host so far, by command.
std::vector<int> TakenCommands(SmartNetManager& client) {
  std::vector<int> commands;
  // The records are looked at in place and stay queued, so a test can ask more than once.
  for (std::size_t i = 0; i < client.ServerToClient().Size(); ++i) commands.push_back(client.ServerToClient().At(i)->Command);
  return commands;
}

TEST(ClientSide, AGuestRefusesACommandTheHostMayNotSend) {
  testing_support::LogCapture log;
  SmartNetManager host(LoopbackSettings());
  SmartNetManager client(LoopbackSettings());
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  ASSERT_TRUE(client.Start(SmartNetManager::MODE_CLIENT));
  ASSERT_TRUE(JoinClient(host, client));
  const CClientPacket order = Command(CNT_CMD_MOVETO, 3);
  CServerPacket create;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  // The refused command goes first. The stream keeps its order, so once the create has arrived the
  // client must already have dealt with the command, and its absence from the queue is proof.
  host.Send(1, &order.hdr, -1);
  host.Send(1, &create.hdr, -1);
  host.FlushPeerQueues();
  ASSERT_TRUE(WaitUntil([&] {
    client.ReceiveToQueue();
    return !client.ServerToClient().Empty();
  }));
  EXPECT_EQ(TakenCommands(client), std::vector<int>{SRV_CMD_CREATEUNIT});
  EXPECT_TRUE(log.Contains("Dropped a packet of peer 1: command does not travel this way (Command=82 PackType=4)"));
}

TEST(ClientSide, AGuestDropsAHostThatSendsMoreThanTheGameTakes) {
  testing_support::LogCapture log;
  NetSettings settings = LoopbackSettings();
  settings.queueLimit = 50;
  SmartNetManager host(LoopbackSettings());
  SmartNetManager client(settings);
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  ASSERT_TRUE(client.Start(SmartNetManager::MODE_CLIENT));
  ASSERT_TRUE(JoinClient(host, client));
  CServerPacket create;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  // Ten records a frame that the guest's game never takes.
  ASSERT_TRUE(WaitUntil([&] {
    // The guest takes ten records a frame into its queue and pops none, so its limit of 50 is
    // reached after five full frames and the next record is one too many.
    for (int i = 0; i < 10; ++i) host.Send(1, &create.hdr, -1);
    host.FlushPeerQueues();
    client.ReceiveToQueue();
    return client.FindBrokenPeer() == 0;
  }));
  // The limit holds to the end: the guest drops the host and does not let the queue grow past 50.
  EXPECT_LE(client.ServerToClient().Size(), 50u);
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: it sends more than the game reads"));
}

}  // namespace
