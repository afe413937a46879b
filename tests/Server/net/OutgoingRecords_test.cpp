/*
 * Checks a bounded first-in, first-out queue that holds packet records as one unbroken run of
 * bytes. Records are copied in at the back and dropped at the front, while Size counts records and
 * Bytes counts what they take up. Two small builders make records of different types marked by
 * their ObjID, and the tests read that mark back through Front to follow the order. Refused
 * pushes, draining under steady refill and cutting the queue down to its front record are each
 * covered.
 */
#include "Server/net/OutgoingRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CServerPacket OutgoingServerRecord(int32_t id) {
  CServerPacket p;
  p.hdr.ObjID = id;
  return p;
}

CTroopPositionPacket OutgoingTroopRecord(int32_t id) {
  CTroopPositionPacket p;
  p.hdr.ObjID = id;
  return p;
}

// The queued bytes are the records back to back, the front one first.
TEST(OutgoingRecords, HoldsTheRecordsBackToBackInOrder) {
  OutgoingRecords queue(10);
  const CServerPacket first = OutgoingServerRecord(1);
  const CTroopPositionPacket second = OutgoingTroopRecord(2);
  ASSERT_TRUE(queue.PushCopy(&first.hdr));
  ASSERT_TRUE(queue.PushCopy(&second.hdr));
  EXPECT_EQ(queue.Size(), 2u);
  ASSERT_EQ(queue.Bytes(), sizeof(first) + sizeof(second));
  EXPECT_EQ(std::memcmp(queue.Data(), &first, sizeof(first)), 0);
  EXPECT_EQ(std::memcmp(queue.Data() + sizeof(first), &second, sizeof(second)), 0);
  queue.Drop();
  ASSERT_NE(queue.Front(), nullptr);
  // The plus makes a plain copy of the field. Packet structs are packed (a server packet is 35
  // bytes), and the macro's reference parameters cannot bind to a packed field.
  EXPECT_EQ(+queue.Front()->ObjID, 2);
  EXPECT_EQ(queue.Bytes(), sizeof(second));
  queue.Drop();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Front(), nullptr);
  EXPECT_EQ(queue.Bytes(), 0u);
}

TEST(OutgoingRecords, RefusesRecordsWithoutALengthAndPastItsLimit) {
  OutgoingRecords queue(2);
  SimpleNetPacket reply(PACKET_REPLY, CMD_REPLY);
  // The queue has to know a record's size to copy it and to find the next one, so a type without a
  // length is refused just like a null pointer.
  EXPECT_FALSE(queue.PushCopy(&reply));
  EXPECT_FALSE(queue.PushCopy(nullptr));
  const CTroopPositionPacket p = OutgoingTroopRecord(1);
  EXPECT_TRUE(queue.PushCopy(&p.hdr));
  EXPECT_TRUE(queue.PushCopy(&p.hdr));
  EXPECT_TRUE(queue.Full());
  // The limit counts records, not bytes, and a refused push leaves the two held records as they
  // were.
  EXPECT_FALSE(queue.PushCopy(&p.hdr));
  EXPECT_EQ(queue.Size(), 2u);
}

// A queue drained at its front while it is filled at its back moves the written bytes out
// now and then: the records keep their order and their bytes.
TEST(OutgoingRecords, KeepsItsOrderWhileDrainedAndFilledPastManyCompactions) {
  OutgoingRecords queue(1000);
  int32_t pushed = 0;
  int32_t dropped = 0;
  for (; pushed < 50; ++pushed) {
    const CServerPacket p = OutgoingServerRecord(pushed);
    ASSERT_TRUE(queue.PushCopy(&p.hdr));
  }
  // Each round adds three records and drops three, so the 50 from the start stay queued and at
  // most 53 are held, far below the limit of 1000. In total 6050 are pushed and 6000 dropped here.
  for (int round = 0; round < 2000; ++round) {
    for (int i = 0; i < 3; ++i) {
      const CServerPacket p = OutgoingServerRecord(pushed++);
      ASSERT_TRUE(queue.PushCopy(&p.hdr));
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(+queue.Front()->ObjID, dropped) << round;
      queue.Drop();
      ++dropped;
    }
  }
  EXPECT_EQ(queue.Size(), static_cast<std::size_t>(pushed - dropped));
  // Bytes covers only the records still queued: 50 * 35 = 1750, however many drained bytes went
  // before them.
  EXPECT_EQ(queue.Bytes(), queue.Size() * sizeof(CServerPacket));
  for (; !queue.Empty(); ++dropped) {
    ASSERT_EQ(+queue.Front()->ObjID, dropped);
    queue.Drop();
  }
  EXPECT_EQ(dropped, pushed);
}

TEST(OutgoingRecords, KeepFrontDropsEverythingBehindTheFrontRecord) {
  OutgoingRecords queue(10);
  for (int32_t id = 1; id <= 3; ++id) {
    const CServerPacket p = OutgoingServerRecord(id);
    ASSERT_TRUE(queue.PushCopy(&p.hdr));
  }
  // Dropping record 1 first moves the front away from where the bytes began, so KeepFront has to
  // keep record 2 and not whatever was pushed first.
  queue.Drop();
  queue.KeepFront();
  ASSERT_EQ(queue.Size(), 1u);
  EXPECT_EQ(+queue.Front()->ObjID, 2);
  EXPECT_EQ(queue.Bytes(), sizeof(CServerPacket));
  const CTroopPositionPacket next = OutgoingTroopRecord(4);
  ASSERT_TRUE(queue.PushCopy(&next.hdr));
  // Record 4 must now lie right behind record 2. If KeepFront left the old end in place, this drop
  // would uncover record 3.
  queue.Drop();
  EXPECT_EQ(+queue.Front()->ObjID, 4);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  queue.KeepFront();
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
