#pragma once
// The record a particle node below a game unit asks the unit's animated-model server for the
// posed geometry with (item property 0x4007) and hands it back with (0x4008, through
// SetItemProperty with the record's address): one layout on both sides.

#include <cstdint>

#include "engine/items/AnimatedModel.h"

class Node;

inline constexpr int kEmitterMeshQuery = 0x4007;
inline constexpr int kEmitterMeshRelease = 0x4008;

struct EmitterMeshQuery {
  int32_t mesh = -1;     // the particle node's emitter-mesh number
  Node* node = nullptr;  // the unit node that shows the model
  SamMeshArrays arrays;  // filled by 0x4007, freed by 0x4008
  int32_t lastSkinned = 0;
};
