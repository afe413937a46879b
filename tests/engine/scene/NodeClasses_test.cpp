// The per-frame work, drawing and properties of the node classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "engine/scene/NodeAnimatedModel.h"
#include "engine/scene/NodeLines.h"
#include "engine/scene/NodeLoadpoint.h"
#include "engine/scene/NodeParticles.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/NodeSoundSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "support/EngineTest.h"

using scene_tests::SceneTest;
using testing_support::LogCapture;

namespace {

using NodeClasses = SceneTest;

// Sets up single nodes, calls their Update, Render, property or transform methods, and checks the
// node's fields together with what the test servers recorded. Those servers keep counts of
// attached nodes and lists of render and update calls, so a test can tell a call that reached the
// server from one the node stopped itself. Value tables drive the light flicker, sprite phase and
// animation step tests. The last test makes the classes by name through the kernel instead of
// constructing them.
struct FlickerCase {
  const char* pattern;
  int32_t now;
  float radius;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlickerCase; failures then show pattern and time.
void PrintTo(const FlickerCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" at " << c.now; }

class LightFlicker : public SceneTest, public ::testing::WithParamInterface<FlickerCase> {};

// Every 50 ms selects the next letter, wrapping at the end, and each letter after a takes 0.04 off
// the full radius. For az at 1050, 1050 / 50 = 21 lands on z: 8 * (1 - 25 * 0.04) = 0. For afk at
// 110, index 2 is k: 8 * 0.6 = 4.8. An empty pattern keeps the full radius.
TEST_P(LightFlicker, RadiusFollowsThePatternLetterOfTheTime) {
  const FlickerCase& c = GetParam();
  NodePointLightSource light;
  light.m_radius = 8.0f;
  light.SetPattern(c.pattern);
  EXPECT_EQ(light.Update(0, c.now), 1);
  EXPECT_FLOAT_EQ(light.m_currentRadius, c.radius);
  EXPECT_EQ(light.m_nextUpdate, c.now + 50);
}

INSTANTIATE_TEST_SUITE_P(
    Times, LightFlicker,
    ::testing::Values(FlickerCase{"az", 0, 8.0f}, FlickerCase{"az", 49, 8.0f}, FlickerCase{"az", 50, 0.0f},
                      FlickerCase{"az", 99, 0.0f}, FlickerCase{"az", 100, 8.0f}, FlickerCase{"az", 1050, 0.0f},
                      FlickerCase{"", 50, 8.0f}, FlickerCase{"", 12345, 8.0f}, FlickerCase{"afk", 110, 8.0f * (1.0f - 10 * 0.04f)},
                      FlickerCase{"az", -70, 8.0f}));

TEST_F(NodeClasses, LightPatternLetterOutsideTheAlphabetIsReportedOnce) {
  NodePointLightSource light;
  light.m_name = "torch";
  light.m_radius = 10.0f;
  // The brace comes right after z in ASCII, 26 places past a, so the formula drops below zero: 10
  // * (1 - 1.04) = -0.4. With one letter in the pattern, both updates meet it.
  light.SetPattern("{");
  LogCapture log;
  light.Update(0, 0);
  light.Update(0, 50);
  EXPECT_FLOAT_EQ(light.m_currentRadius, 10.0f * (1.0f - 26 * 0.04f));
  int reports = 0;
  for (const std::string& line : log.Messages()) {
    if (line.find("m_brightness[curFrame] >= 'a' && m_brightness[curFrame] <= 'z'") != std::string::npos) ++reports;
  }
  EXPECT_EQ(reports, 1);
}

// Reading the pattern used to copy it into whatever buffer the caller pointed at, however long
// the pattern was. Now the property hands out the node's own text, and copies are bounded.
TEST_F(NodeClasses, LightPatternIsHandedOutNotCopiedIntoTheCallersBuffer) {
  NodePointLightSource light;
  const std::string pattern(300, 'm');
  EXPECT_EQ(light.SetProperty(NODE_PROP_LIGHT_PATTERN, pattern.c_str()), 1);
  const char* text = nullptr;
  EXPECT_EQ(light.GetProperty(NODE_PROP_LIGHT_PATTERN, &text), 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), pattern);

  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  // The capacity of 5 leaves room for 4 letters and the terminator, while the result is the full
  // length, 300, so a caller can tell that the text was cut. The buffer is larger than the stated
  // capacity to make an overrun visible.
  EXPECT_EQ(light.CopyPattern(buffer, 5), 300);
  EXPECT_STREQ(buffer, "mmmm");
  EXPECT_EQ(buffer[5], 'x') << "nothing written past the capacity";
}

TEST_F(NodeClasses, LightDrawsLoweredByItsRadiusAndBoxesItsRadius) {
  NodePointLightSource light;
  EXPECT_EQ(light.Render(0, nullptr, nullptr, nullptr), 0) << "no item, nothing drawn";
  light.UpdateTransform(true, true);
  EXPECT_EQ(light.m_localBox.max.x, 0.0f);
  light.m_item = 1;
  // The item is written straight into the field, so the test marks the bounds itself to have the
  // box made again. The first transform update had left it empty, with no item set.
  light.m_boundsDirty = 1;
  light.UpdateTransform(true, true);
  EXPECT_FLOAT_EQ(light.m_localBox.max.z, 10.0f);
  EXPECT_EQ(light.Render(0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Server(SERVER_LIGHTS).m_renders, std::vector<int>{1});
}

TEST_F(NodeClasses, LightJoinsAndLeavesItsServer) {
  {
    // The clone attaches itself as well, giving 2. The inner scope destroys both nodes before the
    // count is read again, so a destructor that failed to detach would show.
    NodePointLightSource light;
    std::unique_ptr<Object> copy(light.Clone());
    EXPECT_EQ(Server(SERVER_LIGHTS).m_attached, 2);
  }
  EXPECT_EQ(Server(SERVER_LIGHTS).m_attached, 0);
}

struct PhaseCase {
  const char* label;
  int32_t cycle;
  int32_t looped;
  uint32_t now;
  float phase;
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.label; }

class SpritePhase : public SceneTest, public ::testing::WithParamInterface<PhaseCase> {};

// With no start time set, the phase is the time divided by the cycle: 2500 / 1000 = 2.5 when
// looped, held at 1 when not.
TEST_P(SpritePhase, RunsOverCyclesFromItsStart) {
  const PhaseCase& c = GetParam();
  NodeSprite sprite;
  sprite.m_cycle = c.cycle;
  sprite.m_looped = c.looped;
  EXPECT_FLOAT_EQ(sprite.Phase(c.now), c.phase);
}

// A cycle of 0 used to divide by zero; it counts as 1 ms.
INSTANTIATE_TEST_SUITE_P(Cases, SpritePhase,
                         ::testing::Values(PhaseCase{"NotLoopedStopsAtOne", 1000, 0, 2500, 1.0f},
                                           PhaseCase{"LoopedGoesOn", 1000, 1, 2500, 2.5f},
                                           PhaseCase{"ZeroCycleIsOneMs", 0, 1, 2, 2.0f},
                                           PhaseCase{"NegativeCycleIsOneMs", -5, 1, 3, 3.0f}),
                         [](const ::testing::TestParamInfo<PhaseCase>& info) { return std::string(info.param.label); });

// A quarter of the 2000 ms period gives a quarter turn, pi / 2. With period 0 the angle comes from
// the quaternion, here also a quarter turn about z; fabs leaves its sign open.
TEST_F(NodeClasses, SpriteTurnsAtItsPeriodOrTakesTheNodesRotation) {
  NodeSprite sprite;
  sprite.m_rotationPeriod = 2000;
  EXPECT_FLOAT_EQ(sprite.Angle(500), 1.5707964f);
  sprite.m_rotationPeriod = 0;
  EXPECT_FLOAT_EQ(sprite.Angle(500), 0.0f);
  sprite.m_rotation = Quaternion{0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
  EXPECT_NEAR(std::fabs(sprite.Angle(500)), 1.5707964f, 1e-5f);
}

TEST_F(NodeClasses, LinesColourPropertyReachesTheDrawing) {
  NodeLines lines;
  const int32_t colour = 0x11223344;
  EXPECT_EQ(lines.SetProperty(NODE_PROP_LINES_COLOR, &colour), 1);
  EXPECT_EQ(lines.m_color, 0x11223344u);
  NodePropertySet ids;
  lines.EnumProperties(&ids);
  EXPECT_TRUE(ids.count(NODE_PROP_LINES_SIZE));
  EXPECT_FALSE(ids.count(NODE_PROP_ITEM));
  lines.UpdateTransform(true, true);
  EXPECT_FLOAT_EQ(lines.m_localBox.max.x, 5.0f);
}

TEST_F(NodeClasses, LoadPointUnderAParentWithoutItemSitsAtItsOrigin) {
  Node parent;
  NodeLoadpoint* point = Add<NodeLoadpoint>(&parent, "hand");
  point->m_item = 2;
  // Origin and scale start at odd values so that the reset to 0 and 1 is visible; a plain Node as
  // parent has no item to take a transform from.
  point->m_origin = CVector(4, 4, 4);
  point->m_scale = CVector(3, 3, 3);
  EXPECT_EQ(point->Update(0, 0), 1);
  EXPECT_FLOAT_EQ(point->m_origin.x, 0.0f);
  EXPECT_FLOAT_EQ(point->m_scale.y, 1.0f);
  EXPECT_TRUE(point->m_rotation.IsIdentity());
  EXPECT_EQ(point->m_saved, 0);
}

TEST_F(NodeClasses, LoadPointTakesTheTransformTheParentsServerKnows) {
  NodeStaticModel parent;
  parent.m_item = 0;
  NodeLoadpoint* point = Add<NodeLoadpoint>(&parent, "hand");
  point->m_item = 2;
  point->m_followsTerrain = 1;
  // The 7 and 2 come from the test server, which is asked because the parent has an item. Taking
  // over the transform also clears the terrain flag and marks all three transform parts dirty.
  point->Update(0, 0);
  EXPECT_FLOAT_EQ(point->m_origin.x, 7.0f);
  EXPECT_FLOAT_EQ(point->m_origin.z, 2.0f);
  EXPECT_EQ(point->m_followsTerrain, 0);
  EXPECT_EQ(point->m_dirty, NODE_DIRTY_SCALE | NODE_DIRTY_ORIGIN | NODE_DIRTY_ROTATION);
}

struct StepCase {
  float screen;
  float radius;
  int32_t step;
};

class AnimationStep : public ::testing::TestWithParam<StepCase> {};

// At radius 10 the step grows from 1 to 2, 4 and 10 as the screen size falls through 20, 12, 6 and
// 3. The radius counts too: size 3 with radius 5 still gives 1.
TEST_P(AnimationStep, SmallerOnScreenAnimatesLessOften) {
  EXPECT_EQ(NodeAnimatedModel::AnimationStep(GetParam().screen, GetParam().radius), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnimationStep,
                         ::testing::Values(StepCase{12.0f, 10.0f, 2}, StepCase{3.0f, 10.0f, 10},
                                           StepCase{20.0f, 10.0f, 1}, StepCase{6.0f, 10.0f, 4},
                                           StepCase{3.0f, 5.0f, 1}, StepCase{16.0f, 7.5f, 2}));

TEST_F(NodeClasses, AnimatedModelStepsOnlyAfterBeingDrawnAndPassesElapsedTime) {
  NodeAnimatedModel model;
  model.m_item = 0;
  SetFrame(10);
  EXPECT_EQ(model.Update(100, 1000), 0) << "not drawn last frame";
  model.m_lastQueuedFrame = 9;
  EXPECT_EQ(model.Update(100, 1000), 1);
  SetFrame(11);
  model.m_lastQueuedFrame = 10;
  // The server must get the time since the last step, 1040 - 1000 = 40, and not the 30 passed in,
  // so that frames without a step are not lost to the animation.
  EXPECT_EQ(model.Update(30, 1040), 1);
  const std::vector<std::pair<int, int>> expected = {{0, 100}, {0, 40}};
  EXPECT_EQ(Server(SERVER_ANIMATED_MODELS).m_updates, expected);
}

TEST_F(NodeClasses, ParticlesCopyWithoutTheirEmitterMesh) {
  NodeParticles particles;
  const int32_t mesh = 4;
  EXPECT_EQ(particles.SetProperty(NODE_PROP_EMITTER_MESH, &mesh), 1);
  std::unique_ptr<NodeParticles> copy(static_cast<NodeParticles*>(particles.Clone()));
  EXPECT_EQ(copy->m_emitterMesh, -1);
  EXPECT_EQ(Server(SERVER_PARTICLES).m_attached, 2);
}

TEST_F(NodeClasses, StaticModelWithoutItemLogsItsSnapshot) {
  NodeStaticModel model;
  model.m_name = "ruin";
  LogCapture log;
  const uint8_t marker = 55;
  FootprintSnapshotQuery snapshot{&marker};
  // Without an item the query still returns 1 and keeps its pointer; the marker only serves as an
  // address to compare.
  EXPECT_EQ(model.GetProperty(ITEM_PROP_SNAPSHOT, &snapshot), 1);
  EXPECT_EQ(snapshot.snapshot, &marker);
  EXPECT_TRUE(log.Contains("Error in snapshot, no model found:ruin"));
  EXPECT_EQ(model.Render(0, nullptr, nullptr, nullptr), 0);
}

TEST_F(NodeClasses, SoundItemChangeRemakesTheServersData) {
  NodeSoundSource sound;
  EXPECT_EQ(Server(SERVER_SOUNDS).m_attached, 1);
  const int32_t item = 2;
  EXPECT_EQ(sound.SetProperty(NODE_PROP_ITEM, &item), 1);
  EXPECT_EQ(sound.m_item, 2);
  // The count is still 1 after the change: had the old registration been left beside the new one,
  // it would be 2.
  EXPECT_EQ(Server(SERVER_SOUNDS).m_attached, 1);
  EXPECT_EQ(sound.Render(0, nullptr, nullptr, nullptr), 1);
}

}  // namespace

namespace {

// The application's node and landscape classes are made by name from data, each under Node.
TEST_F(NodeClasses, EverySceneClassIsMadeByNameUnderNode) {
  for (const char* name : {"NodeStaticModel", "NodeAnimatedModel", "NodeSprite", "NodeLines", "NodeParticles",
                           "NodeSoundSource", "NodeLoadpoint", "NodePointLightSource", "Landscape"}) {
    // Adds the class name to failures inside the loop. A class that cannot be made ends the whole
    // test at the ASSERT, before later names are tried.
    SCOPED_TRACE(name);
    std::unique_ptr<Object> made(g_Kernel->New(name));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), name);
    EXPECT_EQ(made->GetClass()->m_fnGetParent(), Node::GetClassRecord());
  }
}

}  // namespace
