// The two sides of replication together: game objects send their records through the local
// net manager, and the client's own packet application turns the records taken from the
// view's queue into scene nodes. The server asks the client for engine model numbers, as the
// program's engine services do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ClientEngineServices.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "engine/scene/ClientTestSupport.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeStaticModel.h"

namespace {

class ServerToScene : public scene_tests::ClientTest {
 protected:
  // H = LEVELSIZE x 32 x 0.5.
  static constexpr float kHalf = 64.0f;

  void SetUp() override {
    ClientTest::SetUp();
    // A static model no other server has: the client's lookup asks the animated models first.
    m_tower = Server(SERVER_STATIC_MODELS).Add("tower");
    RegisterGameServerClasses();
    m_engine = std::make_unique<ClientEngineServices>(*m_client);
    GObjContainer::SetInstance(&m_container);
    ASSERT_TRUE(m_net.Start(SmartNetManager::MODE_LOCAL));
    SmartNetManager::g_NetManager = &m_net;
  }
  void TearDown() override {
    SmartNetManager::g_NetManager = nullptr;
    GObjContainer::SetInstance(nullptr);
    m_container.Clear();
    m_engine.reset();
    ClientTest::TearDown();
  }

  // Applies every record the server sent to the view; how many there were.
  int Pump() {
    int count = 0;
    while (!m_net.ServerToClient().Empty()) {
      SimpleNetPacket* packet = m_net.ServerToClient().Pop();
      m_client->ApplyServerPacket(packet, static_cast<size_t>(GetPacketSize(packet)), &m_game);
      VOK_FREE(packet);
      ++count;
    }
    return count;
  }
  // One replication pass over every object, as in local play, then the view's turn.
  int Replicate() {
    for (GObj* object : m_container.GetObjects()) object->SendState();
    m_container.RemoveDeleted();
    return Pump();
  }

  GObj* Find(int32_t id) const { return m_container.GetEntityByObjID(static_cast<uint32_t>(id)); }
  static CVector ClientOf(const CVector& server) { return (server + CVector(kHalf, kHalf, 0.0f)) * 10.0f; }
  static void ExpectAt(const Node* node, const CVector& server) {
    const CVector client = ClientOf(server);
    // The wire keeps a quarter of a client unit.
    EXPECT_NEAR(node->m_origin.x, client.x, 0.25f);
    EXPECT_NEAR(node->m_origin.y, client.y, 0.25f);
    EXPECT_NEAR(node->m_origin.z, client.z, 0.25f);
  }

  // The root's child that is not the node.
  Node* OtherRootChild(const Node* node) {
    for (Object* child = Scene().Root().m_firstChild; child; child = child->m_next) {
      if (child != node) return static_cast<Node*>(child);
    }
    return nullptr;
  }

  int m_tower = -1;
  std::unique_ptr<ClientEngineServices> m_engine;
  DroppedEvents m_events;
  GObjContainer m_container;
  SmartNetManager m_net;
};

TEST_F(ServerToScene, AnObjectIsCreatedMovedAndRemovedInTheScene) {
  const CVector start(-10.0f, 5.5f, 1.0f);
  const int32_t id = m_container.CreateDummy("tower", "tower", start, 90.0f, 2.0f, -1, 1, 0.0f, false);
  ASSERT_NE(id, -1);
  EXPECT_EQ(Replicate(), 1);
  Node* node = m_client->FindNode(id);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(RT_DYNCAST(node, NodeStaticModel), nullptr);
  EXPECT_EQ(node->m_item, m_tower);
  ExpectAt(node, start);
  EXPECT_FLOAT_EQ(node->m_scale.x, 2.0f);
  EXPECT_NEAR(node->m_rotation.z, std::sin(0.25f * 3.14159265f), 1e-5);

  // Idle: nothing goes, the node stays.
  EXPECT_EQ(Replicate(), 0);
  EXPECT_EQ(m_client->FindNode(id), node);

  GObj* object = Find(id);
  object->m_Pos = CVector(20.25f, -30.0f, 0.5f);
  object->SetRotation(3.14159265f / 2.0f);
  EXPECT_EQ(Replicate(), 1);
  EXPECT_EQ(m_client->FindNode(id), node);
  ExpectAt(node, object->m_Pos);
  // Facing +y: 180 degrees, or 179 where the turn's rounding falls short (whole degrees,
  // truncated).
  EXPECT_NEAR(std::fabs(node->m_rotation.z), 1.0f, 1e-4);

  // Deleted: the view lets go of the node at once and drops it after the game rules' delay.
  SetTime(1000);
  object->SetDeletedStatus(-1);
  EXPECT_EQ(Replicate(), 1);
  EXPECT_EQ(Find(id), nullptr);
  EXPECT_EQ(m_client->FindNode(id), nullptr);
  EXPECT_EQ(m_client->GetRegisteredCount(), 0u);
  EXPECT_EQ(node->m_expiry, 2000);
  EXPECT_EQ(RootChildren(), 1);
  SetTime(2001);
  m_client->Update(2001, 16);
  EXPECT_EQ(RootChildren(), 0);
  EXPECT_EQ(Replicate(), 0);
}

TEST_F(ServerToScene, ManyObjectsEachGetTheirOwnNode) {
  // "alpha" is an animated model: a game unit.
  for (int i = 0; i < 5; ++i) {
    m_container.CreateDummy("alpha", "unit", CVector(static_cast<float>(i) * 3.0f, 0.0f, 0.0f), 0.0f, 1.0f, -1, 1,
                            0.0f, false);
  }
  EXPECT_EQ(Replicate(), 5);
  EXPECT_EQ(m_client->GetRegisteredCount(), 5u);
  for (GObj* object : m_container.GetObjects()) {
    Node* node = m_client->FindNode(object->m_ObjID);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(RT_DYNCAST(node, NodeGameUnit), nullptr);
    ExpectAt(node, object->m_Pos);
  }
  // Only the object that moved sends.
  m_container.GetObjects()[2]->m_Pos.y = 12.0f;
  EXPECT_EQ(Replicate(), 1);
  ExpectAt(m_client->FindNode(m_container.GetObjects()[2]->m_ObjID), CVector(6.0f, 12.0f, 0.0f));
}

TEST_F(ServerToScene, AnAttachedEffectHangsUnderTheObjectUntilRemoved) {
  const int32_t id = m_container.CreateDummy("tower", "tower", CVector(1, 2, 0), 0.0f, 1.0f, -1, 1, 0.0f, false);
  Replicate();
  GObj* object = Find(id);
  // Without a life the effect lives until it is removed.
  const int32_t effect = object->ShowEffect(m_client->GetEngineModel("gamma"), 0, 0x08);
  EXPECT_EQ(Pump(), 1);
  Node* node = m_client->FindNode(effect);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_parent, m_client->FindNode(id));
  EXPECT_EQ(m_container.GetObjects().size(), 1u);

  object->RemoveEffect(effect, 0.0f);
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(m_client->FindNode(effect), nullptr);
  EXPECT_EQ(m_client->FindNode(id)->m_childCount, 0);
}

TEST_F(ServerToScene, ATimedEffectStandsAtItsPlaceForItsLife) {
  const int32_t id = m_container.CreateDummy("tower", "tower", CVector(1, 2, 0), 0.0f, 1.0f, -1, 1, 0.0f, false);
  Replicate();
  SetTime(100);
  const CVector at(-20.0f, 7.0f, 0.0f);
  Find(id)->PutEffectToPos("gamma 0.5", at);
  EXPECT_EQ(Pump(), 1);
  ASSERT_EQ(RootChildren(), 2);
  Node* effect = OtherRootChild(m_client->FindNode(id));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->m_expiry, 600);
  ExpectAt(effect, at);
  SetTime(601);
  m_client->Update(601, 16);
  EXPECT_EQ(RootChildren(), 1);
}

TEST_F(ServerToScene, ANewEngineModelReplacesTheNode) {
  const int32_t id = m_container.CreateDummy("tower", "tower", CVector(1, 2, 0), 0.0f, 1.0f, -1, 1, 0.0f, false);
  Replicate();
  Node* old = m_client->FindNode(id);
  ASSERT_NE(old, nullptr);
  SetTime(100);
  Find(id)->SetNewEngineModel("alpha");
  EXPECT_EQ(Replicate(), 2);
  Node* now = m_client->FindNode(id);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  EXPECT_NE(RT_DYNCAST(now, NodeGameUnit), nullptr);
  EXPECT_EQ(old->m_expiry, 101);
  SetTime(102);
  m_client->Update(102, 16);
  EXPECT_EQ(RootChildren(), 1);
  EXPECT_EQ(m_client->FindNode(id), now);
}

}  // namespace
