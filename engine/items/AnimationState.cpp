/*
 * Plays keyframe animations for one model instance and cross-fades from one to the next. Play
 * selects an animation and resets the pose, Advance moves the frame clock, and Evaluate writes the
 * local transforms that AnimatedModel::UpdatePose turns into matrices. m_timeLeft counts down to
 * the next frame, and m_evaluated holds the stamp of the last evaluation, with -1 meaning that the
 * pose is out of date.
 */
#include "engine/items/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/items/AnimatedModel.h"

namespace {

// Below this distance from 1 of the cosine, slerp interpolates linearly.
constexpr float kLinearSlerp = 0.05f;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

void Lerp3(const float a[3], const float b[3], float t, float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] + t * (b[i] - a[i]);
}

}  // namespace

void SamSlerp(const float a[4], const float b[4], float t, float out[4]) {
  float from[4] = {a[0], a[1], a[2], a[3]};
  float d = from[0] * b[0] + from[1] * b[1] + from[2] * b[2] + from[3] * b[3];
  // A quaternion and its negative are the same rotation, so flipping one end makes the blend take
  // the shorter way round.
  if (d < 0.0f) {
    for (float& c : from) c = -c;
    d = -d;
  }
  float wa = 1.0f - t;
  float wb = t;
  // Dividing by the sine loses precision as the angle nears 0, so cosines above 0.95 use plain
  // weights. The result is then slightly short of unit length: about 0.987 halfway at a cosine of
  // 0.95.
  if (1.0f - d >= kLinearSlerp) {
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  for (int i = 0; i < 4; ++i) out[i] = wa * from[i] + wb * b[i];
}

void AnimationState::Init(const AnimatedModel* model) {
  Release();
  m_model = model;
  if (!model) return;
  const std::vector<SamNode>& nodes = model->GetNodes();
  m_pose.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SamNodePose& pose = m_pose[i];
    std::copy_n(nodes[i].rotation, 4, pose.rotation);
    std::copy_n(nodes[i].translation, 3, pose.translation);
    pose.parent = nodes[i].parent;
  }
  // Gives the previous pose the same size as the current one, so BlendFromPrevious can index both
  // alike.
  m_previousPose = m_pose;
  for (const SamMesh& mesh : model->GetMeshes()) {
    // Meshes that aren't skinned get an empty entry, so an index here is also the mesh index.
    m_skinned.emplace_back(mesh.kind == SAM_MESH_SKINNED ? mesh.vertexCount : 0u);
  }
  m_timeLeft = 0;
  m_blending = false;
  Advance(0);
  // Poses the rest position at once, so the instance has matrices and skinned vertices before the
  // first Play.
  model->UpdatePose(*this);
}

void AnimationState::Release() {
  m_skinned.clear();
  m_pose.clear();
  m_previousPose.clear();
  m_model = nullptr;
  m_animation = m_previousAnimation = -1;
  m_frame = m_timeLeft = m_finished = m_blendCountdown = 0;
  m_evaluated = -1;
  m_blending = false;
}

// Returns 0 and leaves the running animation alone if the index is out of range or there is no
// model.
int AnimationState::Play(int32_t index) {
  if (!m_model || index < 0 || index >= static_cast<int32_t>(m_model->GetAnimations().size())) return 0;
  // Only an evaluated pose is worth fading from. Calling Play after Advance but before the next
  // Evaluate therefore starts the animation without a blend.
  if (m_animation >= 0 && m_evaluated != -1) {
    m_previousPose = m_pose;
    m_previousAnimation = m_animation;
    m_previousFrame = m_frame;
    m_previousTimeLeft = m_timeLeft;
    m_previousEvaluated = m_evaluated;
    m_previousFinished = m_finished;
    m_blendCountdown = kBlendFrames;
    m_blending = true;
  } else {
    m_blending = false;
  }
  m_animation = index;
  m_frame = 0;
  m_finished = 0;
  m_evaluated = -1;
  const std::vector<SamNode>& nodes = m_model->GetNodes();
  // Back to the rest pose first: this undoes the last animation's reparenting and hiding, and
  // nodes without keys keep these values.
  for (std::size_t i = 0; i < m_pose.size(); ++i) {
    SamNodePose& pose = m_pose[i];
    pose.visible = 1;
    pose.parent = nodes[i].parent;
    // ComputeNodeMatrix accepts no negative stamp as current, so each matrix is rebuilt even
    // within the same frame.
    pose.stamp = -1000;
    std::copy_n(nodes[i].rotation, 4, pose.rotation);
    std::copy_n(nodes[i].translation, 3, pose.translation);
  }
  const SamAnimation& animation = m_model->GetAnimations()[static_cast<std::size_t>(index)];
  for (const SamOverride& o : animation.overrides) {
    SamNodePose& pose = m_pose[static_cast<std::size_t>(o.node)];
    if (o.kind == SAM_OVERRIDE_REPARENT) pose.parent = o.newParent < 0 ? -1 : o.newParent;
    if (o.kind == SAM_OVERRIDE_HIDE) pose.visible = 0;
  }
  m_timeLeft = animation.frameTime;
  return 1;
}

int AnimationState::PlayAction(int32_t slot) {
  if (!m_model) return 0;
  const int32_t index = m_model->GetActionAnimation(slot);
  return index < 0 ? 0 : Play(index);
}

void AnimationState::Advance(int32_t ms) {
  if (!m_model || m_animation < 0) {
    m_frame = 0;
    return;
  }
  const SamAnimation* animation = &m_model->GetAnimations()[static_cast<std::size_t>(m_animation)];
  if (animation->frameTime < 1) {
    m_frame = 0;
    return;
  }
  const int64_t cycle = static_cast<int64_t>(animation->frameCount) * animation->frameTime;
  if (m_timeLeft > cycle) m_timeLeft = static_cast<int32_t>(m_timeLeft % cycle);
  int64_t left = static_cast<int64_t>(m_timeLeft) - ms;
  // Each pass is one frame. With 40 ms frames, 10 ms left and 60 ms to advance, left goes from -50
  // to -10 to 30: two frames on, 30 ms to go.
  while (left <= 0) {
    ++m_frame;
    if (m_frame >= animation->frameCount - 1) {
      if (animation->next < 0) {
        m_finished = 1;
        m_frame = animation->frameCount - 1;
      } else if (animation->next == m_animation) {
        // A loop restarts on reaching the last frame, so that frame serves only as the target of
        // the one before; it should match frame 0 for a smooth loop.
        m_frame = 0;
      } else {
        // The chained animation starts as Play starts it, cross-faded from the pose shown.
        Play(animation->next);
        left = m_timeLeft;
        animation = &m_model->GetAnimations()[static_cast<std::size_t>(m_animation)];
        // An animation without frame time never moves on: it stands at its first frame.
        if (animation->frameTime < 1) {
          left = 0;
          break;
        }
      }
    }
    left += animation->frameTime;
    if (m_blending && --m_blendCountdown < 0) m_blending = false;
  }
  m_timeLeft = static_cast<int32_t>(left);
  // Forces the next Evaluate to recompute, even under a stamp it has already seen.
  m_evaluated = -1;
}

void AnimationState::Evaluate(int32_t stamp) {
  if (stamp >= 0 && stamp == m_evaluated) return;
  m_evaluated = stamp;
  if (!m_model || m_animation < 0) return;
  const SamAnimation& animation = m_model->GetAnimations()[static_cast<std::size_t>(m_animation)];
  ApplyKeys(animation);
  if (m_blending) BlendFromPrevious(animation);
}

void AnimationState::ApplyKeys(const SamAnimation& animation) {
  const int32_t frameA = std::clamp(m_frame, 0, animation.frameCount - 1);
  int32_t frameB = (frameA + 1) % animation.frameCount;
  // With 30 of 40 ms left, t is 0.25.
  float t = animation.frameTime >= 1 ? Clamp01(1.0f - static_cast<float>(m_timeLeft) / animation.frameTime) : 0.0f;
  // A finished animation holds its last frame; otherwise it would drift towards frame 0, where
  // frameB has wrapped.
  if (m_finished) {
    frameB = frameA;
    t = 0.0f;
  }
  // Keys are stored frame by frame: with 20 per frame, frame 3 starts at key 60. Key k must name
  // the same node in each frame, since the node is taken from keysA alone.
  const SamKey* keysA = animation.keys.data() + static_cast<std::size_t>(frameA) * animation.keysStored;
  const SamKey* keysB = animation.keys.data() + static_cast<std::size_t>(frameB) * animation.keysStored;
  for (int32_t k = 0; k < animation.keysApplied; ++k) {
    SamNodePose& pose = m_pose[static_cast<std::size_t>(keysA[k].node)];
    SamSlerp(keysA[k].rotation, keysB[k].rotation, t, pose.rotation);
    Lerp3(keysA[k].translation, keysB[k].translation, t, pose.translation);
  }
}

void AnimationState::BlendFromPrevious(const SamAnimation& animation) {
  float e = 1.0f;
  if (animation.frameTime >= 1) {
    const float blendTime = static_cast<float>(kBlendFrames) * animation.frameTime;
    // Right after Play the time left is one frame and the countdown is kBlendFrames, so e is 0; it
    // reaches 1 when the time runs out at countdown 1.
    e = Clamp01(1.0f - (static_cast<float>(m_timeLeft) + static_cast<float>(animation.frameTime) * (m_blendCountdown - 1)) /
                           blendTime);
  }
  const std::size_t blended = std::min<std::size_t>(static_cast<std::size_t>(animation.keysApplied), m_pose.size());
  for (std::size_t i = 0; i < blended; ++i) {
    SamNodePose& pose = m_pose[i];
    const SamNodePose& previous = m_previousPose[i];
    // Transforms relative to different parents can't be mixed, so a reparented node takes its new
    // one at once.
    if (pose.parent != previous.parent) continue;
    float rotation[4];
    SamSlerp(previous.rotation, pose.rotation, e, rotation);
    std::copy_n(rotation, 4, pose.rotation);
    float translation[3];
    Lerp3(previous.translation, pose.translation, e, translation);
    std::copy_n(translation, 3, pose.translation);
  }
}

// The pointer goes stale when Init or Release rebuilds the pose, and the matrix is only as recent
// as the last UpdatePose.
const CMatrix* AnimationState::GetNodeMatrix(int32_t node) const {
  if (node < 0 || node >= static_cast<int32_t>(m_pose.size())) return nullptr;
  return &m_pose[static_cast<std::size_t>(node)].world;
}
