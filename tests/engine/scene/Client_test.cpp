// The client's bookkeeping: registration and removal of replicated nodes, nodes for engine
// model numbers and the engine services it answers.
#include "engine/scene/Client.h"

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeLines.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "support/FakeRenderer.h"

namespace {

using scene_tests::ClientTest;
using testing_support::LogCapture;

class ClientNodes : public ClientTest {
 protected:
  // Sets the expiry and the parent before AddNode, because AddNode goes by both: a node with an
  // expiry time is not registered under its id, and one without a parent ends up under the scene
  // root. The default of -1 stands for no expiry.
  Node* Placed(int32_t id, Node* parent = nullptr, int32_t expiry = -1) {
    Node* node = new NodeStaticModel();
    node->m_expiry = expiry;
    if (parent) parent->AddChild(node);
    m_client->AddNode(node, id);
    return node;
  }
};

TEST_F(ClientNodes, ExpiringNodeIsPlacedButNotRegistered) {
  Node* node = Placed(5, nullptr, 5000);
  EXPECT_EQ(node->m_parent, &Scene().Root());
  EXPECT_EQ(Scene().ExpiryList().size(), 1u);
  EXPECT_EQ(m_client->FindNode(5), nullptr);
  EXPECT_EQ(m_client->GetNodeServerId(node), -1);
}

// With true as second argument, the node loses only its id and stays under the root, still owned
// by the scene.
TEST_F(ClientNodes, RemoveKeepingInSceneOnlyUnregisters) {
  Node* node = Placed(5);
  m_client->RemoveNode(node, true);
  EXPECT_EQ(m_client->FindNode(5), nullptr);
  EXPECT_EQ(node->m_parent, &Scene().Root());
  EXPECT_TRUE(Scene().IsPlaced(node));
}

// Node 2 hangs below node 1, so removing 1 must drop both ids. An entry left for 2 would point to
// a node that went with its parent.
TEST_F(ClientNodes, RemovingANodeUnregistersItsLinkedObjects) {
  Node* a = Placed(1);
  Placed(2, a);
  m_client->RemoveNode(a, false);
  EXPECT_EQ(m_client->FindNode(1), nullptr);
  EXPECT_EQ(m_client->FindNode(2), nullptr);
  EXPECT_EQ(m_client->GetRegisteredCount(), 0u);
  EXPECT_EQ(RootChildren(), 0);
}

// The stray never went through AddNode, so it has neither a parent to detach from nor an id, hence
// the -1 in the last message. RemoveNode takes it over, and the test doesn't touch it afterwards.
TEST_F(ClientNodes, ParentlessNodeIsReportedAndDeletedWithoutDetaching) {
  Node* stray = new NodeStaticModel();
  stray->m_name = "stray";
  stray->m_origin = CVector(1, 2, 3);
  LogCapture log;
  m_client->RemoveNode(stray, false);
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 7u);
  EXPECT_EQ(messages[1], "Class Name: NodeStaticModel");
  EXPECT_EQ(messages[2], "Node Name: stray");
  EXPECT_EQ(messages[5], "Origin: 1.000 2.000 3.000");
  EXPECT_EQ(messages[6], "Server Id: -1");
}

// The second Placed(1) takes over the id while the first node stays in the scene unregistered.
// Removing the first must therefore work without an id and leave the entry of the second alone.
TEST_F(ClientNodes, NodeReplacedUnderItsIdCanStillBeRemoved) {
  Node* first = Placed(1);
  Node* second = Placed(1);
  EXPECT_EQ(m_client->FindNode(1), second);
  EXPECT_EQ(m_client->GetNodeServerId(first), -1);
  m_client->RemoveNode(first, false);
  m_client->RemoveNode(second, false);
  EXPECT_EQ(m_client->GetRegisteredCount(), 0u);
  EXPECT_EQ(RootChildren(), 0);
}

// Nodes 1, 2 and 3 form one chain in which each is also registered, so a walk over the ids meets
// nodes already deleted with their parent. Node 4 expires and is found only through the scene.
TEST_F(ClientNodes, ClearNodesDeletesAChainOnceAndEmptiesEverything) {
  Node* a = Placed(1);
  Node* b = Placed(2, a);
  Placed(3, b);
  Placed(4, nullptr, 9000);
  m_client->ClearNodes();
  EXPECT_EQ(m_client->GetRegisteredCount(), 0u);
  EXPECT_EQ(m_client->FindNode(3), nullptr);
  EXPECT_TRUE(Scene().ExpiryList().empty());
  EXPECT_EQ(RootChildren(), 0);
}

// Four nodes lie under the root here, two of them without an id, and 8 is registered but hangs
// below the replaced 7. Clearing by id alone would leave the first 1 and the first 7 behind.
TEST_F(ClientNodes, ClearNodesAlsoTakesTheNodesReplacedUnderTheirIds) {
  Placed(1);
  Node* replaced = Placed(7);
  Placed(8, replaced);
  Placed(1);
  Placed(7);
  m_client->ClearNodes();
  EXPECT_EQ(RootChildren(), 0);
  EXPECT_EQ(Scene().GetNodeCount(), 0);
}

// The top hex digit picks the kind of node and the rest the item: 0x1002 is static model 2. For
// 0x3000 the rest is an index into the prefab table instead, so 0x3001 is "ET_UNIT", a sprite
// whose item 1 comes from its id "beta".
TEST_F(ClientNodes, NodesForEngineModelNumbers) {
  const struct {
    int32_t number;
    const char* className;
    int32_t item;
  } cases[] = {{0x1002, "NodeStaticModel", 2}, {0x2001, "NodeGameUnit", 1}, {0x4002, "NodeLines", 2},
               {0x5000, "NodeSprite", 0},      {0x3001, "NodeSprite", 1},   {0x3000, "NodeLines", 0}};
  for (const auto& c : cases) {
    std::unique_ptr<Node> node(m_client->CreateNodeByModelNumber(c.number));
    ASSERT_NE(node, nullptr) << c.number;
    EXPECT_STREQ(node->GetClassName(), c.className) << c.number;
    EXPECT_EQ(node->m_item, c.item) << c.number;
    EXPECT_EQ(node->m_parent, nullptr);
  }
  // Number 0x4003 gives a lines node that comes with its own colour and size.
  std::unique_ptr<Node> indicator(m_client->CreateNodeByModelNumber(0x4003));
  int32_t colour = 0;
  int32_t size = 0;
  indicator->GetProperty(NODE_PROP_LINES_COLOR, &colour);
  indicator->GetProperty(NODE_PROP_LINES_SIZE, &size);
  EXPECT_EQ(static_cast<uint32_t>(colour), 0xFFFED11Bu);
  EXPECT_EQ(size, 7);
  // No kind has the digit 6, and the fixture's table holds just prefabs 0 and 1, so both numbers
  // give null.
  EXPECT_EQ(m_client->CreateNodeByModelNumber(0x6000), nullptr);
  EXPECT_EQ(m_client->CreateNodeByModelNumber(0x3002), nullptr);
}

// Names match without regard to case, and "tower", added as item 3, becomes 0x1003. An unknown
// name gives 0x2000, which is also the number of animated model 0, so a caller can't tell the two
// apart; only the empty name gives -1.
TEST_F(ClientNodes, EngineModelOfANameFollowsTheServersThenPrefabs) {
  Server(SERVER_STATIC_MODELS).Add("tower");
  Server(SERVER_SPRITES).Add("spark");
  const struct {
    const char* name;
    int32_t number;
  } cases[] = {{"BETA", 0x2001}, {"tower", 0x1003}, {"spark", 0x5003}, {"ET_UNIT", 0x3001},
               {"ring", 0x3000}, {"nothing", 0x2000}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(m_client->GetEngineModel(CStr(c.name)), c.number) << c.name;
}

// A static model number gives -1 as key time but 0 as duration. The animated 0x2001 gives 0 as
// well, since SoundingModels answers no property but the action sound.
TEST_F(ClientNodes, ActionTimingsAreOnlyAnsweredForAnimatedModels) {
  EXPECT_FLOAT_EQ(m_client->GetActionKeyTime(0x1005, 1), -1.0f);
  EXPECT_FLOAT_EQ(m_client->GetActionDuration(0x1005, 1), 0.0f);
  EXPECT_FLOAT_EQ(m_client->GetActionDuration(0x2001, 1), 0.0f);
}

// The world matrix moves the box's origin to x = 10 while the extents stay local, so max.z is
// still 3. The snapshot pointer in the query must come back unchanged.
TEST_F(ClientNodes, ObjectBoxOfARegisteredNode) {
  Node* node = Placed(1);
  node->m_groupBox.min = CVector(-1, -2, 0);
  node->m_groupBox.max = CVector(1, 2, 3);
  node->m_worldMatrix = CMatrix::Translation(10, 20, 0);
  OBBox box;
  const uint8_t marker = 7;
  FootprintSnapshotQuery footprint{&marker};
  EXPECT_TRUE(m_client->GetObjectBox(1, &box, &footprint));
  EXPECT_EQ(footprint.snapshot, &marker);
  EXPECT_FLOAT_EQ(box.origin.x, 10.0f);
  EXPECT_FLOAT_EQ(box.max.z, 3.0f);
  EXPECT_FALSE(m_client->GetObjectBox(2, &box, &footprint));
}

TEST_F(ClientNodes, DeviceResetAsksTheCurrentClientsWorldForTheReflectionAgain) {
  FakeRenderer renderer;
  {
    Client client(&renderer);
    client.CreateWorld();
    Client::SetCurrent(&client);
    // Cleared first, so that the 1 below can come only from the reset.
    client.GetWorld()->m_reflectionWanted = 0;
    renderer.SimulateReset();
    EXPECT_EQ(client.GetWorld()->m_reflectionWanted, 1);
    // Put back before the local client is destroyed, or the current client would dangle.
    Client::SetCurrent(m_client.get());
  }
  // Registered for good; without a current client the callback does nothing.
  Client::SetCurrent(nullptr);
  renderer.SimulateReset();
  Client::SetCurrent(m_client.get());
}

}  // namespace
