// The records a scene node and an item server, or two item servers, pass each other: the real
// node classes against the real servers, so both sides read one layout.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/ParticlesServer.h"
#include "engine/items/SpritesServer.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/Client.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeLoadpoint.h"
#include "engine/scene/NodeParticles.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneContext.h"
#include "tests/engine/items/ItemTestHost.h"
#include "tests/engine/items/SamTestModels.h"
#include "tools/modelgen/GsmWriter.h"

namespace {

// Puts a server in a scene slot for the length of a test.
class SlotServer {
 public:
  // Declare it after the server it registers: locals die in reverse order, so the slot is emptied
  // before the server goes. The destructor sets the slot to null and does not bring back a server
  // that was there before.
  SlotServer(ItemServerSlot slot, DataServer* server) : m_slot(slot) { SetSceneServer(slot, server); }
  ~SlotServer() { SetSceneServer(m_slot, nullptr); }
  SlotServer(const SlotServer&) = delete;
  SlotServer& operator=(const SlotServer&) = delete;

 private:
  ItemServerSlot m_slot;
};

// Adds an item host to the model fixture, whose SetUp makes the Kernel read through a file system
// of the test's own.
class SceneRecords : public sam_test::SamFileTest {
 protected:
  // A StaticModels list of one model "Hut"; its "file:" source.
  std::string HutList(const gsm::Mesh& mesh) {
    // The file names are fixed, so a second call within one test overwrites the first model and
    // list.
    const std::string model = m_dir.File("hut.gsm");
    EXPECT_TRUE(gsm::WriteTagged(model, gsm::TaggedChunks(mesh, 3), 3));
    m_dir.Write("hut.xml", "<StaticModels><model id=\"Hut\" file=\"" + model + "\"/></StaticModels>\n");
    return "file:" + m_dir.File("hut.xml");
  }

  ItemTestHost m_host;
};

// The node finds its place through its parent: the hut's item picks the model, and the load
// point's own item number picks the entry in that model's list.
TEST_F(SceneRecords, ALoadPointTakesThePositionTheStaticModelsServerGivesForItsNumber) {
  gsm::Mesh mesh = gsm::Cube("hut.bmp");
  mesh.loadPoints = {gsm::LoadPoint{{1.0f, 2.0f, 3.0f}}, gsm::LoadPoint{{4.0f, 5.0f, 6.0f}}};
  StaticModelsServer server(&m_host.m_renderer, nullptr);
  ASSERT_EQ(server.AddItem(HutList(mesh).c_str(), "Hut"), 0);
  const SlotServer slot(SERVER_STATIC_MODELS, &server);
  NodeStaticModel hut;
  hut.m_item = 0;
  auto* point = new NodeLoadpoint;
  // Load points count from 0, so 1 means the second one, at (4, 5, 6).
  point->m_item = 1;
  hut.AddChild(point);
  EXPECT_EQ(point->Update(0, 0), 1);
  EXPECT_FLOAT_EQ(point->m_origin.x, 4.0f);
  EXPECT_FLOAT_EQ(point->m_origin.y, 5.0f);
  EXPECT_FLOAT_EQ(point->m_origin.z, 6.0f);
  // What the server does not know keeps the presets.
  EXPECT_FLOAT_EQ(point->m_scale.x, 1.0f);
  // Scale 1 and rotation w 1 show that the query filled in the position and left the rest of the
  // preset values alone.
  EXPECT_FLOAT_EQ(point->m_rotation.w, 1.0f);
}

TEST_F(SceneRecords, AStaticModelNodeHandsOutTheWholeSnapshotPointer) {
  // The snapshot lies beside hut.gsm under the same base name. Its 16 bytes make a 4 by 4 square;
  // the server puts the two sides in front, so the last value stands at index 2 + 15.
  m_dir.Write("hut.raw", std::string(16, '\x42'));
  StaticModelsServer server(&m_host.m_renderer, nullptr);
  ASSERT_EQ(server.AddItem(HutList(gsm::Cube("hut.bmp")).c_str(), "Hut"), 0);
  const SlotServer slot(SERVER_STATIC_MODELS, &server);
  NodeStaticModel hut;
  hut.m_item = 0;
  // The guard sits behind the query in one struct, so an answer written longer than the record
  // would change it.
  struct {
    FootprintSnapshotQuery query;
    int32_t guard = 0x5A5A5A5A;
  } footprint;
  ASSERT_EQ(hut.GetProperty(ITEM_PROP_SNAPSHOT, &footprint.query), 1);
  ASSERT_NE(footprint.query.snapshot, nullptr);
  EXPECT_EQ(footprint.query.snapshot[0], 4);
  EXPECT_EQ(footprint.query.snapshot[1], 4);
  EXPECT_EQ(footprint.query.snapshot[2 + 15], 0x42);
  EXPECT_EQ(footprint.guard, 0x5A5A5A5A);
}

TEST_F(SceneRecords, ASpriteNodeIsLaidOnTheGroundAsItAsks) {
  // Stands in as the ground for the length of the test and records each projection, which is how
  // the sprite's request can be read back.
  PlaneGround ground;
  SpritesServer server;
  ASSERT_EQ(server.AddItem("file:rune.tga", "Rune"), 0);
  const SlotServer slot(SERVER_SPRITES, &server);
  NodeSprite sprite;
  sprite.m_item = 0;
  sprite.m_color = 0x80FF0000u;
  sprite.m_worldPos = CVector(3.0f, 4.0f, 5.0f);
  // These two entries give the first two columns the lengths 0.5 and 0.25. By the formula below,
  // 20 x 0.5 = 10 and 20 x 0.25 = 5, so the scales are 0.15 and 0.3.
  sprite.m_worldMatrix.m[0] = 0.5f;
  sprite.m_worldMatrix.m[5] = 0.25f;
  EXPECT_EQ(sprite.Render(0, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(ground.m_projections.size(), 1u);
  const PlaneGround::Projection& laid = ground.m_projections[0];
  EXPECT_EQ(laid.colour, 0x80FF0000u);
  EXPECT_FLOAT_EQ(laid.centre.x, 3.0f);
  EXPECT_FLOAT_EQ(laid.centre.y, 4.0f);
  // 1.5 / (20 x the column's length).
  EXPECT_FLOAT_EQ(laid.scale.x, 1.5f / 10.0f);
  EXPECT_FLOAT_EQ(laid.scale.y, 1.5f / 5.0f);
}

// Blocks the animated model hands out for mesh queries, and whether they came back.
std::set<void*> g_meshBlocks;
// The hooks in place before the test; the counting versions pass every request on to them.
AllocHook g_previousAlloc = nullptr;
FreeHook g_previousFree = nullptr;

// Notes only blocks whose allocating source file has AnimatedModelPose in its name, so other
// allocations do not upset the count. The file name may be null and is tested before the search.
void* CountingAlloc(std::size_t size, const char* file, int line) {
  void* block = g_previousAlloc(size, file, line);
  if (file && std::strstr(file, "AnimatedModelPose")) g_meshBlocks.insert(block);
  return block;
}

// Erasing a block that was never noted does nothing, so this can take every free that comes
// through the Kernel.
void CountingFree(void* block) {
  g_meshBlocks.erase(block);
  g_previousFree(block);
}

// Installs the counting hooks for its lifetime. The old hooks are saved before the new ones go in;
// the other way round CountingAlloc would call itself without end.
class MeshBlocks {
 public:
  MeshBlocks() {
    g_meshBlocks.clear();
    g_previousAlloc = g_Kernel->m_fnAlloc;
    g_previousFree = g_Kernel->m_fnFree;
    g_Kernel->m_fnAlloc = CountingAlloc;
    g_Kernel->m_fnFree = CountingFree;
  }
  ~MeshBlocks() {
    g_Kernel->m_fnAlloc = g_previousAlloc;
    g_Kernel->m_fnFree = g_previousFree;
  }
  MeshBlocks(const MeshBlocks&) = delete;
  MeshBlocks& operator=(const MeshBlocks&) = delete;
};

// Runs the whole path of a mesh query: the particle node asks the unit above it, the unit asks the
// animated-model server, and the blocks handed out must be freed once the particles server has
// what it needs.
TEST_F(SceneRecords, AParticleNodeBelowAUnitEmitsFromTheUnitsMeshAndGivesItBack) {
  const std::string path = WriteModel(sam_test::Arm(), "arm.sam");
  m_dir.Write("animated.xml", "<AnimatedModels><model id=\"Arm\" file=\"" + path + "\"/></AnimatedModels>\n");
  AnimatedModelsServer animated;
  std::vector<DataServerPendingItem> entries = {{CStr("Arm"), CStr(("file:" + m_dir.File("animated.xml")).c_str()), 0}};
  animated.Load(entries);
  ASSERT_EQ(animated.GetItemCount(), 1);
  ParticlesServer particles;
  const int effect = particles.AddItem("new:sparks", "Sparks");
  ASSERT_EQ(effect, 0);
  const SlotServer unitSlot(SERVER_ANIMATED_MODELS, &animated);
  const SlotServer effectSlot(SERVER_PARTICLES, &particles);
  // Declared last and outside the inner block, so the hooks are still in place while the unit and
  // its child are destroyed, and those frees are seen too.
  const MeshBlocks blocks;
  {
    NodeGameUnit unit;
    const int32_t item = 0;
    unit.SetProperty(NODE_PROP_ITEM, &item);
    auto* sparks = new NodeParticles;
    // The child joins the unit before it gets its item and mesh number, so the unit is already
    // above it when these are set.
    unit.AddChild(sparks);
    sparks->SetProperty(NODE_PROP_ITEM, &effect);
    const int32_t mesh = 1;
    sparks->SetProperty(NODE_PROP_EMITTER_MESH, &mesh);
    const ParticleInstance* instance = particles.GetInstance(sparks);
    ASSERT_NE(instance, nullptr);
    // The unit's three meshes: the skinned strip, the rigid quad the node asked for, the locator.
    ASSERT_EQ(instance->m_meshes.size(), 3u);
    EXPECT_EQ(instance->m_currentMesh, 1);
    const ParticleEmitterMesh& quad = instance->m_meshes[1];
    // The quad has four vertices and six indexes, hence two faces.
    ASSERT_EQ(quad.pointCount, 4);
    EXPECT_EQ(quad.faceCount, 2);
    // The rigid quad in the space of its node "lower" (at x = 2), placed by the pose matrix.
    EXPECT_FLOAT_EQ(quad.points[1].position.x, 0.4f);
    EXPECT_FLOAT_EQ(quad.points[2].position.y, 0.1f);
    EXPECT_NE(quad.transform, nullptr);
    // The strip has four columns of two vertices. The second of each column has v = 1, so point 3,
    // the second of column 1, tells that the texture coordinates came along.
    EXPECT_EQ(instance->m_meshes[0].pointCount, 8);
    EXPECT_FLOAT_EQ(instance->m_meshes[0].points[3].v, 1.0f);
    // Asking again on an update gives everything back as well.
    DataServerUpdate update{sparks, 30};
    EXPECT_EQ(particles.UpdateItem(effect, &update), 1);
    // The instance is fetched anew after the update; the three meshes are there again although
    // their source blocks have been returned.
    EXPECT_EQ(particles.GetInstance(sparks)->m_meshes.size(), 3u);
    EXPECT_TRUE(g_meshBlocks.empty());
  }
  EXPECT_TRUE(g_meshBlocks.empty());
}

// The engine services the client answers from the animated-model server: an unknown model,
// an unknown action and an action without a key frame have no key time (-1).
TEST_F(SceneRecords, ActionTimesTheClientAsksOfTheAnimatedModelServer) {
  sam::Model arm = sam_test::Arm();
  // Six frames of 50 ms. The attack frame 2 falls at 2 x 50 ms = 0.1 s, and the duration spans the
  // five steps between the frames, 0.25 s.
  arm.animations.push_back(sam_test::Still(arm, "ATTACK1", 6, 50));
  const std::string path = WriteModel(arm, "arm.sam");
  m_dir.Write("animated.xml", "<AnimatedModels><model id=\"Arm\" file=\"" + path +
                                  "\"><action name=\"ATTACK1\" startAttackFrame=\"2\"/></model>"
                                  "<model id=\"Plain\" file=\"" + path + "\"/></AnimatedModels>\n");
  AnimatedModelsServer animated;
  const CStr source(("file:" + m_dir.File("animated.xml")).c_str());
  // Both models come from one list and share one file. "Plain" has the animation but no action
  // entry, and so no key frame.
  std::vector<DataServerPendingItem> entries = {{CStr("Arm"), source, 0}, {CStr("Plain"), source, 0}};
  animated.Load(entries);
  ASSERT_EQ(animated.GetItemCount(), 2);
  const SlotServer slot(SERVER_ANIMATED_MODELS, &animated);
  Client client(nullptr);
  const int32_t attack = 4;
  // Model numbers are 0x2000 plus the item: 0x2000 is "Arm", 0x2001 is "Plain", and 0x2005 lies
  // beyond the two items.
  EXPECT_FLOAT_EQ(client.GetActionKeyTime(0x2000, attack), 0.1f);
  EXPECT_FLOAT_EQ(client.GetActionDuration(0x2000, attack), 0.25f);
  EXPECT_FLOAT_EQ(client.GetActionKeyTime(0x2001, attack), -1.0f);
  EXPECT_FLOAT_EQ(client.GetActionKeyTime(0x2005, attack), -1.0f);
  EXPECT_FLOAT_EQ(client.GetActionKeyTime(0x2000, 99), -1.0f);
  // An unknown model has the duration 0, unlike the key time, where -1 marks a missing value.
  EXPECT_FLOAT_EQ(client.GetActionDuration(0x2005, attack), 0.0f);
}

}  // namespace
