/*
 * Holds a pointer to the current ground and forwards height queries and ground drawing to it;
 * while none is set, the height is 0 and drawing does nothing.
 */
#include "engine/scene/SceneGround.h"

namespace {
SceneGround* g_ground = nullptr;
}  // namespace

// Only stores the pointer: the previous ground is not deleted.
void SetSceneGround(SceneGround* ground) { g_ground = ground; }

SceneGround* GetSceneGround() { return g_ground; }

float GroundHeight(float x, float y) { return g_ground ? g_ground->GetHeight(x, y) : 0.0f; }

void DrawGroundProjectedTexture(uint32_t colour, const CVector& centre, const CVector& scale, float angle) {
  if (g_ground) g_ground->DrawProjectedTexture(colour, centre, scale, angle);
}

void DrawGroundPatch(float x, float y, float halfWidth, float halfHeight, uint32_t colour, int32_t a, int32_t b) {
  if (g_ground) g_ground->DrawTerrainPatch(x, y, halfWidth, halfHeight, colour, a, b);
}
