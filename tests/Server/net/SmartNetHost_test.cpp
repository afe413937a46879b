// A host and peers on loopback, in one process: the peers are raw sockets that send exactly
// what each test needs, well-formed or hostile.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "NetTestSupport.h"
#include "Server/net/SmartNetManager.h"
#include "core/Hooks.h"
#include "support/EngineTest.h"

using namespace net_tests;

namespace {

class NetHost : public HostFixture {};

TEST_F(NetHost, BroadcastReachesTheLocalQueueAndEveryPeerButTheExcludedOne) {
  auto one = Join(1);
  auto two = Join(2);
  CServerPacket update;
  update.hdr.Command = SRV_CMD_CREATEUNIT;
  update.hdr.ObjID = 77;

  // The first argument is the receiver, with -1 for everyone, and the last is the id left out. The
  // host's own player counts as a receiver, which is why its queue grows by one as well.
  EXPECT_EQ(host->Send(-1, &update.hdr, 2), 0);
  host->FlushPeerQueues();
  EXPECT_EQ(host->ServerToClient().Size(), 1u);
  EXPECT_EQ(one->Read(sizeof(update)), BytesOf(update));
  // Silence can only be shown by waiting, so this read gives up after 200 ms. It comes after peer
  // 1 has its copy, when the flush has already run.
  EXPECT_TRUE(two->Read(1, 200).empty());

  EXPECT_EQ(host->Send(2, &update.hdr, -1), 0);
  host->FlushPeerQueues();
  EXPECT_EQ(two->Read(sizeof(update)), BytesOf(update));
  EXPECT_TRUE(one->Read(1, 200).empty());
  // A send to one peer does not touch the local queue, which still holds just the broadcast.
  EXPECT_EQ(host->ServerToClient().Size(), 1u);

  // Nobody with id 7 has joined, and that is reported as its own result, not as a successful send.
  EXPECT_EQ(host->SendToPeers(&update.hdr, 7, -1), SmartNetManager::RESULT_NO_PEER);
}

TEST_F(NetHost, HalfARecordThenSilenceHoldsNobodyAndIsCompletedLater) {
  auto slow = Join(1);
  auto quick = Join(2);
  const auto record = BytesOf(Command(CNT_CMD_MOVETO, 5));
  // The first 20 of the record's 42 bytes hold the whole header but not the body, so the host
  // knows the length and has to wait for the rest.
  ASSERT_TRUE(slow->Send(std::vector<unsigned char>(record.begin(), record.begin() + 20)));
  ASSERT_TRUE(quick->Send(BytesOf(Command(CNT_CMD_ATTACKUNIT, 6))));

  int32_t sender = -1;
  Owned first{NextCommand(sender)};
  ASSERT_NE(first.p, nullptr);
  // Peer 2 is served although peer 1, which wrote first, is still in the middle of a record.
  EXPECT_EQ(sender, 2);
  EXPECT_EQ(+first.p->ObjID, 6);

  // The other 22 bytes complete the record. The host must have kept the first part for this peer
  // alone, untouched by peer 2's record, or the comparison below would fail.
  ASSERT_TRUE(slow->Send(std::vector<unsigned char>(record.begin() + 20, record.end())));
  Owned second{NextCommand(sender)};
  ASSERT_NE(second.p, nullptr);
  EXPECT_EQ(sender, 1);
  EXPECT_EQ(std::vector<unsigned char>(reinterpret_cast<unsigned char*>(second.p),
                                       reinterpret_cast<unsigned char*>(second.p) + record.size()),
            record);
}

TEST_F(NetHost, APackTypeWithoutLengthDropsThatPeerAndTheOthersGoOn) {
  testing_support::LogCapture log;
  auto bad = Join(1);
  auto good = Join(2);
  // The pack type is what tells the record's length. Without one the host cannot find where the
  // next record begins, so the whole connection is lost and not just this packet.
  SimpleNetPacket unknown(PACKET_REPLY, CMD_REPLY);
  ASSERT_TRUE(bad->Send(BytesOf(unknown)));
  // Flushing marks a new frame and renews the reads Poll may do, so the loop repeats both until
  // the drop shows.
  ASSERT_TRUE(WaitUntil([&] {
    host->FlushPeerQueues();
    host->Poll();
    return host->FindBrokenPeer() >= 0;
  }));
  // FindBrokenPeer gives a place in the peer list, not an id, and -1 when nobody is broken. The id
  // has to be looked up through GetPeer.
  EXPECT_EQ(host->GetPeer(host->FindBrokenPeer()).id, 1);
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: its stream holds a packet type without a length"));
  EXPECT_TRUE(bad->SeesClose());

  ASSERT_TRUE(good->Send(BytesOf(Command(CNT_CMD_MOVETO, 9))));
  int32_t sender = -1;
  Owned next{NextCommand(sender)};
  ASSERT_NE(next.p, nullptr);
  EXPECT_EQ(sender, 2);
}

TEST_F(NetHost, ACommandInAPackTypeTheTableDoesNotGiveIsDropped) {
  testing_support::LogCapture log;
  auto peer = Join(1);
  // A client command inside a server packet. Its pack type has a length, so the host can step over
  // exactly 35 bytes and go on with the good record right behind it.
  CServerPacket forged;
  forged.hdr.Command = CNT_CMD_MOVETO;
  std::vector<unsigned char> bytes = BytesOf(forged);
  const auto good = BytesOf(Command(CNT_CMD_MOVETO, 3));
  bytes.insert(bytes.end(), good.begin(), good.end());
  ASSERT_TRUE(peer->Send(bytes));
  int32_t sender = -1;
  Owned next{NextCommand(sender)};
  ASSERT_NE(next.p, nullptr);
  EXPECT_EQ(+next.p->PackType, PACKET_CLIENT);
  EXPECT_EQ(+next.p->ObjID, 3);
  EXPECT_TRUE(log.Contains("Dropped a packet of peer 1: command does not travel in this packet type (Command=82 PackType=5)"));
  // Unlike a type without a length, a command in the wrong pack type costs only that packet; the
  // peer stays connected.
  EXPECT_EQ(host->FindBrokenPeer(), -1);
}

TEST_F(NetHost, AFloodingPeerDoesNotStarveTheOthers) {
  auto flood = Join(1);
  auto calm = Join(2);
  std::vector<unsigned char> burst;
  // At 42 bytes a record the burst comes to 840000 bytes, sent before the calm peer's single
  // command.
  for (int i = 0; i < 20000; ++i) {
    const auto r = BytesOf(Command(CNT_CMD_OVERROLLUNIT, i));
    burst.insert(burst.end(), r.begin(), r.end());
  }
  flood->SendSome(burst);
  ASSERT_TRUE(calm->Send(BytesOf(Command(CNT_CMD_MOVETO, -5))));
  // Each frame reads a bounded amount; the calm peer's turn comes within a few frames.
  int frames = 0;
  bool heard = false;
  WaitUntil([&] {
    ++frames;
    host->FlushPeerQueues();
    int32_t sender = -1;
    // The bound keeps one frame from going on for as long as the flood delivers. The loop normally
    // ends when ReceiveCommand has nothing more to give.
    for (int i = 0; i < 5000; ++i) {
      SimpleNetPacket* p = host->ReceiveCommand(sender);
      if (!p) break;
      heard = heard || sender == 2;
      VOK_FREE(p);
    }
    // The flood is topped up every frame, so the calm peer cannot be heard merely because the
    // other ran dry.
    flood->SendSome(burst);
    return heard;
  });
  EXPECT_TRUE(heard);
  EXPECT_LT(frames, 50);
}

TEST_F(NetHost, ABareConnectTimesOutAndAWrongBannerIsRefusedAtOnce) {
  testing_support::LogCapture log;
  auto served = Join(1);
  RawPeer silent(port);
  int32_t id = -1;
  // On a host, Connect takes in new connections and checks their introductions, so it has to be
  // called repeatedly. The three entries are the host itself, the served peer and the silent one,
  // which is listed before it has said a word.
  ASSERT_TRUE(WaitUntil([&] {
    host->Connect(nullptr, 0, id);
    return host->GetPeerCount() == 3;
  }));
  // The test clock stands still unless moved, which allows an exact check: after 1999 ms the
  // silent peer is still listed, and one more millisecond makes the 2000 that drop it.
  clock.now += 1999;
  EXPECT_EQ(host->Connect(nullptr, 0, id), -1);
  EXPECT_EQ(host->GetPeerCount(), 3);
  clock.now += 1;
  host->FlushPeerQueues();
  EXPECT_EQ(host->GetPeerCount(), 2);
  EXPECT_TRUE(log.Contains("Peer 2 did not introduce itself in time"));
  EXPECT_TRUE(silent.SeesClose());

  RawPeer stranger(port);
  // This request is well formed apart from its banner. The clock is not moved again, so the
  // refusal cannot come from the timeout. The stranger is peer 3 because the silent connection
  // used up id 2.
  ASSERT_TRUE(stranger.Send(BytesOf(ConnectRequest("Ostragar", "eve", "Player2"))));
  ASSERT_TRUE(WaitUntil([&] {
    host->Connect(nullptr, 0, id);
    return log.Contains("Refused peer 3: its first packet is not a connect request with this build's banner");
  }));
  EXPECT_EQ(host->GetPeerCount(), 2);
  EXPECT_TRUE(stranger.SeesClose());

  // The peer that joined first must have lived through both the timeout and the refusal.
  ASSERT_TRUE(served->Send(BytesOf(Command(CNT_CMD_MOVETO, 1))));
  int32_t sender = -1;
  Owned next{NextCommand(sender)};
  EXPECT_NE(next.p, nullptr);
  EXPECT_EQ(sender, 1);
}

TEST_F(NetHost, AnOrderlyCloseMarksThePeerBrokenOnce) {
  testing_support::LogCapture log;
  auto leaving = Join(1);
  auto staying = Join(2);
  leaving->Close();
  ASSERT_TRUE(WaitUntil([&] {
    host->Poll();
    return host->FindBrokenPeer() >= 0;
  }));
  EXPECT_EQ(host->GetPeer(host->FindBrokenPeer()).id, 1);
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: it closed the connection"));
  // Its socket is gone: the others are read, and the close is not reported again.
  ASSERT_TRUE(staying->Send(BytesOf(Command(CNT_CMD_MOVETO, 2))));
  int32_t sender = -1;
  Owned next{NextCommand(sender)};
  ASSERT_NE(next.p, nullptr);
  EXPECT_EQ(sender, 2);
  int reports = 0;
  // Each comparison adds 0 or 1, so this counts the lines that report the drop. Further polls must
  // not add a second one.
  for (const std::string& line : log.Messages()) reports += line.find("Peer 1 is dropped") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // A broken peer stays in the list until it is removed by id, which is why this removal still
  // finds it.
  EXPECT_TRUE(host->RemovePeerById(1, true));
}

TEST_F(NetHost, RecordsWrittenByteByByteAreCutCorrectly) {
  auto peer = Join(1);
  std::vector<unsigned char> stream;
  // The short record between two long ones makes the host work out each length anew; a fixed step
  // would cut the stream in the wrong place.
  const std::vector<std::vector<unsigned char>> records = {
      BytesOf(Command(CNT_CMD_MOVETO, 1)), BytesOf(CSimplePacket{SimpleNetPacket(PACKET_SIMPLE, CNT_CMD_STARTGAME)}),
      BytesOf(Command(CNT_CMD_PAUSE, 3))};
  for (const auto& r : records) stream.insert(stream.end(), r.begin(), r.end());
  std::vector<std::vector<unsigned char>> got;
  for (unsigned char byte : stream) {
    ASSERT_TRUE(peer->Send({byte}));
    // One frame per byte.
    host->FlushPeerQueues();
    // The result is not checked: the wait only gives the byte time to arrive. The flush before it
    // starts a new frame, without which the cap on reads per frame would soon stop the test.
    WaitUntil([&] { return host->Poll() != nullptr; }, 200);
    SimpleNetPacket* p = nullptr;
    int32_t sender = -1;
    // Most bytes complete nothing, so this loop usually ends at once. A finished record is copied
    // before it is freed, because the caller owns what Receive hands out.
    while (host->Receive(p, &sender, true) > 0) {
      const auto* b = reinterpret_cast<unsigned char*>(p);
      got.emplace_back(b, b + GetPacketSize(p));
      VOK_FREE(p);
    }
  }
  EXPECT_EQ(got, records);
}

TEST_F(NetHost, APeerThatStopsReadingHasItsRecordsHeldAndFlushedInOrder) {
  auto peer = Join(1);
  host->GetPeer(1).name = "sleepy";
  // Fill the socket until the host has to hold records.
  int sent = FillUntilBlocked(1);
  ASSERT_GT(sent, 0);
  CStr busy;
  host->GetBusyPeerNames(busy);
  // Each name is followed by a comma and a space, the last one too.
  EXPECT_STREQ(busy.c_str(), "sleepy, ");
  for (int i = 0; i < 100; ++i) {
    CPositionPacket p;
    p.hdr.Command = SRV_CMD_DESTROYUNIT;
    // The ids carry on from the records that filled the socket, so the whole stream is numbered
    // from 0 to sent - 1 without a gap.
    p.hdr.ObjID = sent++;
    // Once a record is held, later ones must line up behind it. The result says that the record
    // waits, not that it was lost.
    EXPECT_EQ(host->Send(1, &p.hdr, -1), SmartNetManager::RESULT_WOULD_BLOCK);
  }
  // Now the peer reads everything while the host flushes each frame.
  std::vector<unsigned char> stream;
  const std::size_t expected = static_cast<std::size_t>(sent) * sizeof(CPositionPacket);
  WaitUntil([&] {
    host->FlushPeerQueues();
    // The short read of 5 ms takes turns with the flush: what the peer reads makes room for the
    // next held records, and neither side could finish alone.
    const auto got = peer->Read(expected - stream.size(), 5);
    stream.insert(stream.end(), got.begin(), got.end());
    return stream.size() >= expected;
  }, 20000);
  ASSERT_EQ(stream.size(), expected);
  for (int i = 0; i < sent; ++i) {
    CPositionPacket p;
    // Records lie back to back in the byte stream at any address, so each is copied into a proper
    // packet before its fields are read.
    std::memcpy(&p, stream.data() + static_cast<std::size_t>(i) * sizeof(p), sizeof(p));
    ASSERT_EQ(p.hdr.ObjID, i);
  }
  host->FlushPeerQueues();
  EXPECT_FALSE(host->IsWouldBlock());
  host->GetBusyPeerNames(busy);
  EXPECT_STREQ(busy.c_str(), "");
}

TEST_F(NetHost, APeerWhoseHeldQueueOverflowsIsDropped) {
  testing_support::LogCapture log;
  auto peer = Join(1);
  int result = 0;
  int sent = 0;
  CPositionPacket p;
  p.hdr.Command = SRV_CMD_DESTROYUNIT;
  // The loop ends with the first -1, the overflow. The count of a million is only a stop in case
  // that never comes.
  for (; sent < 1000000 && result != -1; ++sent) {
    result = host->SendToPeer(1, &p.hdr, false);
    if (sent % 10000 == 0) host->FlushPeerQueues();
  }
  EXPECT_EQ(result, -1);
  // The socket takes some records before the host has to hold any, so more than QUEUE_LIMIT sends
  // are needed to overflow the queue.
  EXPECT_GT(sent, static_cast<int>(NetPeer::QUEUE_LIMIT));
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: it does not read and its queue is full"));
  EXPECT_EQ(host->FindBrokenPeer(), 1);
  EXPECT_TRUE(host->GetPeer(1).outgoing.Empty());
  // The bytes already handed to the socket come before the close, and the peer has to get through
  // them first; hence the long wait.
  EXPECT_TRUE(peer->SeesClose(20000));
}

TEST_F(NetHost, ReadsPerFrameAreCappedAndRenewedWithoutFrames) {
  auto peer = Join(1);
  int reads = 0;
  // Reads of single records, each waited for: the cap ends them within one frame.
  for (int i = 0; i < SmartNetManager::READS_PER_FRAME + 2; ++i) {
    ASSERT_TRUE(peer->Send(BytesOf(Command(CNT_CMD_MOVETO, i))));
    // Waiting for each record before sending the next keeps several from arriving in a single
    // read, which would hide the cap.
    if (WaitUntil([&] { return host->Poll() != nullptr; }, 200)) ++reads;
  }
  EXPECT_LE(reads, SmartNetManager::READS_PER_FRAME);
  // A lobby that runs no frame gets new reads once the window has passed.
  EXPECT_EQ(host->Poll(), nullptr);
  // No frame is run here. Moving the clock by the window alone must renew the reads.
  clock.now += SmartNetManager::READ_WINDOW_MS;
  int received = 0;
  SimpleNetPacket* p = nullptr;
  int32_t sender = -1;
  while (host->Receive(p, &sender, true) > 0) {
    ++received;
    VOK_FREE(p);
  }
  // The records left unread at the cap waited in the socket, so capping the reads delays them but
  // loses none.
  EXPECT_EQ(received, SmartNetManager::READS_PER_FRAME + 2);
}

TEST_F(NetHost, PeerIdsAreNeverReused) {
  auto first = Join(1);
  EXPECT_TRUE(host->RemovePeerById(1, true));
  EXPECT_TRUE(first->SeesClose());
  auto second = Join(2);
  int index = -1;
  // Id 1 was given up before the second peer came, yet that peer got id 2. Code that still
  // remembers an old id therefore finds nobody and never reaches a stranger.
  EXPECT_EQ(host->FindPeer(1, index), nullptr);
  EXPECT_NE(host->FindPeer(2, index), nullptr);
  EXPECT_STREQ(host->GetPeerName(2), "raw");
  EXPECT_STREQ(host->GetPeerMageName(2), "Player1");
}

TEST(NetStart, AFailedStartLeavesNoPeersBehind) {
  SmartNetManager first(LoopbackSettings());
  ASSERT_TRUE(first.Start(SmartNetManager::MODE_HOST));
  NetSettings same = LoopbackSettings();
  // The port is already held by the first host, so the second start must fail and has to take back
  // whatever it set up.
  same.defaultPort = first.GetLocalPort();
  SmartNetManager second(same);
  EXPECT_FALSE(second.Start(SmartNetManager::MODE_HOST));
  EXPECT_EQ(second.GetMode(), SmartNetManager::MODE_STOPPED);
  EXPECT_EQ(second.GetPeerCount(), 0);
  // The null packet is harmless here because the stopped mode is answered for first.
  EXPECT_EQ(second.SendToPeers(nullptr, -1, -1), SmartNetManager::RESULT_NOT_STARTED);
}

}  // namespace

namespace {

TEST(NetHostLog, ReceivedPacketsAndTheFramingGoToTheReceiveLog) {
  testing_support::TempDir dir;
  NetSettings settings = LoopbackSettings();
  settings.logging = 1;
  FakeClock clock;
  {
    SmartNetManager host(settings, clock.Function(), dir.Path());
    ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
    RawPeer peer(host.GetLocalPort());
    ASSERT_EQ(Introduce(host, peer), 1);
    const auto record = BytesOf(Command(CNT_CMD_MOVETO, 4));
    // Four bytes are less than the six-byte header, so not even the pack type is known. The next
    // six complete the header, and the log can then name the 42 bytes it is waiting for.
    ASSERT_TRUE(peer.Send(std::vector<unsigned char>(record.begin(), record.begin() + 4)));
    ASSERT_TRUE(WaitUntil([&] { return host.Poll() != nullptr; }));
    ASSERT_TRUE(peer.Send(std::vector<unsigned char>(record.begin() + 4, record.begin() + 10)));
    ASSERT_TRUE(WaitUntil([&] { return host.Poll() != nullptr; }));
    ASSERT_TRUE(peer.Send(std::vector<unsigned char>(record.begin() + 10, record.end())));
    int32_t sender = -1;
    SimpleNetPacket* p = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      host.FlushPeerQueues();
      p = host.ReceiveCommand(sender);
      return p != nullptr;
    }));
    VOK_FREE(p);
    // The log counts whole seconds: 2500 ms become "2 sec."
    clock.now += 2500;
  }
  // The file is read after the host's block has ended, since the closing time line is written when
  // the host goes away. The first line is the peer's connect request, logged like any other
  // packet. The command's own line comes before the remark about the 10 bytes, so it is written
  // once the header is in and not when the record is whole.
  EXPECT_EQ(testing_support::ReadFile(dir.File("NetRecieve.log")),
            "Command=3\tPackType=2\tObjID=-1\tSize=\t206 ( " + std::string(GetNetBanner(true)) + ", raw )\r\n"
            "Got 4 bytes. Remain 4 - smaller then SimpleNetPacket.\r\n"
            "Command=82\tPackType=4\tObjID=4\tSize=\t42\r\n"
            "Got 10 bytes. Remain 10 - smaller then 42 - real packet size.   "
            "Command=82\tPackType=4\tObjID=4\tSize=\t42\r\n"
            "Log time = 2 sec.\r\n");
}

}  // namespace
