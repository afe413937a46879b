// Marks on the ground: a rectangle of terrain tiles, or the collision meshes of the models
// that stand in it, drawn in one colour with whatever the caller set on texture stage 0, and
// the ready-made form that projects one image centred on a point.
#include <algorithm>
#include <vector>

#include "engine/app/Vertex2D.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/Landscape.h"

namespace {

// Tiles per world unit (a tile is 80 units).
constexpr float kTilesPerUnit = 0.0125f;
constexpr int32_t kTileIdStride = 256;
constexpr int32_t kTileVertices = 25;
// Marks on models lie this far above the model's surface.
constexpr float kMeshRaise = 4.0f;

// The tile column or row under a world coordinate, truncated toward zero and held to
// 0 ... m - 1; an infinite or undefined coordinate lands on an edge tile too.
int32_t TileOf(float coordinate, int32_t m) {
  const float tile = coordinate * kTilesPerUnit;
  if (!(tile >= 1.0f)) return 0;
  if (tile >= static_cast<float>(m - 1)) return m - 1;
  return static_cast<int32_t>(tile);
}

}  // namespace

float Landscape::GetHeight(float x, float y) { return GetHeight(x, y, -1, true); }

void Landscape::DrawProjectedTexture(uint32_t colour, const CVector& centre, const CVector& scale, float angle) {
  if (!m_renderer) return;
  // The centre maps to the middle of the texture, one repeat spans 1 / s by 1 / t units.
  m_renderer->TgEnableSetLinearSt(0, scale.x, scale.y, centre.x, centre.y, angle, false, 0.0f, 0.0f, 1.0f, 1.0f);
  DrawTerrainPatch(centre.x, centre.y, 0.5f / scale.x, 0.5f / scale.y, colour, 0, 0);
  m_renderer->TgDisable(0);
}

void Landscape::DrawTerrainPatch(float x, float y, float halfWidth, float halfHeight, uint32_t colour,
                                 int32_t terrainAlways, int32_t skipMeshes) {
  const float minX = x - halfWidth, maxX = x + halfWidth;
  const float minY = y - halfHeight, maxY = y + halfHeight;
  bool covered = false;
  for (const std::unique_ptr<CollisionMesh>& mesh : m_collisionMeshes) {
    const BBox& box = mesh->worldBox;
    // A box that only touches the rectangle's edge counts; a rectangle that is not a number
    // touches none.
    if (!(box.min.x <= maxX && box.max.x >= minX && box.min.y <= maxY && box.max.y >= minY)) continue;
    if (!skipMeshes) mesh->DrawRaised(colour);
    covered = true;
  }
  const int32_t m = m_tilesPerSide;
  if ((covered && !terrainAlways) || m <= 0) return;
  const int32_t tx0 = TileOf(minX, m), tx1 = TileOf(maxX, m);
  const int32_t ty0 = TileOf(minY, m), ty1 = TileOf(maxY, m);
  std::vector<int32_t> tiles;
  tiles.reserve(static_cast<size_t>(std::max(tx1 - tx0 + 1, 0)) * static_cast<size_t>(std::max(ty1 - ty0 + 1, 0)));
  for (int32_t tx = tx0; tx <= tx1; ++tx) {
    for (int32_t ty = ty0; ty <= ty1; ++ty) tiles.push_back(tx + kTileIdStride * ty);
  }
  DrawTileList(tiles, colour);
}

void Landscape::DrawTileList(const std::vector<int32_t>& tiles, uint32_t colour) {
  vokApplication* app = GetApplication();
  const int32_t m = m_tilesPerSide;
  if (!m_renderer || !app || m_heights.empty() || m_patchIb < 0) return;
  std::vector<int32_t> inside;
  inside.reserve(tiles.size());
  std::copy_if(tiles.begin(), tiles.end(), std::back_inserter(inside), [m](int32_t id) {
    return (id & 255) < m && ((id >> 8) & 255) < m;
  });
  const rend::VbHandle vb = app->GetStreamVb(vokApplication::STREAM_LINE);
  const int32_t perDraw = TilesPerDraw();
  const int32_t stride = m_samplesPerSide + 1;
  for (size_t next = 0; next < inside.size();) {
    const auto n = static_cast<int32_t>(std::min(inside.size() - next, static_cast<size_t>(perDraw)));
    int start = 0;
    auto* v = static_cast<LineVertex*>(m_renderer->LockVbStreaming(vb, kTileVertices * n, start, nullptr));
    if (!v) return;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t id = inside[next + static_cast<size_t>(k)];
      const int32_t a0 = 4 * (id & 255), b0 = 4 * ((id >> 8) & 255);
      for (int32_t j = 0; j < 5; ++j) {
        for (int32_t i = 0; i < 5; ++i) {
          const float height = m_heights[static_cast<size_t>(a0 + i + (b0 + j) * stride)];
          *v++ = LineVertex{kSampleStep * static_cast<float>(a0 + i), kSampleStep * static_cast<float>(b0 + j), height,
                            colour};
        }
      }
    }
    m_renderer->UnlockVb(vb);
    const int32_t count = n * m_indicesPerPatch - 3;
    if (count > 0) {
      m_renderer->SetToStream0(vb);
      m_renderer->SetIndices(m_patchIb, start);
      m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLESTRIP, 0, static_cast<unsigned>(kTileVertices * n), 0,
                                       static_cast<unsigned>(count));
    }
    next += static_cast<size_t>(n);
  }
}

void CollisionMesh::DrawRaised(uint32_t colour) const {
  vokApplication* app = GetApplication();
  if (!app) return;
  const CVector raise(0.0f, 0.0f, kMeshRaise);
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const CVector corners[3] = {vertices[indices[t]] + raise, vertices[indices[t + 1]] + raise,
                                vertices[indices[t + 2]] + raise};
    app->DrawTriangle3D(corners, colour);
  }
}
