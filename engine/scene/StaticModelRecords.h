#pragma once
// The records a static model's node and the static-model server exchange through the item
// properties and RenderItem, which the scene reads too (collision meshes, ground shadows).
// The records keep the order of the caller's words; pointers have their native width.

#include <cstdint>

#include "core/IRenderer.h"
#include "engine/scene/NodeRecords.h"

// A face and a collision vertex as the GSM file stores them.
struct GsmFace {
  uint16_t index[3];
};
static_assert(sizeof(GsmFace) == 6);

struct GsmCollisionVertex {
  float position[3];
};
static_assert(sizeof(GsmCollisionVertex) == 12);

// Item property ids beyond the user words; each takes its own record through
// GetInstanceProperty.
enum StaticModelProperty : int32_t {
  SMP_BOUNDING_BOX = 0x3000,        // StaticBoundsRecord
  SMP_COLLISION_COUNTS = 12290,     // StaticCollisionCountsRecord
  SMP_COLLISION_DATA = 12291,       // StaticCollisionDataRecord
  SMP_LOAD_POINT = 12292,           // LoadPointQuery (engine/scene/NodeRecords.h)
  SMP_FOOTPRINT_SNAPSHOT = 12295,   // FootprintSnapshotQuery (engine/scene/NodeRecords.h)
};

// The nodes ask the box and the counts with their own records (engine/scene/NodeRecords.h).
using StaticBoundsRecord = ModelBoxQuery;
using StaticCollisionCountsRecord = CollisionSizeQuery;

// Both buffers are the caller's, sized by the counts of StaticCollisionCountsRecord.
struct StaticCollisionDataRecord {
  GsmCollisionVertex* vertices = nullptr;
  GsmFace* faces = nullptr;
};

// The optional record of RenderItem -2 and -3 (-3 reads only texturing).
struct StaticBatchRecord {
  int32_t texturing = 0;  // non-zero: blending is left as it is
  int32_t stageOps[4] = {rend::TS_MODULATE, rend::TS_MODULATE, rend::TS_MODULATE_CURRENT, rend::TS_DISABLE};
  uint8_t tessellate = 0;  // byte 20: whether the run may tessellate
};

// The record of RenderItem for one item: the static-model node's (engine/scene/NodeRecords.h).
using StaticDrawRecord = StaticModelRenderRecord;
