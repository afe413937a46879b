// A host against peers that try to stop, stall or corrupt it: floods, refused records, numbers
// that are no numbers, peers that stop reading or break at awkward moments, and connections
// that come back from the address of a broken peer.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "NetTestSupport.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketReader.h"
#include "core/Hooks.h"
#include "platform/clock/Clock.h"
#include "support/EngineTest.h"

using namespace net_tests;

namespace {

class NetLimits : public HostFixture {
 protected:
  // Log lines that contain the text.
  static int Lines(const testing_support::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const std::string& line : log.Messages()) n += line.find(text) != std::string::npos;
    return n;
  }

  // One frame of the host's command loop, as the game server runs it: until nothing is left.
  int CommandFrame(int32_t* lastSender = nullptr) {
    host->FlushPeerQueues();
    int records = 0;
    int32_t sender = -1;
    while (SimpleNetPacket* p = host->ReceiveCommand(sender)) {
      ++records;
      if (lastSender) *lastSender = sender;
      VOK_FREE(p);
    }
    return records;
  }

  // Peer 1 joins, breaks with a reset, and a new connection comes from its address and port;
  // null when the port could not be taken again.
  std::unique_ptr<RawPeer> ReturnAfterABreak() {
    auto first = Join(1);
    const uint16_t local = first->LocalPort();
    first->Reset();
    const bool broken = WaitUntil([&] {
      host->Poll();
      return host->FindBrokenPeer() >= 0;
    });
    auto again = std::make_unique<RawPeer>(port, local);
    if (!broken || !again->Connected() || again->LocalPort() != local) return nullptr;
    return again;
  }

  // Records of a forged kind: a client command in a server record.
  static std::vector<unsigned char> Forged(int count) {
    CServerPacket forged;
    forged.hdr.Command = CNT_CMD_MOVETO;
    std::vector<unsigned char> bytes;
    for (int i = 0; i < count; ++i) {
      const auto r = BytesOf(forged);
      bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
  }
};

TEST_F(NetLimits, APeerThatBreaksWhileItsHeldUpdatesGoOutIsSafe) {
  auto peer = Join(1);
  host->SetThrottleDelays(1000, 1000);
  // Three towns, the second update of each held back by the throttle.
  for (int32_t town = 1; town <= 3; ++town) {
    CTownInfoPacket info;
    info.hdr.ObjID = town;
    info.hdr.Command = SRV_CMD_TOWNINFO;
    host->Send(1, &info.hdr, -1);
    host->Send(1, &info.hdr, -1);
  }
  host->FlushPeerQueues();
  ASSERT_EQ(host->GetPeer(1).held.size(), 3u);
  peer->Reset();
  const plat::SocketHandle hostSide = host->GetSocket().GetClients()[0].socket;
  ASSERT_TRUE(WaitUntil([&] { return plat::SocketReadable(hostSide, 0); }));
  // Just short of what is written at once: the first released update joins the queue, the
  // second makes the host write, which fails and breaks the peer with one update still held.
  CSimplePacket filler;
  filler.hdr.Command = SRV_CMD_TROOPDESTROY;
  while (host->GetPeer(1).queuedBytes + 2 * sizeof(CTownInfoPacket) < SmartNetManager::FLUSH_BYTES) {
    host->Send(1, &filler.hdr, -1);
  }
  clock.now += 1000;
  host->FlushPeerQueues();
  EXPECT_EQ(host->FindBrokenPeer(), 1);
  EXPECT_TRUE(host->GetPeer(1).held.empty());
  EXPECT_TRUE(host->GetPeer(1).outgoing.Empty());
}

TEST_F(NetLimits, RefusedRecordsAreLoggedOncePerSecondAndAPeerThatKeepsSendingThemIsDropped) {
  testing_support::LogCapture log;
  auto flood = Join(1);
  auto calm = Join(2);
  ASSERT_TRUE(flood->Send(Forged(1000)));
  ASSERT_TRUE(WaitUntil([&] {
    CommandFrame();
    return host->FindBrokenPeer() >= 0;
  }));
  EXPECT_EQ(host->GetPeer(host->FindBrokenPeer()).id, 1);
  EXPECT_EQ(Lines(log, "Dropped a packet of peer 1:"), 1);
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: it keeps sending packets that are refused"));
  EXPECT_TRUE(flood->SeesClose());

  // A few now and then are only logged: the first, then a second later with the count.
  ASSERT_TRUE(calm->Send(Forged(3)));
  auto good = BytesOf(Command(CNT_CMD_MOVETO, 1));
  ASSERT_TRUE(calm->Send(good));
  int32_t sender = -1;
  Owned first{NextCommand(sender)};
  ASSERT_NE(first.p, nullptr);
  clock.now += 1000;
  ASSERT_TRUE(calm->Send(Forged(1)));
  ASSERT_TRUE(calm->Send(good));
  Owned second{NextCommand(sender)};
  ASSERT_NE(second.p, nullptr);
  EXPECT_EQ(Lines(log, "Dropped a packet of peer 2:"), 2);
  EXPECT_EQ(Lines(log, "(Command=82 PackType=5); 2 more since the last line"), 1);
  EXPECT_EQ(host->GetPeer(host->FindBrokenPeer()).id, 1);
  int index = -1;
  EXPECT_EQ(host->FindPeer(2, index)->state, PEER_READY);
}

TEST_F(NetLimits, ARefusedRecordBeforeTheHandshakeDropsThePeerAtOnce) {
  testing_support::LogCapture log;
  auto served = Join(1);
  RawPeer stranger(port);
  ASSERT_TRUE(stranger.Send(Forged(1000)));
  int32_t id = -1;
  // The clock stands still: no handshake time-out plays a part.
  ASSERT_TRUE(WaitUntil([&] {
    host->Connect(nullptr, 0, id);
    return log.Contains("Refused peer 2: it sent a packet that is refused");
  }));
  EXPECT_EQ(Lines(log, "Dropped a packet of peer 2:"), 1);
  EXPECT_EQ(host->GetPeerCount(), 2);
  EXPECT_EQ(host->FindBrokenPeer(), -1);
  EXPECT_TRUE(stranger.SeesClose());
}

TEST_F(NetLimits, ACommandSentTheWrongWayIsRefused) {
  testing_support::LogCapture log;
  auto peer = Join(1);
  CServerPacket create;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  ASSERT_TRUE(peer->Send(BytesOf(create)));
  ASSERT_TRUE(peer->Send(BytesOf(Command(CNT_CMD_MOVETO, 4))));
  int32_t sender = -1;
  Owned next{NextCommand(sender)};
  ASSERT_NE(next.p, nullptr);
  EXPECT_EQ(+next.p->Command, CNT_CMD_MOVETO);
  EXPECT_TRUE(log.Contains("Dropped a packet of peer 1: command does not travel this way (Command=10 PackType=5)"));
}

TEST_F(NetLimits, NumbersThatAreNotFiniteAreRefused) {
  testing_support::LogCapture log;
  auto peer = Join(1);
  CClientPacket camera;
  camera.hdr.Command = CNT_CMD_CAMERAUPDATE;
  camera.Point[0] = 10.0f;
  camera.Point[1] = 20.0f;
  camera.Point[2] = 30.0f;
  ASSERT_TRUE(peer->Send(BytesOf(camera)));
  int32_t sender = -1;
  Owned taken{NextCommand(sender)};
  ASSERT_NE(taken.p, nullptr);
  EXPECT_EQ(host->GetPeer(1).camera[1], 20.0f);

  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    float* field;
    float value;
  };
  const Row rows[] = {{&camera.Point[0], std::nanf("")}, {&camera.Point[2], inf}, {&camera.Vector[1], -inf}};
  for (const Row& row : rows) {
    CClientPacket bad = camera;
    const std::ptrdiff_t at = reinterpret_cast<char*>(row.field) - reinterpret_cast<char*>(&camera);
    std::memcpy(reinterpret_cast<char*>(&bad) + at, &row.value, sizeof(float));
    ASSERT_TRUE(peer->Send(BytesOf(bad)));
    ASSERT_TRUE(peer->Send(BytesOf(Command(CNT_CMD_MOVETO, 2))));
    Owned next{NextCommand(sender)};
    ASSERT_NE(next.p, nullptr);
    EXPECT_EQ(+next.p->Command, CNT_CMD_MOVETO);
  }
  EXPECT_EQ(host->GetPeer(1).camera[0], 10.0f);
  EXPECT_EQ(host->GetPeer(1).camera[2], 30.0f);
  EXPECT_EQ(Lines(log, "Dropped a packet of peer 1: a number is not finite (Command=75 PackType=4)"), 1);
}

TEST_F(NetLimits, APeerThatTakesNothingForTheSetTimeIsDropped) {
  testing_support::LogCapture log;
  auto sleepy = Join(1);
  auto awake = Join(2);
  ASSERT_GT(FillUntilBlocked(1), 0);
  const uint32_t limit = LoopbackSettings().stallDropMs;
  clock.now += limit - 1;
  host->FlushPeerQueues();
  EXPECT_TRUE(host->IsWouldBlock());
  EXPECT_EQ(host->FindBrokenPeer(), -1);
  clock.now += 1;
  host->FlushPeerQueues();
  EXPECT_FALSE(host->IsWouldBlock());
  EXPECT_EQ(host->FindBrokenPeer(), 1);
  EXPECT_TRUE(log.Contains("Peer 1 is dropped: it has taken nothing for 10000 ms"));
  CServerPacket update;
  update.hdr.Command = SRV_CMD_CREATEUNIT;
  EXPECT_EQ(host->Send(-1, &update.hdr, -1), 0);
  host->FlushPeerQueues();
  EXPECT_EQ(awake->Read(sizeof(update)), BytesOf(update));
}

TEST_F(NetLimits, ABrokenPeersRecordsAreNotHandedOut) {
  auto peer = Join(1);
  std::vector<unsigned char> bytes = BytesOf(Command(CNT_CMD_MOVETO, 1));
  const auto unknown = BytesOf(SimpleNetPacket(PACKET_REPLY, CMD_REPLY));
  bytes.insert(bytes.end(), unknown.begin(), unknown.end());
  ASSERT_TRUE(peer->Send(bytes));
  ASSERT_TRUE(WaitUntil([&] {
    host->Poll();
    return host->FindBrokenPeer() >= 0;
  }));
  int32_t sender = -1;
  EXPECT_EQ(host->ReceiveCommand(sender), nullptr);
}

TEST_F(NetLimits, ANewConnectionFromTheAddressOfABrokenPeerIsAStranger) {
  testing_support::LogCapture log;
  auto again = ReturnAfterABreak();
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->Send(BytesOf(Command(CNT_CMD_MOVETO, 7))));
  int handed = 0;
  int32_t id = -1;
  WaitUntil([&] {
    host->Connect(nullptr, 0, id);
    handed += CommandFrame();
    return log.Contains("Refused peer 2: its first packet is not a connect request");
  });
  EXPECT_EQ(handed, 0);
  EXPECT_TRUE(log.Contains("Refused peer 2: its first packet is not a connect request"));
  EXPECT_TRUE(again->SeesClose());
}

TEST_F(NetLimits, RemovingABrokenPeerLeavesANewConnectionFromItsAddressOpen) {
  auto again = ReturnAfterABreak();
  ASSERT_TRUE(again);
  ASSERT_EQ(Introduce(*host, *again), 2);
  EXPECT_TRUE(host->RemovePeerById(1, true));
  ASSERT_TRUE(again->Send(BytesOf(Command(CNT_CMD_MOVETO, 8))));
  int32_t sender = -1;
  Owned next{NextCommand(sender)};
  ASSERT_NE(next.p, nullptr);
  EXPECT_EQ(sender, 2);
}

TEST_F(NetLimits, WhatALobbySendsGoesOutWithoutAFrame) {
  auto peer = Join(1);
  CTextPacket chat;
  chat.hdr.Command = CMD_TEXT_MESSAGE;
  WritePacketText(chat.Text1, "hello");
  EXPECT_EQ(host->SendToPeers(&chat.hdr, 1, -1), static_cast<int>(sizeof(chat)));
  EXPECT_EQ(peer->Read(sizeof(chat)), BytesOf(chat));

  // More than the socket takes: the rest goes out while the lobby only polls.
  std::size_t expected = 0;
  for (int i = 0; i < 100000; ++i) {
    expected += sizeof(chat);
    if (host->SendToPeers(&chat.hdr, 1, -1) == SmartNetManager::RESULT_WOULD_BLOCK) break;
  }
  ASSERT_FALSE(host->GetPeer(1).outgoing.Empty());
  std::size_t got = 0;
  WaitUntil([&] {
    SimpleNetPacket* p = nullptr;
    int32_t sender = -1;
    host->Receive(p, &sender, true);
    clock.now += 1;
    got += peer->Read(expected - got, 1).size();
    return got >= expected;
  }, 20000);
  EXPECT_EQ(got, expected);
}

// The bytes a raw peer reads until the host closes the connection, with a thread that reads
// while the host still writes.
class Drain {
 public:
  explicit Drain(RawPeer& peer) : m_thread([this, &peer] { m_bytes = peer.Read(SIZE_MAX, 10000); }) {}
  std::vector<unsigned char> Bytes() {
    m_thread.join();
    return m_bytes;
  }

 private:
  std::vector<unsigned char> m_bytes;
  std::thread m_thread;
};

// A write cut inside a record happens when the socket runs out of room in mid-write (here: a
// peer with a small window); the reader drains the stream while the host removes the peer, so
// that room comes and goes.
class HalfSent : public NetLimits {
 protected:
  HalfSent() {
    text.hdr.Command = CMD_TEXT_MESSAGE;
    WritePacketText(text.Text1, "a line of the chat that is long enough to be cut");
  }
  // Peer id joins through a small window, so the host's writes go out in small pieces and are
  // cut when room runs out; records numbered from 0 go to it until a write left one half sent.
  std::unique_ptr<RawPeer> JoinAndCutARecord(int32_t id) {
    auto peer = std::make_unique<RawPeer>(port, 0, 2048);
    EXPECT_EQ(Introduce(*host, *peer), id);
    const int small = 4096;
    setsockopt(host->GetSocket().GetClients()[0].socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    sent = 0;
    const bool cut = WaitUntil([&] {
      for (int i = 0; i < 100; ++i) {
        text.hdr.ObjID = sent++;
        host->Send(id, &text.hdr, -1);
      }
      host->FlushPeerQueues();
      return host->GetPeer(1).headSent > 0;
    });
    return cut ? std::move(peer) : nullptr;
  }

  CTextPacket text;
  int sent = 0;
};

TEST_F(HalfSent, TheQuitNoticeNeverLandsInsideAHalfSentRecord) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const int32_t id = round + 1;
    auto peer = JoinAndCutARecord(id);
    ASSERT_NE(peer, nullptr);
    // More behind the half-sent record.
    for (int i = 0; i < 1000; ++i) {
      text.hdr.ObjID = sent++;
      host->Send(id, &text.hdr, -1);
    }
    Drain drain(*peer);
    EXPECT_TRUE(host->RemovePeerById(id, true));
    const std::vector<unsigned char> stream = drain.Bytes();
    // Whole records in order, the notice only behind the last of them.
    PacketReader reader(stream.data(), stream.size());
    const SimpleNetPacket* record = nullptr;
    int length = 0;
    int32_t next = 0;
    bool quit = false;
    while (reader.Next(record, length) == PacketCut::Record) {
      ASSERT_FALSE(quit);
      if (record->Command == SRV_CMD_QUITGAME) {
        quit = true;
        continue;
      }
      text.hdr.ObjID = next++;
      ASSERT_EQ(std::memcmp(record, &text, sizeof(text)), 0) << "record " << next - 1;
    }
    EXPECT_GT(next, 0);
  }
}

// A new level clears what the peers were still owed; a record the socket took in part is
// finished first, so the stream goes on with whole records.
TEST_F(HalfSent, ClearingTheQueuesFinishesAHalfSentRecord) {
  auto peer = JoinAndCutARecord(1);
  ASSERT_NE(peer, nullptr);
  const int32_t cutRecord = sent - static_cast<int32_t>(host->GetPeer(1).outgoing.Size());
  host->ClearQueues();
  text.hdr.ObjID = -7;
  host->Send(1, &text.hdr, -1);
  Drain drain(*peer);
  EXPECT_TRUE(WaitUntil([&] {
    host->FlushPeerQueues();
    return host->GetPeer(1).outgoing.Empty();
  }));
  EXPECT_TRUE(host->RemovePeerById(1, true));
  const std::vector<unsigned char> stream = drain.Bytes();
  PacketReader reader(stream.data(), stream.size());
  const SimpleNetPacket* record = nullptr;
  int length = 0;
  std::vector<int32_t> ids;
  SimpleNetPacket header;
  PacketCut cut;
  while ((cut = reader.Next(record, length)) == PacketCut::Record) {
    // The records lie in the stream unaligned.
    std::memcpy(&header, record, sizeof(header));
    if (header.Command == SRV_CMD_QUITGAME) break;
    ASSERT_EQ(header.Command, CMD_TEXT_MESSAGE);
    ids.push_back(header.ObjID);
  }
  EXPECT_NE(cut, PacketCut::Broken);
  EXPECT_NE(cut, PacketCut::Partial);
  ASSERT_GE(ids.size(), 2u);
  // The cut record's rest, then the one sent after the clearing.
  EXPECT_EQ(ids[ids.size() - 2], cutRecord);
  EXPECT_EQ(ids.back(), -7);
}

}  // namespace

namespace {

// The real clock: the allowance of a frame must not renew while records keep coming.
TEST(NetFlood, AFloodEndsTheCommandLoopWithinOneFrameAndTheOthersAreHeard) {
  const NetSettings settings = LoopbackSettings();
  SmartNetManager host(settings);
  ASSERT_TRUE(host.Start(SmartNetManager::MODE_HOST));
  RawPeer flood(host.GetLocalPort());
  ASSERT_EQ(Introduce(host, flood), 1);
  RawPeer calm(host.GetLocalPort());
  ASSERT_EQ(Introduce(host, calm, "calm"), 2);

  std::vector<unsigned char> burst;
  for (int i = 0; i < 1000; ++i) {
    const auto r = BytesOf(Command(CNT_CMD_OVERROLLUNIT, i));
    burst.insert(burst.end(), r.begin(), r.end());
  }
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // At most 20 MB, so that a loop without a bound ends as well.
    for (std::size_t total = 0; !stop && total < 20000000;) {
      const std::size_t at = total % burst.size();
      const std::size_t n = flood.SendSome(burst.data() + at, burst.size() - at);
      if (n == 0) plat::SleepMs(1);
      total += n;
    }
  });
  ASSERT_TRUE(calm.Send(BytesOf(Command(CNT_CMD_MOVETO, -5))));
  int frames = 0;
  int most = 0;
  bool heard = false;
  WaitUntil([&] {
    ++frames;
    host.FlushPeerQueues();
    int records = 0;
    int32_t sender = -1;
    while (SimpleNetPacket* p = host.ReceiveCommand(sender)) {
      ++records;
      heard = heard || sender == 2;
      VOK_FREE(p);
    }
    most = std::max(most, records);
    return heard && frames >= 20;
  }, 10000);
  // A lobby's loop, which runs no frame, and the start check's poll loop end as well.
  int lobby = 0;
  int32_t sender = -1;
  for (SimpleNetPacket* p = nullptr; host.Receive(p, &sender, true) > 0; ++lobby) VOK_FREE(p);
  host.CheckAllStarted();
  stop = true;
  writer.join();
  EXPECT_TRUE(heard);
  EXPECT_GT(most, 0);
  EXPECT_LE(most, static_cast<int>(settings.frameRecords) + 1);
  EXPECT_LE(lobby, static_cast<int>(settings.frameRecords) + 1);
}

}  // namespace
