#pragma once
// GridSceneContext: the scene context of a scene grid standing on its own, without a landscape
// or a camera: nodes schedule their updates on the grid's update list, and the rest answers as
// an empty world does (flat ground at 0, everything seen, no fading, no light selection). A
// world answers the rest from its landscape and passes.

#include "engine/scene/SceneContext.h"
#include "engine/scene/SceneGraph.h"

class GridSceneContext : public SceneContext {
 public:
  explicit GridSceneContext(SceneGraph& grid) : m_grid(grid) {}

  void JoinUpdateList(Node* node) override { m_grid.JoinUpdateList(node); }
  void LeaveUpdateList(Node* node) override { m_grid.LeaveUpdateList(node); }
  float GetHeight(float, float, Node*) override { return 0.0f; }
  int32_t GetFogOfWar(float, float) override { return SCENE_FOG_SEEN; }
  float GetFadeFactor(const Node*) override { return 1.0f; }
  void SetupNodeLights(Node*) override {}
  float WorldToScreen(const CVector&, float) override { return SCENE_UNKNOWN_SCREEN_RADIUS; }
  void AddLinkedNode(Node* node) override { m_grid.AddLinked(node); }
  void DeleteNode(Node* node) override { m_grid.RemoveNode(node); }

 protected:
  SceneGraph& m_grid;
};
