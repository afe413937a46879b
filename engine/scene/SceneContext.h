#pragma once
// What the nodes need of the world they stand in: the scene grid's update list and fade
// factors, the landscape's heights and fog of war, the scene lighting and the camera's
// projection. The world implements it; while no world exists (tools, tests, a node created
// outside a game) there is no context and the nodes fall back to an empty world: nothing is
// scheduled, the ground is at height 0, there is no fog and no light selection.
//
// The item servers are the application's; tests put servers of their own in place.

#include <cstdint>

#include "core/CVector.h"
#include "engine/app/vokApplication.h"

class DataServer;
class Node;

// The on-screen radius when there is no camera to measure it: large enough to count as near.
inline constexpr float SCENE_UNKNOWN_SCREEN_RADIUS = 1.0e9f;
// The fog-of-war value of a place that is seen.
inline constexpr int32_t SCENE_FOG_SEEN = 255;

class SceneContext {
 public:
  virtual ~SceneContext() = default;
  // The scene's list of nodes whose Update it calls.
  virtual void JoinUpdateList(Node* node) = 0;
  virtual void LeaveUpdateList(Node* node) = 0;
  // The ground height at (x, y), skipping the collision geometry of ignore (may be null).
  virtual float GetHeight(float x, float y, Node* ignore) = 0;
  // The fog-of-war value (0 hidden .. 255 seen) at world x, y.
  virtual int32_t GetFogOfWar(float x, float y) = 0;
  // The scene grid's fade factor (0 to 1) for the node.
  virtual float GetFadeFactor(const Node* node) = 0;
  // Chooses the point lights that reach the node before it is drawn.
  virtual void SetupNodeLights(Node* node) = 0;
  // The on-screen radius in pixels of a sphere of the radius at the point.
  virtual float WorldToScreen(const CVector& point, float radius) = 0;
  // A node an item server has just linked below another (an effect at a unit's link point):
  // the scene lists it with the top-level node above it. Nothing to list without a scene.
  virtual void AddLinkedNode(Node* node);
  // A node an item server is done with: the scene forgets it and its subtree wherever it
  // lists them, then it is detached and deleted.
  virtual void DeleteNode(Node* node);
};

// The current world's context, null when there is none.
SceneContext* GetSceneContext();
void SetSceneContext(SceneContext* context);

// The item server in the slot: the one put in place with SetSceneServer, else the
// application's; null when neither exists.
DataServer* GetSceneServer(ItemServerSlot slot);
// Puts a server in the slot (null gives the slot back to the application).
void SetSceneServer(ItemServerSlot slot, DataServer* server);
