#pragma once
// DirShowerEffect: the marker of an order's direction. When the order button goes down in the
// game view a marker ("ET_DIRSHOWER") is made; while the button is dragged it stands on the
// ground under the point where the button went down and turns to face the drag. The start
// point (mouse pixels) and the direction stay after the marker goes, for the order the client
// sends on release. The direction is (-1, -1, -1) until the mouse moved with the button held.
//
// The marker is drawn directly after the scene, outside the scene graph's own drawing.

#include <cstdint>

#include "core/CVector.h"

class Node;
class ViewScene;

class DirShowerEffect {
 public:
  static constexpr float kScale = 3.0f;
  // The drag counts once its length times 1000 reaches this.
  static constexpr float kThreshold = 10.0f;
  static constexpr float kRayLength = 20000.0f;
  static constexpr const char* kEffectName = "ET_DIRSHOWER";

  // The scene gives the pick rays and the ground traces; it outlives the record.
  explicit DirShowerEffect(ViewScene& scene) : m_scene(&scene) {}
  ~DirShowerEffect();
  DirShowerEffect(const DirShowerEffect&) = delete;
  DirShowerEffect& operator=(const DirShowerEffect&) = delete;

  void LookUpType();
  // A marker for a drag from (x, y); nothing when one stands already.
  void Start(float x, float y);
  void Update(float x, float y);
  // The marker goes; the start point and the direction stay.
  void Stop();
  void Refresh();

  bool HasNode() const { return m_node != nullptr; }
  Node* GetNode() const { return m_node; }
  const CVector& GetStartPoint() const { return m_startPoint; }
  const CVector& GetDirection() const { return m_direction; }
  int32_t GetEffectType() const { return m_effectType; }
  // The heading of a drag (dx, dy): 0 for straight up the screen, a quarter turn to the right.
  static float Angle(float dx, float dy);

 private:
  void Begin(float x, float y);

  ViewScene* m_scene;
  CVector m_startPoint;
  int32_t m_effectType = -1;
  CVector m_direction{-1.0f, -1.0f, -1.0f};
  Node* m_node = nullptr;
  // A drag runs from Start (or the first Update) to Stop, also when no marker could be made
  // for it: its start point then stays for the whole drag.
  bool m_dragging = false;
};
