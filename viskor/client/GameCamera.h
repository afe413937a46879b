#pragma once
// GameCamera: how the game view moves its camera. The free camera flies over the map at a
// height above the ground (keys, screen edges, zoom, mouse look); the follow camera orbits a
// point at a distance along its view. Both keep the pitch and the distance within the
// configured bounds, stay inside the level's safe rectangle, above the ground, the water and
// the camera's collision sphere, and below the level's ceiling.
//
// The camera works on the view camera record it is handed and on the scene's ground; the
// application object keeps one and drives it once a frame.

#include <cstdint>

#include "core/CVector.h"
#include "engine/scene/ViewCamera.h"
#include "viskor/client/ViewScene.h"

struct ClientConfig;

// The configured bounds and speeds, read once per use.
struct CameraSettings {
  float minDist = 120.0f;
  float maxDist = 350.0f;
  float camHeight = 20.0f;
  float camcolradius = 30.0f;
  float camSpeed = 200.0f;
  float maxAngle = 0.55f;
  float minAngle = 0.2f;

  static CameraSettings From(const ClientConfig& config);
};

// The movement impulses held this frame.
struct CameraKeys {
  bool forward = false;
  bool back = false;
  bool left = false;
  bool right = false;
  bool pageUp = false;
  bool pageDown = false;
};

class GameCamera {
 public:
  // The free camera's distance bounds are this fraction of the configured ones.
  static constexpr float kGameDistanceScale = 0.7092199f;
  static constexpr float kTwoPi = 6.2831855f;
  static constexpr float kInvTwoPi = 0.15915494f;
  // The mouse turns the camera by this many radians per pixel.
  static constexpr float kLookRate = 0.003f;

  // The mean of the larger of the terrain and the camera grid over 11 x 11 points 10 units
  // apart around (x, y), of those inside the map; with none inside, the height at the
  // nearest point of the map's edge (0 without a map).
  static float GetGroundHeight(ViewScene& scene, float x, float y);
  // Where the camera report says the camera looks: 60 units ahead, 30 below.
  static CVector LookPoint(const ViewCamera& camera);

  void ClampAngles(ViewCamera& camera, int32_t mode, const CameraSettings& settings);
  void ClampToMap(ViewCamera& camera, int32_t mode, ViewScene& scene, const CameraSettings& settings) const;
  void LiftFromTerrain(ViewCamera& camera, ViewScene& scene, const CameraSettings& settings) const;
  // One frame of the free or follow camera by dt seconds, up to the map clamp.
  void Update(ViewCamera& camera, int32_t mode, ViewScene& scene, const CameraSettings& settings,
              const CameraKeys& keys, float dt);
  // Turns the camera towards p from where it stands and places it at its distance; mode is
  // the game mode, switched through follow and back to GS_GAME.
  void LookAtPoint(ViewCamera& camera, int32_t& mode, ViewScene& scene, const CameraSettings& settings,
                   const CVector& p);
  // Zeroes the look deltas gathered for the next frame.
  void ResetLook() { look[0] = look[1] = 0.0f; }

  // In GS_GAME the height above the ground; in GS_FOLLOW the distance along the view.
  float distance = 235.0f;
  CVector target;
  // The keyboard move (right, up, forward), the screen-edge scroll (horizontal, vertical),
  // the look deltas (yaw, pitch) of the next frame.
  float keyMove[3] = {0.0f, 0.0f, 0.0f};
  float edge[2] = {0.0f, 0.0f};
  float look[2] = {0.0f, 0.0f};
  // Where the mouse look started.
  float anchor[2] = {0.0f, 0.0f};
  bool noClip = false;
  // The player's fly-speed factor; 0 until the first player information.
  float flySpeed = 0.0f;
};
