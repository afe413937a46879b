#pragma once
// The records the nodes hand to their item servers: RenderItem records per class, the
// queries behind the item properties with a record, and the action a node switches to.
// The nodes build them on the stack for the length of one call; pointers in them are valid
// only during that call.

#include <cstdint>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "engine/scene/ActionRecords.h"

class Node;

// Item property 0x3000: the server fills box with the model's box in model units
// (min x, y, z, max x, y, z).
struct ModelBoxQuery {
  Node* node = nullptr;
  float* box = nullptr;
};

// Item property 0x3002: the collision mesh's size; no collision geometry when vertexCount
// is 0.
struct CollisionSizeQuery {
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
};

// Item property 0x3004 of a parent's item: the server overwrites the transform it knows.
struct LoadPointQuery {
  Node* node = nullptr;
  float position[3] = {0.0f, 0.0f, 0.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  int32_t number = 0;
};

// Item property 0x3007 of a static model's item: the footprint snapshot (side, side, then
// side * side bytes), null when the model has none; valid while the item lives.
struct FootprintSnapshotQuery {
  const uint8_t* snapshot = nullptr;
};

// The animated-model server's record for property 0x2200: switch this node to the action.
struct ActionRecord {
  Node* node = nullptr;
  int32_t action = 0;
};

// The static-model server's record for one item: the matrix to draw with, the fade as alpha
// (0 to 1) and the cull mode.
struct StaticModelRenderRecord {
  const CMatrix* world = nullptr;
  float alpha = 1.0f;
  int32_t cull = rend::CULL_CCW;
};

struct AnimatedModelRenderRecord {
  const CMatrix* matrix = nullptr;  // points at world below
  float alpha = 1.0f;
  Node* node = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  uint32_t reserved = 0;
  CMatrix world;
  int32_t modelFlags = 0;  // client property 0x1106
};

// The lights server's record for one light.
struct LightRenderRecord {
  const CVector* position = nullptr;  // world position lowered by the light's height offset
  float radius = 0.0f;                // world units
  uint32_t colour = 0;                // ARGB
};

struct ParticleRenderRecord {
  const CMatrix* world = nullptr;
  Node* node = nullptr;
  float x = 0.0f;
  float y = 0.0f;
};

struct SoundRenderRecord {
  Node* node = nullptr;
};

// The sprites server's record for one sprite.
struct SpriteRenderRecord {
  const CVector* position = nullptr;
  float sizeX = 0.0f;  // 1 / (20 x the length of the world matrix's column 0)
  float sizeY = 0.0f;  // the same for column 1
  float angle = 0.0f;  // radians
  uint32_t colour = 0;
  int32_t mode = 0;    // a SpriteMode of the sprites server; other values keep the states
  float phase = 0.0f;  // cycles since the start; at most 1 when not looped
};

// The selection-indicator server's record for one lines node.
struct LinesRenderRecord {
  int32_t size = 0;     // the radius in world units
  uint32_t colour = 0;  // ARGB
  // The node's world matrix; drawing shapes 0 to 2 resets its rotation part to the identity.
  CMatrix matrix;
};

