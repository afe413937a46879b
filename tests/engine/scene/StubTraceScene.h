#pragma once
// A scene to trace through for the tests: a scene grid, a landscape (or none) and, per class
// index, the nodes selection looks at.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/scene/LineTracer.h"

namespace scene_tests {

class StubTraceScene : public TraceScene {
 public:
  StubTraceScene(SceneGraph& grid, Landscape* land) : m_grid(grid), m_land(land) {}
  SceneGraph& GetSceneGraph() override { return m_grid; }
  Landscape* GetLandscape() override { return m_land; }
  std::span<Node* const> GetClassNodes(int32_t classIndex) override { return m_lists[classIndex]; }

  std::map<int32_t, std::vector<Node*>> m_lists;

 private:
  SceneGraph& m_grid;
  Landscape* m_land;
};

}  // namespace scene_tests
