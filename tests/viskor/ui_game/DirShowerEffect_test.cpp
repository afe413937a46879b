// The order direction marker on a scene of the test's own: a screen pixel (x, y) unprojects
// to the direction (x, y, -1000) / 1000, the ground trace hits a fixed point unless told to
// miss, and the marker is a plain node made through the client's hooks.
#include "viskor/ui_game/DirShowerEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/items/GameClientHooks.h"
#include "engine/scene/Node.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/ViewScene.h"

namespace {

// Takes a DirShowerEffect through Start, Update and Stop and compares the start point, the drag
// direction and the marker node's placement. MarkerHooks supplies the model number and the node,
// and can refuse the node; GroundScene turns pixels into directions and answers the ground trace,
// and can miss. Both count their calls, so a test can also show that a look-up or a trace did not
// happen. The hooks are global and are installed for the life of each fixture.
constexpr int32_t kMarkerModel = 0x2007;

class MarkerHooks final : public GameClientHooks {
 public:
  Node* CreateNodeByModelNumber(int32_t model) override {
    // Refused requests are counted too, since the count goes up before the model is checked.
    ++made;
    return model == kMarkerModel && !refuse ? new Node : nullptr;
  }
  bool GetPlayerColour(int32_t, int32_t&) override { return false; }
  int32_t GetModelNumberByName(const char* name) override {
    ++lookUps;
    return std::string(name) == DirShowerEffect::kEffectName ? kMarkerModel : -1;
  }
  int made = 0;
  int lookUps = 0;
  bool refuse = false;
};

class GroundScene final : public ViewScene {
 public:
  CameraLevel Level() override { return {}; }
  float TerrainHeight(float, float) override { return 0.0f; }
  float GridHeight(int32_t, int32_t) override { return 0.0f; }
  bool TraceRay(const CVector&, const CVector&) override { return false; }
  uint8_t FogOfWar(float, float) override { return 1; }
  bool Unproject(const CVector2& screen, CVector& direction) override {
    direction = CVector(screen.x / 1000.0f, screen.y / 1000.0f, -1.0f);
    return true;
  }
  rend::Viewport Viewport() override { return rend::Viewport{0, 0, 1024, 768, 0.0f, 1.0f}; }
  Node* TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet&, int32_t, bool) override {
    ++traces;
    // Holds the ray as an offset from its origin, not its end point, so a check does not depend on
    // where the camera stands.
    lastTo = to - from;
    // On a miss hit is left untouched, so the caller has to go by the returned node.
    if (miss) return nullptr;
    hit = ground;
    return &landscape;
  }
  void SelectInRect(NodeSet&, const CVector2&, const CVector2&, const TraceClassSet&) override {}
  int32_t ServerId(const Node*) override { return -1; }
  bool IsLandscape(const Node* node) override { return node == &landscape; }
  Node* MakeSprite(const char*) override { return nullptr; }
  Node* FindNode(int32_t) override { return nullptr; }
  void AddNode(Node*, int32_t) override {}
  void MoveNode(Node*, const CVector&) override {}
  void RemoveNode(Node*) override {}

  Node landscape;
  CVector ground{500.0f, 600.0f, 7.0f};
  CVector lastTo;
  bool miss = false;
  int traces = 0;
};

class DirShowerTest : public ::testing::Test {
 protected:
  DirShowerTest() { SetGameClientHooks(&m_hooks); }
  ~DirShowerTest() override { SetGameClientHooks(nullptr); }

  float Heading() const {
    const Quaternion& q = m_marker.GetNode()->m_rotation;
    // For a turn about z by angle a, q.z is sin(a/2) and q.w is cos(a/2), so atan2 gives half the
    // heading. At 90 degrees both are about 0.707, atan2 gives pi/4, and doubling gives pi/2.
    return 2.0f * std::atan2(q.z, q.w);
  }

  MarkerHooks m_hooks;
  GroundScene m_scene;
  // Built from m_scene, so it must stay declared after it: members are destroyed in reverse order,
  // and the scene has to outlast the marker.
  DirShowerEffect m_marker{m_scene};
};

void ExpectVector(const CVector& actual, const CVector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(DirShowerTest, APressWithoutMovementLeavesTheDirectionUnmeasured) {
  m_marker.Start(100.0f, 200.0f);
  ASSERT_TRUE(m_marker.HasNode());
  ExpectVector(m_marker.GetNode()->m_scale, CVector(3.0f, 3.0f, 3.0f));
  m_marker.Stop();
  EXPECT_FALSE(m_marker.HasNode());
  // All -1 marks a drag not measured yet. It cannot be mistaken for a measured one here, because
  // the scene gives each pixel the same z and a difference therefore has z 0.
  ExpectVector(m_marker.GetDirection(), CVector(-1.0f, -1.0f, -1.0f));
  ExpectVector(m_marker.GetStartPoint(), CVector(100.0f, 200.0f, 0.0f));
}

TEST_F(DirShowerTest, ASecondStartKeepsTheFirstPointAndTheTypeIsLookedUpOnce) {
  m_marker.Start(100.0f, 200.0f);
  m_marker.Start(300.0f, 400.0f);
  ExpectVector(m_marker.GetStartPoint(), CVector(100.0f, 200.0f, 0.0f));
  m_marker.Stop();
  m_marker.Start(300.0f, 400.0f);
  EXPECT_EQ(m_hooks.lookUps, 1);
  EXPECT_EQ(m_marker.GetEffectType(), kMarkerModel);
}

TEST_F(DirShowerTest, AShortDragIsStoredButNeitherTurnsNorMovesTheMarker) {
  m_marker.Start(100.0f, 200.0f);
  m_marker.Update(105.0f, 200.0f);
  // The direction is the difference of two unprojected pixels: (105 - 100) / 1000 = 0.005. That is
  // too short to trace the ground.
  ExpectVector(m_marker.GetDirection(), CVector(0.005f, 0.0f, 0.0f));
  EXPECT_EQ(m_scene.traces, 0);
  EXPECT_TRUE(m_marker.GetNode()->m_rotation.IsIdentity());
}

TEST_F(DirShowerTest, ALongDragStandsOnTheGroundUnderItsStartAndFacesTheDrag) {
  g_viewCamera.SetPosition(CVector(0.0f, 0.0f, 1000.0f));
  m_marker.Start(100.0f, 200.0f);
  m_marker.Update(100.0f, 150.0f);
  ASSERT_EQ(m_scene.traces, 1);
  // The ray goes through the start pixel (100, 200), hence 0.1 and 0.2; the mouse at y 150 would
  // have given 0.15.
  ExpectVector(m_scene.lastTo, CVector(0.1f, 0.2f, -1.0f) * DirShowerEffect::kRayLength);
  ExpectVector(m_marker.GetNode()->m_origin, m_scene.ground);
  EXPECT_NEAR(Heading(), 0.0f, 1e-6f) << "straight up the screen";
  m_marker.Update(130.0f, 200.0f);
  // The heading is measured from the start, not from the last mouse position: (130, 200) lies
  // straight to the right of (100, 200), which is a quarter turn.
  EXPECT_NEAR(Heading(), std::numbers::pi_v<float> / 2.0f, 1e-6f);
  ExpectVector(m_marker.GetNode()->m_origin, m_scene.ground);  // only the heading follows the mouse
  g_viewCamera.SetPosition(CVector());
}

TEST_F(DirShowerTest, AMissedGroundKeepsThePlacement) {
  m_marker.Start(100.0f, 200.0f);
  m_scene.miss = true;
  m_marker.Update(160.0f, 200.0f);
  EXPECT_TRUE(m_marker.GetNode()->m_rotation.IsIdentity());
  // The direction is stored even though the trace failed: (160 - 100) / 1000 = 0.06. Only the node
  // keeps its old state.
  ExpectVector(m_marker.GetDirection(), CVector(0.06f, 0.0f, 0.0f));
}

TEST_F(DirShowerTest, AMoveWithoutAStartMakesTheMarkerThere) {
  m_marker.Update(40.0f, 50.0f);
  ASSERT_TRUE(m_marker.HasNode());
  ExpectVector(m_marker.GetStartPoint(), CVector(40.0f, 50.0f, 0.0f));
  ExpectVector(m_marker.GetDirection(), CVector(0.0f, 0.0f, 0.0f));
}

TEST_F(DirShowerTest, WithoutAMarkerModelTheDragStillMeasuresFromItsStart) {
  m_hooks.refuse = true;
  m_marker.Start(100.0f, 200.0f);
  EXPECT_FALSE(m_marker.HasNode());
  m_marker.Update(100.0f, 150.0f);
  // The second move must not begin a new drag just because there is no node. Measured from the
  // first point, y is (100 - 200) / 1000 = -0.1; a restart at 150 would give -0.05.
  m_marker.Update(100.0f, 100.0f);
  ExpectVector(m_marker.GetStartPoint(), CVector(100.0f, 200.0f, 0.0f));
  ExpectVector(m_marker.GetDirection(), CVector(0.0f, -0.1f, 0.0f));
  m_marker.Refresh();
  m_marker.Stop();
  m_marker.Update(10.0f, 20.0f);
  ExpectVector(m_marker.GetStartPoint(), CVector(10.0f, 20.0f, 0.0f));  // a new drag after the stop
}

struct AngleCase {
  float dx, dy, angle;
};

TEST(DirShowerAngle, TheDragsHeading) {
  const float pi = std::numbers::pi_v<float>;
  // Screen y grows downwards, so dy = -1 is up and gives 0. Angles grow clockwise on the screen to
  // pi straight down, and left comes out as -pi/2 rather than 3pi/2.
  for (const AngleCase& c : {AngleCase{0.0f, -1.0f, 0.0f}, AngleCase{1.0f, 0.0f, pi / 2.0f},
                             AngleCase{0.0f, 1.0f, pi}, AngleCase{-1.0f, 0.0f, -pi / 2.0f}}) {
    EXPECT_FLOAT_EQ(DirShowerEffect::Angle(c.dx, c.dy), c.angle) << c.dx << " " << c.dy;
  }
}

}  // namespace
