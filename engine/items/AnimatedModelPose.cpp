// AnimatedModel: posing an instance's skeleton, skinning, drawing and the posed geometry.

#include <cstring>

#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/items/AnimatedModel.h"
#include "engine/items/AnimationState.h"

namespace {

// The local matrix of a rotation (x, y, z, w) and a translation, row-vector convention.
CMatrix LocalMatrix(const float q[4], const float t[3]) {
  const float x = q[0];
  const float y = q[1];
  const float z = q[2];
  const float w = q[3];
  CMatrix m;
  // With row vectors this turns the opposite way to the usual column-vector reading of a
  // quaternion: for q = (0, 0, 0.707, 0.707), m[1] is -1 and m[4] is 1, so (1, 0, 0) becomes (0,
  // -1, 0). The signs must stay paired with the way Skin multiplies.
  m.m[0] = 1.0f - 2.0f * (y * y + z * z);
  m.m[1] = 2.0f * (x * y - z * w);
  m.m[2] = 2.0f * (x * z + y * w);
  m.m[4] = 2.0f * (x * y + z * w);
  m.m[5] = 1.0f - 2.0f * (x * x + z * z);
  m.m[6] = 2.0f * (y * z - x * w);
  m.m[8] = 2.0f * (x * z - y * w);
  m.m[9] = 2.0f * (y * z + x * w);
  m.m[10] = 1.0f - 2.0f * (x * x + y * y);
  m.m[12] = t[0];
  m.m[13] = t[1];
  m.m[14] = t[2];
  return m;
}

// The engine timer's frame counter; -1 (evaluate always) without a timer.
int32_t FrameStamp() {
  // The mask keeps the stamp at 0 or above even once the counter passes 0x7FFFFFFF, so a real
  // frame can't be mistaken for -1.
  Timer* timer = g_Kernel->GetTimer();
  return timer ? static_cast<int32_t>(timer->m_frameCount & 0x7FFFFFFFu) : -1;
}

template <typename T>
T* AllocArray(int32_t count) {
  // At least one element is requested, so a null result means failure even for a model without
  // meshes. The zero fill gives entries that GetMeshArrays skips null pointers and counts of 0.
  const std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 1) * sizeof(T);
  auto* array = static_cast<T*>(VOK_ALLOC(bytes));
  if (array) std::memset(static_cast<void*>(array), 0, bytes);
  return array;
}

template <typename T>
void FreeArray(T*& array) {
  VOK_FREE(const_cast<void*>(static_cast<const void*>(array)));
  array = nullptr;
}

}  // namespace

// Brings one node's world matrix up to date inside the state's pose. It collects the stale nodes
// from the node upward, then multiplies from the top down, because a world matrix needs its
// parent's finished one. The local rotations and translations must already be evaluated for this
// stamp.
void AnimatedModel::ComputeNodeMatrix(AnimationState& state, int32_t stamp, int32_t node) const {
  std::vector<SamNodePose>& pose = state.m_pose;
  const auto count = static_cast<int32_t>(pose.size());
  if (node < 0 || node >= count) return;
  // A negative stamp never counts as current, so without a timer each call redoes the whole chain
  // up to the root.
  if (stamp >= 0 && pose[static_cast<std::size_t>(node)].stamp == stamp) return;
  // The chain from the node up to a root or to an ancestor that is current. Parents form a
  // forest (checked at load); the walk is bounded by the node count all the same.
  thread_local std::vector<int32_t> chain;
  chain.clear();
  for (int32_t at = node; at >= 0 && at < count && static_cast<int32_t>(chain.size()) <= count;) {
    chain.push_back(at);
    const int32_t parent = pose[static_cast<std::size_t>(at)].parent;
    if (parent < 0 || parent >= count) break;
    // A parent that is already current stays out of the chain; its world matrix is used as it
    // stands.
    if (stamp >= 0 && pose[static_cast<std::size_t>(parent)].stamp == stamp) break;
    at = parent;
  }
  const auto length = static_cast<int32_t>(chain.size());
  const int32_t* order = chain.data();
  // For node 5 under node 2 under root 0 the chain is {5, 2, 0}, and the matrices are made in the
  // order 0, 2, 5.
  for (int32_t i = length - 1; i >= 0; --i) {
    SamNodePose& p = pose[static_cast<std::size_t>(order[i])];
    const CMatrix local = LocalMatrix(p.rotation, p.translation);
    p.world = p.parent >= 0 && p.parent < count ? local * pose[static_cast<std::size_t>(p.parent)].world : local;
    p.stamp = stamp;
  }
}

// The order matters: Evaluate writes the local transforms, the loop turns them into world
// matrices, and Skin reads those matrices. Nodes already reached as someone's ancestor return at
// once through their stamp.
int AnimatedModel::UpdatePose(AnimationState& state) const {
  const int32_t stamp = FrameStamp();
  state.Evaluate(stamp);
  const auto count = static_cast<int32_t>(state.m_pose.size());
  for (int32_t i = 0; i < count; ++i) ComputeNodeMatrix(state, stamp, i);
  for (std::size_t m = 0; m < m_meshes.size() && m < state.m_skinned.size(); ++m) {
    const SamMesh& mesh = m_meshes[m];
    if (mesh.kind != SAM_MESH_SKINNED || mesh.node < 0) continue;
    Skin(state, static_cast<int32_t>(m), state.m_skinned[m].data());
  }
  return 1;
}

// Each influence holds the vertex position and normal in its own node's space, so no inverse bind
// matrix is needed. Nothing is range checked: the output must hold vertexCount vertices and
// influence nodes must lie within the pose.
void AnimatedModel::Skin(const AnimationState& state, int32_t mesh, SamVertex* output) const {
  const SamMesh& skinned = m_meshes[static_cast<std::size_t>(mesh)];
  const SamNodePose* pose = state.m_pose.data();
  const uint32_t count = skinned.vertexCount;
  for (uint32_t v = 0; v < count; ++v) {
    const SamSkin& skin = skinned.skins[v];
    float px = 0.0f, py = 0.0f, pz = 0.0f, nx = 0.0f, ny = 0.0f, nz = 0.0f;
    for (int32_t i = 0; i < skin.count; ++i) {
      const SamInfluence& in = skin.influences[i];
      const float* m = pose[in.node].world.m;
      const float w = in.weight;
      const float x = in.position[0], y = in.position[1], z = in.position[2];
      // Weighted sum of the positions each node would give: 10 at weight 0.75 and 20 at weight
      // 0.25 make 12.5. The weights are not normalised here, so they have to add up to 1
      // beforehand.
      px += w * (x * m[0] + y * m[4] + z * m[8] + m[12]);
      py += w * (x * m[1] + y * m[5] + z * m[9] + m[13]);
      pz += w * (x * m[2] + y * m[6] + z * m[10] + m[14]);
      const float a = in.normal[0], b = in.normal[1], c = in.normal[2];
      // Normals take the rotation part only, without m[12] to m[14], and are not brought back to
      // unit length after the sum.
      nx += w * (a * m[0] + b * m[4] + c * m[8]);
      ny += w * (a * m[1] + b * m[5] + c * m[9]);
      nz += w * (a * m[2] + b * m[6] + c * m[10]);
    }
    SamVertex& out = output[v];
    out.position[0] = px;
    out.position[1] = py;
    out.position[2] = pz;
    out.normal[0] = nx;
    out.normal[1] = ny;
    out.normal[2] = nz;
    out.uv[0] = skinned.vertices[v].uv[0];
    out.uv[1] = skinned.vertices[v].uv[1];
  }
}

// Draws whatever the last UpdatePose left in the state; nothing is posed here. Meshes that can't
// be drawn are skipped, and the result is 1 in every case.
int AnimatedModel::Draw(const CMatrix* world, const AnimationState& state, rend::VbHandle stream) const {
  if (!m_renderer || !world) return 1;
  m_renderer->MatPush(*world);
  for (std::size_t m = 0; m < m_meshes.size(); ++m) {
    const SamMesh& mesh = m_meshes[m];
    if (mesh.node < 0 || mesh.kind == SAM_MESH_LOCATOR) continue;
    if (static_cast<std::size_t>(mesh.node) >= state.m_pose.size()) continue;
    const SamNodePose& node = state.m_pose[static_cast<std::size_t>(mesh.node)];
    // Only the mesh's own node is asked, so hiding a parent node does not hide the meshes of its
    // children.
    if (!node.visible) continue;
    int baseVertex = 0;
    if (mesh.kind == SAM_MESH_RIGID) {
      // Rigid vertices are in node space and need the node's matrix on top of the world matrix.
      // Skinned vertices already went through the node matrices, so they are drawn under the world
      // matrix alone.
      m_renderer->MatPush(node.world);
      m_renderer->SetToStream0(mesh.vb);
    } else {
      // The skips in this branch come before any second push, so the matrix stack stays balanced.
      if (m >= state.m_skinned.size() || stream == rend::INVALID_HANDLE) continue;
      void* vertices = m_renderer->LockVbStreaming(stream, static_cast<int>(mesh.vertexCount), baseVertex, nullptr);
      if (!vertices) continue;
      std::memcpy(vertices, state.m_skinned[m].data(), static_cast<std::size_t>(mesh.vertexCount) * sizeof(SamVertex));
      m_renderer->UnlockVb(stream);
      m_renderer->SetToStream0(stream);
    }
    m_renderer->SetIndices(mesh.ib, baseVertex);
    m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLELIST, 0, mesh.vertexCount, 0, mesh.faceCount);
    if (mesh.kind == SAM_MESH_RIGID) m_renderer->MatPop(false);
  }
  m_renderer->MatPop(true);
  return 1;
}

// Fills parallel arrays with one entry per mesh. The arrays belong to the caller until
// FreeMeshArrays, but the vertices, faces and matrices they point at still belong to the model and
// the state, and must not be used after either has gone.
void AnimatedModel::GetMeshArrays(const AnimationState& state, SamMeshArrays& arrays, int32_t* lastSkinned) const {
  const auto count = static_cast<int32_t>(m_meshes.size());
  arrays.count = count;
  arrays.spare = m_spare;
  arrays.vertices = AllocArray<const SamVertex*>(count);
  arrays.vertexCounts = AllocArray<int32_t>(count);
  arrays.faces = AllocArray<const SamFace*>(count);
  arrays.triangleCounts = AllocArray<int32_t>(count);
  arrays.flags = AllocArray<uint8_t>(count);
  arrays.matrices = AllocArray<const CMatrix*>(count);
  if (lastSkinned) *lastSkinned = 0;
  // One failed allocation gives up all six arrays, so the caller sees either a full set or a count
  // of 0.
  if (!arrays.vertices || !arrays.vertexCounts || !arrays.faces || !arrays.triangleCounts || !arrays.flags ||
      !arrays.matrices) {
    FreeMeshArrays(arrays);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const SamMesh& mesh = m_meshes[static_cast<std::size_t>(i)];
    const bool skinned = mesh.kind == SAM_MESH_SKINNED;
    if (skinned && lastSkinned) *lastSkinned = i;
    // A mesh refused at load stands in the arrays without geometry.
    if (mesh.node < 0) continue;
    const auto index = static_cast<std::size_t>(i);
    arrays.vertices[i] = skinned && index < state.m_skinned.size() ? state.m_skinned[index].data() : mesh.restVertices.data();
    arrays.vertexCounts[i] = static_cast<int32_t>(mesh.vertexCount);
    arrays.faces[i] = mesh.faces.data();
    arrays.triangleCounts[i] = mesh.indexCount / 3;
    // A null matrix tells the reader that the vertices are already in model space; a rigid mesh
    // gets its node's world matrix.
    arrays.matrices[i] = skinned ? nullptr : state.GetNodeMatrix(mesh.node);
  }
}

void AnimatedModel::FreeMeshArrays(SamMeshArrays& arrays) {
  FreeArray(arrays.vertices);
  FreeArray(arrays.vertexCounts);
  FreeArray(arrays.faces);
  FreeArray(arrays.triangleCounts);
  FreeArray(arrays.flags);
  FreeArray(arrays.matrices);
  arrays.count = 0;
  // The spare pointer was borrowed from the model, so it is dropped and not freed.
  arrays.spare = nullptr;
}
