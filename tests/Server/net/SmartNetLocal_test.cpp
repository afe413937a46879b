// The net manager without sockets: local play, throttling, names and the saved queues.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include "NetTestSupport.h"
#include "Server/net/NetQueueText.h"
#include "Server/net/SmartNetManager.h"
#include "core/Hooks.h"
#include "platform/sysinfo/SystemInfo.h"

using namespace net_tests;

namespace {

// A manager in local mode on a clock that moves only when a test moves it, so throttle intervals
// can be checked to the millisecond.
class NetLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    net = std::make_unique<SmartNetManager>(LoopbackSettings(), clock.Function());
    ASSERT_TRUE(net->Start(SmartNetManager::MODE_LOCAL));
  }

  // Sends to the local player and says whether the packet reached its queue.
  bool Passes(const SimpleNetPacket& p) {
    // The queue's growth is what counts here, since Send's result is not looked at. A held update
    // leaves the size as it was.
    const std::size_t before = net->ServerToClient().Size();
    net->Send(0, &p, -1);
    return net->ServerToClient().Size() > before;
  }

  // An update of object 5 at distance d along x from the camera at the origin.
  static CPositionPacket UpdateAt(float d) {
    CPositionPacket p;
    p.hdr.ObjID = 5;
    p.hdr.Command = SRV_CMD_UPDATEUNIT;
    // Positions travel as quarter units in 16 bits, so 50.0 becomes 200 and distances must stay
    // below 16384.
    p.Pos[0] = static_cast<uint16_t>(d * 4.0f);
    return p;
  }

  // Declared before the manager and so destroyed after it, which keeps the clock alive for as long
  // as the manager may ask it for the time.
  FakeClock clock;
  std::unique_ptr<SmartNetManager> net;
};

TEST_F(NetLocal, LocalPlayUsesTheQueueOnly) {
  CServerPacket p;
  p.hdr.Command = SRV_CMD_CREATEUNIT;
  EXPECT_EQ(net->Send(-1, &p.hdr, -1), 0);
  EXPECT_EQ(net->ServerToClient().Size(), 1u);
  // The queued record counts as sent, 35 bytes, although no socket is involved.
  EXPECT_EQ(net->GetSentBytes(), 35);
  // The local player has id 0. Leaving it out of a broadcast leaves nobody, which is still a
  // success.
  EXPECT_EQ(net->Send(-1, &p.hdr, 0), 0);
  EXPECT_EQ(net->ServerToClient().Size(), 1u);
  // Having no remote peers is normal in local play, so this gives 0 and not the no-peer result a
  // host gives for an unknown id.
  EXPECT_EQ(net->SendToPeers(&p.hdr, -1, -1), 0);
  int32_t sender = -1;
  net->ClientToServer().PushCopy(&p.hdr);
  SimpleNetPacket* command = net->ReceiveCommand(sender);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(sender, 0);
  VOK_FREE(command);
  EXPECT_EQ(net->ReceiveCommand(sender), nullptr);
}

TEST_F(NetLocal, TheCameraOfTheLocalPlayerComesFromItsCameraUpdates) {
  CClientPacket camera;
  camera.hdr.Command = CNT_CMD_CAMERAUPDATE;
  camera.Point[0] = 10.0f;
  camera.Point[1] = 20.0f;
  camera.Point[2] = 30.0f;
  net->ClientToServer().PushCopy(&camera.hdr);
  int32_t sender = -1;
  // The camera is taken over while the command is received, not when it is pushed, and stays with
  // the peer after the packet is freed.
  VOK_FREE(net->ReceiveCommand(sender));
  EXPECT_EQ(net->GetPeer(0).camera[0], 10.0f);
  EXPECT_EQ(net->GetPeer(0).camera[2], 30.0f);
}

TEST_F(NetLocal, NumbersThatAreNoNumbersNeverReachTheThrottlesConversion) {
  const float nan = std::nanf("");
  struct Row {
    float camera;
    float nearDist;
    float farDist;
  };
  // A camera point that is no number is not taken; distances from the rules are not trusted.
  const Row rows[] = {{nan, 100.0f, 300.0f}, {0.0f, nan, 300.0f}, {0.0f, 100.0f, nan}, {0.0f, 200.0f, 200.0f}};
  // Each row breaks one input: the camera, the near distance, the far distance, or the span
  // between them, which is zero when both are 200 and must not be divided by.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.camera);
    SmartNetManager fresh(LoopbackSettings(), clock.Function());
    fresh.Start(SmartNetManager::MODE_LOCAL);
    fresh.SetDistanceThrottle(true, row.nearDist, row.farDist);
    CClientPacket camera;
    camera.hdr.Command = CNT_CMD_CAMERAUPDATE;
    camera.Point[0] = row.camera;
    fresh.ClientToServer().PushCopy(&camera.hdr);
    int32_t sender = -1;
    VOK_FREE(fresh.ReceiveCommand(sender));
    // The camera stays at the origin in every row, including the one whose camera point was no
    // number.
    EXPECT_EQ(fresh.GetPeer(0).camera[0], 0.0f);
    const CPositionPacket p = UpdateAt(250.0f);
    fresh.Send(0, &p.hdr, -1);
    clock.now += 10;
    fresh.Send(0, &p.hdr, -1);
    // In each row the second update, 10 ms after the first, is held. A bad number must not switch
    // the throttle off; with the first row's good distances the interval at 250 would be 750 ms.
    EXPECT_EQ(fresh.ServerToClient().Size(), 1u);
  }
}

TEST_F(NetLocal, UpdatesAreSpacedByTheDistanceToThePeersCamera) {
  net->SetDistanceThrottle(true, 100.0f, 300.0f);
  struct Row {
    float distance;
    uint32_t gap;
    bool passes;
  };
  const Row rows[] = {
      {50.0f, 10, true},     // nearer than the near distance: never dropped
      {300.0f, 10, false},   // at the far distance: at most once a second
      {300.0f, 1000, true},
      {200.0f, 499, false},  // halfway: 500 ms
      {200.0f, 500, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    SCOPED_TRACE(row.gap);
    // A new manager for each row has no memory of an earlier send, so the first update passes and
    // only the gap decides about the second.
    SmartNetManager fresh(LoopbackSettings(), clock.Function());
    fresh.Start(SmartNetManager::MODE_LOCAL);
    // Between the two distances the interval grows evenly from 0 to 1000 ms: at 200 it is (200 -
    // 100) / (300 - 100) * 1000 = 500. A gap equal to the interval is already enough.
    fresh.SetDistanceThrottle(true, 100.0f, 300.0f);
    const CPositionPacket p = UpdateAt(row.distance);
    fresh.Send(0, &p.hdr, -1);
    clock.now += row.gap;
    fresh.Send(0, &p.hdr, -1);
    EXPECT_EQ(fresh.ServerToClient().Size(), row.passes ? 2u : 1u);
  }
}

TEST_F(NetLocal, OnlyUpdatesTownsAndLairsAreThrottled) {
  CServerPacket server;
  server.hdr.ObjID = 8;
  server.hdr.Command = SRV_CMD_UPDATEUNIT;
  EXPECT_TRUE(Passes(server.hdr));
  // With no distance throttle set, a second update of the same object within the same millisecond
  // is still held; one millisecond later it passes.
  EXPECT_FALSE(Passes(server.hdr));
  clock.now += 1;
  EXPECT_TRUE(Passes(server.hdr));

  net->SetThrottleDelays(1000, 2000);
  CTownInfoPacket town;
  town.hdr.ObjID = 8;
  town.hdr.Command = SRV_CMD_TOWNINFO;
  // The town passes although an update with the same object id has just gone out, so the two kinds
  // are timed apart. Its interval is the first delay, 1000 ms: held at 999, sent at 1000.
  EXPECT_TRUE(Passes(town.hdr));
  clock.now += 999;
  EXPECT_FALSE(Passes(town.hdr));
  clock.now += 1;
  EXPECT_TRUE(Passes(town.hdr));

  CServerPacket create;
  create.hdr.ObjID = 8;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  // A lost create could not be made good by a later record as an update can, so repeats pass even
  // at the same instant.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Passes(create.hdr));
}

TEST_F(NetLocal, ADroppedUpdateIsSentOnceItsIntervalHasPassed) {
  net->SetDistanceThrottle(true, 100.0f, 300.0f);
  // 400 lies beyond the far distance, where the interval stays at its full 1000 ms.
  CPositionPacket first = UpdateAt(400.0f);
  EXPECT_TRUE(Passes(first.hdr));
  CPositionPacket later = UpdateAt(400.0f);
  later.Heading = 90;
  clock.now += 100;
  EXPECT_FALSE(Passes(first.hdr));
  // Both updates are held, and the later one takes the earlier one's place; the heading of 90
  // checked below tells them apart.
  EXPECT_FALSE(Passes(later.hdr));
  // 100 + 899 = 999 ms after the first send, so this flush must release nothing. One millisecond
  // more and the held update goes out without a new Send.
  clock.now += 899;
  net->FlushPeerQueues();
  EXPECT_EQ(net->ServerToClient().Size(), 1u);
  clock.now += 1;
  net->FlushPeerQueues();
  ASSERT_EQ(net->ServerToClient().Size(), 2u);
  VOK_FREE(net->ServerToClient().Pop());
  SimpleNetPacket* released = net->ServerToClient().Pop();
  EXPECT_EQ(+reinterpret_cast<CPositionPacket*>(released)->Heading, 90);
  VOK_FREE(released);
  // Sent once only.
  clock.now += 5000;
  net->FlushPeerQueues();
  EXPECT_TRUE(net->ServerToClient().Empty());

  // A destroy of the object cancels its held update.
  clock.now += 10;
  EXPECT_TRUE(Passes(later.hdr));
  CServerPacket destroy;
  destroy.hdr.ObjID = 5;
  destroy.hdr.Command = SRV_CMD_DESTROYUNIT;
  // Emptying the queue here means that the one record counted at the end can only be the destroy.
  net->ServerToClient().Clear();
  EXPECT_FALSE(Passes(later.hdr));
  EXPECT_TRUE(Passes(destroy.hdr));
  clock.now += 2000;
  // Without the cancelling, this flush would send an update for an object that the client has
  // already destroyed.
  net->FlushPeerQueues();
  EXPECT_EQ(net->ServerToClient().Size(), 1u);
}

TEST_F(NetLocal, NamesFallBackToTheComputerName) {
  // Two questions with different answers: the peer entry keeps the name as set, here none, while
  // GetLocalName falls back to the computer's name, cut to 15 characters.
  EXPECT_STREQ(net->GetPeerName(0), "");
  EXPECT_EQ(std::string(net->GetLocalName()), plat::ComputerName().substr(0, 15));
  net->SetLocalName("Ilse");
  EXPECT_STREQ(net->GetPeerName(0), "Ilse");
  net->SetLocalName(nullptr);
  EXPECT_STREQ(net->GetPeerName(0), "");
  // An unknown id gives an empty string and not null, so callers may print the result unchecked.
  EXPECT_STREQ(net->GetPeerName(42), "");
}

TEST_F(NetLocal, SavesKeepOnlyTheFilteredCommandsOfNonEmptyQueues) {
  CServerPacket create;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  create.hdr.ObjID = 0x01020304;
  CServerPacket update = create;
  update.hdr.Command = SRV_CMD_UPDATEUNIT;
  net->ServerToClient().PushCopy(&create.hdr);
  net->ServerToClient().PushCopy(&update.hdr);
  TiXmlElement element("net");
  net->Save(&element);
  // An empty queue writes no attribute at all, and Load has to cope with its absence.
  EXPECT_EQ(element.Attribute("ClientBuffer"), nullptr);
  const std::string text = element.Attribute("ServerBuffer");
  // Only the create is saved, 35 bytes as 70 digits. The update stayed in the live queue but is
  // left out of the text.
  EXPECT_EQ(text.size(), 70u);
  EXPECT_EQ(text.substr(0, 12), "040302010A05");

  // This record is put in so that Load can be seen to clear a queue for which the save has
  // nothing. The server queue is replaced as well: it held two records and ends with one.
  net->ClientToServer().PushCopy(&create.hdr);
  net->Load(&element);
  EXPECT_TRUE(net->ClientToServer().Empty());
  ASSERT_EQ(net->ServerToClient().Size(), 1u);
  EXPECT_EQ(+net->ServerToClient().Front()->ObjID, 0x01020304);
}

// The host runs a loaded client queue as its own player's commands: a crafted save must not
// slip in what a save never holds (debug keys, a pause), nor more than a frame's records.
TEST_F(NetLocal, ALoadedClientQueueKeepsWhatASaveKeepsAndNoMoreThanAFramesRecords) {
  NetSettings settings = LoopbackSettings();
  settings.frameRecords = 5;
  SmartNetManager bounded(settings, clock.Function());
  ASSERT_TRUE(bounded.Start(SmartNetManager::MODE_LOCAL));
  CClientPacket debugKey = Command(CNT_CMD_SERVERDEBUGKEY, 1);
  CClientPacket pause = Command(CNT_CMD_PAUSE, 2);
  CClientPacket heal = Command(CNT_CMD_TROOP_HEAL, 3);
  // A queue without a filter, so the debug key and the pause do get into the saved text.
  PacketQueue crafted;
  crafted.PushCopy(&debugKey.hdr);
  crafted.PushCopy(&pause.hdr);
  for (int i = 0; i < 8; ++i) crafted.PushCopy(&heal.hdr);
  std::string text;
  SavePacketQueue(crafted, text);
  TiXmlElement element("net");
  element.SetAttribute("ClientBuffer", text);
  bounded.Load(&element);
  // Eight heals are cut to the five a frame may hold. The two refused records must not use up
  // places, or only three heals would be left.
  ASSERT_EQ(bounded.ClientToServer().Size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(bounded.ClientToServer().At(i)->Command, CNT_CMD_TROOP_HEAL) << i;
}

TEST_F(NetLocal, StartRequestsAndReadinessInLocalPlay) {
  EXPECT_FALSE(net->IsWaitingForPeers());
  EXPECT_EQ(net->GetPeer(0).state, PEER_READY);
  EXPECT_TRUE(net->HasStartGame());
  EXPECT_TRUE(net->CheckAllStarted());
  // -1 means that there is no peer still to wait for.
  EXPECT_EQ(net->CheckStartedPeers(), -1);
  net->Disconnect();
  EXPECT_FALSE(net->HasStartGame());
  EXPECT_EQ(net->GetMode(), SmartNetManager::MODE_STOPPED);
}

}  // namespace

namespace {

TEST_F(NetLocal, TheDebugDrawingQueueIsBounded) {
  CDebugDrawPacket record;
  // The loop runs one time more than the limit, and the last push must be refused without
  // disturbing the rest.
  for (std::size_t i = 0; i <= SmartNetManager::kHoldingLimit; ++i) net->HoldingQueue().PushCopy(&record.hdr);
  EXPECT_EQ(net->HoldingQueue().Size(), SmartNetManager::kHoldingLimit);
}

}  // namespace
