// The model-view and projection stacks as the device sees them, their queries, and picking
// and projection between the screen and the eye's space.

#include <cmath>
#include <string>

#include "RendererFixture.h"
#include "support/Perspective.h"

namespace renderer_test {
namespace {

constexpr float kPi = 3.14159265f;

// A square view's projection with the given vertical field of view.
CMatrix Perspective(float fov, float zn, float zf) { return testing_support::Perspective(fov, 1.0f, zn, zf); }

// Pass a tolerance of 0 to demand exact values.
void ExpectVector(const CVector& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectMatrix(const CMatrix& a, const CMatrix& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

class RendererMatrices : public RendererTest {
 protected:
  // A square of side 2 x half around (x, y) in the plane z = 0.5.
  void DrawSquare(float x, float y, float half, uint32_t color) {
    // Two triangles that share a diagonal, both wound clockwise as seen, so they survive culling
    // of counter-clockwise faces.
    DrawColored({{x - half, y + half, 0.5f, color},
                 {x + half, y + half, 0.5f, color},
                 {x - half, y - half, 0.5f, color},
                 {x + half, y + half, 0.5f, color},
                 {x + half, y - half, 0.5f, color},
                 {x - half, y - half, 0.5f, color}});
  }
  // The pixel a clip-space point lands on with identity projection.
  uint32_t PixelAtClip(float x, float y) const {
    // Clip space runs from -1 to 1 with y upwards, while pixel rows count downwards, hence the
    // flipped y. The point (0.5, 0) becomes pixel (48, 32).
    return Pixel(static_cast<int>((x + 1.0f) * kSize / 2), static_cast<int>((1.0f - y) * kSize / 2));
  }
  // The mean position of the pixels of one colour, false when there are none.
  bool Centroid(uint32_t color, float& x, float& y) const {
    // One read-back serves the whole scan; calling Pixel for each position would fetch the buffer
    // 4096 times.
    const std::vector<uint32_t> pixels = ReadBack();
    double sx = 0, sy = 0;
    int count = 0;
    for (int row = 0; row < kSize; ++row) {
      for (int column = 0; column < kSize; ++column) {
        if (!ColorNear(pixels[static_cast<size_t>(row * kSize + column)], color)) continue;
        sx += column;
        sy += row;
        ++count;
      }
    }
    if (count == 0) return false;
    x = static_cast<float>(sx / count);
    y = static_cast<float>(sy / count);
    return true;
  }
};

// Both squares are drawn around the origin, so where they land shows the transform the device held
// at that moment: 0.5 to the right before the pop, the centre after it.
TEST_F(RendererMatrices, PopReturnsTheDeviceToThePreviousTop) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlack);
  m_renderer->MatPush();
  m_renderer->MatTranslate(0.5f, 0.0f, 0.0f);
  DrawSquare(0, 0, 0.1f, kRed);
  m_renderer->MatPop(false);
  DrawSquare(0, 0, 0.1f, kGreen);
  EXPECT_TRUE(ColorNear(PixelAtClip(0.5f, 0), kRed));
  EXPECT_TRUE(ColorNear(PixelAtClip(0, 0), kGreen));
}

TEST_F(RendererMatrices, InverseFollowsTheTopThroughPushAndPop) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->MatPush();
  m_renderer->MatTranslate(1.0f, 2.0f, 3.0f);
  ExpectMatrix(m_renderer->MatGetInv(), CMatrix::Translation(-1, -2, -3));
  m_renderer->MatPop(false);
  ExpectMatrix(m_renderer->MatGetInv(), CMatrix());
}

// After a deferred pop the stack and the device disagree: the queries already return the identity,
// while drawing still uses the old translation. MatActuate sends the current top to the device, so
// code that defers must call it before the next draw that relies on the popped matrix.
TEST_F(RendererMatrices, DeferredPopLeavesTheDeviceTransformUntilActuate) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlack);
  m_renderer->MatPush();
  m_renderer->MatTranslate(0.5f, 0.0f, 0.0f);
  m_renderer->MatPop(true);
  ExpectMatrix(m_renderer->MatGet(), CMatrix());
  ExpectMatrix(m_renderer->MatGetInv(), CMatrix());
  DrawSquare(0, 0, 0.1f, kRed);
  EXPECT_TRUE(ColorNear(PixelAtClip(0.5f, 0), kRed));
  EXPECT_TRUE(ColorNear(PixelAtClip(0, 0), kBlack));
  m_renderer->MatActuate();
  DrawSquare(0, 0, 0.1f, kGreen);
  EXPECT_TRUE(ColorNear(PixelAtClip(0, 0), kGreen));
}

// The order shows in where the square's centre lands. MatMul halves first and then moves, giving 0
// x 0.5 + 0.5 = 0.5. MatMulR moves first and then halves, giving (0 + 0.5) x 0.5 = 0.25.
TEST_F(RendererMatrices, MulAppliesTheNewMatrixFirstAndMulRLast) {
  ASSERT_TRUE(MakeDevice());
  CMatrix half;
  half.m[0] = half.m[5] = 0.5f;
  ClearTo(kBlack);
  m_renderer->MatTranslate(0.5f, 0.0f, 0.0f);
  m_renderer->MatMul(half);
  DrawSquare(0, 0, 0.1f, kRed);
  EXPECT_TRUE(ColorNear(PixelAtClip(0.5f, 0), kRed));
  ClearTo(kBlack);
  m_renderer->MatSet(CMatrix::Translation(0.5f, 0.0f, 0.0f));
  m_renderer->MatMulR(half);
  DrawSquare(0, 0, 0.1f, kGreen);
  EXPECT_TRUE(ColorNear(PixelAtClip(0.25f, 0), kGreen));
  EXPECT_TRUE(ColorNear(PixelAtClip(0.5f, 0), kBlack));
}

// A positive quarter turn about +z takes the square from the right, (0.5, 0), to the top, (0,
// 0.5). Negating the axis reverses the turn.
TEST_F(RendererMatrices, RotateTurnsAboutTheGivenAxis) {
  ASSERT_TRUE(MakeDevice());
  ClearTo(kBlack);
  m_renderer->MatRotate(0.0f, 0.0f, 1.0f, kPi / 2);
  DrawSquare(0.5f, 0, 0.1f, kRed);
  EXPECT_TRUE(ColorNear(PixelAtClip(0, 0.5f), kRed));
  // Rotations accumulate on the top matrix, so it is reset before the opposite turn.
  m_renderer->MatIdentity();
  m_renderer->MatRotate(0.0f, 0.0f, -1.0f, kPi / 2);
  DrawSquare(0.5f, 0, 0.1f, kGreen);
  EXPECT_TRUE(ColorNear(PixelAtClip(0, -0.5f), kGreen));
}

// The halving projection brings the square from 0.8 to 0.4; after the pop it lands at 0.8 again.
// The two places do not overlap, so both can be checked after one clear.
TEST_F(RendererMatrices, ProjectionStackScalesAndRestores) {
  ASSERT_TRUE(MakeDevice());
  CMatrix half;
  half.m[0] = half.m[5] = 0.5f;
  ClearTo(kBlack);
  m_renderer->MatPushProj();
  m_renderer->MatSetProj(half);
  DrawSquare(0.8f, 0, 0.1f, kRed);
  m_renderer->MatPopProj();
  DrawSquare(0.8f, 0, 0.1f, kGreen);
  EXPECT_TRUE(ColorNear(PixelAtClip(0.4f, 0), kRed));
  EXPECT_TRUE(ColorNear(PixelAtClip(0.8f, 0), kGreen));
}

// Lets one test body drive either stack. The pop and set entries are plain functions, so that a
// lambda can supply MatPop's extra argument and both stacks fit the same signatures.
struct StackRoomCase {
  const char* name;
  int levels;
  void (IRenderer::*push)();
  void (*pop)(IRenderer&);
  void (*set)(IRenderer&, const CMatrix&);
  const CMatrix& (IRenderer::*get)();
};

class RendererStackRoom : public RendererMatrices, public ::testing::WithParamInterface<StackRoomCase> {};

// Pushes past the last level leave the stack there, each new matrix replacing the top.
TEST_P(RendererStackRoom, PushesPastTheLastLevelStayThere) {
  ASSERT_TRUE(MakeDevice());
  const StackRoomCase& c = GetParam();
  c.set(*m_renderer, CMatrix::Translation(0, 0, 0));
  // For 65 levels this makes 70 pushes. Levels 0 to 64 receive translations 0 to 64, and the last
  // six pushes stay on level 64, where 70 is the final value.
  const int pushes = c.levels + 5;
  for (int i = 1; i <= pushes; ++i) {
    (m_renderer->*c.push)();
    c.set(*m_renderer, CMatrix::Translation(static_cast<float>(i), 0, 0));
  }
  ExpectMatrix((m_renderer->*c.get)(), CMatrix::Translation(static_cast<float>(pushes), 0, 0));
  c.pop(*m_renderer);
  // One pop goes down to the level below the last, which still holds its own value: 63 of 65
  // levels, or 62 of 64. The overflowing pushes must not have written there.
  ExpectMatrix((m_renderer->*c.get)(), CMatrix::Translation(static_cast<float>(c.levels - 2), 0, 0));
  // These are two more pops than are needed to reach the bottom, so this also checks that extra
  // pops stay on the first level.
  for (int i = 0; i < c.levels; ++i) c.pop(*m_renderer);
  ExpectMatrix((m_renderer->*c.get)(), CMatrix::Translation(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, RendererStackRoom,
    ::testing::Values(StackRoomCase{"ModelView", 65, &IRenderer::MatPush, [](IRenderer& r) { r.MatPop(false); },
                                    [](IRenderer& r, const CMatrix& m) { r.MatSet(m); }, &IRenderer::MatGet},
                      StackRoomCase{"Projection", 64, &IRenderer::MatPushProj, [](IRenderer& r) { r.MatPopProj(); },
                                    [](IRenderer& r, const CMatrix& m) { r.MatSetProj(m); }, &IRenderer::MatGetProj}),
    [](const ::testing::TestParamInfo<StackRoomCase>& info) { return std::string(info.param.name); });

// The translation is where the model's origin lies in the eye's space. The inverse gives the
// reverse, the eye's position in model space, here with every sign flipped.
TEST_F(RendererMatrices, OriginAndEyePositionOfATranslation) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->MatTranslate(1.0f, 2.0f, 3.0f);
  ExpectVector(m_renderer->MatGetOrg(), 1, 2, 3);
  ExpectVector(m_renderer->MatGetOrgInv(), -1, -2, -3);
}

// Each basis vector is read down a column of the matrix, so the quarter turn gives (0, -1, 0) for
// x and not the (0, 1, 0) that a row would hold. The scale of 2 must vanish, as the vectors have
// unit length.
TEST_F(RendererMatrices, BasisVectorsAreNormalisedColumns) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->MatRotate(0.0f, 0.0f, 1.0f, kPi / 2);
  m_renderer->MatScale(2.0f, 2.0f, 2.0f);
  CVector x, y, z;
  m_renderer->MatGetBasis(x, y, z);
  ExpectVector(x, 0, -1, 0);
  ExpectVector(y, 1, 0, 0);
  ExpectVector(z, 0, 0, 1);
  CMatrix zero;
  for (float& f : zero.m) f = 0.0f;
  m_renderer->MatSet(zero);
  m_renderer->MatGetBasis(x, y, z);
  // A zero column has no direction; the result must be exactly zero and not the NaN of a division
  // by zero length.
  for (const CVector& v : {x, y, z}) ExpectVector(v, 0, 0, 0, 0.0f);
}

TEST_F(RendererMatrices, ProjectLandsOnTheDrawnPixel) {
  ASSERT_TRUE(MakeDevice());
  const CVector eye(1.0f, 2.0f, -5.0f);
  CMatrix view;
  view.LookAt(eye, CVector(1.3f, 2.2f, 0.0f), CVector(0, 1, 0));
  m_renderer->MatSet(view);
  m_renderer->MatSetProj(Perspective(kPi / 3, 0.5f, 50.0f));
  const CVector p(1.8f, 2.5f, 0.0f);
  ClearTo(kBlack);
  const float h = 0.08f;
  DrawColored({{p.x - h, p.y + h, p.z, kRed},
               {p.x + h, p.y + h, p.z, kRed},
               {p.x - h, p.y - h, p.z, kRed},
               {p.x + h, p.y + h, p.z, kRed},
               {p.x + h, p.y - h, p.z, kRed},
               {p.x - h, p.y - h, p.z, kRed}});
  float cx = 0, cy = 0;
  ASSERT_TRUE(Centroid(kRed, cx, cy));
  // Project takes an offset from the eye and not a position, so the eye is subtracted first. The
  // centroid averages whole pixel indices and may lie about half a pixel from the projected point,
  // which the tolerance of 0.75 allows for.
  const CVector s = m_renderer->Project(p - eye);
  EXPECT_NEAR(s.x, cx, 0.75f);
  EXPECT_NEAR(s.y, cy, 0.75f);
  EXPECT_GT(s.z, 0.0f);
}

struct RoundTripCase {
  const char* name;
  CVector axis;
  float angle;
  CVector direction;
};

class RendererProjectRoundTrip : public RendererMatrices, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RendererProjectRoundTrip, UnprojectGivesBackTheDirection) {
  ASSERT_TRUE(MakeDevice());
  const RoundTripCase& c = GetParam();
  m_renderer->MatRotate(c.axis.x, c.axis.y, c.axis.z, c.angle);
  // This must not affect the result: both calls work with directions from the eye, and the
  // expected value below takes no account of it.
  m_renderer->MatTranslate(3.0f, -1.0f, 7.0f);
  m_renderer->MatSetProj(Perspective(kPi / 2.5f, 1.0f, 100.0f));
  const CVector screen = m_renderer->Project(c.direction);
  // Only the screen position is handed back, so the distance is lost and the result can be
  // compared only with the normalised direction: (0, 0, 4) comes back as (0, 0, 1).
  const CVector back = m_renderer->Unproject(CVector2(screen.x, screen.y));
  const CVector expected = c.direction.normalized();
  ExpectVector(back, expected.x, expected.y, expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RendererProjectRoundTrip,
    ::testing::Values(RoundTripCase{"StraightAhead", CVector(0, 1, 0), 0.0f, CVector(0, 0, 4)},
                      RoundTripCase{"UpAndRight", CVector(0, 1, 0), 0.0f, CVector(1, 2, 6)},
                      RoundTripCase{"TurnedAboutY", CVector(0, 1, 0), 0.7f, CVector(-2, 0.5f, 3)},
                      RoundTripCase{"TiltedAboutAnOddAxis", CVector(0.6f, 0.0f, 0.8f), -0.4f, CVector(0.3f, -1, 2)}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(RendererMatrices, UnprojectOfTheCentreIsTheViewAxis) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->MatRotate(0.0f, 1.0f, 0.0f, 0.5f);
  m_renderer->MatScale(1.0f, 1.0f, 3.0f);
  m_renderer->MatSetProj(Perspective(kPi / 3, 1.0f, 100.0f));
  const float* m = m_renderer->MatGet().m;
  // The third column of the model-view matrix yields the eye's z, so it is the viewing direction
  // in model space. It is read from the matrix after scaling and normalised, since Unproject
  // returns a unit vector.
  const CVector axis = CVector(m[2], m[6], m[10]).normalized();
  ExpectVector(m_renderer->Unproject(CVector2(kSize / 2, kSize / 2)), axis.x, axis.y, axis.z);
}

// No matrix call follows the loss, so the renderer itself has to give the new device state the
// translation in force. If it did not, the green square would land in the centre, which must stay
// black.
TEST_F(RendererMatrices, ADeviceResetKeepsTheTransformsInForce) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->MatTranslate(0.5f, 0.0f, 0.0f);
  DrawSquare(0, 0, 0.1f, kRed);
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  // The loss is expected to be repaired within this one call, which reports that drawing can go
  // on.
  ASSERT_EQ(m_renderer->CanRender(), 1);
  ClearTo(kBlack);
  DrawSquare(0, 0, 0.1f, kGreen);
  EXPECT_TRUE(ColorNear(PixelAtClip(0.5f, 0), kGreen));
  EXPECT_TRUE(ColorNear(PixelAtClip(0, 0), kBlack));
}

}  // namespace
}  // namespace renderer_test
