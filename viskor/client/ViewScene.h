#pragma once
// ViewScene: what the game view asks of the scene it shows: the ground under the camera and
// the level's bounds, the pick ray through a screen point, line traces and rectangle
// selection of nodes, the object ids of nodes, the fog of war, and the one node the view adds
// itself (the area indicator). ClientViewScene answers from the current client scene and the
// application's renderer; while there is no scene every query answers "nothing there".

#include <cstdint>

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "engine/scene/LineTracer.h"

class Node;
class vokApplication;

// The level values the camera keeps to (client units). extent 0: no level.
struct CameraLevel {
  float minSafeX = 0.0f;
  float minSafeY = 0.0f;
  float maxSafeX = 0.0f;
  float maxSafeY = 0.0f;
  float waterLevel = 0.0f;
  float maxHeight = 2500.0f;
  float extent = 0.0f;
};

class ViewScene {
 public:
  virtual ~ViewScene() = default;

  // ---- Ground ----
  virtual CameraLevel Level() = 0;
  virtual float TerrainHeight(float x, float y) = 0;
  virtual float GridHeight(int32_t column, int32_t row) = 0;
  // True when the segment meets the height field.
  virtual bool TraceRay(const CVector& from, const CVector& to) = 0;
  // 0 while the cell is covered (and outside the map).
  virtual uint8_t FogOfWar(float x, float y) = 0;

  // ---- Picking ----
  // The view direction through the screen point; false without a renderer.
  virtual bool Unproject(const CVector2& screen, CVector& direction) = 0;
  virtual rend::Viewport Viewport() = 0;
  virtual Node* TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet& classes,
                          int32_t mode, bool flag) = 0;
  virtual void SelectInRect(NodeSet& selected, const CVector2& a, const CVector2& b, const TraceClassSet& classes) = 0;
  // -1 for a node that is no game object.
  virtual int32_t ServerId(const Node* node) = 0;
  // The node is the landscape (a trace's terrain hit).
  virtual bool IsLandscape(const Node* node) = 0;

  // ---- The view's own node ----
  // A new sprite node showing the named sprite item, or null when no sprite has the name.
  virtual Node* MakeSprite(const char* name) = 0;
  virtual Node* FindNode(int32_t id) = 0;
  virtual void AddNode(Node* node, int32_t id) = 0;
  virtual void MoveNode(Node* node, const CVector& position) = 0;
  virtual void RemoveNode(Node* node) = 0;
};

class ClientViewScene final : public ViewScene {
 public:
  // The application's renderer makes the pick ray and the selection; it may have none.
  explicit ClientViewScene(const vokApplication& application) : m_application(application) {}

  CameraLevel Level() override;
  float TerrainHeight(float x, float y) override;
  float GridHeight(int32_t column, int32_t row) override;
  bool TraceRay(const CVector& from, const CVector& to) override;
  uint8_t FogOfWar(float x, float y) override;
  bool Unproject(const CVector2& screen, CVector& direction) override;
  rend::Viewport Viewport() override;
  Node* TraceLine(CVector& hit, const CVector& from, const CVector& to, const TraceClassSet& classes, int32_t mode,
                  bool flag) override;
  void SelectInRect(NodeSet& selected, const CVector2& a, const CVector2& b, const TraceClassSet& classes) override;
  int32_t ServerId(const Node* node) override;
  bool IsLandscape(const Node* node) override;
  Node* MakeSprite(const char* name) override;
  Node* FindNode(int32_t id) override;
  void AddNode(Node* node, int32_t id) override;
  void MoveNode(Node* node, const CVector& position) override;
  void RemoveNode(Node* node) override;

 private:
  IRenderer* Renderer() const;

  const vokApplication& m_application;
};
