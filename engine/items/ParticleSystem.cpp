/*
 * Decides when a timed emission is active and holds the renderer resources of an effect
 * definition: one texture, and one model with its vertex and index buffers. SetTexture and
 * SetPartsModel release what they replace before they load the new resource. Clear releases
 * everything, and the destructor runs it, so a definition may be cleared early and destroyed
 * later. The renderer is fetched again in each of these calls and may be null; names are still
 * recorded then, but no texture or buffers are made.
 */
#include "engine/items/ParticleSystem.h"

#include <cmath>

#include "engine/items/GSModel.h"
#include "engine/items/ItemServerHost.h"

namespace {
constexpr unsigned kClampAddress = 3;
constexpr float kDefaultSize = 0.3f;

// The folder part of a model name: backslashes turned into slashes, the text before the last
// slash; the whole name when it holds none.
CStr ModelFolder(const CStr& name) {
  // Works on a copy, so the caller's name keeps its backslashes: "fx\rock\a.x" gives "fx/rock".
  CStr folder = name;
  for (int i = 0; i < folder.length(); ++i) {
    if (folder[i] == '\\') folder[i] = '/';
  }
  const int slash = folder.rfind('/');
  return slash < 0 ? folder : folder.substr(0, slash);
}
}  // namespace

void EmissionTiming::Set(float phaseIn, float emitLengthIn, float repeatPeriodIn) {
  phase = std::fmax(phaseIn, 0.0f);
  emitLength = std::fmax(emitLengthIn, 0.0f);
  // Uses the emitLength already clamped above, so this line must stay last: an emit length of 2
  // with a period of 1 gives a period of 2, which is active without a gap.
  repeatPeriod = std::fmax(repeatPeriodIn, emitLength);
}

bool EmissionTiming::IsActive(float t) const {
  const float d = t - phase;
  // Written as a negated test so that a NaN time also counts as inactive.
  if (!(d >= 0.0f)) return false;
  // A period of 0 (with an emission length of 0) never repeats: no division by it.
  if (!(repeatPeriod > 0.0f)) return d < emitLength;
  // Subtracts the whole periods already passed. With phase 1, emit length 0.5 and period 4, t =
  // 9.25 gives d = 8.25, two periods removed, 0.25 left: active. At t = 10 the rest is 1:
  // inactive.
  return d - std::trunc(d / repeatPeriod) * repeatPeriod < emitLength;
}

ParticleSystem::ParticleSystem() {
  for (int32_t k = 0; k < kParticleKeys; ++k) {
    m_colours[k] = kParticleNoKey;
    m_sizes[k] = kDefaultSize;
  }
}

ParticleSystem::~ParticleSystem() { Clear(); }

void ParticleSystem::ReleaseMesh() {
  IRenderer* renderer = ItemRenderer();
  if (renderer && m_meshVb >= 0) renderer->ReleaseVb(m_meshVb);
  if (renderer && m_meshIb >= 0) renderer->ReleaseIb(m_meshIb);
  // The handles are reset even without a renderer, so that no later call uses a stale one.
  m_meshVb = rend::INVALID_HANDLE;
  m_meshIb = rend::INVALID_HANDLE;
  if (m_mesh) {
    m_mesh->Release();
    delete m_mesh;
    m_mesh = nullptr;
  }
}

void ParticleSystem::Clear() {
  IRenderer* renderer = ItemRenderer();
  if (renderer && m_texture >= 0) renderer->ReleaseTexture(m_texture);
  m_texture = rend::INVALID_HANDLE;
  ReleaseMesh();
  m_lockedMeshIndexes.clear();
}

void ParticleSystem::SetTexture(const CStr& name) {
  IRenderer* renderer = ItemRenderer();
  if (renderer && m_texture >= 0) renderer->ReleaseTexture(m_texture);
  m_texture = rend::INVALID_HANDLE;
  m_textureName = name;
  if (name.empty() || !renderer) return;
  m_texture = renderer->AddTexture(name, 0);
  renderer->SetTextureParameter(m_texture, rend::TP_ADDRESS_U, kClampAddress);
  renderer->SetTextureParameter(m_texture, rend::TP_ADDRESS_V, kClampAddress);
}

void ParticleSystem::SetPartsModel(const CStr& name) {
  m_partsModelName = name;
  if (name.empty()) return;
  IRenderer* renderer = ItemRenderer();
  ReleaseMesh();
  // The model is loaded even when there is no renderer; only the buffers below depend on one.
  m_mesh = new GSModel(renderer);
  m_mesh->Load(name);
  m_mesh->PrepareGeometry(ModelFolder(name), 0, 0);
  if (!renderer) return;
  const int vertices = m_mesh->GetDrawnVertexCount();
  const int indexes = m_mesh->GetIndexCount();
  m_meshVb = renderer->AddVb(rend::VT_PNT, vertices, 0);
  m_meshIb = renderer->AddIb(indexes, false);
  // An empty model keeps its (empty) buffers and copies nothing.
  if (vertices <= 0 || indexes <= 0) return;
  void* vertexDest = renderer->LockVb(m_meshVb, 0, vertices, 0);
  void* indexDest = renderer->LockIb(m_meshIb, 0, indexes, 0);
  // Each lock can fail on its own: the copy needs both pointers, while each unlock follows only
  // its own successful lock.
  if (vertexDest && indexDest) m_mesh->CopyGeometry(vertexDest, indexDest);
  if (vertexDest) renderer->UnlockVb(m_meshVb);
  if (indexDest) renderer->UnlockIb(m_meshIb);
}
