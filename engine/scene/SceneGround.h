#pragma once
// SceneGround: what the item servers ask of the loaded world's ground: its height, and the two
// ways of laying a texture onto the terrain. The world publishes itself while a level is
// loaded; with no world every height is 0 and nothing is laid onto the ground.

#include <cstdint>

#include "core/CVector.h"

class SceneGround {
 public:
  virtual ~SceneGround() = default;

  // The terrain height at world (x, y); very low negative values outside the map.
  virtual float GetHeight(float x, float y) = 0;
  // The current stage-0 texture projected onto the terrain around centre, scaled by the x and
  // y of scale, turned by angle (radians) and tinted by colour (ARGB).
  virtual void DrawProjectedTexture(uint32_t colour, const CVector& centre, const CVector& scale, float angle) = 0;
  // The terrain cells under the rectangle around (x, y), with the current texture-coordinate
  // generation.
  virtual void DrawTerrainPatch(float x, float y, float halfWidth, float halfHeight, uint32_t colour, int32_t a,
                                int32_t b) = 0;
};

// Null removes the ground. The caller keeps the object alive while it is set.
void SetSceneGround(SceneGround* ground);
SceneGround* GetSceneGround();

// Through the ground of the moment, if any.
float GroundHeight(float x, float y);
void DrawGroundProjectedTexture(uint32_t colour, const CVector& centre, const CVector& scale, float angle);
void DrawGroundPatch(float x, float y, float halfWidth, float halfHeight, uint32_t colour, int32_t a, int32_t b);
