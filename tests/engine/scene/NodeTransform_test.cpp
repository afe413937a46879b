// Transforms, bounding volumes, properties and copies of the node base.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SceneTestSupport.h"
#include "engine/scene/NodeSoundSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"

using scene_tests::SceneTest;

namespace {

// Checks how a node's scale, rotation and origin become world matrices and boxes, how rays meet
// those boxes, and what a copy keeps. The usual path is to write a node's fields directly, mark
// what was written with MarkTransformDirty, and run UpdateTransform on the topmost node before
// reading world positions or boxes. Item boxes, wind and collision flags come from a table server
// that is filled in before the node asks for them. The frame number and the kernel's timer are
// inputs too, so the tests that depend on them set them first.
void ExpectBox(const BBox& box, CVector min, CVector max) {
  EXPECT_FLOAT_EQ(box.min.x, min.x);
  EXPECT_FLOAT_EQ(box.min.y, min.y);
  EXPECT_FLOAT_EQ(box.min.z, min.z);
  EXPECT_FLOAT_EQ(box.max.x, max.x);
  EXPECT_FLOAT_EQ(box.max.y, max.y);
  EXPECT_FLOAT_EQ(box.max.z, max.z);
}

class NodeTransform : public SceneTest {
 protected:
  // A static model whose item has the box -1..1 on every axis.
  NodeStaticModel* Unit(Node* parent, const char* name, CVector origin) {
    // The box belongs to item 0 of the server, not to the node, so every node made here shares it
    // and only the origins differ.
    TableServer().m_boxes[0] = BBox{CVector(-1, -1, -1), CVector(1, 1, 1)};
    NodeStaticModel* node = Add<NodeStaticModel>(parent, name);
    node->m_item = 0;
    node->m_origin = origin;
    // Writing m_origin alone tells nobody. The mark makes the next update rebuild the matrix, so
    // call Unit before UpdateTransform, not after it.
    node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
    return node;
  }
  scene_tests::TableServer& TableServer() { return Server(SERVER_STATIC_MODELS); }
};

TEST_F(NodeTransform, GroupBoxUnitesChildBoxesMovedByTheirOrigins) {
  Node group;
  Unit(&group, "east", CVector(10, 0, 0));
  Unit(&group, "west", CVector(-10, 0, 0));
  group.UpdateTransform(true, true);
  // East covers x from 9 to 11 and west from -11 to -9, so their union runs from -11 to 11, while
  // y and z stay at -1..1.
  ExpectBox(group.m_groupBox, CVector(-11, -1, -1), CVector(11, 1, 1));
  // The radius reaches the farthest corner (11, 1, 1): 121 + 1 + 1 = 123 under the root.
  EXPECT_FLOAT_EQ(group.m_boundingRadius, std::sqrt(123.0f));
}

TEST_F(NodeTransform, SoundsAndSpritesNeverWidenTheirParent) {
  Node group;
  Unit(&group, "centre", CVector(0, 0, 0));
  // A sound's own box reaches 200 each way, so one counted at x = 500 would push the group's max.x
  // to 700.
  Add<NodeSoundSource>(&group, "sound")->m_origin = CVector(500, 0, 0);
  Add<NodeSprite>(&group, "sprite")->m_origin = CVector(0, 500, 0);
  group.UpdateTransform(true, true);
  ExpectBox(group.m_groupBox, CVector(-1, -1, -1), CVector(1, 1, 1));
}

TEST_F(NodeTransform, SoundBoxIs200EveryWay) {
  NodeSoundSource sound;
  sound.UpdateTransform(true, true);
  ExpectBox(sound.m_localBox, CVector(-200, -200, -200), CVector(200, 200, 200));
}

TEST_F(NodeTransform, LocalMatrixIsScaleRotationTranslation) {
  Node node;
  // The expected point traces the order: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0),
  // then moved by (5, 6, 7) to (5, 8, 7). Moving before scaling or turning would land elsewhere.
  node.m_scale = CVector(2, 2, 2);
  // A quarter turn about z: x goes to y.
  node.m_rotation = Quaternion{0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
  node.m_origin = CVector(5, 6, 7);
  node.MarkTransformDirty(NODE_DIRTY_SCALE | NODE_DIRTY_ORIGIN | NODE_DIRTY_ROTATION);
  node.UpdateTransform(true, false);
  const CVector p = node.m_worldMatrix.TransformPoint(CVector(1, 0, 0));
  EXPECT_NEAR(p.x, 5.0f, 1e-5f);
  EXPECT_NEAR(p.y, 8.0f, 1e-5f);
  EXPECT_NEAR(p.z, 7.0f, 1e-5f);
  EXPECT_FLOAT_EQ(node.m_worldPos.x, 5.0f);
}

TEST_F(NodeTransform, MovingParentUpdatesOnlyChildrenDrawnLastFrame) {
  Node root;
  Node* drawn = Add<Node>(&root, "drawn");
  Node* hidden = Add<Node>(&root, "hidden");
  // This first update settles all three nodes at the origin, so that afterwards only the root is
  // marked and the children count as clean.
  root.UpdateTransform(true, true);
  SetFrame(200);
  // With the current frame at 200, 199 means drawn in the frame before, while 150 is too long ago
  // to count.
  drawn->m_lastQueuedFrame = 199;
  hidden->m_lastQueuedFrame = 150;
  root.m_origin = CVector(0, 0, 40);
  root.MarkTransformDirty(NODE_DIRTY_ORIGIN);
  root.UpdateTransform(true, false);
  EXPECT_FLOAT_EQ(drawn->m_worldPos.z, 40.0f);
  EXPECT_FLOAT_EQ(hidden->m_worldPos.z, 0.0f) << "a clean child that was not drawn keeps its matrix";
}

// The leaf is two levels down and the middle node has no change of its own, so the update can
// reach the leaf only if the mark has left a trail in m_changed on the way up. The update then
// clears that trail, which the last check confirms on the root.
TEST_F(NodeTransform, MarkTransformDirtyReachesTheDirtyChildThroughItsAncestors) {
  Node root;
  Node* middle = Add<Node>(&root, "middle");
  Node* leaf = Add<Node>(middle, "leaf");
  root.UpdateTransform(true, true);
  leaf->m_origin = CVector(3, 0, 0);
  leaf->MarkTransformDirty(NODE_DIRTY_ORIGIN);
  EXPECT_EQ(root.m_changed, 1);
  root.UpdateTransform(true, false);
  EXPECT_FLOAT_EQ(leaf->m_worldPos.x, 3.0f);
  EXPECT_EQ(root.m_changed, 0);
}

TEST_F(NodeTransform, WindSwayMovesAPointAtHeight75ByOneAlongYAtTimeZero) {
  // Sway is switched on per item, so both nodes below, which use item 0, are subject to it.
  Server(SERVER_STATIC_MODELS).SetItemProperty(0, ITEM_PROP_WIND_WAVY, 1);
  NodeStaticModel tree;
  tree.m_item = 0;
  NodeStaticModel other;
  other.m_item = 0;
  SetFrame(4242);  // a frame no other node swayed in
  g_Kernel->GetTimer()->m_seconds = 0.0;
  CMatrix sway;
  tree.GetWorldMatrix(&sway, NODE_MATRIX_WORLD, nullptr);
  const CVector p = sway.TransformPoint(CVector(0, 0, 75));
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.z, 75.0f, 1e-4f);
  CMatrix second;
  // The timer moves but the frame does not. A sway computed anew for the second node would use 3.0
  // seconds and could differ, so all 16 equal elements show that the cache goes by frame and is
  // shared between nodes.
  g_Kernel->GetTimer()->m_seconds = 3.0;  // same frame: the cached sway is shared
  other.GetWorldMatrix(&second, NODE_MATRIX_WORLD, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(second.m[i], sway.m[i]);
}

TEST_F(NodeTransform, PassMatrixCombinesByMode) {
  Node node;
  node.m_origin = CVector(1, 0, 0);
  node.MarkTransformDirty(NODE_DIRTY_ORIGIN);
  node.UpdateTransform(true, false);
  const CMatrix pass = CMatrix::Scaling(2, 2, 2);
  CMatrix out;
  // The node's own origin is followed through both orders. Here it is moved to x = 1 and then
  // doubled to 2; with the pass first, 0 doubled is still 0 and the move then gives 1.
  node.GetWorldMatrix(&out, NODE_MATRIX_THEN_PASS, &pass);
  EXPECT_FLOAT_EQ(out.TransformPoint(CVector()).x, 2.0f);
  node.GetWorldMatrix(&out, NODE_MATRIX_PASS_FIRST, &pass);
  EXPECT_FLOAT_EQ(out.TransformPoint(CVector()).x, 1.0f);
}

TEST_F(NodeTransform, RayFromInsideOrMissingGivesMinusOne) {
  Node group;
  NodeStaticModel* box = Unit(&group, "box", CVector(0, 0, 0));
  group.UpdateTransform(true, true);
  Node* hit = nullptr;
  // -1 is the exact value for no hit, hence EXPECT_EQ. The first ray starts inside the box, and
  // the second runs along y = 5, outside -1..1.
  EXPECT_EQ(box->IntersectRay(CVector(0, 0, 0), CVector(1, 0, 0), &hit, nullptr), -1.0f);
  EXPECT_EQ(box->IntersectRay(CVector(-5, 5, 0), CVector(1, 0, 0), &hit, nullptr), -1.0f);
  // The ray starts at x = -5 and enters the face at x = -1, so the distance is 4.
  EXPECT_NEAR(box->IntersectRay(CVector(-5, 0, 0), CVector(1, 0, 0), &hit, nullptr), 4.0f, 1e-3f);
  EXPECT_EQ(hit, box);
}

TEST_F(NodeTransform, SoundsAreNeverHitByRays) {
  NodeSoundSource sound;
  sound.UpdateTransform(true, true);
  Node* hit = nullptr;
  // The ray does cross the sound's box, whose near face at x = -200 lies 300 away. The miss is
  // therefore due to the class and not to the geometry.
  EXPECT_EQ(sound.IntersectRay(CVector(-500, 0, 0), CVector(1, 0, 0), &hit, nullptr), -1.0f);
  EXPECT_EQ(hit, nullptr);
}

TEST_F(NodeTransform, CloneKeepsGenericPropertiesButTheServersHandles) {
  Node node;
  for (int id = 0; id < 5; ++id) {
    const int32_t value = 10 + id;
    EXPECT_EQ(node.SetProperty(id, &value), 1);
  }
  node.AddChild(new Node());
  // The caller owns what Clone returns, so the copy goes straight into a unique_ptr.
  std::unique_ptr<Node> copy(static_cast<Node*>(node.Clone()));
  // Ids 1 and 2 held 11 and 12 in the source and read 0 in the copy; the other three keep their
  // values.
  const int32_t expected[5] = {10, 0, 0, 13, 14};
  for (int id = 0; id < 5; ++id) {
    int32_t value = -1;
    EXPECT_EQ(copy->GetProperty(id, &value), 1);
    EXPECT_EQ(value, expected[id]) << "id " << id;
  }
  // The child is cloned along with its parent.
  EXPECT_EQ(copy->m_childCount, 1);
}

TEST_F(NodeTransform, UnknownPropertyLeavesTheOutputAlone) {
  Node node;
  int32_t value = 77;
  EXPECT_EQ(node.GetProperty(0x2000, &value), 0);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(node.SetProperty(0x1234, &value), 0);
  int32_t owner = 0;
  EXPECT_EQ(node.GetProperty(NODE_PROP_CLIENT_OWNER, &owner), 1);
  EXPECT_EQ(owner, NODE_NO_OWNER);
  NodePropertySet ids;
  node.EnumProperties(&ids);
  // The whole set is compared, so adding or removing a property of the base node means changing
  // this list too.
  EXPECT_EQ(ids, (NodePropertySet{0, 1, 2, 3, 4, 0x1101, 0x1102, 0x1103}));
}

// A terrain-following child stands on the ground the world reports, skipping the collision
// model of its own group.
class FlatWorld : public SceneContext {
 public:
  void JoinUpdateList(Node*) override {}
  void LeaveUpdateList(Node*) override {}
  // The ground is at 30 everywhere. The node to ignore is recorded so that the test can see which
  // model the caller excluded, and only the last call's node is kept.
  float GetHeight(float, float, Node* ignore) override {
    m_ignored = ignore;
    return 30.0f;
  }
  int32_t GetFogOfWar(float, float) override { return 255; }
  float GetFadeFactor(const Node*) override { return 1.0f; }
  void SetupNodeLights(Node*) override {}
  float WorldToScreen(const CVector&, float) override { return 100.0f; }
  Node* m_ignored = nullptr;
};

TEST_F(NodeTransform, TerrainFollowerStandsOnTheGroundAndSkipsItsOwnCollisionModel) {
  // Collision is flagged by item number, so this index must match the item given to the walls
  // below.
  Server(SERVER_STATIC_MODELS).m_collision[1] = true;
  FlatWorld world;
  SetSceneContext(&world);
  Node scene;
  scene.m_sceneRoot = 1;
  Node* house = Add<Node>(&scene, "house");
  NodeStaticModel* walls = Add<NodeStaticModel>(house, "walls");
  walls->m_item = 1;
  Node* lamp = Add<Node>(house, "lamp");
  lamp->m_origin = CVector(0, 0, 5);
  lamp->m_followsTerrain = 1;
  lamp->MarkTransformDirty(NODE_DIRTY_ORIGIN);
  scene.UpdateTransform(true, true);
  // The context points at a local object, so it is reset before that object goes out of scope and
  // before the nodes are destroyed.
  SetSceneContext(nullptr);
  // The ground height 30 plus the lamp's own origin of 5 above it.
  EXPECT_FLOAT_EQ(lamp->m_worldPos.z, 35.0f);
  EXPECT_EQ(world.m_ignored, walls);
}

}  // namespace
