// The particles server: effects from the effects file or, without a usable one, from the PS
// files of the server list; per-node instances stepped and drawn.

#include "engine/items/ParticlesServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "support/EngineTest.h"

namespace {

using particle_tests::ParticleTestHost;
using particle_tests::PsDocument;
using particle_tests::PsParts;
using particle_tests::ServeFiles;

// Starts from a default definition and changes only the trail type and the radius, so a test can
// tell by these two fields which record an item came from.
std::string Record(const char* name, int32_t trailType, float radius = 5.0f) {
  ParticleSystem definition;
  definition.m_trailType = trailType;
  definition.m_radius = radius;
  return WriteEffectsRecord(name, definition);
}

// Builds a load list of one entry. The "file:" protocol is put in front here, so callers pass the
// bare path.
std::vector<DataServerPendingItem> Pending(const char* name, const char* file) {
  return {DataServerPendingItem{CStr(name), CStr("file:") + file, 0}};
}

class ParticlesServerTest : public ::testing::Test {
 protected:
  // The fixture builds the host before a test body runs and destroys it after the body's locals,
  // so a server made in a test has a registered host from its constructor to its destructor.
  ParticleTestHost m_host;
};

// The load list names one effect whose PS file is not served, yet both records of the effects file
// become items, in file order: PS_FIRE is 0 and PS_RAIN_MAIN is 1. The lookup by name ignores
// case.
TEST_F(ParticlesServerTest, TheEffectsFileGivesEveryEffectEvenWithoutItsPsFile) {
  ServeFiles({{"data/models/effects.bps",
               WriteEffectsFile({Record("PS_FIRE", PDM_FACING_QUADS), Record("PS_RAIN_MAIN", PDM_LINES)})}});
  ParticlesServer server;
  EXPECT_EQ(m_host.m_profilers, std::vector<std::string>{"particles"});
  testing_support::LogCapture log;
  std::vector<DataServerPendingItem> pending = Pending("PS_RAIN_MAIN", "data\\models\\effects\\rain.xml");
  server.Load(pending);
  EXPECT_TRUE(server.PrecompiledLoaded());
  ASSERT_EQ(server.GetItemCount(), 2);
  const int rain = server.GetItemByName("ps_rain_main");
  ASSERT_EQ(rain, 1);
  EXPECT_EQ(server.GetDefinition(rain)->m_trailType, PDM_LINES);
  // A PS file that cannot be read leaves a line in the log, so an empty log shows that the absent
  // rain.xml was not tried.
  EXPECT_TRUE(log.Lines().empty());
  // Loaded once, an empty list reads nothing again.
  ServeFiles({});
  // The pack is empty by now, so the two items can only be those of the first load.
  std::vector<DataServerPendingItem> none;
  server.Load(none);
  EXPECT_EQ(server.GetItemCount(), 2);
}

// The second PS_TWICE is dropped without leaving a hole in the numbering: PS_AFTER, the third
// record, becomes item 1. The radii 1, 2 and 3 tell which records survived.
TEST_F(ParticlesServerTest, OfTwoSystemsOfOneNameTheFirstWins) {
  ServeFiles({{"data/models/effects.bps",
               WriteEffectsFile({Record("PS_TWICE", PDM_STRIPS, 1.0f), Record("PS_TWICE", PDM_LINES, 2.0f),
                                 Record("PS_AFTER", PDM_TRAILS, 3.0f)})}});
  ParticlesServer server;
  std::vector<DataServerPendingItem> none;
  server.Load(none);
  ASSERT_EQ(server.GetItemCount(), 2);
  EXPECT_EQ(server.GetDefinition(0)->m_trailType, PDM_STRIPS);
  EXPECT_EQ(server.GetDefinition(0)->m_radius, 1.0f);
  EXPECT_EQ(server.GetDefinition(1)->m_radius, 3.0f);
}

TEST_F(ParticlesServerTest, AnEffectsFileThatDoesNotAddUpIsRefusedAndThePsFilesAreRead) {
  std::string broken = WriteEffectsFile({Record("PS_FIRE", PDM_FACING_QUADS)});
  // One byte less is enough for the whole file to be refused; its one record is not taken over in
  // part.
  broken.resize(broken.size() - 1);
  PsParts parts;
  // This trail type differs from the PDM_FACING_QUADS of the broken record, so the PDM_LINES
  // checked below can only come from fire.xml.
  parts.render = "ScaleParts=\"1\" TrailType=\"12\"";
  ServeFiles({{"data/models/effects.bps", broken}, {"fire.xml", PsDocument(parts)}});
  ParticlesServer server;
  testing_support::LogCapture log;
  std::vector<DataServerPendingItem> pending = Pending("PS_FIRE", "fire.xml");
  // An entry whose file is not in the pack is logged and skipped. It takes no item number, so the
  // count stays at 1.
  pending.push_back(DataServerPendingItem{CStr("PS_GONE"), CStr("file:gone.xml"), 0});
  server.Load(pending);
  EXPECT_FALSE(server.PrecompiledLoaded());
  ASSERT_EQ(server.GetItemCount(), 1);
  EXPECT_EQ(server.GetDefinition(0)->m_trailType, PDM_LINES);
  EXPECT_TRUE(log.Contains("DataServer: cannot read data\\models\\effects.bps ("));
  EXPECT_TRUE(log.Contains("Cannot read psys: gone.xml"));
  EXPECT_TRUE(log.Contains("DataServer: cannot read file:gone.xml id = PS_GONE"));
}

// The protocol in front of the colon decides: "new:" makes an item with default values, such as a
// trail length of 15, while an unknown protocol gives -1 and adds nothing. Done empties the list.
TEST_F(ParticlesServerTest, NewItemsAndOtherProtocols) {
  ServeFiles({});
  ParticlesServer server;
  testing_support::LogCapture log;
  EXPECT_EQ(server.AddItem("new:empty", "Empty"), 0);
  EXPECT_EQ(server.AddItem("http:x", "Other"), -1);
  EXPECT_TRUE(log.Contains("protocol is not supported 0"));
  EXPECT_EQ(server.GetDefinition(0)->m_trailLen, 15);
  server.Done();
  EXPECT_EQ(server.GetItemCount(), 0);
}

TEST_F(ParticlesServerTest, EverySystemHasTheSameFixedBox) {
  ServeFiles({});
  ParticlesServer server;
  server.AddItem("new:a", "A");
  server.AddItem("new:b", "B");
  for (int item = 0; item < 2; ++item) {
    // The query carries a pointer to the caller's six floats and the server writes through it. The
    // two ends checked are -40 and 40, the same for both items.
    float box[6] = {};
    ModelBoxQuery query{nullptr, box};
    EXPECT_EQ(server.GetInstanceProperty(item, ITEM_PROP_MODEL_BOX, &query), 1);
    EXPECT_EQ(box[0], -40.0f);
    EXPECT_EQ(box[5], 40.0f);
  }
  // The same call with another property code hands out the item's definition: the argument is then
  // the address of a pointer to fill.
  ParticleSystem* definition = nullptr;
  EXPECT_EQ(server.GetInstanceProperty(1, kParticleDefinitionQuery, &definition), 1);
  EXPECT_EQ(definition, server.GetDefinition(1));
}

TEST_F(ParticlesServerTest, ANodeGetsAnInstanceWithItsIndexBufferUntilItIsDetached) {
  ServeFiles({});
  ParticlesServer server;
  Node node;
  server.AttachNode(&node);
  ParticleInstance* instance = server.GetInstance(&node);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(node.m_generic[NODE_PROP_SERVER_DATA], 1);
  EXPECT_EQ(instance->m_numParticles, 0);
  // Room for 200 particles at six indices for each quad makes the 1200 indices checked below.
  EXPECT_EQ(instance->m_capacity, 200);
  ASSERT_NE(m_host.m_renderer.FindIb(instance->m_ib), nullptr);
  EXPECT_EQ(m_host.m_renderer.FindIb(instance->m_ib)->count, 1200);
  // The handle is copied because the instance is gone after DetachNode, and the test must still
  // ask the renderer whether the buffer was released.
  const rend::IbHandle ib = instance->m_ib;
  server.DetachNode(&node);
  EXPECT_EQ(server.GetInstance(&node), nullptr);
  EXPECT_EQ(m_host.m_renderer.FindIb(ib), nullptr);
  EXPECT_EQ(node.m_generic[NODE_PROP_SERVER_DATA], 0);
}

// The node has no parent and so no unit to lend a mesh. UpdateItem still moves the clock, 100 ms
// making 0.1 s, and RenderItem still returns 1, but no renderer call is made.
TEST_F(ParticlesServerTest, AnEmitterMeshEffectWithoutAUnitIsSteppedButNeverDrawn) {
  ServeFiles({});
  ParticlesServer server;
  const int item = server.AddItem("new:mesh", "Mesh");
  server.GetDefinition(item)->m_trailType = PDM_EMITTER_MESH;
  Node node;
  server.AttachNode(&node);
  server.GetInstance(&node)->m_active = 1;
  DataServerUpdate update{&node, 100};
  EXPECT_EQ(server.UpdateItem(item, &update), 1);
  EXPECT_FLOAT_EQ(server.GetInstance(&node)->m_time, 0.1f);
  // Clears what attaching and updating left in the record, so that the check below sees the calls
  // of RenderItem alone.
  m_host.m_renderer.ClearCalls();
  ParticleRenderRecord record{&node.m_worldMatrix, &node, 0.0f, 0.0f};
  EXPECT_EQ(server.RenderItem(item, &record), 1);
  EXPECT_TRUE(m_host.m_renderer.Calls().empty());
  server.DetachNode(&node);
}

// The depths are counted for each state, so a push without its pop, or a pop too many, shows at
// the end of the batch. The precache code in between returns 0 and must not disturb the balance.
TEST_F(ParticlesServerTest, TheBatchPushesItsStatesAndPopsThem) {
  ServeFiles({});
  ParticlesServer server;
  server.RenderItem(DS_BEGIN_BATCH, nullptr);
  EXPECT_EQ(m_host.m_renderer.StackDepth("Cull"), 1);
  EXPECT_EQ(m_host.m_renderer.StackDepth("Lighting"), 1);
  EXPECT_EQ(server.RenderItem(DS_PRECACHE, nullptr), 0);
  server.RenderItem(DS_END_BATCH, nullptr);
  for (const char* state : {"Cull", "ZbState", "Blend", "Fog", "Lighting"}) {
    EXPECT_EQ(m_host.m_renderer.StackDepth(state), 0) << state;
  }
}

// The setting "weatherdist" places it, kept within 0 to 100; not a number gives the default.
TEST_F(ParticlesServerTest, AWeatherEffectStandsInFrontOfTheCameraAtTheSetDistance) {
  ServeFiles({});
  ParticlesServer server;
  const int item = server.AddItem("new:rain", "Rain");
  server.GetDefinition(item)->m_weather = 1;
  EngineCfg& config = g_Kernel->GetEngineCfg();
  // The configuration belongs to the Kernel and outlives this test, so the old value is kept and
  // put back at the end.
  const float saved = config.m_weatherdist.GetFloat();
  // The view direction through the middle of the screen, half the video width and height. The
  // camera does not move, so one value serves all cases.
  const CVector direction = m_host.m_renderer.Unproject(CVector2(static_cast<float>(config.m_vidWidth.GetInt()) * 0.5f,
                                                                 static_cast<float>(config.m_vidHeight.GetInt()) * 0.5f));
  // Pairs of setting and resulting distance: -3 is raised to 0 and 1e9 cut to 100. Not a number
  // fails every range comparison, so clamping alone would not catch it.
  const std::pair<float, float> cases[] = {{20.0f, 20.0f}, {55.0f, 55.0f}, {-3.0f, 0.0f}, {1e9f, 100.0f},
                                           {std::nanf(""), kDefaultWeatherDistance}};
  for (const auto& [setting, distance] : cases) {
    config.m_weatherdist.SetFloat(setting);
    Node parent;
    Node node;
    // The parent is there to show that moving the effect also marks the node above it as changed.
    parent.AddChild(&node);
    server.AttachNode(&node);
    DataServerUpdate update{&node, 16};
    server.UpdateItem(item, &update);
    const CVector expected = m_host.m_renderer.MatGetOrgInv() + direction * distance;
    EXPECT_FLOAT_EQ(node.m_origin.x, expected.x) << setting;
    EXPECT_FLOAT_EQ(node.m_origin.y, expected.y) << setting;
    EXPECT_FLOAT_EQ(node.m_origin.z, expected.z) << setting;
    EXPECT_NE(node.m_dirty & NODE_DIRTY_ORIGIN, 0);
    EXPECT_EQ(parent.m_changed, 1);
    server.DetachNode(&node);
    // Both nodes live on the stack, so the child is taken out before either is destroyed and the
    // parent keeps no pointer to it.
    parent.RemoveChild(&node);
  }
  // Only EXPECT checks stand between the save and this line, so a failed comparison does not skip
  // the restore.
  config.m_weatherdist.SetFloat(saved);
}

}  // namespace
