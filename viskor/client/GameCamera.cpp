/*
 * Turns the input gathered for a frame into new camera angles and a new position, then bounds
 * them. Update applies keys, zoom and look deltas, ClampAngles limits pitch and distance, the mode
 * decides how the position is found, and ClampToMap corrects it unless noClip is set. Both modes
 * share distance but give it different meanings, so LookAtPoint converts it when it passes from
 * one to the other.
 */
#include "viskor/client/GameCamera.h"

#include <algorithm>
#include <cmath>

#include "viskor/client/ClientConfig.h"
#include "viskor/client/ClientGlobals.h"

namespace {

constexpr int32_t kGroundSamples = 11;
constexpr float kGroundSpacing = 10.0f;
constexpr float kGroundReach = 50.0f;
constexpr float kGridCell = 80.0f;
constexpr float kLiftStep = 5.0f;
constexpr float kLiftMin = 10.0f;
constexpr float kLiftMax = 100.0f;
constexpr float kNoDepth = -10000.0f;
constexpr float kKeyDistanceStep = 10.0f;
// The screen edges turn the follow camera at a tenth (yaw) and a twentieth (pitch) of the
// mouse look's rate per frame.
constexpr float kFollowYawScale = 0.1f;
constexpr float kFollowPitchScale = 0.05f;
constexpr float kLookAhead = 60.0f;
constexpr float kLookBelow = 30.0f;

float SampleHeight(ViewScene& scene, float x, float y) {
  // Truncation picks the grid cell: x 170 gives 170 / 80 = 2.125, cell 2. Callers pass only points
  // inside the map, so neither index is negative.
  const float grid = scene.GridHeight(static_cast<int32_t>(x / kGridCell), static_cast<int32_t>(y / kGridCell));
  return std::max(scene.TerrainHeight(x, y), grid);
}

// Whole turns off: towards zero, so values between -2 pi and 0 stay.
float WrapTurns(float angle) {
  if (angle > GameCamera::kTwoPi) angle -= std::trunc(angle * GameCamera::kInvTwoPi) * GameCamera::kTwoPi;
  if (angle < 0.0f) angle -= std::trunc(angle * GameCamera::kInvTwoPi) * GameCamera::kTwoPi;
  return angle;
}

float Clamp(float value, float low, float high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

// At yaw 0 and pitch 0 the view runs along -y, and a positive pitch looks down. LookAtPoint
// inverts this formula, so the two must change together.
CVector Forward(const ViewCamera& c) {
  return CVector(std::cos(c.pitch) * std::sin(c.yaw), -std::cos(c.pitch) * std::cos(c.yaw), -std::sin(c.pitch));
}
CVector Right(const ViewCamera& c) { return CVector(std::cos(c.yaw), std::sin(c.yaw), 0.0f); }
CVector Up(const ViewCamera& c) {
  return CVector(std::sin(c.pitch) * std::sin(c.yaw), -std::sin(c.pitch) * std::cos(c.yaw), std::cos(c.pitch));
}

}  // namespace

CameraSettings CameraSettings::From(const ClientConfig& config) {
  CameraSettings s;
  s.minDist = config.minDist.GetFloat();
  s.maxDist = config.maxDist.GetFloat();
  s.camHeight = config.camHeight.GetFloat();
  s.camcolradius = config.camcolradius.GetFloat();
  s.camSpeed = config.camSpeed.GetFloat();
  s.maxAngle = config.maxAngle.GetFloat();
  s.minAngle = config.minAngle.GetFloat();
  return s;
}

float GameCamera::GetGroundHeight(ViewScene& scene, float x, float y) {
  const float extent = scene.Level().extent;
  float sum = 0.0f;
  int32_t counted = 0;
  for (int32_t i = 0; i < kGroundSamples; ++i) {
    const float px = x - kGroundReach + kGroundSpacing * static_cast<float>(i);
    for (int32_t j = 0; j < kGroundSamples; ++j) {
      const float py = y - kGroundReach + kGroundSpacing * static_cast<float>(j);
      // The negated test also drops NaN coordinates, which fail every comparison. At the corner
      // (0, 0) of a map larger than 50, indices 5 to 10 remain on each axis, so 36 of the 121
      // points count.
      if (!(px >= 0.0f && py >= 0.0f && px < extent && py < extent)) continue;
      sum += SampleHeight(scene, px, py);
      ++counted;
    }
  }
  if (counted > 0) return sum / static_cast<float>(counted);
  // Far outside (or no map): the edge the camera would be clamped back to.
  if (!(extent > 0.0f) || !std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  // The extent itself counts as outside, so the largest float below it is the last valid
  // coordinate.
  const float edge = std::nextafter(extent, 0.0f);
  return SampleHeight(scene, Clamp(x, 0.0f, edge), Clamp(y, 0.0f, edge));
}

CVector GameCamera::LookPoint(const ViewCamera& camera) {
  CVector look = camera.Position() + Forward(camera) * kLookAhead;
  look.z -= kLookBelow;
  return look;
}

void GameCamera::ClampAngles(ViewCamera& camera, int32_t mode, const CameraSettings& s) {
  if (mode == GS_GAME) {
    camera.pitch = Clamp(camera.pitch, s.minAngle, s.maxAngle);
  } else if (mode == GS_FOLLOW) {
    // A negative pitch would put the orbiting camera below its target, so the lower bound here is
    // at least 0.
    camera.pitch = Clamp(camera.pitch, s.minAngle > 0.0f ? s.minAngle : 0.0f, s.maxAngle);
  }
  camera.yaw = WrapTurns(camera.yaw);
  camera.pitch = WrapTurns(camera.pitch);
  // With the default bounds of 120 and 350 the free camera's height stays between about 85.1 and
  // 248.2.
  const float scale = mode == GS_GAME ? kGameDistanceScale : 1.0f;
  distance = Clamp(distance, s.minDist * scale, s.maxDist * scale);
}

void GameCamera::ClampToMap(ViewCamera& camera, int32_t mode, ViewScene& scene, const CameraSettings& s) const {
  const CameraLevel level = scene.Level();
  camera.x = Clamp(camera.x, level.minSafeX, level.maxSafeX);
  camera.y = Clamp(camera.y, level.minSafeY, level.maxSafeY);
  const float base = std::max(GetGroundHeight(scene, camera.x, camera.y), level.waterLevel);
  // Outside follow mode the height comes from distance alone and replaces the z that a move in
  // Update produced.
  if (mode != GS_FOLLOW) camera.z = base + distance;
  if (camera.z < base + s.camHeight) camera.z = base + s.camHeight;
  if (camera.z > level.maxHeight) camera.z = level.maxHeight;
  LiftFromTerrain(camera, scene, s);
  // The ceiling holds against the lift as well.
  if (camera.z > level.maxHeight) camera.z = level.maxHeight;
}

void GameCamera::LiftFromTerrain(ViewCamera& camera, ViewScene& scene, const CameraSettings& s) const {
  const float r = Clamp(s.camcolradius, kLiftMin, kLiftMax);
  const float r2 = r * r;
  float deepest = kNoDepth;
  for (float x = camera.x - r; x < camera.x + r; x += kLiftStep) {
    const float dx = x - camera.x;
    for (float y = camera.y - r; y < camera.y + r; y += kLiftStep) {
      const float dy = y - camera.y;
      const float rest = r2 - dx * dx - dy * dy;
      if (rest < 0.0f) continue;
      const float zlow = camera.z - std::sqrt(rest);
      const float h = scene.TerrainHeight(x, y);
      const float dz = h - camera.z;
      // Radius 30 at height 100 over ground at 80: the sphere's bottom is at 70 and the gap of 20
      // is under 30, so the depth is 10 and the camera rises to 110.
      if (dx * dx + dy * dy + dz * dz < r2) deepest = std::max(deepest, std::fabs(h - zlow));
    }
  }
  if (deepest > 0.0f) camera.z += deepest;
}

void GameCamera::Update(ViewCamera& camera, int32_t mode, ViewScene& scene, const CameraSettings& s,
                        const CameraKeys& keys, float dt) {
  // Follow mode does not use keyMove and leaves its last value. With camSpeed 200, flySpeed 1 and
  // dt 0.02 a held key moves the camera 4 units; opposite keys cancel out.
  if (mode != GS_FOLLOW) {
    keyMove[0] = static_cast<float>(keys.right) - static_cast<float>(keys.left);
    keyMove[1] = 0.0f;
    keyMove[2] = static_cast<float>(keys.forward) - static_cast<float>(keys.back);
    for (float& component : keyMove) component *= s.camSpeed * flySpeed * dt;
  }
  if (keys.pageUp) distance -= kKeyDistanceStep;
  if (keys.pageDown) distance += kKeyDistanceStep;
  // The look deltas are added whole, without dt, and are not cleared here: unless ResetLook runs
  // before the next call, the same turn is applied again.
  camera.yaw += look[0];
  camera.pitch += look[1];
  camera.roll = 0.0f;
  if (mode == GS_FOLLOW) {
    camera.yaw -= edge[0] * kLookRate * kFollowYawScale;
    camera.pitch += edge[1] * kLookRate * kFollowPitchScale;
  }
  ClampAngles(camera, mode, s);
  if (mode == GS_FOLLOW) {
    target.z = GetGroundHeight(scene, target.x, target.y);
    camera.SetPosition(target - Forward(camera) * distance);
  } else if (mode == GS_GAME) {
    const float moveRight = edge[0] * dt + keyMove[0];
    const float moveUp = edge[1] * dt + keyMove[1];
    const CVector from = camera.Position();
    const CVector to = from + Right(camera) * moveRight + Up(camera) * moveUp + Forward(camera) * keyMove[2];
    // A hit drops the whole move, without sliding along the obstacle; the new angles and distance
    // stay.
    if (!scene.TraceRay(from, to)) camera.SetPosition(to);
  }
  if (!noClip) ClampToMap(camera, mode, scene, s);
}

void GameCamera::LookAtPoint(ViewCamera& camera, int32_t& mode, ViewScene& scene, const CameraSettings& s,
                             const CVector& p) {
  if (mode == GS_GAME) {
    const float sine = std::sin(camera.pitch);
    // The free camera's distance is a height, so dividing by the sine of the pitch gives the
    // length along the view: 100 at pitch 0.5 becomes 100 / 0.479, about 209. A nearly level view
    // keeps the value, as the quotient would explode.
    if (std::fabs(sine) > 1e-6f) distance /= sine;
  }
  target = p;
  const CVector towards = p - camera.Position();
  if (towards.length() > 1e-6f) {
    const CVector d = towards.normalized();
    // Rounding can push a unit vector's component just past 1, where asin gives NaN.
    camera.pitch = std::asin(Clamp(-d.z, -1.0f, 1.0f));
    camera.yaw = std::atan2(d.x, -d.y);
  }
  camera.roll = 0.0f;
  // Both clamps choose their rules by mode, so it has to be set before they run.
  mode = GS_FOLLOW;
  ClampAngles(camera, mode, s);
  target.z = GetGroundHeight(scene, p.x, p.y);
  camera.SetPosition(target - Forward(camera) * distance);
  ClampToMap(camera, mode, scene, s);
  // Turns the distance back into a height for the free camera; the second pair of clamps then
  // applies the scaled bounds.
  distance = camera.z - GetGroundHeight(scene, camera.x, camera.y);
  mode = GS_GAME;
  ClampAngles(camera, mode, s);
  ClampToMap(camera, mode, scene, s);
}
