// The records an object sends to the clients, read back from the local view's queue: the
// coordinate and angle conversions, the fields of the server record, sending only on change,
// the effects and the engine model change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GObjTestSupport.h"
#include "support/EngineTest.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives the tests a registered, sendable object and ways to read back what it sent. Records stay
// in the local view's queue until one of the take helpers removes them, so a test must empty the
// queue before it can count what a single step produced.
class GObjReplication : public GObjTest {
 protected:
  // H = LEVELSIZE x 32 x 0.5 of the fixture's level.
  static constexpr float kHalf = 64.0f;

  // A registered object with an engine model, ready to replicate.
  GObj* AddVisible(int32_t id = 5) {
    GObj* object = AddObject<GObj>(id);
    object->m_EngineModelID = 0x2001;
    // Makes the object visible to the clients; one that skips this call sends nothing even with an
    // engine model. The model id is set first so that it is in place when the call runs.
    object->InitFromProperties();
    return object;
  }

  // Undoes the conversion under test, so that cases can be written in client units: a client x of
  // 100.3 becomes 10.03 - 64 = -53.97. Only x and y are shifted.
  static CVector ServerFromClient(float x, float y, float z) {
    return CVector(x * 0.1f - kHalf, y * 0.1f - kHalf, z * 0.1f);
  }

  // Every record sent to the local view, as its bytes.
  std::vector<Bytes> TakeRecords() {
    std::vector<Bytes> records;
    while (!m_net.ServerToClient().Empty()) {
      SimpleNetPacket* packet = m_net.ServerToClient().Pop();
      const auto* bytes = reinterpret_cast<const unsigned char*>(packet);
      records.emplace_back(bytes, bytes + GetPacketSize(packet));
      VOK_FREE(packet);
    }
    return records;
  }

  // One game's records: objects made, moved, turned, hidden, given effects and deleted.
  std::vector<Bytes> PlayScript(GObjContainer& container) {
    const int32_t first = container.CreateDummy("tree", "a", CVector(1.25f, -3.5f, 0.5f), 30.0f, 1.0f, -1, 1, 0, false);
    const int32_t second = container.CreateDummy("banner", "b", CVector(-7, 2, 0), 200.0f, 2.0f, first, 1, 0, false);
    for (int step = 0; step < 3; ++step) {
      for (GObj* object : container.GetObjects()) {
        object->m_Pos.x += 0.37f * static_cast<float>(step);
        object->SetRotation(0.1f);
        object->SendState();
      }
    }
    GObj* a = container.GetEntityByObjID(static_cast<uint32_t>(first));
    a->Hide();
    a->SendState();
    // The effect is shown first, because its id is the argument of the removal; two records go
    // out, the second with a delay of half a second.
    a->RemoveEffect(a->ShowEffect(0x2000, 250, 0x10), 0.5f);
    container.GetEntityByObjID(static_cast<uint32_t>(second))->SetDeletedStatus(-1);
    for (GObj* object : container.GetObjects()) object->SendState();
    return TakeRecords();
  }

  // The record's bytes in hex, so that a failure shows where two records differ.
  static std::string Hex(const CServerPacket& packet) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&packet);
    std::string text;
    for (std::size_t i = 0; i < sizeof(packet); ++i) text += CStr::format_("%02x ", bytes[i]).c_str();
    return text;
  }

  // The one server record sent since the last take.
  CServerPacket TakeOneServerRecord() {
    const std::vector<Bytes> records = TakeRecords();
    CServerPacket packet;
    EXPECT_EQ(records.size(), 1u);
    if (records.size() != 1 || records[0].size() != sizeof(packet)) return packet;
    std::memcpy(static_cast<void*>(&packet), records[0].data(), sizeof(packet));
    return packet;
  }
};

// The product is cut toward zero, not rounded: 100.3 x 4 = 401.2 gives 401, 50.9 gives 203 and
// -0.1 gives 0. A negative height wraps, so -8 travels as 65528. For 16400 the product 65600
// exceeds 16 bits and 65600 - 65536 = 64 is sent.
TEST_F(GObjReplication, PositionsAreClientCoordinatesTimesFourIn16Bits) {
  const struct {
    CVector client;
    uint16_t x, y, z;
  } cases[] = {
      {CVector(100.3f, 50.9f, -2.0f), 401, 203, static_cast<uint16_t>(-8)},
      {CVector(0.0f, 0.0f, 0.0f), 0, 0, 0},
      {CVector(1280.0f, 1280.0f, 12.5f), 5120, 5120, 50},
      // Beyond 16 bits the wire keeps the low bits.
      {CVector(16400.0f, -0.1f, 0.0f), static_cast<uint16_t>(65600), 0, 0},
  };
  for (const auto& c : cases) {
    GObj* object = AddVisible(-1);
    object->m_Pos = ServerFromClient(c.client.x, c.client.y, c.client.z);
    CPositionPacket packet;
    object->FillPositionPacket(packet.hdr);
    // The unary plus hands the macro a promoted copy instead of a reference into the record, and
    // lets single bytes print as numbers.
    EXPECT_EQ(+packet.hdr.ObjID, object->m_ObjID);
    EXPECT_EQ(+packet.hdr.Command, SRV_CMD_UPDATEUNIT);
    EXPECT_EQ(+packet.hdr.PackType, PACKET_POSITION);
    EXPECT_EQ(+packet.Pos[0], c.x) << c.client.x;
    EXPECT_EQ(+packet.Pos[1], c.y) << c.client.y;
    EXPECT_EQ(+packet.Pos[2], c.z) << c.client.z;
  }
}

// Converting a float that does not fit the integer type is undefined in C++, so the fill has to
// bound the values first. NaN becomes 0, and huge values become the int32 limits before their low
// 16 bits are taken.
TEST_F(GObjReplication, NumbersOutsideEveryRangeStayDefined) {
  GObj* object = AddVisible();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  object->m_Pos = CVector(nan, 1e30f, -1e30f);
  object->m_Scale = nan;
  object->m_Dir = CVector(nan, nan, 0.0f);
  CServerPacket packet;
  object->FillServerPacket(packet);
  EXPECT_EQ(+packet.Pos[0], 0);
  EXPECT_EQ(+packet.Pos[1], 0xFFFF);  // the int32 maximum's low bits
  EXPECT_EQ(+packet.Pos[2], 0);       // the int32 minimum's low bits
  EXPECT_EQ(+packet.Heading, 0);
  EXPECT_EQ(+packet.Scale10, 0);
}

// Heading 0 points along negative y and grows toward positive x; straight back is 180, not -180.
// In the state byte hidden gives 2 and outranks selected, which gives 1, so the two never add up
// to 3. The third flag adds 4 to either: 4 + 1 = 5 and 4 + 2 = 6.
TEST_F(GObjReplication, AngleAndStateByte) {
  const struct {
    CVector dir;
    uint32_t flags;
    int16_t heading;
    uint8_t state;
  } cases[] = {
      {CVector(0, -1, 0), 0, 0, 0},
      {CVector(1, 0, 0), GOBJ_SELECTED, 90, 1},
      {CVector(-1, 0, 0), GOBJ_HIDDEN, -90, 2},
      {CVector(0, 1, 0), GOBJ_HIDDEN | GOBJ_SELECTED, 180, 2},
      {CVector(0.5f, -0.8660254f, 0), GOBJ_POS_STATE_4, 30, 4},
      {CVector(0, -1, 0), GOBJ_SELECTED | GOBJ_POS_STATE_4, 0, 5},
      {CVector(0, -1, 0), GOBJ_HIDDEN | GOBJ_POS_STATE_4, 0, 6},
  };
  for (const auto& c : cases) {
    GObj* object = AddVisible(-1);
    object->m_Dir = c.dir;
    // The flags are added to those set by AddVisible, not put in their place.
    object->m_Flags |= c.flags;
    CServerPacket server;
    object->FillServerPacket(server);
    CPositionPacket position;
    object->FillPositionPacket(position.hdr);
    EXPECT_EQ(+server.Heading, c.heading) << c.dir.x << "," << c.dir.y;
    EXPECT_EQ(+server.PosState, c.state) << std::hex << c.flags;
    // Both records carry the same first 15 bytes, but for the command.
    server.hdr.Command = SRV_CMD_UPDATEUNIT;
    // The packet type differs between the two records as well, so it is also made equal before the
    // bytes are compared.
    server.hdr.PackType = PACKET_POSITION;
    EXPECT_EQ(std::memcmp(&server, &position, sizeof(position)), 0);
  }
}

TEST_F(GObjReplication, ServerRecordFields) {
  m_container.m_GameRules.DeletedUnit = 1.5f;
  GObj* object = AddVisible(7);
  object->m_ModelNum = 3;
  object->m_Scale = 1.55f;
  object->m_ParentID = 2;
  object->m_ActionID = 3;
  object->m_Belong = 4;
  // While this animation runs its number 7 is sent as the action in place of the object's own
  // action, 3.
  object->PlayAnimation(7, 1.0f);
  CServerPacket packet;
  // What the fill leaves alone: the PackType, the net class and the per-class byte.
  packet.NetClass = CLASS_GTOWN;
  packet.ClassValue = 9;
  packet.Reserved = 77;
  object->FillServerPacket(packet);
  EXPECT_EQ(+packet.hdr.ObjID, 7);
  EXPECT_EQ(+packet.hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(object->m_Flags & GOBJ_CREATE_PENDING, 0u);
  EXPECT_EQ(+packet.hdr.PackType, PACKET_SERVER);
  EXPECT_EQ(+packet.Reserved, 0);
  EXPECT_EQ(+packet.NetClass, CLASS_GTOWN);
  EXPECT_EQ(+packet.ModelNum, 3);
  EXPECT_EQ(+packet.EngineModel, 0x2001);
  EXPECT_EQ(+packet.ClassValue, 9);
  EXPECT_EQ(+packet.Scale10, 15);
  EXPECT_EQ(+packet.ParentID, 2);
  EXPECT_EQ(+packet.Action, 7);
  EXPECT_EQ(+packet.TimeMs, 0);
  EXPECT_EQ(+packet.Belong, 4);

  // The animation ends: the action goes out; deleted: the game rules' delay.
  object->Update(1.0f, 2);
  object->SetDeletedStatus(-1);
  object->m_ModelNum = -1;
  // Too large for the 16-bit field: 70000 - 65536 = 4464 is what goes out. The model number -1
  // likewise becomes 0xFFFF.
  object->m_Belong = 70000;
  CServerPacket later;
  object->FillServerPacket(later);
  EXPECT_EQ(+later.hdr.Command, SRV_CMD_UPDATEUNIT);
  EXPECT_EQ(+later.Action, 3);
  EXPECT_EQ(+later.TimeMs, 1500);
  EXPECT_EQ(+later.ModelNum, 0xFFFF);
  EXPECT_EQ(+later.Belong, static_cast<int16_t>(70000 & 0xFFFF));
}

// The fill asserts but still completes, with -1 as the id. SendState asserts once more, which
// makes two, and queues no record.
TEST_F(GObjReplication, AnObjectWithoutIdIsAnAssertion) {
  testing_support::AssertCapture asserts;
  GObj object;
  object.m_EngineModelID = 0x2000;
  object.InitFromProperties();
  CServerPacket packet;
  object.FillServerPacket(packet);
  EXPECT_TRUE(asserts.Saw("m_ObjID != -1"));
  EXPECT_EQ(+packet.hdr.ObjID, -1);
  object.SendState();
  EXPECT_EQ(asserts.Expressions().size(), 2u);
  EXPECT_TRUE(TakeRecords().empty());
}

// Each send compares the freshly filled record with the last one sent, m_LastServerPacket, and
// goes out only if they differ. That stored copy must match the sent bytes exactly, or an
// unchanged object would be sent again and again.
TEST_F(GObjReplication, SendsOnlyWhatChanged) {
  GObj* object = AddVisible();
  object->SendState();
  EXPECT_EQ(+TakeOneServerRecord().hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_FALSE(object->m_Changed);
  // The create carried the state: the same state again says nothing.
  object->SendState();
  object->SendState();
  EXPECT_TRUE(TakeRecords().empty());

  object->m_Pos.x += 1.0f;
  object->SendState();
  const CServerPacket moved = TakeOneServerRecord();
  EXPECT_EQ(+moved.hdr.Command, SRV_CMD_UPDATEUNIT);
  EXPECT_EQ(std::memcmp(&moved, &object->m_LastServerPacket, sizeof(moved)), 0);
  object->SendState();
  EXPECT_TRUE(TakeRecords().empty());

  // A change too small for the wire is no change.
  object->m_Pos.x += 0.001f;
  object->SendState();
  EXPECT_TRUE(TakeRecords().empty());

  object->SetBelong(3);
  object->SendState();
  EXPECT_EQ(+TakeOneServerRecord().Belong, 3);
  object->SetDeletedStatus(-1);
  object->SendState();
  EXPECT_EQ(+TakeOneServerRecord().TimeMs, 1000);
}

// Three ways to be unfit for sending: never given an engine model, given one but not initialised,
// and initialised but robbed of the model afterwards.
TEST_F(GObjReplication, OnlyVisibleObjectsWithAnEngineModelSend) {
  GObj* noModel = AddObject<GObj>(1);
  noModel->InitFromProperties();
  GObj* notVisible = AddObject<GObj>(2);
  notVisible->m_EngineModelID = 0x2000;
  GObj* lostModel = AddVisible(3);
  lostModel->m_EngineModelID = -1;
  for (GObj* object : {noModel, notVisible, lostModel}) object->SendState();
  EXPECT_TRUE(TakeRecords().empty());
  // The create is still owed, so the object would start with a create command once it can be sent.
  EXPECT_NE(notVisible->m_Flags & GOBJ_CREATE_PENDING, 0u);
}

TEST_F(GObjReplication, TheSameGameSendsTheSameBytes) {
  const std::vector<Bytes> first = PlayScript(m_container);
  GObjContainer other;
  // The second game starts from a fresh container with its own id counter; otherwise its ids, and
  // so its bytes, would differ.
  GObjContainer::SetInstance(&other);
  const std::vector<Bytes> second = PlayScript(other);
  // Restored before the asserts, because a failing one would leave the test with the instance
  // pointing at the local container.
  GObjContainer::SetInstance(&m_container);
  // Two objects sent in three steps make six records, hiding one makes seven, the effect and its
  // removal nine, and the deletion ten. The unchanged object in the last loop adds none.
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first, second);
}

// Bit 0x08 or 0x10 makes the object the effect's parent; other bits are sent but leave the parent
// at -1. Effects take their ids from the container's counter, so five of them move it from 40 to
// 45, while the refused ones with engine model -1 take none.
TEST_F(GObjReplication, AnEffectFollowsTheObjectOnlyWhenAttached) {
  GObj* object = AddVisible(4);
  object->m_Pos = ServerFromClient(200.0f, 100.0f, 8.0f);
  object->m_Dir = CVector(1, 0, 0);
  object->m_Belong = 2;
  m_container.m_NextObjID = 40;
  const struct {
    uint8_t flags;
    int32_t parent;
  } cases[] = {{0x10, 4}, {0x08, 4}, {0x18, 4}, {0, -1}, {0x4, -1}};
  int32_t expectedId = 40;
  for (const auto& c : cases) {
    EXPECT_EQ(object->ShowEffect(0x2001, 3000, c.flags), expectedId);
    // Every byte: no field is left to chance.
    CServerPacket expected;
    expected.hdr.ObjID = expectedId++;
    expected.hdr.Command = SRV_CMD_CREATEUNIT;
    expected.Pos[0] = 800;
    expected.Pos[1] = 400;
    expected.Pos[2] = 32;
    expected.Heading = 90;
    expected.PosState = c.flags;
    expected.EngineModel = 0x2001;
    expected.Scale10 = 10;
    expected.ParentID = c.parent;
    expected.TimeMs = 3000;
    expected.Belong = 2;
    EXPECT_EQ(Hex(TakeOneServerRecord()), Hex(expected)) << int{c.flags};
  }
  // Effects are no game objects.
  EXPECT_EQ(m_container.GetObjects().size(), 1u);

  EXPECT_EQ(object->ShowEffect(-1, 3000, 0x10), -1);
  EXPECT_EQ(object->ShowTimedEffect(-1, CVector(), 3000), -1);
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_EQ(m_container.m_NextObjID, 45);
}

// The place comes from the argument, 10 and 20 client units giving 40 and 80, but the heading is
// still that of the object, 180.
TEST_F(GObjReplication, ATimedEffectStandsAtItsPlaceUnattached) {
  GObj* object = AddVisible(4);
  object->m_Dir = CVector(0, 1, 0);
  const int32_t id = object->ShowTimedEffect(0x5002, ServerFromClient(10.0f, 20.0f, 0.0f), 750);
  const CServerPacket packet = TakeOneServerRecord();
  EXPECT_EQ(+packet.hdr.ObjID, id);
  EXPECT_EQ(+packet.hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(+packet.Pos[0], 40);
  EXPECT_EQ(+packet.Pos[1], 80);
  EXPECT_EQ(+packet.Heading, 180);
  EXPECT_EQ(+packet.PosState, 0);
  EXPECT_EQ(+packet.ParentID, -1);
  EXPECT_EQ(+packet.EngineModel, 0x5002);
  EXPECT_EQ(+packet.TimeMs, 750);
}

// Zero, a negative delay and NaN all destroy the effect at once. A positive delay sends an update
// with the time in milliseconds, and an infinite one is held at the int32 maximum instead of
// overflowing.
TEST_F(GObjReplication, RemovingAnEffectAtOnceOrLater) {
  GObj* object = AddVisible(4);
  const struct {
    float delay;
    uint8_t command;
    int32_t ms;
  } cases[] = {{0.0f, SRV_CMD_DESTROYUNIT, 0},
               {0.25f, SRV_CMD_UPDATEUNIT, 250},
               {-1.0f, SRV_CMD_DESTROYUNIT, 0},
               {std::numeric_limits<float>::quiet_NaN(), SRV_CMD_DESTROYUNIT, 0},
               {std::numeric_limits<float>::infinity(), SRV_CMD_UPDATEUNIT, std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) {
    object->RemoveEffect(33, c.delay);
    // The empty record with the id, the command and the delay.
    CServerPacket expected;
    expected.hdr.ObjID = 33;
    expected.hdr.Command = c.command;
    expected.TimeMs = c.ms;
    EXPECT_EQ(Hex(TakeOneServerRecord()), Hex(expected)) << c.delay;
  }
}

// The text is an engine model name, then optionally a time in seconds and letters. L sets bit 0x8
// and M sets 0x10, and either attaches the effect to the object.
TEST_F(GObjReplication, PutEffectReadsTheEffectText) {
  GObj* object = AddVisible(4);
  m_container.m_NextObjID = 10;
  const struct {
    const char* text;
    uint16_t engineModel;
    int32_t ms;
    uint8_t state;
    int32_t parent;
  } cases[] = {
      {"banner 2.5 L", 0x2001, 2500, 0x8, 4},
      // Without a time the effect's life is 0.
      {"tree", 0x2000, 0, 0, -1},
      {"tree 0.5 M", 0x2000, 500, 0x10, 4},
  };
  for (const auto& c : cases) {
    object->PutEffect(c.text);
    const CServerPacket packet = TakeOneServerRecord();
    EXPECT_EQ(+packet.EngineModel, c.engineModel) << c.text;
    EXPECT_EQ(+packet.TimeMs, c.ms) << c.text;
    EXPECT_EQ(+packet.PosState, c.state) << c.text;
    EXPECT_EQ(+packet.ParentID, c.parent) << c.text;
  }
  // At a position the letters do nothing.
  object->PutEffectToPos("banner 2 LM", ServerFromClient(4.0f, 8.0f, 0.0f));
  const CServerPacket placed = TakeOneServerRecord();
  EXPECT_EQ(+placed.EngineModel, 0x2001);
  EXPECT_EQ(+placed.TimeMs, 2000);
  EXPECT_EQ(+placed.PosState, 0);
  EXPECT_EQ(+placed.ParentID, -1);
  EXPECT_EQ(+placed.Pos[0], 16);

  // No engine model has the name: nothing is shown.
  m_engine.AnimatedModels.clear();
  object->PutEffect("nothing 2");
  object->PutEffectToPos("nothing 2", CVector());
  object->PutEffect("");
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_EQ(m_container.m_NextObjID, 14);
}

// The old visual is dropped by an update that still carries the old engine model with a time of 1
// ms. The new model follows only with the next SendState, so both steps are needed for the clients
// to see the change.
TEST_F(GObjReplication, ANewEngineModelDropsTheOldVisualAndSendsTheNew) {
  GObj* object = AddVisible(6);
  object->SendState();
  // Removes the create record, so that the single record expected next is the drop.
  TakeRecords();
  object->SetNewEngineModel("tree");
  const CServerPacket drop = TakeOneServerRecord();
  EXPECT_EQ(+drop.hdr.Command, SRV_CMD_UPDATEUNIT);
  EXPECT_EQ(+drop.EngineModel, 0x2001);
  EXPECT_EQ(+drop.TimeMs, 1);
  EXPECT_EQ(object->m_EngineModelID, 0x2000);
  object->SendState();
  EXPECT_EQ(+TakeOneServerRecord().EngineModel, 0x2000);

  // Without a visual of its own, nothing goes to drop.
  GObj* bare = AddObject<GObj>(8);
  bare->SetNewEngineModel("banner");
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_EQ(bare->m_EngineModelID, 0x2001);

  // Every other class keeps its visual.
  GPlayer* player = AddObject<GPlayer>(9);
  player->m_EngineModelID = 0x2001;
  player->InitFromProperties();
  player->SetNewEngineModel("tree");
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_EQ(player->m_EngineModelID, 0x2001);
}

}  // namespace
