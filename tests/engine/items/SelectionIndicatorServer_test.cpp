/*
 * Checks the ground markers drawn as 3D lines around a selected node. A host records each line
 * with its colour and the matrix in force, so the tests compare segments in the node's own frame
 * and look at the renderer calls around them. Heights follow one rule throughout: the ground
 * height under the point, plus 0.5, minus the node's height. The tests go from the item list and
 * the batch states through flat and sloping ground to turned matrices and end with a server that
 * has no host.
 */
#include "engine/items/SelectionIndicatorServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "ItemTestHost.h"

namespace {

using Strings = std::vector<std::string>;
using Line = ItemTestHost::Line;

constexpr float kTolerance = 1e-4f;

void ExpectPoint(const CVector& actual, float x, float y, float z) {
  EXPECT_NEAR(actual.x, x, kTolerance);
  EXPECT_NEAR(actual.y, y, kTolerance);
  EXPECT_NEAR(actual.z, z, kTolerance);
}

// The matrix is a pure translation; tests that need a turned node multiply the rotation in
// afterwards.
SelectionRenderRecord At(float x, float y, float z, int32_t radius) {
  SelectionRenderRecord record;
  record.size = radius;
  record.colour = 0xFF00FF00u;
  record.matrix = CMatrix::Translation(x, y, z);
  return record;
}

class SelectionServerTest : public ::testing::Test {
 protected:
  // Runs after both members are built, so the host is registered before the four shapes are made.
  SelectionServerTest() { m_server.Init(); }

  // The lines of one shape drawn for a node at (100, 200, 4).
  const std::vector<Line>& Draw(int shape, int32_t radius) {
    SelectionRenderRecord record = At(100.0f, 200.0f, 4.0f, radius);
    // The host's list is emptied and returned by reference, so the next Draw overwrites what an
    // earlier call returned. Tests that compare several shapes copy the result.
    m_host.m_lines.clear();
    m_server.RenderItem(shape, &record);
    return m_host.m_lines;
  }

  // Stands before the server so that it is built first and destroyed last.
  ItemTestHost m_host;
  SelectionIndicatorServer m_server;
};

// The list is fixed: AddItem returns 0 and adds nothing, and Done leaves the items in place. A
// second Init therefore doubles the names, and the lookup, which ignores case, still finds the
// first arrow at 3, not the one at 7.
TEST_F(SelectionServerTest, InitMakesTheFourShapesAndASecondInitFourMore) {
  ASSERT_EQ(m_server.GetItemCount(), 4);
  EXPECT_STREQ(m_server.GetItemName(0).c_str(), "LSI_CIRCLE");
  EXPECT_STREQ(m_server.GetItemName(1).c_str(), "LSI_SIGHT");
  EXPECT_STREQ(m_server.GetItemName(2).c_str(), "LSI_FLOWER");
  EXPECT_EQ(m_server.GetItemByName("LSI_ARROW"), 3);
  EXPECT_EQ(m_server.AddItem("file:x", "X"), 0);
  EXPECT_EQ(m_server.GetItemCount(), 4);
  EXPECT_EQ(m_server.Done(), 1);
  EXPECT_EQ(m_server.GetItemCount(), 4);
  m_server.Init();
  EXPECT_EQ(m_server.GetItemCount(), 8);
  EXPECT_EQ(m_server.GetItemByName("lsi_arrow"), 3);
  int32_t word = 7;
  EXPECT_EQ(m_server.GetItemProperty(0, 0, word), 0);
  EXPECT_EQ(m_server.SetItemProperty(0, 0, word), 0);
  EXPECT_TRUE(m_host.m_profilers.empty());
}

// Only the blend state is pushed and popped. The stage states and the texture are set outright,
// and the end of the batch does not put them back.
TEST_F(SelectionServerTest, BatchCodesSetTheLineStatesAndPopTheBlend) {
  EXPECT_EQ(m_server.RenderItem(DS_BEGIN_BATCH, nullptr), 1);
  EXPECT_EQ(CallTexts(m_host.m_renderer),
            (Strings{"SetStageState 0,1,2", "SetStageState 0,2,0", "SetStageState 1,1,0", "SetStageState 1,2,0",
                     "SetTexture 0,-1,-1", "PushBlend 0"}));
  m_host.m_renderer.ClearCalls();
  EXPECT_EQ(m_server.RenderItem(DS_END_BATCH, nullptr), 1);
  EXPECT_EQ(CallTexts(m_host.m_renderer), Strings{"PopBlend"});
  m_host.m_renderer.ClearCalls();
  SelectionRenderRecord record = At(0.0f, 0.0f, 0.0f, 5);
  // The precache code, the first number past the shapes and a null record all return 0 before
  // anything reaches the renderer or the host.
  EXPECT_EQ(m_server.RenderItem(DS_PRECACHE, &record), 0);
  EXPECT_EQ(m_server.RenderItem(LSI_COUNT, &record), 0);
  EXPECT_EQ(m_server.RenderItem(0, nullptr), 0);
  EXPECT_TRUE(m_host.m_renderer.Calls().empty());
  EXPECT_TRUE(m_host.m_lines.empty());
}

struct ShapeCase {
  const char* name;
  int shape;
  std::size_t segments;
};

// GoogleTest finds this function by its name and argument and prints the case by its label instead
// of by its bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class SelectionShapeTest : public SelectionServerTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SelectionShapeTest, DrawsItsSegmentsInsideOneMatrixPush) {
  const ShapeCase& c = GetParam();
  m_host.m_renderer.ClearCalls();
  // This refers to the host's own list, so the count and the colours must be checked before the
  // next Draw refills it.
  const std::vector<Line>& lines = Draw(c.shape, 10);
  EXPECT_EQ(lines.size(), c.segments);
  EXPECT_EQ(CallTexts(m_host.m_renderer), (Strings{"MatPush", "MatPop 1"}));
  for (const Line& line : lines) EXPECT_EQ(line.colour, 0xFF00FF00u);
  // Radius 0: every segment collapses onto the node, half a unit above the ground.
  for (const Line& line : Draw(c.shape, 0)) {
    // No ground is set up here, so its height counts as 0: 0 + 0.5 - 4 = -3.5.
    ExpectPoint(line.from, 0.0f, 0.0f, -3.5f);
    ExpectPoint(line.to, 0.0f, 0.0f, -3.5f);
  }
  EXPECT_EQ(m_host.m_lines.size(), c.segments);
}

// The expected counts hold for any radius. In the sight the last two of the 18 segments are the
// cross hair; the flower has five for each quarter, three chords and two lines running in to a
// gap.
INSTANTIATE_TEST_SUITE_P(Shapes, SelectionShapeTest,
                         ::testing::Values(ShapeCase{"Circle", LSI_CIRCLE, 16}, ShapeCase{"Sight", LSI_SIGHT, 18},
                                           ShapeCase{"Flower", LSI_FLOWER, 20}, ShapeCase{"Arrow", LSI_ARROW, 7}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The ground at height 5 and the node at 4: the lines lie at 1.5 in the node's frame.
TEST_F(SelectionServerTest, OnFlatGroundTheShapesFloatHalfAUnitAboveIt) {
  PlaneGround ground(5.0f);
  const std::vector<Line> circle = Draw(LSI_CIRCLE, 10);
  // Each segment spans an eighth of pi, 22.5 degrees. Segment 3 therefore ends at 90 degrees, on
  // the y axis, and segment 15 closes the ring where segment 0 began.
  ExpectPoint(circle[0].from, 10.0f, 0.0f, 1.5f);
  ExpectPoint(circle[0].to, 10.0f * std::cos(std::numbers::pi_v<float> / 8), 10.0f * std::sin(std::numbers::pi_v<float> / 8), 1.5f);
  ExpectPoint(circle[3].to, 0.0f, 10.0f, 1.5f);
  ExpectPoint(circle[15].to, 10.0f, 0.0f, 1.5f);

  const std::vector<Line> sight = Draw(LSI_SIGHT, 10);
  // The cross hair reaches 11 for a radius of 10. It shrinks to nothing at radius 0, as the shape
  // test shows, so the overhang grows with the radius.
  ExpectPoint(sight[16].from, -11.0f, 0.0f, 1.5f);
  ExpectPoint(sight[16].to, 11.0f, 0.0f, 1.5f);
  ExpectPoint(sight[17].from, 0.0f, -11.0f, 1.5f);
  ExpectPoint(sight[17].to, 0.0f, 11.0f, 1.5f);

  // k = 1 to 3 draw p(k) to p(k-1); k = 4 runs p(4) and p(3) in to the gap at y = d.
  const std::vector<Line> flower = Draw(LSI_FLOWER, 10);
  // Point p(k) lies at (2k + 1) x pi / 16, so p(4) is at 101.25 degrees, about (-1.95, 9.81), and
  // p(3) is its mirror image across the y axis. Half their distance is d, about 1.95.
  const float c = 10.0f * std::cos(std::numbers::pi_v<float> / 16 * 9);
  const float s = 10.0f * std::sin(std::numbers::pi_v<float> / 16 * 9);
  const float d = -c;
  ExpectPoint(flower[0].to, 10.0f * std::cos(std::numbers::pi_v<float> / 16), 10.0f * std::sin(std::numbers::pi_v<float> / 16), 1.5f);
  ExpectPoint(flower[3].from, c, s, 1.5f);
  ExpectPoint(flower[3].to, c, d, 1.5f);
  ExpectPoint(flower[4].from, -c, s, 1.5f);
  ExpectPoint(flower[4].to, -c, d, 1.5f);
  // k = 8: the gap along the negative x axis.
  ExpectPoint(flower[8].to, -d, flower[8].from.y, 1.5f);

  const std::vector<Line> arrow = Draw(LSI_ARROW, 10);
  ExpectPoint(arrow[0].from, -10.0f, 0.0f, 1.5f);
  ExpectPoint(arrow[0].to, 0.0f, -10.0f, 1.5f);
  ExpectPoint(arrow[3].to, 5.0f, 10.0f, 1.5f);
  // The last segment ends at (-10, 0), where the first began, so the outline is closed.
  ExpectPoint(arrow[6].from, -5.0f, 0.0f, 1.5f);
  ExpectPoint(arrow[6].to, -10.0f, 0.0f, 1.5f);
}

TEST_F(SelectionServerTest, OnASlopeTheHeightsFollowTheGroundAndTheFlowerGapWidens) {
  // The ground rises by 0.5 for each unit of world x. The node stands at x = 100, so the local
  // point (10, 0) is sampled at 110 and gets 55 - 3.5 = 51.5.
  PlaneGround ground(0.0f, 0.5f, 0.0f);
  const std::vector<Line> circle = Draw(LSI_CIRCLE, 10);
  ExpectPoint(circle[0].from, 10.0f, 0.0f, 0.5f * 110.0f - 3.5f);
  ExpectPoint(circle[3].to, 0.0f, 10.0f, 0.5f * 100.0f - 3.5f);

  // The cross hair takes heights only at its ends.
  const std::vector<Line> sight = Draw(LSI_SIGHT, 10);
  ExpectPoint(sight[16].from, -11.0f, 0.0f, 0.5f * 89.0f - 3.5f);
  ExpectPoint(sight[16].to, 11.0f, 0.0f, 0.5f * 111.0f - 3.5f);

  const std::vector<Line> flower = Draw(LSI_FLOWER, 10);
  const CVector p4 = flower[3].from;
  const CVector p3 = flower[4].from;
  // The gap is half the distance between p(4) and p(3) with the height difference counted in. They
  // are about 3.90 apart in x and 1.95 in z, which gives d of about 2.18 against 1.95 on flat
  // ground; hence the margin of 0.1 in the next check.
  const float d = std::sqrt((p4.x - p3.x) * (p4.x - p3.x) + (p4.z - p3.z) * (p4.z - p3.z)) / 2.0f;
  EXPECT_GT(d, -10.0f * std::cos(std::numbers::pi_v<float> / 16 * 9) + 0.1f);
  ExpectPoint(flower[3].to, p4.x, d, 0.5f * (100.0f + p4.x) - 3.5f);
  ExpectPoint(flower[4].to, p3.x, d, 0.5f * (100.0f + p3.x) - 3.5f);
}

// The caller's record itself is rewritten to the bare translation, so each pass builds a new one.
TEST_F(SelectionServerTest, ShapesZeroToTwoDropTheRotationOfTheCallersMatrix) {
  for (int shape : {LSI_CIRCLE, LSI_SIGHT, LSI_FLOWER}) {
    SelectionRenderRecord record = At(100.0f, 200.0f, 4.0f, 10);
    CMatrix turn;
    turn.SetRotationZ(0.5f);
    // The turn stands on the left and so acts before the translation: the node rotates in place
    // and stays at (100, 200, 4).
    record.matrix = turn * record.matrix;
    m_host.m_lines.clear();
    m_server.RenderItem(shape, &record);
    const CMatrix translation = CMatrix::Translation(100.0f, 200.0f, 4.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(record.matrix.m[i], translation.m[i]) << shape << " " << i;
    ASSERT_FALSE(m_host.m_lines.empty());
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m_host.m_lines[0].world.m[i], translation.m[i]) << shape;
  }
  // The node's translation is gone from the renderer afterwards, so the push was matched by its
  // pop.
  EXPECT_FLOAT_EQ(m_host.m_renderer.MatGet().m[12], 0.0f);
}

// Turned a quarter about z, the arrow's point (-r, 0) stands over world (100, 190) and (0, -r)
// over (110, 200); the ground rises along y, so the heights tell where each was sampled.
TEST_F(SelectionServerTest, TheArrowKeepsItsMatrixAndSamplesTheGroundAlongItsHeading) {
  PlaneGround ground(0.0f, 0.0f, 0.5f);
  SelectionRenderRecord record = At(100.0f, 200.0f, 4.0f, 10);
  CMatrix turn;
  turn.SetRotationZ(std::numbers::pi_v<float> / 2);
  record.matrix = turn * record.matrix;
  // A copy taken before drawing, to show that the arrow changes neither the record nor the matrix
  // its lines are drawn with.
  const CMatrix full = record.matrix;
  m_server.RenderItem(LSI_ARROW, &record);
  ASSERT_EQ(m_host.m_lines.size(), 7u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(record.matrix.m[i], full.m[i]);
    EXPECT_FLOAT_EQ(m_host.m_lines[0].world.m[i], full.m[i]);
  }
  // The lines keep their unturned local coordinates, while the ground is read at the turned
  // places: y = 190, 200 and 210 give 91.5, 96.5 and 101.5.
  ExpectPoint(m_host.m_lines[0].from, -10.0f, 0.0f, 0.5f * 190.0f - 3.5f);
  ExpectPoint(m_host.m_lines[0].to, 0.0f, -10.0f, 0.5f * 200.0f - 3.5f);
  ExpectPoint(m_host.m_lines[1].to, 10.0f, 0.0f, 0.5f * 210.0f - 3.5f);
}

// Pitched straight up the heading is 0, whatever the first two rows say.
TEST_F(SelectionServerTest, AnArrowPitchedStraightUpSamplesWithoutHeading) {
  PlaneGround ground(0.0f, 0.5f, 0.0f);
  SelectionRenderRecord record = At(100.0f, 200.0f, 4.0f, 10);
  CMatrix pitch;
  pitch.SetRotationX(std::numbers::pi_v<float> / 2);
  // Makes sure that this rotation really is the vertical case before the test relies on it.
  ASSERT_FLOAT_EQ(pitch.m[9], -1.0f);
  // With m[0] also 1, a heading taken from the first row would be 45 degrees and the tip would be
  // sampled near x = 92.9. The expected height belongs to x = 90, which is no turn at all.
  pitch.m[1] = 1.0f;
  record.matrix = pitch * record.matrix;
  m_server.RenderItem(LSI_ARROW, &record);
  ASSERT_EQ(m_host.m_lines.size(), 7u);
  ExpectPoint(m_host.m_lines[0].from, -10.0f, 0.0f, 0.5f * 90.0f - 3.5f);
}

// Uses no fixture, since that would register a host. Init still works without one, but a shape and
// the start of a batch both return 0.
TEST(SelectionServerWithoutHostTest, DrawsNothing) {
  SelectionIndicatorServer server;
  server.Init();
  SelectionRenderRecord record = At(0.0f, 0.0f, 0.0f, 5);
  EXPECT_EQ(server.RenderItem(LSI_CIRCLE, &record), 0);
  EXPECT_EQ(server.RenderItem(DS_BEGIN_BATCH, nullptr), 0);
}

}  // namespace
