#pragma once
// Writes SAM skeletal models (a TaggedFile tagged "SAM", version 1; the layout is described
// in engine/items/SamFormat.h). The model is first laid out as its chunks, which tests may
// change before writing to make damaged files.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/modelgen/GsmWriter.h"

namespace sam {

enum MeshKind : int16_t { RIGID = 1, SKINNED = 2, LOCATOR = 3 };

struct Node {
  std::string name;
  int16_t parent = -1;
  float translation[3] = {};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct Influence {
  int16_t node = 0;
  float weight = 1.0f;
};

struct Mesh {
  std::string name;  // also the node it follows
  int16_t kind = RIGID;
  std::vector<gsm::Vertex> vertices;
  std::vector<std::vector<Influence>> influences;  // skinned: one list per vertex
  std::vector<uint16_t> indexes;                   // three per face
};

struct Key {
  int16_t node = 0;
  float translation[3] = {};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct Override {
  int16_t node = 0;
  int32_t kind = 0;  // 0 re-parent, 1 hide
  int16_t newParent = 0;
};

struct Animation {
  std::string name;
  int16_t frameTime = 100;
  int16_t keysPerFrame = 0;
  int16_t frameCount = 0;
  std::vector<Override> overrides;
  std::vector<Key> keys;  // frameCount * keysPerFrame, frame after frame
};

struct Model {
  std::string texture;
  std::vector<Node> nodes;
  std::vector<Mesh> meshes;
  std::vector<Animation> animations;
};

// Chunks 1, 2, 3 and, when there are animations, 5.
std::vector<gsm::Chunk> Chunks(const Model& model);
// Writes the chunks as a SAM file, replacing path only once written whole.
bool Write(const std::string& path, const std::vector<gsm::Chunk>& chunks);

}  // namespace sam
