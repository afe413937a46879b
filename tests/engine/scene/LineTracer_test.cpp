// Line tracing through the scene grid and rectangle selection, over a flat landscape of 8 x 8
// cells and static models with boxes from the test server.

#include "engine/scene/LineTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "SceneTestSupport.h"
#include "StubTraceScene.h"
#include "core/EngineCfg.h"
#include "engine/scene/GridSceneContext.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/SceneGraph.h"
#include "engine/scene/TraceClip.h"
#include "engine/scene/vokLevel.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using scene_tests::SceneTest;

// Places static models over flat ground, sends segments or a rectangle through LineTracer, and
// compares the returned node and hit point with values worked out from the model's box. The tracer
// works on the grid, the landscape and the per-class node lists of the stub scene, so a model must
// be in the grid, or in such a list, before it can be found. The filter cases vary two client
// properties of one model. The last three tests call the clipping and line-walking helpers
// directly, without a scene.
constexpr int32_t kPropKind = 0x1101;
constexpr int32_t kPropModelFlags = 0x1106;

class LineTracerTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The fog guard sits in an optional so that it starts after the base SetUp and ends before the
    // base TearDown; a plain member would exist before the one and outlive the other.
    m_fogOff.emplace();
    SetSceneContext(&m_context);
    m_grid.SetLevelSize(8);
    m_land.SetLevel(&m_level);
    m_land.AllocateMaps(8);
    // A model 20 wide and 40 high standing on its origin.
    Server(SERVER_STATIC_MODELS).m_boxes[0] = BBox{CVector(-10, -10, 0), CVector(10, 10, 40)};
  }
  void TearDown() override {
    m_grid.Clear();
    SetSceneContext(nullptr);
    m_fogOff.reset();
    SceneTest::TearDown();
  }

  NodeStaticModel* AddModel(const char* name, CVector origin) {
    NodeStaticModel* node = Add<NodeStaticModel>(&m_grid.Root(), name);
    // Item 0 picks the box SetUp put in m_boxes[0], so a model at (500, 500, 0) spans 490 to 510
    // on x and y.
    node->m_item = 0;
    node->m_origin = origin;
    node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
    // Transforms are updated before the node joins the grid, so the grid receives it with its
    // world place already at the new origin.
    m_grid.Root().UpdateTransform(true, false);
    m_grid.Add(node);
    return node;
  }
  // Limits a trace to static models. The other sets used here are {nullptr}, which lets models and
  // terrain through, and the empty set, which finds nothing.
  static TraceClassSet Models() { return {NodeStaticModel::GetClassRecord()}; }

  std::optional<scene_tests::FogOfWarOff> m_fogOff;
  SceneGraph m_grid;
  GridSceneContext m_context{m_grid};
  vokLevel m_level;
  Landscape m_land;
  scene_tests::StubTraceScene m_scene{m_grid, &m_land};
  LineTracer m_tracer{m_scene};
};

TEST_F(LineTracerTest, TraceOntoAStaticModelGivesTheModelAndThePointOnItsTop) {
  NodeStaticModel* model = AddModel("house", CVector(500, 500, 0));
  CVector hit;
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(500, 500, 300), CVector(500, 500, -10), {nullptr}, TRACE_ALL, true), model);
  EXPECT_NEAR(hit.x, 500.0f, 0.01f);
  EXPECT_NEAR(hit.y, 500.0f, 0.01f);
  EXPECT_NEAR(hit.z, 40.0f, 0.01f);
}

TEST_F(LineTracerTest, TerrainHitGivesTheLandscape) {
  AddModel("house", CVector(500, 500, 0));
  CVector hit;
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(100, 100, 300), CVector(100, 100, -10), {nullptr}, TRACE_ALL, true),
            &m_land);
  EXPECT_NEAR(hit.z, 0.0f, 0.01f);
  // Only the models asked for: the terrain is not tested.
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(100, 100, 300), CVector(100, 100, -10), Models(), TRACE_ALL, true),
            nullptr);
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(100, 100, 300), CVector(100, 100, -10), {}, TRACE_ALL, true), nullptr);
}

// The segment ends at z 100, above the box top at 40, though its extension would hit. A miss
// leaves the caller's point untouched, hence the start value of 7.
TEST_F(LineTracerTest, HitsBeyondTheSegmentCountForNothing) {
  AddModel("house", CVector(500, 500, 0));
  CVector hit(7, 7, 7);
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(500, 500, 300), CVector(500, 500, 100), {nullptr}, TRACE_ALL, true),
            nullptr);
  EXPECT_FLOAT_EQ(hit.x, 7.0f);
}

// The near box begins at 1500 - 10 = 1490, which is the expected x. The far model lies on the same
// line, so returning any hit but the nearest would fail.
TEST_F(LineTracerTest, WalkGoesOnThroughEmptyCellsToTheFirstHit) {
  NodeStaticModel* near = AddModel("near", CVector(1500, 500, 0));
  AddModel("far", CVector(2200, 500, 0));
  CVector hit;
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(10, 500, 20), CVector(2500, 500, 20), Models(), TRACE_ALL, true), near);
  EXPECT_NEAR(hit.x, 1490.0f, 0.01f);
  EXPECT_NEAR(hit.z, 20.0f, 0.01f);
}

TEST_F(LineTracerTest, SegmentOutsideTheLevelTracesNothingWithoutALogLine) {
  AddModel("house", CVector(500, 500, 0));
  testing_support::LogCapture log;
  CVector hit;
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(-500, 500, 20), CVector(-10, 500, 20), {nullptr}, TRACE_ALL, true),
            nullptr);
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(500, 500, 3000), CVector(600, 500, 2500), {nullptr}, TRACE_ALL, true),
            nullptr);
  EXPECT_TRUE(log.Messages().empty());
}

// Range comparisons with NaN are false, so such a start needs a check of its own. The matched text
// has x0 as the lowest int32, the integer the NaN ends up as, and stops before y0's value.
TEST_F(LineTracerTest, NonFiniteStartLogsTheErrorLineAndTracesNothing) {
  AddModel("house", CVector(500, 500, 0));
  testing_support::LogCapture log;
  CVector hit;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(nan, 500, 300), CVector(500, 500, -10), {nullptr}, TRACE_ALL, true),
            nullptr);
  EXPECT_TRUE(log.Contains("TRACELINE ERROR: x0 = -2147483648 y0 = "));
}

TEST_F(LineTracerTest, UnseenNodesAreSkippedUnderFogOfWar) {
  AddModel("house", CVector(500, 500, 0));
  g_Kernel->GetEngineCfg().m_FogOfWar.SetInt(1);
  CVector hit;
  EXPECT_EQ(m_tracer.TraceLine(hit, CVector(500, 500, 300), CVector(500, 500, 100), Models(), TRACE_ALL, true),
            nullptr);
  m_land.RevealFogOfWar(25, 25, 4);
  // With the fog setting at 1, the reveal has to come before this trace, which runs down to z 0
  // and so crosses the box top at 40.
  EXPECT_NE(m_tracer.TraceLine(hit, CVector(500, 500, 300), CVector(500, 500, 0), Models(), TRACE_ALL, true),
            nullptr);
}

struct FilterCase {
  const char* name;
  int32_t mode;
  bool flag;
  int32_t kind;
  int32_t modelFlags;
  bool traced;
};

class TraceFilters : public LineTracerTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TraceFilters, ClientPropertiesSelectTheNodesEachModeSees) {
  const FilterCase& c = GetParam();
  NodeStaticModel* model = AddModel("unit", CVector(500, 500, 0));
  model->SetProperty(kPropKind, &c.kind);
  model->SetProperty(kPropModelFlags, &c.modelFlags);
  CVector hit;
  Node* found = m_tracer.TraceLine(hit, CVector(500, 500, 300), CVector(500, 500, 0), Models(), c.mode, c.flag);
  EXPECT_EQ(found == model, c.traced);
}

// TRACE_ALL without the flag refuses kind 0 but takes kind 1, even with model flags 5. For kind 1,
// TRACE_UNFLAGGED takes model flags 0 and refuses 5, while TRACE_FLAGGED takes 3 and refuses 0.
// TRACE_KINDED refuses kind -1. Kind 8 gets through TRACE_UNFLAGGED despite model flags 5.
INSTANTIATE_TEST_SUITE_P(
    Modes, TraceFilters,
    ::testing::Values(FilterCase{"AllWithFlag", TRACE_ALL, true, -1, 0, true},
                      FilterCase{"AllWithoutFlagNeedsKind1", TRACE_ALL, false, 0, 0, false},
                      FilterCase{"AllWithoutFlagKind1", TRACE_ALL, false, 1, 5, true},
                      FilterCase{"Kind8PassesEveryFilter", TRACE_UNFLAGGED, false, 8, 5, true},
                      FilterCase{"UnflaggedSkipsFlagged", TRACE_UNFLAGGED, true, 1, 5, false},
                      FilterCase{"UnflaggedTakesUnflagged", TRACE_UNFLAGGED, true, 1, 0, true},
                      FilterCase{"FlaggedSkipsUnflagged", TRACE_FLAGGED, true, 1, 0, false},
                      FilterCase{"FlaggedTakesFlagged", TRACE_FLAGGED, true, 1, 3, true},
                      FilterCase{"KindedSkipsNoKind", TRACE_KINDED, true, -1, 0, false},
                      FilterCase{"KindedTakesAnyKind", TRACE_KINDED, true, 4, 0, true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(LineTracerTest, SelectInRectTakesTheNodesProjectedInsideIt) {
  Node* a = AddModel("a", CVector(100, 100, 0));
  Node* b = AddModel("b", CVector(300, 250, 0));
  Node* outside = AddModel("outside", CVector(600, 100, 0));
  const int32_t layer = NodeStaticModel::GetClassRecord()->m_index;
  m_scene.m_lists[layer] = {a, b, outside};
  FakeRenderer renderer;
  NodeSet selected;
  // The recording renderer projects a point onto its own x and y; the corners in any order.
  EXPECT_EQ(m_tracer.SelectInRect(selected, CVector2(400, 300), CVector2(50, 50), Models(), renderer), 1);
  EXPECT_EQ(selected, (NodeSet{a, b}));
  // Nodes already selected stay; classes not asked for are not looked at.
  EXPECT_EQ(m_tracer.SelectInRect(selected, CVector2(0, 0), CVector2(1, 1), {Landscape::GetClassRecord()}, renderer),
            1);
  EXPECT_EQ(selected.size(), 2u);
}

TEST(TraceClip, PolygonClippingNeverWritesPastItsRoom) {
  // A zig-zag of 32 points, each edge crossing the plane x = 0: 16 kept points and 32
  // crossings would need 48 places.
  CVector points[kMaxClipPoints];
  for (int i = 0; i < kMaxClipPoints; ++i) points[i] = CVector(i % 2 ? 5.0f : -5.0f, static_cast<float>(i), 0.0f);
  // Clips in place and keeps the side where x is at most 0, here the even points at -5; the
  // returned count stops at the array's size.
  const int32_t count = ClipPolygonToPlane(points, kMaxClipPoints, ClipPlane{CVector(1, 0, 0), 0.0f});
  EXPECT_EQ(count, kMaxClipPoints);
  for (int i = 0; i < count; ++i) EXPECT_LE(points[i].x, 0.1f);
}

// Only the end outside the box moves, and the ends are not swapped: the start at x -50 goes to 1,
// the end at z 90 to 50. A segment 0.05 outside a face still counts as touching; one 0.5 outside
// does not.
TEST(TraceClip, SegmentKeepsItsDirectionAndGrazingSegmentsRemain) {
  const BBox box{CVector(1, 1, 0), CVector(100, 100, 50)};
  CVector inward[2] = {CVector(-50, 50, 10), CVector(50, 50, 10)};
  ASSERT_TRUE(ClipSegmentToBox(inward, box));
  EXPECT_NEAR(inward[0].x, 1.0f, 1e-4f);
  EXPECT_NEAR(inward[1].x, 50.0f, 1e-4f);
  CVector outward[2] = {CVector(50, 50, 10), CVector(50, 50, 90)};
  ASSERT_TRUE(ClipSegmentToBox(outward, box));
  EXPECT_NEAR(outward[0].z, 10.0f, 1e-4f);
  EXPECT_NEAR(outward[1].z, 50.0f, 1e-4f);
  CVector grazing[2] = {CVector(0.95f, 10, 10), CVector(0.95f, 90, 10)};
  EXPECT_TRUE(ClipSegmentToBox(grazing, box));
  CVector away[2] = {CVector(0.5f, 10, 10), CVector(0.5f, 90, 10)};
  EXPECT_FALSE(ClipSegmentToBox(away, box));
}

// From (3, 1) to (-2, 4) is 5 steps on x and 3 on y, so the longer axis gives 5 + 1 = 6 points,
// both ends included, with x falling by one each time.
TEST(TraceClip, LineWalkerGivesEveryPointFromTheStart) {
  LineWalker walker(3, 1, -2, 4);
  std::vector<std::pair<int32_t, int32_t>> points;
  int32_t x = 0, y = 0;
  while (walker.Next(x, y)) points.emplace_back(x, y);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points.front(), std::make_pair(3, 1));
  EXPECT_EQ(points.back(), std::make_pair(-2, 4));
  for (size_t i = 1; i < points.size(); ++i) EXPECT_EQ(points[i].first, points[i - 1].first - 1);
}

}  // namespace
