// The game view's camera: its clamps, the frame's update from held keys, the ground it keeps
// to and the report it sends.
#include "viskor/client/GameCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GameViewTest.h"
#include "platform/input/ScanCodes.h"

namespace client_tests {
namespace {

using GameCameraTest = GameViewTest;

// The start distance is set in the given mode, and the expected one is what the clamp leaves.
struct DistanceCase {
  int32_t mode;
  float start;
  float expected;
};

TEST_F(GameCameraTest, DistanceStaysWithinTheModesBounds) {
  // Each mode has its own pair of bounds: about 85.1 to 248.2 in the game mode and 120 to 350 in
  // the follow mode. A distance of 200 lies between them and passes unchanged.
  const DistanceCase cases[] = {
      {GS_GAME, 10.0f, 85.106388f},
      {GS_GAME, 1000.0f, 248.22697f},
      {GS_GAME, 200.0f, 200.0f},
      {GS_FOLLOW, 10.0f, 120.0f},
      {GS_FOLLOW, 1000.0f, 350.0f},
  };
  for (const DistanceCase& c : cases) {
    GameMode = c.mode;
    m_game.GetCamera().distance = c.start;
    m_game.ClampCameraAngles();
    EXPECT_NEAR(m_game.GetCamera().distance, c.expected, 1e-3f) << c.mode << " " << c.start;
  }
}

struct AngleCase {
  float yaw;
  float expected;
};

TEST_F(GameCameraTest, YawLosesWholeTurnsTowardsZero) {
  // The sign is kept, so the yaw is not brought into 0 to two pi: 7.0 becomes about 0.717, -7.0
  // about -0.717, and -0.5 stays as it is.
  const AngleCase cases[] = {
      {-0.5f, -0.5f},
      {7.0f, 7.0f - GameCamera::kTwoPi},
      {-7.0f, -7.0f + GameCamera::kTwoPi},
      {1.0f, 1.0f},
  };
  for (const AngleCase& c : cases) {
    g_viewCamera.yaw = c.yaw;
    m_game.ClampCameraAngles();
    EXPECT_NEAR(g_viewCamera.yaw, c.expected, 1e-5f) << c.yaw;
  }
}

TEST_F(GameCameraTest, PitchIsHeldToTheConfiguredAnglesInTheGameAndFollowModes) {
  // The two camera modes hold the pitch to 0.2..0.55, while GS_MENU leaves 1.0 untouched.
  const struct {
    int32_t mode;
    float pitch;
    float expected;
  } cases[] = {{GS_GAME, 0.0f, 0.2f}, {GS_GAME, 1.0f, 0.55f}, {GS_FOLLOW, 0.1f, 0.2f}, {GS_MENU, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    GameMode = c.mode;
    g_viewCamera.pitch = c.pitch;
    m_game.ClampCameraAngles();
    EXPECT_FLOAT_EQ(g_viewCamera.pitch, c.expected) << c.mode;
  }
}

// The camera 5 above a plateau at 50 rises by the depth of its collision sphere in the ground.
float LiftedHeight(CVokaris& game, StubViewScene& scene, const char* radius, float z) {
  scene.m_height = [](float, float) { return 50.0f; };
  // GetConfig gives a const reference, hence the cast. The radius stays in the configuration after
  // the call, so each call sets its own.
  const_cast<ClientConfig&>(game.GetConfig()).camcolradius.SetValue(radius);
  g_viewCamera.SetPosition(CVector(1000.0f, 1000.0f, z));
  game.LiftCameraFromTerrain();
  return g_viewCamera.z;
}

TEST_F(GameCameraTest, CollisionRadiusIsUsedWithinTenAndAHundred) {
  const struct {
    const char* radius;
    const char* actsAs;
    float z;
  } cases[] = {{"5", "10", 55.0f}, {"500", "100", 120.0f}};
  for (const auto& c : cases) {
    const float clamped = LiftedHeight(m_game, m_scene, c.actsAs, c.z);
    EXPECT_FLOAT_EQ(LiftedHeight(m_game, m_scene, c.radius, c.z), clamped) << c.radius;
    // A middle radius must give another height. Otherwise the equality above would hold even if
    // the radius had no effect at this z.
    EXPECT_NE(LiftedHeight(m_game, m_scene, "30", c.z), clamped) << c.radius;
  }
  // A sphere of radius 10 around z 55 reaches down to 45, which is 5 below the plateau, so the
  // camera rises by 5 to 60.
  EXPECT_NEAR(LiftedHeight(m_game, m_scene, "10", 55.0f), 60.0f, 1e-3f);
}

TEST_F(GameCameraTest, PageUpHeldForThirtyFramesLowersTheDistanceByThreeHundredAtAnyFrameRate) {
  // The bounds are widened so that the way from 700 to 400 is not cut short by the distance clamp.
  const_cast<ClientConfig&>(m_game.GetConfig()).minDist.SetValue("0");
  const_cast<ClientConfig&>(m_game.GetConfig()).maxDist.SetValue("1000");
  // The step is 10 for each frame whatever its length, so 30 frames take off 300 with either dt.
  for (const double dt : {0.01, 0.1}) {
    m_game.GetCamera().distance = 700.0f;
    Key(plat::DIK_PRIOR, true);
    for (int frame = 0; frame < 30; ++frame) m_game.UpdateCamera(0.0, dt);
    Key(plat::DIK_PRIOR, false);
    EXPECT_NEAR(m_game.GetCamera().distance, 400.0f, 1e-3f) << dt;
    // The free camera stands its distance above the flat ground.
    EXPECT_NEAR(g_viewCamera.z, 400.0f, 1e-3f);
  }
}

TEST_F(GameCameraTest, MovementKeysNeedTheFlySpeedWhileTheScreenEdgeScrollsAnyway) {
  g_viewCamera.pitch = 0.3f;
  Key(plat::DIK_D, true);
  m_game.UpdateCamera(0.0, 0.5);
  EXPECT_FLOAT_EQ(g_viewCamera.x, 1000.0f);
  // At a fly speed of 1, half a second with the key held moves the camera by 100 along x.
  m_game.GetCamera().flySpeed = 1.0f;
  m_game.UpdateCamera(0.0, 0.5);
  EXPECT_NEAR(g_viewCamera.x, 1100.0f, 1e-2f);
  Key(plat::DIK_D, false);
  // The key is released and the cursor stands at the left edge, so the move back by 100 comes from
  // edge scrolling alone.
  MoveTo(0, 300);
  m_game.UpdateCamera(0.0, 0.5);
  EXPECT_NEAR(g_viewCamera.x, 1000.0f, 1e-2f);
  EXPECT_EQ(m_CursorKind, 3);
}

TEST_F(GameCameraTest, CameraNeverRisesAboveTheLevelsCeiling) {
  m_scene.m_level.maxHeight = 300.0f;
  // The ground leaves only ten units below the ceiling, so the camera ends exactly on the ceiling
  // instead of at its distance above the ground.
  m_scene.m_height = [](float, float) { return 290.0f; };
  m_game.UpdateCamera(0.0, 0.1);
  EXPECT_FLOAT_EQ(g_viewCamera.z, 300.0f);
}

TEST_F(GameCameraTest, GroundFarOutsideTheMapIsTheHeightAtItsEdge) {
  // Only the corner at low x and high y reads 70, so the result shows that both coordinates were
  // brought back to the map's edge.
  m_scene.m_height = [](float x, float y) { return x < 10.0f && y > StubViewScene::kExtent - 10.0f ? 70.0f : 5.0f; };
  EXPECT_FLOAT_EQ(GameCamera::GetGroundHeight(m_scene, -500.0f, 99999.0f), 70.0f);
  // A level without extent gives height 0, although the scene's own function would answer 5 at
  // this point.
  m_scene.m_level.extent = 0.0f;
  EXPECT_FLOAT_EQ(GameCamera::GetGroundHeight(m_scene, 100.0f, 100.0f), 0.0f);
}

TEST_F(GameCameraTest, GroundIsTheMeanOverTheSamplesInsideTheMap) {
  // Only the 6 x 6 samples at 0..50 lie inside at the corner; half of them read 10.
  m_scene.m_height = [](float x, float) { return x < 25.0f ? 10.0f : 0.0f; };
  EXPECT_NEAR(GameCamera::GetGroundHeight(m_scene, 0.0f, 0.0f), 5.0f, 1e-4f);
  // The grid height of 20 lies above the mean of 5 and takes its place in the result.
  m_scene.m_gridHeight = 20.0f;
  EXPECT_NEAR(GameCamera::GetGroundHeight(m_scene, 0.0f, 0.0f), 20.0f, 1e-4f);
}

TEST_F(GameCameraTest, CameraReportLooksSixtyAheadAndThirtyBelow) {
  ViewCamera camera;
  camera.SetPosition(CVector(100.0f, 200.0f, 300.0f));
  camera.yaw = 0.5f;
  camera.pitch = 0.4f;
  const SentCommand packet = SentCommand::From(CVokaris::MakeCameraReport(camera, 1));
  // At yaw 0 the camera looks along negative y, and a positive pitch tilts the view down, hence
  // the two minus signs.
  const CVector forward(std::cos(0.4f) * std::sin(0.5f), -std::cos(0.4f) * std::cos(0.5f), -std::sin(0.4f));
  EXPECT_EQ(packet.Command, CNT_CMD_CAMERAUPDATE);
  EXPECT_EQ(packet.Param1, 0);
  EXPECT_EQ(packet.Param2, 1);
  EXPECT_NEAR(packet.Point[0], 100.0f + 60.0f * forward.x, 1e-3f);
  EXPECT_NEAR(packet.Point[1], 200.0f + 60.0f * forward.y, 1e-3f);
  // The 30 is taken off the height after the 60 units along the view, while the sent direction
  // stays the plain view vector.
  EXPECT_NEAR(packet.Point[2], 300.0f + 60.0f * forward.z - 30.0f, 1e-3f);
  EXPECT_NEAR(packet.Vector[0], forward.x, 1e-5f);
  EXPECT_NEAR(packet.Vector[2], forward.z, 1e-5f);
}

TEST_F(GameCameraTest, LookAtPointEndsInTheFreeCameraFacingThePoint) {
  g_viewCamera.pitch = 0.4f;
  m_game.LookAtPoint(CVector(1500.0f, 1500.0f, 0.0f));
  EXPECT_EQ(GameMode, GS_GAME);
  EXPECT_EQ(m_FollowedTroop, -1);
  const CVector toPoint = CVector(1500.0f, 1500.0f, 0.0f) - g_viewCamera.Position();
  const CVector forward = g_viewCamera.Direction();
  // A positive dot product in the ground plane only asks that the point lie in front of the
  // camera, not that the view hit it exactly.
  EXPECT_GT(forward.x * toPoint.x + forward.y * toPoint.y, 0.0f);
}

TEST_F(GameCameraTest, WheelZoomsByTwentyPerNotch) {
  m_game.GetCamera().distance = 200.0f;
  // Two notches forward take off 40, from 200 to 160. As a signed 16-bit number 0xFFFF is -1, one
  // notch back, which adds 20 and gives 180.
  Input(AE_WHEEL, 500, 500, 2);
  EXPECT_FLOAT_EQ(m_game.GetCamera().distance, 160.0f);
  Input(AE_WHEEL, 500, 500, 0xFFFF);
  EXPECT_FLOAT_EQ(m_game.GetCamera().distance, 180.0f);
}

}  // namespace
}  // namespace client_tests
