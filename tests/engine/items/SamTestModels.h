#pragma once
// Small SAM models for the skeletal-model tests, and a fixture that writes them into a
// temporary folder read through a file system of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"
#include "tools/modelgen/SamWriter.h"

namespace sam_test {

inline gsm::Vertex Vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f) {
  gsm::Vertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.normal[2] = 1.0f;
  vertex.uv[0] = u;
  vertex.uv[1] = v;
  return vertex;
}

inline sam::Node Node(const char* name, int16_t parent, float x, float y, float z) {
  sam::Node node;
  node.name = name;
  node.parent = parent;
  node.translation[0] = x;
  node.translation[1] = y;
  node.translation[2] = z;
  return node;
}

// An animation of frames keyed for the nodes given, every key at the rest translation of
// the model's node and rotated about z by angle(frame, node) radians.
template <typename Angle>
sam::Animation Animation(const sam::Model& model, const char* name, int16_t frames, int16_t frameTime,
                         const std::vector<int16_t>& nodes, Angle angle) {
  sam::Animation animation;
  animation.name = name;
  animation.frameTime = frameTime;
  animation.frameCount = frames;
  animation.keysPerFrame = static_cast<int16_t>(nodes.size());
  for (int16_t f = 0; f < frames; ++f) {
    for (int16_t n : nodes) {
      sam::Key key;
      key.node = n;
      for (int i = 0; i < 3; ++i) key.translation[i] = model.nodes[static_cast<std::size_t>(n)].translation[i];
      const float a = angle(f, n);
      key.rotation[2] = std::sin(a / 2);
      key.rotation[3] = std::cos(a / 2);
      animation.keys.push_back(key);
    }
  }
  return animation;
}

inline sam::Animation Still(const sam::Model& model, const char* name, int16_t frames, int16_t frameTime = 30) {
  return Animation(model, name, frames, frameTime, {0}, [](int, int) { return 0.0f; });
}

// A chain of three nodes along x ("root", "upper" at 1, "lower" at 2) with a skinned strip
// over them, a rigid quad on "lower" and a locator "lp_tip" on "lower".
inline sam::Model Arm() {
  sam::Model model;
  model.texture = "Arm.BMP";
  model.nodes = {Node("root", -1, 0.0f, 0.0f, 0.0f), Node("upper", 0, 1.0f, 0.0f, 0.0f),
                 Node("lower", 1, 1.0f, 0.0f, 0.0f), Node("lp_tip", 2, 0.5f, 0.0f, 0.0f)};
  sam::Mesh skin;
  skin.name = "root";
  skin.kind = sam::SKINNED;
  for (int i = 0; i < 4; ++i) {
    skin.vertices.push_back(Vertex(static_cast<float>(i) * 0.7f, 0.2f, 0.0f, 0.25f * i, 0.0f));
    skin.vertices.push_back(Vertex(static_cast<float>(i) * 0.7f, -0.2f, 0.0f, 0.25f * i, 1.0f));
    const int16_t node = static_cast<int16_t>(i < 2 ? i : 2);
    skin.influences.push_back({{node, 0.75f}, {static_cast<int16_t>(i < 3 ? i : 1), 0.25f}});
    skin.influences.push_back({{node, 1.0f}});
  }
  for (uint16_t i = 0; i + 3 < 8; i += 2) {
    skin.indexes.insert(skin.indexes.end(), {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2),
                                             static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 3),
                                             static_cast<uint16_t>(i + 2)});
  }
  sam::Mesh quad;
  quad.name = "lower";
  quad.kind = sam::RIGID;
  quad.vertices = {Vertex(2.0f, -0.1f, 0.0f), Vertex(2.4f, -0.1f, 0.0f), Vertex(2.4f, 0.1f, 0.0f), Vertex(2.0f, 0.1f, 0.0f)};
  quad.indexes = {0, 1, 2, 0, 2, 3};
  sam::Mesh tip;
  tip.name = "lp_tip";
  tip.kind = sam::LOCATOR;
  model.meshes = {skin, quad, tip};
  return model;
}

class SamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  void TearDown() override { g_Kernel->m_fileSystem = m_previous; }

  std::string WriteChunks(const std::vector<gsm::Chunk>& chunks, const std::string& name = "model.sam") {
    const std::string path = m_dir.File(name);
    EXPECT_TRUE(sam::Write(path, chunks));
    return path;
  }
  std::string WriteModel(const sam::Model& model, const std::string& name = "model.sam") {
    return WriteChunks(sam::Chunks(model), name);
  }

  testing_support::TempDir m_dir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
};

}  // namespace sam_test
