#pragma once
// The records the nodes hand to their item servers: RenderItem records per class, the
// queries behind the item properties with a record, and the action a node switches to.
// The nodes build them on the stack for the length of one call; pointers in them are valid
// only during that call.

#include <cstdint>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "engine/scene/ActionRecords.h"

class Node;

// Item property 0x3000: the server fills box with the model's box in model units
// (min x, y, z, max x, y, z).
struct ModelBoxQuery {
  Node* node = nullptr;
  float* box = nullptr;
};

// Item property 0x3002: the collision mesh's size; no collision geometry when vertices is 0.
struct CollisionSizeQuery {
  int32_t vertices = 0;
  int32_t faces = 0;
};

// Item property 0x3004 of a parent's item: the server overwrites the transform it knows.
struct LoadPointQuery {
  Node* node = nullptr;
  float position[3] = {0.0f, 0.0f, 0.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  int32_t number = 0;
};

// The animated-model server's record for property 0x2200: switch this node to the action.
struct ActionRecord {
  Node* node = nullptr;
  int32_t action = 0;
};

struct StaticModelRenderRecord {
  const CMatrix* matrix = nullptr;  // points at world below
  float fade = 1.0f;
  uint32_t kind = 2;
  CMatrix world;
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

struct LightRenderRecord {
  const CVector* position = nullptr;  // world position lowered by the radius
  float radius = 0.0f;
  uint32_t colour = 0;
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

struct SpriteRenderRecord {
  const CVector* position = nullptr;
  float sizeX = 0.0f;  // 1 / (20 x the length of the world matrix's column 0)
  float sizeY = 0.0f;  // the same for column 1
  float angle = 0.0f;  // radians
  uint32_t colour = 0;
  int32_t mode = 0;
  float phase = 0.0f;  // cycles since the start; at most 1 when not looped
};

struct LinesRenderRecord {
  int32_t size = 0;
  uint32_t colour = 0;
  CMatrix matrix;
};

