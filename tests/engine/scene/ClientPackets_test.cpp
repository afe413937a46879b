// Replication packets applied to the client's scene: fixture sequences of create, update,
// link, time to live, destroy and missed creates give the nodes, transforms, timings and log
// lines of the game's view; malformed records are dropped with a log line.
#include <gtest/gtest.h>

#include <cmath>

#include "ClientTestSupport.h"
#include "core/Timer.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeLines.h"
#include "engine/scene/NodeStaticModel.h"

namespace {

using scene_tests::ClientTest;
using testing_support::LogCapture;

// A turn by a heading about z is the quaternion (0, 0, sin(h/2), cos(h/2)). At 90 degrees the half
// angle is 45, so z and w are both this value.
constexpr float kSin45 = 0.70710678f;

// Adds nothing to ClientTest and serves to give these tests their own suite name.
class ClientPackets : public ClientTest {};

TEST_F(ClientPackets, CreateOfAStaticModelPlacesRegistersAndNamesIt) {
  CServerPacket packet = ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1003, CVector(100, 200, 10));
  packet.Heading = 90;
  packet.NetClass = CLASS_GOBJ;
  packet.ModelNum = 1;
  packet.ClassValue = 3;
  packet.Belong = 2;
  Apply(packet);

  Node* node = m_client->FindNode(1);
  ASSERT_NE(node, nullptr);
  auto* model = RT_DYNCAST(node, NodeStaticModel);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->m_item, 3);
  // The name takes the last number drawn from the default-name counter.
  EXPECT_EQ(std::string(node->m_name.c_str()), "Tower" + std::to_string(vok::TakeObjectSerial() - 1));
  EXPECT_FLOAT_EQ(node->m_origin.x, 100.0f);
  EXPECT_FLOAT_EQ(node->m_origin.y, 200.0f);
  EXPECT_FLOAT_EQ(node->m_origin.z, 10.0f);
  EXPECT_EQ(node->m_followsTerrain, 0);
  EXPECT_FLOAT_EQ(node->m_scale.x, 1.0f);
  EXPECT_NEAR(node->m_rotation.z, kSin45, 1e-6);
  EXPECT_NEAR(node->m_rotation.w, kSin45, 1e-6);
  // An expiry of -1 means the node has no time limit.
  EXPECT_EQ(node->m_expiry, -1);
  EXPECT_EQ(node->m_parent, &Scene().Root());
  EXPECT_TRUE(Scene().IsPlaced(node));
  EXPECT_EQ(node->m_saved, 0);
  EXPECT_EQ(m_client->GetNodeServerId(node), 1);
  const std::pair<int, int32_t> properties[] = {
      {NODE_PROP_CLIENT_OWNER, 2}, {NODE_PROP_CLIENT_CLASS, CLASS_GOBJ}, {NODE_PROP_CLIENT_PARENT_ID, -1},
      {NODE_PROP_CLIENT_VIEW_DISTANCE, 60}, {NODE_PROP_CLIENT_MODEL_NUMBER, 1}, {NODE_PROP_CLIENT_FOG_VISIBLE, 0}};
  for (const auto& [id, value] : properties) {
    // The start value matches none of the expected ones, so a property that GetProperty leaves
    // unwritten fails the comparison.
    int32_t read = -99;
    EXPECT_EQ(node->GetProperty(id, &read), 1);
    EXPECT_EQ(read, value) << std::hex << id;
  }
}

TEST_F(ClientPackets, CreateOfAnAnimatedKindMakesAGameUnitWithItsAction) {
  CServerPacket packet = ServerPacket(2, SRV_CMD_CREATEUNIT, 0x2001, CVector(50, 60, 0));
  packet.Action = 1;
  Apply(packet);
  auto* unit = RT_DYNCAST(m_client->FindNode(2), NodeGameUnit);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->m_item, 1);
  EXPECT_EQ(unit->m_action, 1);
  // A game unit is a class apart from NodeAnimatedModel, so code that looks for animated models by
  // class does not find it.
  EXPECT_FALSE(unit->IsKindOf(NodeAnimatedModel::GetClassRecord()));
  // The action's sound plays on the unit's own sound child.
  Node* sound = Child(unit, NodeGameUnit::kSoundChild);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->m_item, -1);  // "sound1" is not a sound of the server
  EXPECT_EQ(sound->m_saved, 0);
}

TEST_F(ClientPackets, PlaceholderModelIsCreatedWithAWarning) {
  LogCapture log;
  Apply(ServerPacket(2, SRV_CMD_CREATEUNIT, 0x2000));
  EXPECT_TRUE(log.Contains("Warning model Knight is not loaded, use BOX"));
  auto* unit = RT_DYNCAST(m_client->FindNode(2), NodeGameUnit);
  ASSERT_NE(unit, nullptr);
  // A missing model does not drop the object. The unit is created with item 0, the placeholder,
  // and the log line is the one sign of it.
  EXPECT_EQ(unit->m_item, 0);
}

TEST_F(ClientPackets, PositionUpdateMovesAndTurnsButKeepsScaleAndProperties) {
  CServerPacket create = ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0));
  // Scale10 holds tenths, so 20 is a scale of 2.0. Together with the owner it is set by the create
  // and must survive the position update that follows.
  create.Scale10 = 20;
  create.Belong = 3;
  Apply(create);
  Apply(PositionPacket(1, SRV_CMD_UPDATEUNIT, CVector(400, 100, 5), 180));
  Node* node = m_client->FindNode(1);
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(node->m_origin.x, 400.0f);
  EXPECT_FLOAT_EQ(node->m_origin.z, 5.0f);
  // A heading of 180 has a half angle of 90 degrees, hence z is 1 and w is 0.
  EXPECT_NEAR(node->m_rotation.z, 1.0f, 1e-6);
  EXPECT_NEAR(node->m_rotation.w, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(node->m_scale.x, 2.0f);
  int32_t owner = 0;
  node->GetProperty(NODE_PROP_CLIENT_OWNER, &owner);
  EXPECT_EQ(owner, 3);
  // Re-placed in the grid: the node now stands in cell 1.
  node->UpdateTransform(false, true);
  EXPECT_EQ(Scene().CellKeys(node).front() & 0xFFFF, 1);
}

TEST_F(ClientPackets, LinkedNodeHangsUnderItsParentAndKeepsItsOriginOnUpdate) {
  Apply(ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0)));
  CServerPacket link = ServerPacket(3, SRV_CMD_CREATEUNIT, 0x5002, CVector(900, 900, 0));
  // Bit 0x08 of PosState hangs the object under the one named by ParentID. The packet's own
  // position is then not used: the banner stays at its parent's origin despite the 900, 900 sent.
  link.PosState = 0x08;
  link.ParentID = 1;
  Apply(link);
  Node* parent = m_client->FindNode(1);
  Node* banner = m_client->FindNode(3);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->m_parent, parent);
  EXPECT_FLOAT_EQ(banner->m_origin.x, 0.0f);

  // With the link bit set the update's position is ignored as well, but its heading still turns
  // the node.
  CPositionPacket update = PositionPacket(3, SRV_CMD_UPDATEUNIT, CVector(700, 700, 0), 90);
  update.PosState = 0x08;
  Apply(update);
  EXPECT_FLOAT_EQ(banner->m_origin.x, 0.0f);
  EXPECT_NEAR(banner->m_rotation.z, kSin45, 1e-6);

  // Destroying the parent object removes the linked object from both maps.
  Apply(PositionPacket(1, SRV_CMD_DESTROYUNIT, CVector(), 0));
  EXPECT_EQ(m_client->FindNode(1), nullptr);
  EXPECT_EQ(m_client->FindNode(3), nullptr);
  EXPECT_EQ(m_client->GetRegisteredCount(), 0u);
  EXPECT_EQ(RootChildren(), 0);
}

// A server that links every object under the one before: the tree stops growing at the
// grid's depth with a log line, and each link costs the same however long the chain is.
TEST_F(ClientPackets, AChainOfLinksStopsAtTheTreeDepth) {
  Apply(ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0)));
  LogCapture log;
  // Object 1 stands at depth 1 and each link goes one deeper, so the object whose id equals the
  // limit is the last to fit. The next one is refused and never registered, so the ids after it
  // find no parent and add nothing either.
  for (int32_t id = 2; id <= 8000; ++id) {
    CServerPacket link = ServerPacket(id, SRV_CMD_CREATEUNIT, 0x5002);
    link.PosState = 0x08;
    link.ParentID = id - 1;
    Apply(link);
  }
  const int32_t depth = SceneGraph::MAX_TREE_DEPTH;
  ASSERT_NE(m_client->FindNode(depth), nullptr);
  EXPECT_EQ(m_client->FindNode(depth + 1), nullptr);
  EXPECT_EQ(SceneGraph::DepthBelowRoot(m_client->FindNode(depth)), depth);
  // The model number in the message is 0x5002 in decimal.
  EXPECT_TRUE(log.Contains("Warning! LinkToParent but the parent's tree is " + std::to_string(depth) +
                           " nodes deep already, servername is: Model Unknown model is:20482"));
  // Every link stands in its top-level node's lists once.
  Node* top = m_client->FindNode(1);
  const int32_t layer = SceneGraph::LayerOf(*m_client->FindNode(2));
  // The list holds the linked objects 2 up to the depth limit but not the top node itself, hence
  // one less than the depth.
  EXPECT_EQ(Scene().SubtreeLayer(top, layer).size(), static_cast<std::size_t>(depth - 1));
  // Removing the top object must take the whole chain with it, both from the registered ids and
  // from the scene.
  Apply(PositionPacket(1, SRV_CMD_DESTROYUNIT, CVector(), 0));
  EXPECT_EQ(m_client->GetRegisteredCount(), 0u);
  EXPECT_EQ(RootChildren(), 0);
}

TEST_F(ClientPackets, LinkOrEmitWithoutItsParentLeavesNoNode) {
  // Bit 0x08 asks for a link and bit 0x10 for an emission from the parent. Both need the parent to
  // exist, and each has its own log line.
  const struct {
    uint8_t state;
    const char* line;
  } cases[] = {{0x08, "Warning! LinkToParent but parent is absent, servername is: Banner model is:20481"},
               {0x10, "Warning! EmitFromParent but parent is absent, servername is: Banner model is:20481"}};
  for (const auto& c : cases) {
    LogCapture log;
    CServerPacket link = ServerPacket(3, SRV_CMD_CREATEUNIT, 0x5001);
    link.PosState = c.state;
    link.ParentID = 77;
    Apply(link);
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
    EXPECT_EQ(m_client->FindNode(3), nullptr);
    // The refused node must not be left hanging under the root, where no id would lead to it.
    EXPECT_EQ(RootChildren(), 0);
  }
}

TEST_F(ClientPackets, TimeToLiveWithoutKeepIsPlacedUnregisteredAndExpires) {
  SetTime(1000);
  CServerPacket packet = ServerPacket(4, SRV_CMD_CREATEUNIT, 0x1002, CVector(100, 100, 0));
  // The time to live counts from the current time: 1000 plus 3000 gives the expiry 4000.
  packet.TimeMs = 3000;
  Apply(packet);
  // Without the keep bit the node is in the scene but has no registered id, so the test has to
  // reach it through the root's first child.
  EXPECT_EQ(m_client->FindNode(4), nullptr);
  ASSERT_EQ(RootChildren(), 1);
  Node* node = static_cast<Node*>(Scene().Root().m_firstChild);
  EXPECT_EQ(node->m_expiry, 4000);
  EXPECT_EQ(Scene().ExpiryList().size(), 1u);
  // The two updates lie one millisecond before and one after the expiry, so the node must survive
  // the first and be gone after the second.
  SetTime(3999);
  m_client->Update(3999, 16);
  EXPECT_EQ(RootChildren(), 1);
  SetTime(4001);
  m_client->Update(4001, 16);
  EXPECT_EQ(RootChildren(), 0);
  EXPECT_TRUE(Scene().ExpiryList().empty());
}

TEST_F(ClientPackets, TimeToLiveWithKeepStaysRegisteredAndLivesOn) {
  SetTime(1000);
  CServerPacket packet = ServerPacket(4, SRV_CMD_CREATEUNIT, 0x1002, CVector(100, 100, 0));
  packet.TimeMs = 3000;
  // Bit 0x40 is the keep bit. The node stays registered under its id, and reaching the expiry
  // clears the time limit to -1 instead of removing the node.
  packet.PosState = 0x40;
  Apply(packet);
  Node* node = m_client->FindNode(4);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_expiry, 4000);
  EXPECT_EQ(node->m_keepAfterExpiry, 1);
  SetTime(4001);
  m_client->Update(4001, 16);
  EXPECT_EQ(m_client->FindNode(4), node);
  EXPECT_EQ(node->m_expiry, -1);
  EXPECT_EQ(RootChildren(), 1);
}

TEST_F(ClientPackets, UpdateWithTimeToLiveUnregistersALinkedNodeThatExpiresUnderItsParent) {
  SetTime(500);
  Apply(ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0)));
  CServerPacket link = ServerPacket(3, SRV_CMD_CREATEUNIT, 0x5002);
  link.PosState = 0x08;
  link.ParentID = 1;
  Apply(link);
  // The pointer is taken before the update, because afterwards the id no longer leads to the node.
  Node* banner = m_client->FindNode(3);
  // Copying the link packet keeps the parent and the link bit, so the update differs from the
  // create in its command and time to live alone.
  CServerPacket update = link;
  update.hdr.Command = SRV_CMD_UPDATEUNIT;
  update.TimeMs = 2000;
  Apply(update);
  EXPECT_EQ(m_client->FindNode(3), nullptr);
  // The update came at 500 with 2000 to live. Until then the banner stays under its parent,
  // although its id is already gone.
  EXPECT_EQ(banner->m_expiry, 2500);
  EXPECT_EQ(Scene().ExpiryList().size(), 1u);
  EXPECT_EQ(banner->m_parent, m_client->FindNode(1));
  SetTime(2501);
  m_client->Update(2501, 16);
  EXPECT_EQ(m_client->FindNode(1)->m_childCount, 0);
}

TEST_F(ClientPackets, UpdateWithKeepBitIgnoresItsTimeToLive) {
  Apply(ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0)));
  LogCapture log;
  CServerPacket update = ServerPacket(1, SRV_CMD_UPDATEUNIT, 0x1001, CVector(100, 100, 0));
  // The keep bit and a time to live contradict each other in an update. The time is dropped with a
  // log line, and the node stays registered without an expiry.
  update.PosState = 0x40;
  update.TimeMs = 1000;
  Apply(update);
  EXPECT_TRUE(log.Contains("Warning:  update-packet with inverted ttl, obj:Tower"));
  ASSERT_NE(m_client->FindNode(1), nullptr);
  EXPECT_EQ(m_client->FindNode(1)->m_expiry, -1);
}

TEST_F(ClientPackets, MissedCreateIsReportedAndCreatedFromAServerPacketOnly) {
  {
    LogCapture log;
    // A position record lacks what a create needs, so the missed create is reported and then
    // refused. A full server packet with the same command, as sent below, does create the node.
    Apply(PositionPacket(2, SRV_CMD_UPDATEUNIT, CVector(10, 10, 0), 0));
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Warning: Server create-packet is missed, obj:Knight");
    EXPECT_EQ(messages[1], "Error can't create node with not a CServerPacket. PacketType = 6 Obj_ID = 2 Comamnd = 11");
    EXPECT_EQ(RootChildren(), 0);
  }
  LogCapture log;
  Apply(ServerPacket(2, SRV_CMD_UPDATEUNIT, 0x2001, CVector(10, 10, 0)));
  EXPECT_TRUE(log.Contains("Warning: Server create-packet is missed, obj:Knight"));
  EXPECT_NE(m_client->FindNode(2), nullptr);
}

TEST_F(ClientPackets, DestroyAndSoundOfUnknownIdsAreReported) {
  LogCapture log;
  Apply(PositionPacket(9, SRV_CMD_DESTROYUNIT, CVector(), 0));
  Apply(ServerPacket(9, SRV_CMD_UPDATESOUND, 0));
  Apply(ServerPacket(9, SRV_CMD_MAKE_COLLISION_STUFF, 0));
  const auto messages = log.Messages();
  // Three packets were applied but two lines are expected: the collision command for an unknown id
  // passes without a message.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Error: Destroy unit. Node with id: 9 isn't exist, name:Model Unknown");
  EXPECT_EQ(messages[1], "Error: Update sound. Node with id: 9 isn't exist");
}

TEST_F(ClientPackets, RecordsThatDoNotFitTheirTypeAreDroppedBeforeAnyFieldIsRead) {
  Apply(ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0)));
  // Every case reuses this full-size packet as its buffer and varies the command, the type and the
  // stated length. The bytes behind a short length therefore still exist, and it is the length
  // check that has to refuse the record.
  CServerPacket packet = ServerPacket(5, SRV_CMD_CREATEUNIT, 0x1001);
  const struct {
    const char* name;
    int command;
    int type;
    size_t length;
    const char* line;
  } cases[] = {
      {"create in a position record", SRV_CMD_CREATEUNIT, PACKET_POSITION, sizeof(CPositionPacket),
       "Dropped server packet: command does not travel in this packet type. Obj_ID = 5 Command = 10 PacketType = 6"},
      {"cut short", SRV_CMD_CREATEUNIT, PACKET_SERVER, 20,
       "Dropped server packet: length does not match its packet type. Obj_ID = 5 Command = 10 PacketType = 5"},
      {"longer than its type", SRV_CMD_UPDATEUNIT, PACKET_POSITION, sizeof(CServerPacket),
       "Dropped server packet: length does not match its packet type. Obj_ID = 5 Command = 11 PacketType = 6"},
      {"unknown type", SRV_CMD_CREATEUNIT, 200, sizeof(CServerPacket),
       "Dropped server packet: packet type without a length. Obj_ID = 5 Command = 10 PacketType = 200"},
      {"shorter than a header", SRV_CMD_CREATEUNIT, PACKET_SERVER, 4, "Dropped server packet: shorter than a header"},
  };
  for (const auto& c : cases) {
    packet.hdr.Command = static_cast<uint8_t>(c.command);
    packet.hdr.PackType = static_cast<uint8_t>(c.type);
    LogCapture log;
    // The client is called directly because the test has to state a length that differs from the
    // packet's real size.
    m_client->ApplyServerPacket(&packet.hdr, c.length, &m_game);
    // The whole log is compared, so a record that got past its check and caused a further message
    // would fail too.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{c.line}) << c.name;
    // The one child is object 1 from the start of the test, so no case has added a node.
    EXPECT_EQ(RootChildren(), 1) << c.name;
  }
  EXPECT_EQ(m_client->ApplyServerPacket(nullptr, 0, &m_game), 1);
}

TEST_F(ClientPackets, OtherCommandsDoNothing) {
  Apply(ServerPacket(1, SRV_CMD_CREATEUNIT, 0x1001, CVector(100, 100, 0)));
  LogCapture log;
  // The packet carries a new position, which this command must not apply.
  Apply(ServerPacket(1, SRV_CMD_MUS_ATTACK, 0x1001, CVector(300, 300, 0)));
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_FLOAT_EQ(m_client->FindNode(1)->m_origin.x, 100.0f);
}

TEST_F(ClientPackets, UnitMarkerComesAndGoesScaledToTheUnit) {
  CServerPacket packet = ServerPacket(2, SRV_CMD_CREATEUNIT, 0x2001, CVector(100, 100, 0));
  Apply(packet);
  Node* unit = m_client->FindNode(2);
  packet.hdr.Command = SRV_CMD_UPDATEUNIT;
  // Bit 0x01 of PosState asks for the marker. The packet is applied twice because a repeated bit
  // must not add a second marker, which the count below checks.
  packet.PosState = 0x01;
  Apply(packet);
  Apply(packet);
  Node* marker = Child(unit, NodeGameUnit::kMarkerChild);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetClass()->m_name, std::string("NodeSprite"));
  EXPECT_EQ(marker->m_saved, 0);
  // Collision radius 5 x 10 / selOrigin 5.
  EXPECT_FLOAT_EQ(marker->m_scale.x, 10.0f);
  // The marker is scaled in the ground plane and keeps its height at 1.
  EXPECT_FLOAT_EQ(marker->m_scale.z, 1.0f);
  int markers = 0;
  for (Object* child = unit->m_firstChild; child; child = child->m_next) markers += child->m_name == CStr(NodeGameUnit::kMarkerChild);
  EXPECT_EQ(markers, 1);

  // An update without the bit takes the marker away again.
  packet.PosState = 0;
  Apply(packet);
  EXPECT_EQ(Child(unit, NodeGameUnit::kMarkerChild), nullptr);
}

TEST_F(ClientPackets, MarkerOfAModelOutsideTheTableHasScaleOneAndALogLine) {
  CServerPacket packet = ServerPacket(2, SRV_CMD_CREATEUNIT, 0x2001, CVector(100, 100, 0));
  // The size of the marker is looked up by model number. A number beyond the table must not be
  // used as an index, so the scale falls back to 1.0 and the marker still appears.
  packet.ModelNum = 500;
  Apply(packet);
  packet.hdr.Command = SRV_CMD_UPDATEUNIT;
  packet.PosState = 0x01;
  LogCapture log;
  Apply(packet);
  EXPECT_TRUE(log.Contains("Unit marker: model number 500 is outside the model table, scale 1.0"));
  Node* marker = Child(m_client->FindNode(2), NodeGameUnit::kMarkerChild);
  ASSERT_NE(marker, nullptr);
  EXPECT_FLOAT_EQ(marker->m_scale.x, 1.0f);
}

TEST_F(ClientPackets, WalkingOntoGroundSwitchesToTheGroundSoundAndBack) {
  // Server x = client x / 10 - 1024 (64 cells): client x 10000 is passable, 10500 ground.
  CServerPacket packet = ServerPacket(2, SRV_CMD_CREATEUNIT, 0x2001, CVector(10000, 100, 0));
  packet.Action = 2;
  Apply(packet);
  Node* unit = m_client->FindNode(2);
  packet.hdr.Command = SRV_CMD_UPDATEUNIT;
  // The child is looked up anew on each call and not tested for null, so this is called just for
  // the steps that expect a sound.
  auto soundItem = [&] { return Child(unit, NodeGameUnit::kSoundChild)->m_item; };
  const struct {
    float x;
    int expected;
  } steps[] = {{10010, -2}, {10500, m_soundItems["sound28"]}, {10600, m_soundItems["sound28"]}, {10100, m_soundItems["sound2"]}};
  Apply(packet);
  // A first walk on passable land picks its sound when the action changes; without a change
  // nothing is chosen.
  EXPECT_EQ(Child(unit, NodeGameUnit::kSoundChild), nullptr);
  for (const auto& step : steps) {
    // Positions travel as quarter units in 16 bits: 10010 is sent as 40040, and the largest step,
    // 10600, as 42400, still below the limit of 65535.
    packet.Pos[0] = static_cast<uint16_t>(step.x * 4);
    Apply(packet);
    if (step.expected == -2) {
      EXPECT_EQ(Child(unit, NodeGameUnit::kSoundChild), nullptr) << step.x;
    } else {
      EXPECT_EQ(soundItem(), step.expected) << step.x;
    }
  }
}

}  // namespace
