// AnimatedModelsServer: the per-node instances, their actions and effect nodes, their
// per-frame update and their drawing.

#include <algorithm>
#include <cmath>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/GameClientHooks.h"
#include "engine/items/ItemServerHost.h"
#include "engine/items/StaticModelsServer.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

namespace {

constexpr unsigned kStreamUsage = 0x200;
// The owner's colour when the player-colour table has none for it: owner + this.
constexpr int32_t kDefaultColourOffset = 7;

// Orders by link point first and model number second, so (1, 9) comes before (2, 3). SetAction
// sorts by this key and merges by it, so the stored effect lists must stay in this order.
bool KeyLess(const LinkPointEffectEntry& a, const LinkPointEffectEntry& b) {
  return a.linkPointIndex != b.linkPointIndex ? a.linkPointIndex < b.linkPointIndex : a.modelNumber < b.modelNumber;
}

// Effect nodes come and go through the scene, which lists them with the unit's top-level
// node and must forget them before they are deleted.
void DestroyEffectNode(Node* effect) {
  if (!effect) return;
  if (SceneContext* scene = GetSceneContext()) {
    scene->DeleteNode(effect);
    return;
  }
  // With no scene to do the unlinking, the parent must drop the child before the delete, or it
  // would keep a pointer to freed memory.
  if (Object* parent = effect->m_parent) parent->RemoveChild(effect);
  delete effect;
}

// Gives null when there are no client hooks or they make no node. The entry then stays in the
// effect list with a null node, which MoveEffectNodes skips.
Node* CreateEffectNode(Node* parent, int32_t modelNumber) {
  GameClientHooks* hooks = GetGameClientHooks();
  Node* effect = hooks ? hooks->CreateNodeByModelNumber(modelNumber) : nullptr;
  if (!effect || !parent) return effect;
  parent->AddChild(effect);
  if (SceneContext* scene = GetSceneContext()) scene->AddLinkedNode(effect);
  return effect;
}

}  // namespace

// Expects a pure rotation in the upper 3x3 and writes x, y, z, w. The identity has trace 3, so s =
// 2 and q = (0, 0, 0, 1).
void RotationQuaternion(const CMatrix& matrix, float q[4]) {
  auto m = [&matrix](int r, int c) { return matrix.m[r * 4 + c]; };
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f);
    q[3] = s / 2.0f;
    q[0] = (m(1, 2) - m(2, 1)) / (2.0f * s);
    q[1] = (m(2, 0) - m(0, 2)) / (2.0f * s);
    q[2] = (m(0, 1) - m(1, 0)) / (2.0f * s);
    return;
  }
  // With the trace at or below zero, w may be near zero and can't serve as divisor. The largest
  // diagonal element picks the largest of x, y and z instead, which keeps s at 1 or more for a
  // rotation. A half turn about x has diagonal (1, -1, -1): i = 0, s = sqrt(1 + 2 + 1) = 2 and q =
  // (1, 0, 0, 0).
  int i = 0;
  if (m(1, 1) > m(0, 0)) i = 1;
  if (m(2, 2) > m(i, i)) i = 2;
  const int j = (i + 1) % 3;
  const int k = (i + 2) % 3;
  const float s = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + 1.0f);
  q[i] = s / 2.0f;
  q[3] = (m(j, k) - m(k, j)) / (2.0f * s);
  q[j] = (m(i, j) + m(j, i)) / (2.0f * s);
  q[k] = (m(i, k) + m(k, i)) / (2.0f * s);
}

AnimatedModelsServer::Instance* AnimatedModelsServer::InstanceOf(Node* node) const {
  auto found = m_instances.find(node);
  return found == m_instances.end() ? nullptr : found->second.get();
}

AnimationState* AnimatedModelsServer::GetState(Node* node) const {
  Instance* instance = InstanceOf(node);
  return instance ? &instance->state : nullptr;
}

// Null means the node has no instance or no model record; an empty list means it has a record but
// its current action shows no effects.
const std::vector<LinkPointEffectEntry>* AnimatedModelsServer::GetEffects(Node* node) const {
  Instance* instance = InstanceOf(node);
  return instance && instance->hasEffects ? &instance->effects : nullptr;
}

void AnimatedModelsServer::AttachNode(Node* node) {
  if (!node) return;
  // Attaching again starts from a fresh instance, with no state or effect list carried over from
  // the old one.
  DetachNode(node);
  auto instance = std::make_unique<Instance>();
  instance->handle = m_nextHandle++;
  // Zero is what DetachNode writes for a node without an instance, so numbering resumes at 1.
  if (m_nextHandle <= 0) m_nextHandle = 1;
  node->m_generic[NODE_PROP_SERVER_DATA] = instance->handle;
  const AnimatedModelRecord* record = RecordOf(node->m_item);
  if (record) {
    instance->state.Init(record->model.get());
    instance->boundModel = record->model.get();
    instance->hasEffects = true;
    instance->item = node->m_item;
    // The second property is set only when the item has a model record, while the first is set for
    // every attached node.
    node->m_generic[NODE_PROP_SERVER_DATA + 1] = instance->handle;
  }
  m_instances[node] = std::move(instance);
}

void AnimatedModelsServer::DetachNode(Node* node) {
  auto found = m_instances.find(node);
  if (found == m_instances.end()) return;
  found->second->state.Release();
  m_instances.erase(found);
  node->m_generic[NODE_PROP_SERVER_DATA] = 0;
  node->m_generic[NODE_PROP_SERVER_DATA + 1] = 0;
}

// The model goes: its instances keep a state without a model and no effect list; their
// effect nodes stay children of their nodes, as after a detach.
void AnimatedModelsServer::ForgetModel(const AnimatedModel* model) {
  // Instances are kept rather than erased, so the nodes stay attached. The null boundModel makes
  // UpdateItem return early from then on.
  for (auto& [node, instance] : m_instances) {
    if (instance->boundModel != model) continue;
    instance->state.Release();
    instance->boundModel = nullptr;
    instance->hasEffects = false;
    instance->effects.clear();
    instance->item = -1;
    node->m_generic[NODE_PROP_SERVER_DATA + 1] = 0;
  }
}

// Starts the animation, then turns the current effect list into the one the action wants. Effects
// in both lists keep their nodes, so they aren't restarted by the change.
void AnimatedModelsServer::SetAction(Node* node, int32_t action) {
  Instance* instance = InstanceOf(node);
  if (!instance) return;
  instance->state.PlayAction(action);
  const AnimatedModelRecord* record = instance->hasEffects ? RecordOf(instance->item) : nullptr;
  if (!record) return;
  std::vector<LinkPointEffectEntry> wanted;
  // An action outside the slots wants nothing, so the merge below destroys every current effect.
  if (action >= 0 && action < SAM_ACTION_SLOTS) {
    for (const LinkPointEffect& effect : record->actions[action].effects) {
      wanted.push_back(LinkPointEffectEntry{effect.linkPointIndex, effect.modelNumber, nullptr});
    }
  }
  std::stable_sort(wanted.begin(), wanted.end(), KeyLess);
  std::vector<LinkPointEffectEntry>& current = instance->effects;
  std::size_t c = 0;
  std::size_t w = 0;
  // Walks both sorted lists together. With current (1, 5), (2, 7) and wanted (1, 5), (3, 7), the
  // first keeps its node, (2, 7) is destroyed and (3, 7) is created. Duplicates pair off one to
  // one, and a surplus on either side is created or destroyed.
  while (c < current.size() || w < wanted.size()) {
    if (w == wanted.size() || (c < current.size() && KeyLess(current[c], wanted[w]))) {
      DestroyEffectNode(current[c++].node);
    } else if (c == current.size() || KeyLess(wanted[w], current[c])) {
      wanted[w].node = CreateEffectNode(node, wanted[w].modelNumber);
      ++w;
    } else {
      wanted[w++].node = current[c++].node;
    }
  }
  current = std::move(wanted);
}

int AnimatedModelsServer::UpdateItem(int, DataServerUpdate* record) {
  const ServerProfile::Scope timing(m_profile);
  if (!record) return 0;
  Instance* instance = InstanceOf(record->node);
  if (!instance || !instance->boundModel) return 0;
  // The order matters: the pose is computed from the advanced time, and the effect nodes then read
  // the matrices of that new pose.
  instance->state.Advance(record->elapsedMs);
  instance->boundModel->UpdatePose(instance->state);
  MoveEffectNodes(record->node, *instance);
  return 1;
}

void AnimatedModelsServer::MoveEffectNodes(Node*, Instance& instance) {
  for (const LinkPointEffectEntry& entry : instance.effects) {
    const CMatrix* matrix = instance.state.GetNodeMatrix(entry.linkPointIndex);
    if (!entry.node || !matrix) continue;
    // The translation is in elements 12 to 14 of the node matrix. Only position and rotation are
    // passed on, each followed by its dirty mark.
    entry.node->m_origin = CVector(matrix->m[12], matrix->m[13], matrix->m[14]);
    entry.node->MarkTransformDirty(NODE_DIRTY_ORIGIN);
    float q[4];
    RotationQuaternion(*matrix, q);
    entry.node->m_rotation = Quaternion{q[0], q[1], q[2], q[3]};
    entry.node->MarkTransformDirty(NODE_DIRTY_ROTATION);
  }
}

// ---- Drawing ----

rend::VbHandle AnimatedModelsServer::StreamVb() {
  IRenderer* renderer = ItemRenderer();
  if (renderer != m_streamRenderer) {
    // The old buffer must go back to the renderer that made it, so it is released before
    // m_streamRenderer changes.
    ReleaseStreamVb();
    m_streamRenderer = renderer;
  }
  if (renderer && m_streamVb == rend::INVALID_HANDLE) {
    // Made on first use and sized to the load limit for skinned meshes, so any mesh that loaded
    // fits. If creation fails, the next call tries again.
    m_streamVb = renderer->AddVb(rend::VT_PNT, static_cast<int>(AnimatedModel::kStreamVertices), kStreamUsage);
  }
  return m_streamVb;
}

void AnimatedModelsServer::ReleaseStreamVb() {
  if (m_streamRenderer && m_streamVb != rend::INVALID_HANDLE) m_streamRenderer->ReleaseVb(m_streamVb);
  m_streamVb = rend::INVALID_HANDLE;
}

// A batch is begin, items, end. Begin pushes the lighting that end pops, so the two must be
// paired, and both need the same texturing value for the blend mode to be turned off again.
int AnimatedModelsServer::RenderItem(int item, void* record) {
  const ServerProfile::Scope timing(m_profile);
  IRenderer* renderer = ItemRenderer();
  if (!renderer) return 0;
  const auto* batch = static_cast<const StaticBatchRecord*>(record);
  const int alphaTest = g_Kernel->GetEngineCfg().m_alphaTestWorld.GetInt();
  if (item == DS_BEGIN_BATCH) {
    const StaticBatchRecord defaults;
    const StaticBatchRecord& states = batch ? *batch : defaults;
    renderer->SetAlphaTest(alphaTest);
    renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, static_cast<rend::TextureState>(states.stageOps[0]));
    renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, static_cast<rend::TextureState>(states.stageOps[1]));
    renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, static_cast<rend::TextureState>(states.stageOps[2]));
    renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, static_cast<rend::TextureState>(states.stageOps[3]));
    renderer->PushLighting(true);
    renderer->SetCull(rend::CULL_CCW, false);
    renderer->SetAlphaTest(alphaTest);
    if (!batch || batch->texturing == 0) renderer->SetBlend(rend::BM_ALPHA, false);
    return 1;
  }
  if (item == DS_END_BATCH) {
    renderer->SetAlphaTest(0);
    renderer->PopLighting();
    if (!batch || batch->texturing == 0) renderer->SetBlend(rend::BM_OFF, false);
    return 1;
  }
  // Precaching has nothing to do here and reports success; other negative items and a null record
  // report 0.
  if (item < 0 || !record) return item == DS_PRECACHE ? 1 : 0;
  DrawItem(item, record);
  return 1;
}

void AnimatedModelsServer::DrawItem(int item, void* record) {
  IRenderer* renderer = ItemRenderer();
  const auto* draw = static_cast<const AnimatedModelRenderRecord*>(record);
  const AnimatedModelRecord* model = RecordOf(item);
  Instance* instance = InstanceOf(draw->node);
  // The pose in the instance belongs to the model it was bound to, so it is drawn only if the item
  // still names that model.
  if (!model || !instance || instance->boundModel != model->model.get() || !draw->matrix) return;
  rend::Material material;
  material.diffuse = rend::ColorValue{1.0f, 1.0f, 1.0f, draw->alpha};
  material.ambient = material.diffuse;
  material.specular = rend::ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
  material.emissive = rend::ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
  material.power = 0.0f;
  renderer->MaterialSet(material);
  renderer->SetTexture(0, model->model->GetTexture(), -1.0);
  int32_t owner = NODE_NO_OWNER;
  draw->node->GetProperty(NODE_PROP_CLIENT_OWNER, &owner);
  // Without a table entry, owner 2 gives colour 9. The remainder below wraps larger values: owner
  // 10 gives 17, which selects marker texture 1.
  int32_t colour = owner + kDefaultColourOffset;
  if (GameClientHooks* hooks = GetGameClientHooks()) {
    int32_t fromTable = 0;
    if (hooks->GetPlayerColour(owner, fromTable)) colour = fromTable;
  }
  renderer->SetTexture(1, model->model->GetMarkerTexture(colour % SAM_MARKER_TEXTURES), -1.0);
  // The marker texture is a recoloured variant of the base one, so stage 1 reads the same texture
  // coordinates as stage 0.
  renderer->TgSetTcSource(1, rend::TC_INDEX, 0);
  model->model->Draw(draw->matrix, instance->state, StreamVb());
}
