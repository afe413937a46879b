#pragma once
// AnimationState: one scene instance's playing of a skeletal model: the pose of every node,
// the animation and frame being played with the time left in the frame, the cross-fade from
// the pose the previous animation left, and the skinned vertices of the skinned meshes.
//
// Per frame: Advance with the elapsed milliseconds, then AnimatedModel::UpdatePose, then
// node matrix reads and drawing; Play may come at any time. The last key frame of an
// animation is only an interpolation target: a looping animation of F frames shows frames
// 0 to F - 2 and wraps; a finished one holds frame F - 1.

#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "engine/items/SamFormat.h"

class AnimatedModel;

struct SamNodePose {
  // The frame stamp the world matrix was computed for; -1000 after an animation starts.
  int32_t stamp = -1000;
  CMatrix world;
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float translation[3] = {};
  int32_t visible = 1;
  int32_t parent = -1;
};

class AnimationState {
 public:
  // Frames over which a new animation fades in from the pose the last one left.
  static constexpr int32_t kBlendFrames = 7;

  AnimationState() = default;
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  // Binds to the model and poses it at rest. The model must not be reloaded while bound.
  void Init(const AnimatedModel* model);
  void Release();
  // 1 when the animation started; 0 for an index outside the model's animations.
  int Play(int32_t index);
  // Play with the animation of the action slot; 0 when the slot has none.
  int PlayAction(int32_t slot);
  void Advance(int32_t ms);
  // Interpolated rotations and translations into the pose, once per stamp (stamps below 0
  // always evaluate).
  void Evaluate(int32_t stamp);
  // Null for a node outside the model.
  const CMatrix* GetNodeMatrix(int32_t node) const;

  const AnimatedModel* GetModel() const { return m_model; }

  std::vector<SamNodePose> m_pose;
  int32_t m_animation = -1;
  int32_t m_frame = 0;
  int32_t m_timeLeft = 0;
  // One per mesh: the skinned vertices of a skinned mesh, empty for the others.
  std::vector<std::vector<SamVertex>> m_skinned;
  // The stamp of the last Evaluate; -1 after Advance and Play.
  int32_t m_evaluated = -1;
  int32_t m_finished = 0;
  int32_t m_blendCountdown = 0;
  bool m_blending = false;
  std::vector<SamNodePose> m_previousPose;
  int32_t m_previousAnimation = -1;
  int32_t m_previousFrame = 0;
  int32_t m_previousTimeLeft = 0;
  int32_t m_previousEvaluated = -1;
  int32_t m_previousFinished = 0;

 private:
  void ApplyKeys(const SamAnimation& animation);
  void BlendFromPrevious(const SamAnimation& animation);

  const AnimatedModel* m_model = nullptr;
};

// Spherical interpolation from a to b by t along the shorter arc, without renormalising;
// near-equal rotations interpolate linearly.
void SamSlerp(const float a[4], const float b[4], float t, float out[4]);
