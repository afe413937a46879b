/*
 * Creates and frees the landscape's buffers and textures and answers how high the ground is at a
 * point. GetHeight starts from the interpolated height field and lets the camera map and then the
 * collision meshes raise the result, never lower it. The map lookups rest on three side lengths
 * that SetSizes sets together and Clear returns to 0 along with the maps. The renderer may be
 * null, in which case no buffer or texture is made.
 */
#include "engine/scene/Landscape.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Profiler.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/PatchStrips.h"

namespace {

// Height of the ray's start above the ground when a collision mesh is tested from above.
constexpr float kMeshRayTop = 5000.0f;
// This and the next value lie far below the lowest height a camera box can store, -32768 x 0.3 =
// -9830.4, so the comparison in GetHeight falls to the terrain.
constexpr float kNoCameraBox = -99999.0f;
constexpr float kCameraMapSkipped = -999999.0f;

// D3D texture-address mode "clamp".
constexpr unsigned kClampAddress = 3;

vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

// Frames per averaging period of the landscape's timing sections.
constexpr uint32_t kProfilePeriod = 30;

// A new section of the application's timing table; null without an application or when the
// table is full.
Profiler* AddProfiler(const char* name) {
  vokApplication* app = GetApplication();
  if (!app) return nullptr;
  ProfilerStack& profilers = app->GetProfilers();
  const uint32_t id = profilers.AddProfiler(CStr(name), kProfilePeriod);
  return id == ProfilerStack::kNoProfiler ? nullptr : profilers.Get(id);
}

}  // namespace

RT_IMPLEMENT_CLASS(Landscape, Node, nullptr)

Landscape::Landscape(IRenderer* renderer) : m_renderer(renderer) {
  m_lockVis.Declare("lockVis", "0", CVAR_INT, 0);
  CreateGeometryBuffers();
  FillVisibilityFalloff();
  // The console is handed the address of a member, so the destructor has to unregister it before
  // the landscape goes.
  if (vokConsole* console = Console()) console->RegisterVariable(&m_lockVis, nullptr);
  m_profileUpdateVis = AddProfiler("ls update vis");
  m_profileRender = AddProfiler("ls render");
}

Landscape::~Landscape() {
  Clear();
  // Clear leaves the alpha sets alone because they outlast a level, so their mask textures are
  // released here.
  for (AlphaSet& set : m_alphaSets) {
    for (std::vector<rend::TexHandle>& list : set.masks) {
      for (rend::TexHandle& mask : list) ReleaseTexture(mask);
    }
  }
  ReleaseGeometryBuffers();
  if (vokConsole* console = Console()) console->UnregisterVariable(&m_lockVis);
}

Object* Landscape::Clone() const { return new Landscape(m_renderer); }

void Landscape::CreateGeometryBuffers() {
  if (!m_renderer) return;
  m_smallPatchIb = m_renderer->AddIb(4608, false);
  m_smallPatchVb = m_renderer->AddVb(rend::VT_PCT3T, 576, 512);
  m_patchIb = m_renderer->AddIb(6400, false);
  // Room for 32 patches of 5 x 5 vertices.
  m_patchVb = m_renderer->AddVb(rend::VT_PNCT2, 800, 512);
  // The index buffers must exist before the strips are written; for a missing one the count per
  // patch becomes 0.
  m_indicesPerPatch = WriteStrips(m_patchIb, 4);
  m_indicesPerSmallPatch = WriteStrips(m_smallPatchIb, 2);
}

int32_t Landscape::WriteStrips(rend::IbHandle ib, int n) {
  void* indices = ib >= 0 ? m_renderer->LockIb(ib, 0, PatchStripIndexCount(n), 0) : nullptr;
  // A failed lock returns before the unlock, which belongs only to a lock that succeeded.
  if (!indices) return 0;
  const int perPatch = BuildPatchStripIndices(static_cast<uint16_t*>(indices), n);
  m_renderer->UnlockIb(ib);
  return perPatch;
}

void Landscape::ReleaseGeometryBuffers() {
  if (!m_renderer) return;
  if (m_smallPatchIb >= 0) m_renderer->ReleaseIb(m_smallPatchIb);
  if (m_patchIb >= 0) m_renderer->ReleaseIb(m_patchIb);
  if (m_smallPatchVb >= 0) m_renderer->ReleaseVb(m_smallPatchVb);
  if (m_patchVb >= 0) m_renderer->ReleaseVb(m_patchVb);
}

void Landscape::ReleaseTexture(rend::TexHandle& texture) {
  if (m_renderer && texture >= 0) m_renderer->ReleaseTexture(texture);
  // Resetting the caller's handle makes a second release do nothing, which matters because the
  // destructor runs Clear again on a landscape that may already be empty.
  texture = rend::INVALID_HANDLE;
}

void Landscape::ClampAddressing(rend::TexHandle texture) {
  if (!m_renderer || texture < 0) return;
  m_renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, kClampAddress);
  m_renderer->SetTextureParameter(texture, rend::TP_ADDRESS_V, kClampAddress);
}

rend::TexHandle Landscape::AddClampedTexture(const CStr& name, unsigned flags) {
  if (!m_renderer) return rend::INVALID_HANDLE;
  const rend::TexHandle texture = m_renderer->AddTexture(name, flags);
  // A texture that failed to load has a negative handle; it passes through here untouched and is
  // returned as it is.
  ClampAddressing(texture);
  return texture;
}

void Landscape::SetSizes(int32_t levelSize) {
  m_cellsPerSide = levelSize;
  // The samples per tile serve as tiles per cell here, which holds only because a cell is 16
  // samples wide and 16 / 4 is 4 again. A level of 10 cells has 40 tiles and 160 sample steps per
  // side.
  m_tilesPerSide = levelSize * kSamplesPerTile;
  m_samplesPerSide = levelSize * kSamplesPerCell;
}

void Landscape::Clear() {
  m_heights.clear();
  m_waterMap.clear();
  m_cameraMap.clear();
  m_fogOfWar.clear();
  m_colorMap.clear();
  ReleaseTexture(m_terrainTexture);
  ReleaseTexture(m_reflectionTexture);
  ReleaseTexture(m_causticTexture);
  m_sceneCellBounds.clear();
  m_tileBounds.clear();
  RemoveCollisionMesh(-1);
  ClearTiles();
  m_normals.clear();
  // With the sizes at 0, GetGridHeight's range check turns away every tile, in step with the
  // emptied maps.
  SetSizes(0);
}

// Rows are one longer than the sample count per side, since the far edge is stored too: with 160
// per side, sample (3, 2) is at 3 + 2 x 161 = 325. Nothing is checked, so both coordinates must
// lie in 0 ... S and a map must be loaded.
float Landscape::HeightAt(int x, int y) const {
  return m_heights[static_cast<size_t>(x + y * (m_samplesPerSide + 1))];
}

float Landscape::HeightFieldAt(float x, float y) const {
  const int s = m_samplesPerSide;
  if (m_heights.empty()) return 0.0f;
  int32_t i = 0;
  int32_t j = 0;
  if (!TruncatedIndex(x / kSampleStep, s, i) || !TruncatedIndex(y / kSampleStep, s, j)) return 0.0f;
  const float fx = (x - kSampleStep * static_cast<float>(i)) / kSampleStep;
  const float fy = (y - kSampleStep * static_cast<float>(j)) / kSampleStep;
  // Past the diagonal the far corner is the base, otherwise the near one; both formulas agree on
  // the diagonal, so the surface has no step there. With corner heights 0 at (0, 0), 2 at (1, 0),
  // 4 at (0, 1) and 10 at (1, 1), the point (15, 10) has fx 0.75 and fy 0.5 and gets 10 - 8 x 0.5
  // - 6 x 0.25 = 4.5.
  if (std::abs(fx) + std::abs(fy) > 1.0f) {
    const float far = HeightAt(i + 1, j + 1);
    return far + (HeightAt(i + 1, j) - far) * (1.0f - fy) + (HeightAt(i, j + 1) - far) * (1.0f - fx);
  }
  const float near = HeightAt(i, j);
  return near + fy * (HeightAt(i, j + 1) - near) + fx * (HeightAt(i + 1, j) - near);
}

float Landscape::GetHeight(float x, float y, intptr_t ignoreOwner, bool skipCameraMap) const {
  float result = HeightFieldAt(x, y);
  const int m = m_tilesPerSide;
  int32_t tx = 0;
  int32_t ty = 0;
  // Dividing by 20 and then by 4 gives the tile: x = 170 is 2.125, tile 2.
  const bool onMap =
      TruncatedIndex(x / kSampleStep * 0.25f, m, tx) && TruncatedIndex(y / kSampleStep * 0.25f, m, ty);
  float camera = kNoCameraBox;
  if (!m_cameraMap.empty() && onMap) {
    const int16_t box = m_cameraMap[static_cast<size_t>(tx + ty * m)];
    // A stored 0 means no box, not a box at height 0; a stored 10 is a box top at 3 units.
    if (box != 0) camera = static_cast<float>(box) * kHeightUnit;
  }
  if (skipCameraMap) camera = kCameraMapSkipped;
  if (!(result > camera)) result = camera;

  for (const std::unique_ptr<CollisionMesh>& mesh : m_collisionMeshes) {
    // The tests run from cheap to costly: owner, upright world box, oriented box, and only then
    // the ray against the mesh.
    if (mesh->owner == ignoreOwner) continue;
    const BBox& box = mesh->worldBox;
    if (x < box.min.x || x > box.max.x || y < box.min.y || y > box.max.y) continue;
    const CVector local = mesh->ToBoxLocal(CVector(x, y, 0.0f));
    const OBBox& oriented = mesh->orientedBox;
    if (local.x < oriented.min.x || local.x > oriented.max.x || local.y < oriented.min.y ||
        local.y > oriented.max.y) {
      continue;
    }
    const float t = mesh->IntersectRay(CVector(x, y, kMeshRayTop), CVector(0.0f, 0.0f, -1.0f));
    if (t < 0.0f) continue;
    // The ray points straight down with length 1, so t is the distance fallen: t = 4950 means a
    // surface at height 50. A negative t is a miss.
    result = std::max(result, kMeshRayTop - t);
  }
  return result;
}

float Landscape::GetGridHeight(int tileX, int tileY) const {
  const int m = m_tilesPerSide;
  if (m_waterMap.empty() || tileX < 0 || tileY < 0 || tileX >= m || tileY >= m) return 0.0f;
  return static_cast<float>(m_waterMap[static_cast<size_t>(tileX + tileY * m)]) * kHeightUnit;
}

void Landscape::AddCollisionMesh(intptr_t owner, int vertexCount, const CVector* vertices, int triangleCount,
                                 const uint16_t* indices, const CMatrix& world) {
  // An owner's earlier mesh is not replaced. Since new meshes go to the end and
  // RemoveCollisionMesh takes the first match, an owner's oldest mesh goes first, and one added
  // twice needs two removals.
  m_collisionMeshes.push_back(
      std::make_unique<CollisionMesh>(owner, vertexCount, vertices, triangleCount, indices, world));
}

void Landscape::RemoveCollisionMesh(intptr_t owner) {
  if (owner < 0) {
    m_collisionMeshes.clear();
    return;
  }
  auto found = std::find_if(m_collisionMeshes.begin(), m_collisionMeshes.end(),
                            [owner](const std::unique_ptr<CollisionMesh>& mesh) { return mesh->owner == owner; });
  // An owner without a mesh is no error; the list stays as it is.
  if (found != m_collisionMeshes.end()) m_collisionMeshes.erase(found);
}
