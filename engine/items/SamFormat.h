#pragma once
// The records of a SAM skeletal model, as AnimatedModel keeps them in memory, and the sizes
// of their file forms. A SAM file is a TaggedFile with the tag "SAM", version 1, whose
// chunks hold, little-endian and packed:
//
//   1  header, 52 bytes: int16 node count N; int16 not read; three int16 mesh counts
//      (summed: M meshes); int16 animation count A; char[40] texture file name
//   2  N nodes of 72 bytes: char[40] name; int16 not used; int16 parent (negative: root);
//      float[3] rest translation; float[4] rest rotation x, y, z, w (both relative to the
//      parent)
//   3  M meshes, each a 48-byte header (char[40] name, also the name of the node it follows;
//      uint16 vertex count V; uint16 face count F; uint16 not used; int16 kind: 1 rigid,
//      2 skinned, 3 locator) and then, unless V or F is 0 or the mesh is a locator:
//        rigid:   V vertices of 32 bytes (position, normal, u, v), F faces of 6 bytes
//        skinned: V times {a 32-byte vertex; uint16 influence count n; n times {int16 node,
//                 float weight}}, then F faces
//   5  A animations, each a 35-byte header (int16 keys per frame K; int16 frame count;
//      int16 frame time in ms; int16 override count E; int16 not read; char[24] name;
//      uint8 not used), E overrides of 8 bytes (int16 node; int32 kind: 0 re-parent,
//      1 hide; int16 new parent) and frame count x K keys of 30 bytes (int16 node;
//      float[3] translation; float[4] rotation, relative to the node's parent)

#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"

inline constexpr uint32_t SAM_CHUNK_HEADER = 1;
inline constexpr uint32_t SAM_CHUNK_NODES = 2;
inline constexpr uint32_t SAM_CHUNK_MESHES = 3;
inline constexpr uint32_t SAM_CHUNK_ANIMATIONS = 5;
inline constexpr uint32_t SAM_HEADER_SIZE = 52;
inline constexpr uint32_t SAM_NODE_SIZE = 72;
inline constexpr uint32_t SAM_MESH_HEADER_SIZE = 48;
inline constexpr uint32_t SAM_VERTEX_SIZE = 32;
inline constexpr uint32_t SAM_INFLUENCE_SIZE = 6;
inline constexpr uint32_t SAM_FACE_SIZE = 6;
inline constexpr uint32_t SAM_ANIMATION_HEADER_SIZE = 35;
inline constexpr uint32_t SAM_OVERRIDE_SIZE = 8;
inline constexpr uint32_t SAM_KEY_SIZE = 30;
inline constexpr int32_t SAM_NAME_SIZE = 40;
inline constexpr int32_t SAM_ANIMATION_NAME_SIZE = 24;
// Influences a vertex keeps, and those of the file that take part in choosing them.
inline constexpr int32_t SAM_MAX_INFLUENCES = 4;
inline constexpr int32_t SAM_READ_INFLUENCES = 32;
inline constexpr int32_t SAM_ACTION_SLOTS = 31;
inline constexpr int32_t SAM_MARKER_TEXTURES = 16;

enum SamMeshKind : int32_t { SAM_MESH_RIGID = 1, SAM_MESH_SKINNED = 2, SAM_MESH_LOCATOR = 3 };
enum SamOverrideKind : int32_t { SAM_OVERRIDE_REPARENT = 0, SAM_OVERRIDE_HIDE = 1 };

struct SamVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(SamVertex) == SAM_VERTEX_SIZE);

struct SamFace {
  uint16_t index[3];
};
static_assert(sizeof(SamFace) == SAM_FACE_SIZE);

// One influence on a skinned vertex: the vertex in the rest space of the node.
struct SamInfluence {
  int16_t node = 0;
  float weight = 0.0f;
  float position[3] = {};
  float normal[3] = {};
};
static_assert(sizeof(SamInfluence) == 32);

struct SamSkin {
  int32_t count = 0;
  SamInfluence influences[SAM_MAX_INFLUENCES];
};

struct SamNode {
  CStr name;
  int32_t parent = -1;
  float translation[3] = {};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct SamMesh {
  CStr name;
  int32_t kind = 0;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  std::vector<SamVertex> vertices;
  // Rigid meshes: the vertices in the rest space of their node.
  std::vector<SamVertex> restVertices;
  rend::VbHandle vb = rend::INVALID_HANDLE;
  // Skinned meshes: one per vertex.
  std::vector<SamSkin> skins;
  std::vector<SamFace> faces;
  int32_t indexCount = 0;
  rend::IbHandle ib = rend::INVALID_HANDLE;
  // The node the mesh follows; -1 for a mesh refused as empty.
  int32_t node = -1;
};

struct SamOverride {
  int16_t node = 0;
  int32_t kind = 0;
  int16_t newParent = 0;
};

struct SamKey {
  int16_t node = 0;
  float translation[3] = {};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct SamAnimation {
  // As stored: each frame's keys start keysStored keys after the previous frame's.
  int32_t keysStored = 0;
  // min(keysStored, node count): the keys of a frame that are applied.
  int32_t keysApplied = 0;
  int32_t frameCount = 0;
  int32_t frameTime = 30;
  int32_t next = -1;
  CStr name;
  std::vector<SamOverride> overrides;
  std::vector<SamKey> keys;
};
