// The server's debug drawing: records on the holding queue, in client coordinates, never on
// the way to a view.

#include "Server/gameserver/DebugDraw.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GObjTestSupport.h"
#include "Server/gameserver/PassMap.h"

namespace {

// A record's fields, copied out of the packed record.
struct Drawn {
  int32_t ObjID;
  uint8_t Command;
  int32_t Kind;
  float Start[3];
  float End[3];
  int32_t Colour;
  char Text[128];
};

class DebugDrawTest : public GObjTest {
 protected:
  // Every record on the holding queue, taken off it.
  std::vector<Drawn> Take() {
    std::vector<Drawn> records;
    // Pop hands the packet over to the caller, so it is freed below once its fields are copied.
    while (SimpleNetPacket* packet = m_net.HoldingQueue().Pop()) {
      // The unary plus makes a copy, because EXPECT_EQ takes its arguments by reference and a
      // field of a packed record cannot be bound to one.
      EXPECT_EQ(+packet->PackType, PACKET_DEBUG_DRAW);
      const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
      Drawn record{};
      std::memcpy(&record.ObjID, bytes, 4);
      record.Command = bytes[4];
      // The offsets follow the packed layout, where Kind begins at byte 6 and is not aligned,
      // hence memcpy instead of a cast. The text starts at byte 38 and ends the copied part at
      // byte 166. A change to the record's layout must be repeated here.
      std::memcpy(&record.Kind, bytes + 6, 4);
      std::memcpy(record.Start, bytes + 10, 12);
      std::memcpy(record.End, bytes + 22, 12);
      std::memcpy(&record.Colour, bytes + 34, 4);
      std::memcpy(record.Text, bytes + 38, 128);
      records.push_back(record);
      VOK_FREE(packet);
    }
    // Debug drawing never leaves the host.
    EXPECT_TRUE(m_net.ServerToClient().Empty());
    return records;
  }
};

CVector StartOf(const Drawn& r) { return CVector(r.Start[0], r.Start[1], r.Start[2]); }
CVector EndOf(const Drawn& r) { return CVector(r.End[0], r.End[1], r.End[2]); }

TEST_F(DebugDrawTest, ALineGoesToTheHoldingQueueInClientCoordinates) {
  // Level size 4: client = (server + 64) x 10.
  SendDebugLine(CVector(1, 2, 3), CVector(-64, 0, 0.5f), 0x11223344);
  const auto records = Take();
  ASSERT_EQ(records.size(), 1u);
  const Drawn& line = records[0];
  EXPECT_EQ(line.ObjID, -1);
  EXPECT_EQ(line.Command, 0);
  EXPECT_EQ(line.Kind, 0);
  EXPECT_FLOAT_EQ(line.Start[0], 650.0f);
  EXPECT_FLOAT_EQ(line.Start[1], 660.0f);
  // Height is scaled but not shifted: 3 x 10 = 30, while x becomes (1 + 64) x 10 = 650.
  EXPECT_FLOAT_EQ(line.Start[2], 30.0f);
  EXPECT_FLOAT_EQ(line.End[0], 0.0f);
  EXPECT_FLOAT_EQ(line.End[1], 640.0f);
  EXPECT_FLOAT_EQ(line.End[2], 5.0f);
  EXPECT_EQ(line.Colour, 0x11223344);
  EXPECT_EQ(line.Text[0], 0);
}

TEST_F(DebugDrawTest, AGroundLineStandsOnTheGroundPlusItsOffset) {
  m_engine.GroundHeight = 7.0f;
  SendDebugGroundLine(CVector(0, 0, 99), CVector(1, 0, -99), 2.0f, 1);
  const auto records = Take();
  ASSERT_EQ(records.size(), 1u);
  // The points' own heights of 99 and -99 are ignored. The ground height is already in client
  // units and only the offset is scaled: 7 + 2 x 10 = 27.
  EXPECT_FLOAT_EQ(records[0].Start[2], 27.0f);
  EXPECT_FLOAT_EQ(records[0].End[2], 27.0f);
  EXPECT_FLOAT_EQ(records[0].End[0], 650.0f);
}

TEST_F(DebugDrawTest, TextsAreCutIntoPiecesOf128) {
  struct Case {
    std::size_t length;
    int32_t pieces;
  };
  // A text that is not empty gives length / 128 + 1 pieces, so exactly 128 characters make a full
  // piece and an empty one, and 300 make pieces of 128, 128 and 44.
  for (const Case& c : {Case{0, 0}, Case{5, 1}, Case{127, 1}, Case{128, 2}, Case{300, 3}}) {
    std::string text(c.length, 'a');
    // Each piece gets its own letter, so a cut in the wrong place or pieces out of order would
    // show in the comparison.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i / 128);
    EXPECT_EQ(SendDebugText(CVector(0, 0, 1), 2.0f, 0.5f, 9, text.c_str()), c.pieces) << c.length;
    const auto records = Take();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(c.pieces)) << c.length;
    for (int32_t i = 0; i < c.pieces; ++i) {
      const Drawn& r = records[static_cast<std::size_t>(i)];
      EXPECT_EQ(r.Kind, 1);
      EXPECT_FLOAT_EQ(r.Start[0], 640.0f);
      EXPECT_FLOAT_EQ(r.Start[2], 10.0f);
      EXPECT_FLOAT_EQ(r.End[0], 2.0f);
      // A text record has no end point. These fields carry the size and the piece's offset, which
      // grows by one size per piece: 0.5, 2.5, 4.5.
      EXPECT_FLOAT_EQ(r.End[1], static_cast<float>(i) * 2.0f + 0.5f);
      const std::string piece = text.substr(static_cast<std::size_t>(i) * 128, 128);
      // A full piece fills its 128 bytes with no terminating zero, so the length has to be bounded
      // by the field.
      EXPECT_EQ(std::string(r.Text, strnlen(r.Text, sizeof(r.Text))), piece) << c.length << " piece " << i;
    }
  }
  EXPECT_EQ(SendDebugText(CVector(), 1.0f, 0.0f, 0, nullptr), 0);
}

TEST_F(DebugDrawTest, ACircleHasFortySegmentsClosingAtItsStart) {
  m_engine.GroundHeight = 10.0f;
  SendDebugCircle(CVector(0, 0, 3), 2.0f, 5);
  const auto records = Take();
  ASSERT_EQ(records.size(), 40u);
  // The centre plus the radius along x: (0 + 2 + 64) x 10 = 660. Height is 3 x 10 = 30, as the
  // circle does not follow the ground height of 10.
  const CVector start(660.0f, 640.0f, 30.0f);
  EXPECT_LT((EndOf(records[0]) - start).length(), 1e-3f);
  EXPECT_LT((StartOf(records[39]) - start).length(), 1e-2f);
  for (std::size_t i = 1; i < records.size(); ++i) {
    // The segments chain backwards: each one ends where the one before it in the queue starts, and
    // the last starts at the point where the first ended.
    EXPECT_LT((EndOf(records[i]) - StartOf(records[i - 1])).length(), 1e-3f) << i;
    EXPECT_NEAR((StartOf(records[i]) - CVector(640.0f, 640.0f, 30.0f)).length(), 20.0f, 1e-2f);
  }
}

TEST_F(DebugDrawTest, ACellIsACrossOfTwoGroundLines) {
  SendDebugCell(CVector(0, 0, 0), 3, 0.0f);
  SendDebugRectCross(CVector(0, 0, 0), 2.0f, 4.0f, 3);
  const auto records = Take();
  ASSERT_EQ(records.size(), 4u);
  // The cell's cross reaches 0.4 units from the centre, (0.4 + 64) x 10 = 644. The 2 x 4 cross
  // reaches half its sizes, 1 and 2 units, giving 630 and 620.
  EXPECT_FLOAT_EQ(records[0].Start[0], 644.0f);
  EXPECT_FLOAT_EQ(records[0].End[1], 636.0f);
  EXPECT_FLOAT_EQ(records[1].Start[0], 636.0f);
  EXPECT_FLOAT_EQ(records[2].Start[0], 630.0f);
  EXPECT_FLOAT_EQ(records[2].Start[1], 620.0f);
  EXPECT_FLOAT_EQ(records[2].Start[2], 10.0f);
  EXPECT_FLOAT_EQ(records[3].End[1], 620.0f);
}

TEST_F(DebugDrawTest, APassMapViewCrossesTheCellsThatAreNotFree) {
  PassMap map;
  map.Init(1.0f, 1.0f, 8.0f, 8.0f, 0.0f, 0.0f);
  map.Clear();
  // The 8 x 8 map is centred on the origin, so the point (0.5, 0.5) used below lies in cell (4,
  // 4).
  map.SetCell(4, 4, 10);
  map.SetCell(5, 4, 250);
  // Half size below 1: the centre cell only.
  SendDebugPassMap(map, CVector(0.5f, 0.5f, 0), 0.5f, 0x00102030);
  auto records = Take();
  ASSERT_EQ(records.size(), 2u);
  // The cell's value is added to each colour byte and the alpha is set full: with 10, or 0x0A,
  // 0x10 becomes 0x1A, 0x20 becomes 0x2A and 0x30 becomes 0x3A.
  EXPECT_EQ(static_cast<uint32_t>(records[0].Colour), 0xFF1A2A3Au);
  SendDebugPassMap(map, CVector(0.5f, 0.5f, 0), 1.0f, 0x00102030);
  records = Take();
  ASSERT_EQ(records.size(), 4u);
  // The second cell's 250 would carry the bytes past 255, so they stop at 0xFF.
  EXPECT_EQ(static_cast<uint32_t>(records[2].Colour), 0xFFFFFFFFu);
  SendDebugPassMap(map, CVector(-2.5f, -2.5f, 0), 0.9f, 1);
  EXPECT_TRUE(Take().empty());
  // A half size that is not a number draws nothing.
  SendDebugPassMap(map, CVector(0.5f, 0.5f, 0), std::nanf(""), 1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(DebugDrawTest, WithoutANetManagerNothingIsDrawn) {
  SmartNetManager::g_NetManager = nullptr;
  SendDebugLine(CVector(), CVector(1, 1, 1), 1);
  // The return value counts the pieces of the text, not the records queued, so it is 1 even with
  // no manager to send through.
  EXPECT_EQ(SendDebugText(CVector(), 1.0f, 0.0f, 1, "x"), 1);
  SmartNetManager::g_NetManager = &m_net;
  EXPECT_TRUE(Take().empty());
}

}  // namespace
