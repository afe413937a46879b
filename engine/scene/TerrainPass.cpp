/*
 * Draws the terrain in two steps, with the landscape's texture batches as the queue between them.
 * The collecting methods pack each wanted tile layer into a 32-bit entry in the batch of its
 * texture; DrawBatches then filters every batch by mask, expands the accepted entries to vertices
 * in m_staging and streams them to the patch buffer. The order in DrawTerrain matters: StageTile
 * reads m_terrainTextureSize and m_currentAlphaSet from the landscape, so both are stored before
 * it runs. Batch counts go back to zero after drawing, which lets the next collection start from
 * empty batches. Restore then undoes the light, stage and fill settings.
 */
#include "engine/scene/TerrainPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/PatchStrips.h"

namespace {

// Five by five height samples: a tile spans four sample steps and shares its edge samples with its
// neighbours.
constexpr int32_t kTileVertices = 25;
// A tile of more than one layer draws its first layer as if it covered every corner.
constexpr int32_t kAllCorners = 15;
constexpr double kNoTime = -1.0;

// Corner mask -> (shape, rotation of the shape).
constexpr int32_t kMaskShapes[16][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {3, 3}, {1, 0}, {4, 1}, {2, 0},
                                        {3, 2}, {4, 0}, {1, 2}, {2, 1}, {1, 3}, {2, 3}, {2, 2}, {0, 0}};

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// Splits ARGB into red, green, blue and alpha from 0 to 1: 0x80FF0000 gives red 1, green and blue
// 0, alpha 128 / 255.
rend::ColorValue ColorOf(uint32_t argb) {
  return rend::ColorValue{static_cast<float>((argb >> 16) & 255) / 255.0f, static_cast<float>((argb >> 8) & 255) / 255.0f,
                          static_cast<float>(argb & 255) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// p made unit length; (0, 0, 0) when it is too short to have a direction.
CVector Normalised(const CVector& p) {
  const float squared = p.x * p.x + p.y * p.y + p.z * p.z;
  // Written as a negated comparison so that a NaN length also gives the zero vector. The limit is
  // on the squared length, so vectors shorter than about 0.003 count as having no direction.
  if (!(squared > 0.00001f)) return CVector(0.0f, 0.0f, 0.0f);
  return p / std::sqrt(squared);
}

// The low byte of the value truncated toward zero; values no integer holds give 0.
uint32_t ByteOf(float value) {
  // Casting NaN or a value beyond the integer's range is undefined in C++, so both leave here; the
  // negated test is what catches NaN.
  if (!(std::fabs(value) < 2.0e9f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(value)) & 255u;
}

// The maps and tiles the pass reads are all there.
bool Drawable(const Landscape& land) {
  // StageTile indexes the height, normal and colour maps without a check of its own, so a map of
  // the wrong size has to stop the drawing here.
  const auto m = static_cast<size_t>(land.TilesPerSide());
  const auto samples = static_cast<size_t>(land.SamplesPerSide() + 1) * static_cast<size_t>(land.SamplesPerSide() + 1);
  return m > 0 && land.m_tiles.size() == m * m && land.m_heights.size() == samples &&
         land.m_normals.size() == samples && land.m_colorMap.size() == samples;
}

}  // namespace

// The staging area is sized once, for kPatchesPerStrip tiles. StageTile does not check its slot,
// so a group drawn at once must not hold more tiles than that.
TerrainPass::TerrainPass(Landscape& landscape, TerrainSource& source)
    : m_landscape(landscape),
      m_source(source),
      m_renderer(landscape.GetRenderer()),
      m_staging(static_cast<size_t>(kPatchesPerStrip * kTileVertices)) {}

// Bits above the low four are ignored. Masks 0 and 15 both give shape 0, so an entry with an empty
// mask is drawn as a full layer; 7 and 14 are both shape 2, with rotations 0 and 2.
int32_t TerrainPass::MaskShape(uint32_t mask) { return kMaskShapes[mask & 15][0]; }

int32_t TerrainPass::MaskRotation(uint32_t mask) { return kMaskShapes[mask & 15][1]; }

// One byte per field, from the lowest: tx, ty, rotation, mask. Tile (5, 2) with rotation 1 and
// mask 15 becomes 0x0F010205. Tile indices must stay within 0 to 255 to come back unchanged.
uint32_t TerrainPass::PackEntry(int32_t tx, int32_t ty, int32_t rotation, int32_t mask) {
  return static_cast<uint32_t>(tx & 255) | static_cast<uint32_t>(ty & 255) << 8 |
         static_cast<uint32_t>(rotation & 255) << 16 | static_cast<uint32_t>(mask & 255) << 24;
}

// With allTiles the reflection flag has no effect, since CollectAll takes tiles under water too.
void TerrainPass::DrawTerrain(bool reflection, bool allTiles) {
  if (!m_renderer) return;
  const bool wireFrame = Cfg().m_lsWireFrame.GetInt() != 0;
  if (wireFrame) m_renderer->SetFillMode(rend::FILL_WIREFRAME, false);
  if (allTiles) {
    CollectAll();
  } else {
    CollectCells(reflection);
  }
  const bool textured = Cfg().m_lsShadows.GetInt() != 0;
  SetUpStages(textured);
  SetUpSun();
  // One variable receives both dimensions, so StageTile scales the terrain texture alike along x
  // and y. It has to be filled before DrawBatches, which stages the vertices.
  int32_t& size = m_landscape.m_terrainTextureSize;
  m_renderer->GetDims(m_landscape.m_terrainTexture, size, size);
  DrawBatches(textured);
  Restore(wireFrame);
}

void TerrainPass::CollectCells(bool reflection) {
  m_source.StartTerrainCells(m_source.TerrainViewCells() + 1);
  const int32_t cells = m_landscape.CellsPerSide();
  const bool drawable = Drawable(m_landscape);
  int32_t cx = 0, cy = 0;
  while (m_source.NextTerrainCell(cx, cy)) {
    // The walk is still run to its end when nothing can be drawn; cells outside the landscape are
    // skipped one by one. A cell covers 4 by 4 tiles, so cell 3 holds tiles 12 to 15 on its axis.
    if (!drawable || cx < 0 || cy < 0 || cx >= cells || cy >= cells) continue;
    for (int32_t ty = 4 * cy; ty < 4 * cy + 4; ++ty) {
      for (int32_t tx = 4 * cx; tx < 4 * cx + 4; ++tx) {
        if (reflection && UnderWater(tx, ty)) continue;
        AddTile(tx, ty);
      }
    }
  }
}

void TerrainPass::CollectAll() {
  if (!Drawable(m_landscape)) return;
  const int32_t m = m_landscape.TilesPerSide();
  for (int32_t tx = 0; tx < m; ++tx) {
    for (int32_t ty = 0; ty < m; ++ty) AddTile(tx, ty);
  }
}

// A tile with water whose highest point stays below the water surface.
bool TerrainPass::UnderWater(int32_t tx, int32_t ty) const {
  const int32_t m = m_landscape.TilesPerSide();
  const auto index = static_cast<size_t>(tx + ty * m);
  // Missing water or bounds data answers false, so a tile in doubt is drawn rather than left out.
  // The bounds are checked before GetTileHeightRange is called.
  if (index >= m_landscape.m_waterMap.size() || m_landscape.m_waterMap[index] == 0) return false;
  if (m_landscape.m_tileBounds.size() != static_cast<size_t>(m) * static_cast<size_t>(m)) return false;
  float low = 0.0f, high = 0.0f;
  m_landscape.GetTileHeightRange(low, high, tx, ty);
  // A strict comparison: a tile whose top just reaches the surface is still drawn in the
  // reflection.
  return high < m_landscape.GetGridHeight(tx, ty);
}

// Queues one entry per layer, each in the batch of its own texture, so a tile of three layers can
// land in three batches. Layers whose texture has no batch are skipped. The caller has checked
// Drawable and keeps tx and ty inside the landscape.
void TerrainPass::AddTile(int32_t tx, int32_t ty) {
  const LandscapeTile& tile = *m_landscape.GetTile(tx, ty);
  std::vector<TextureBatch>& batches = m_landscape.m_textureBatches;
  const int32_t layers = std::clamp(tile.layerCount, 0, 4);
  for (int32_t k = 0; k < layers; ++k) {
    const int32_t texture = tile.layerTextures[k];
    if (texture < 0 || static_cast<size_t>(texture) >= batches.size()) continue;
    TextureBatch& batch = batches[static_cast<size_t>(texture)];
    // A full batch drops the tile for this frame.
    if (batch.count >= static_cast<int32_t>(batch.entries.size())) continue;
    // A single layer keeps its own mask. With several, the first becomes the opaque ground that
    // the masked ones blend over, whatever mask it was stored with.
    const int32_t mask = k == 0 && layers > 1 ? kAllCorners : tile.layerMasks[k];
    batch.entries[static_cast<size_t>(batch.count++)] = PackEntry(tx, ty, tile.rotation, mask);
  }
}

void TerrainPass::SetUpStages(bool textured) {
  if (textured) {
    m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
    m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE2X_CURRENT);
    m_renderer->TgSetTcSource(0, rend::TC_INDEX, 0);
    m_renderer->TgSetTcSource(1, rend::TC_INDEX, 1);
    return;
  }
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_CURRENT);
  m_renderer->SetBlend(rend::BM_OFF, false);
  m_renderer->TgSetTcSource(0, rend::TC_INDEX, 1);
  m_renderer->TgSetTcSource(1, rend::TC_INDEX, 0);
}

// Sets light 0, a white material and the texture factor from the source's values. The light's
// direction is the negated unit vector towards the sun, while the texture factor holds the vector
// itself, not negated.
void TerrainPass::SetUpSun() {
  const CVector sun = m_source.TerrainSunPosition();
  const CVector direction = Normalised(sun);
  rend::LightSource light;
  light.type = rend::LIGHT_DIRECTIONAL;
  light.diffuse = ColorOf(m_source.TerrainDiffuse());
  light.ambient = ColorOf(m_source.TerrainAmbient());
  light.position = sun;
  light.direction = -direction;
  light.range = 1000.0f;
  m_renderer->LightSet(0, light);
  m_renderer->SetLighting(true, false);
  m_renderer->LightEnable(0, 1);

  rend::Material material;
  material.diffuse = rend::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  material.ambient = rend::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  m_renderer->MaterialSet(material);

  // The sun's direction in the usual byte encoding of normals, under the texture factor.
  const uint32_t a = ByteOf(m_source.TerrainTextureFactor() * 255.0f);
  // Maps -1 ... 1 to 1 ... 255, so a unit vector never wraps in ByteOf. A sun straight overhead,
  // (0, 0, 1), gives the bytes 128, 128, 255; one at the origin has no direction and gives 128
  // three times.
  const uint32_t r = ByteOf(direction.x * 127.0f + 128.0f);
  const uint32_t g = ByteOf(direction.y * 127.0f + 128.0f);
  const uint32_t b = ByteOf(direction.z * 127.0f + 128.0f);
  m_renderer->SetTFactor(a << 24 | r << 16 | g << 8 | b, false);
}

// Empties each batch by drawing it twice, once per kind of entry. The untextured path binds no
// textures and draws the masked entries as TERRAIN_TEXELS in plain white; the textured path binds
// the mask texture once and changes the tile texture from batch to batch.
void TerrainPass::DrawBatches(bool textured) {
  std::vector<TextureBatch>& batches = m_landscape.m_textureBatches;
  const uint32_t ambient = m_source.TerrainAmbient();
  if (!textured) {
    m_renderer->SetTexture(0, rend::INVALID_HANDLE, kNoTime);
    m_renderer->SetTexture(1, rend::INVALID_HANDLE, kNoTime);
    for (TextureBatch& batch : batches) {
      if (batch.count == 0) continue;
      DrawTileBatch(batch, ambient, FULL_LAYERS);
      DrawTileBatch(batch, 0xFFFFFFFFu, TERRAIN_TEXELS);
      batch.count = 0;
    }
    return;
  }
  // None when the tile set has no masks: nothing is bound rather than a texture that is not there.
  m_renderer->SetTexture(0, m_landscape.FirstMaskTexture(), kNoTime);
  for (size_t i = 0; i < batches.size(); ++i) {
    TextureBatch& batch = batches[i];
    if (batch.count == 0) continue;
    const auto texture = static_cast<int32_t>(i);
    const bool loaded = i < m_landscape.m_tileTextures.size();
    m_renderer->SetTexture(1, loaded ? m_landscape.m_tileTextures[i] : rend::INVALID_HANDLE, kNoTime);
    // Must be set before the draws below, because StageTile picks the atlas coordinates by it.
    // StageTile also holds an index outside the table to the nearest valid set.
    m_landscape.m_currentAlphaSet = m_landscape.AlphaSetOfTexture(texture);
    m_renderer->SetAlphaTest(0);
    DrawTileBatch(batch, ambient, FULL_LAYERS);
    m_renderer->SetAlphaTest(1);
    DrawTileBatch(batch, ambient, MASKED_LAYERS);
    // AddTile appends at count, so without this reset the tiles would pile up from frame to frame
    // until the batch is full.
    batch.count = 0;
  }
}

void TerrainPass::Restore(bool wireFrame) {
  m_renderer->SetAlphaTest(0);
  m_renderer->SetBlend(rend::BM_OFF, false);
  m_renderer->TgSetTcSource(0, rend::TC_INDEX, 0);
  m_renderer->TgSetTcSource(1, rend::TC_INDEX, 1);
  m_renderer->TgDisable(0);
  m_renderer->TgDisable(1);
  for (int stage = 0; stage < 2; ++stage) {
    m_renderer->SetStageState(stage, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
    m_renderer->SetStageState(stage, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  }
  m_renderer->SetTexture(0, rend::INVALID_HANDLE, kNoTime);
  m_renderer->SetTexture(1, rend::INVALID_HANDLE, kNoTime);
  if (wireFrame) m_renderer->SetFillMode(rend::FILL_SOLID, false);
  m_renderer->LightEnable(0, 0);
  m_renderer->SetLighting(false, false);
}

// TERRAIN_TEXELS matches neither branch and draws with whatever states are already in place.
void TerrainPass::SetBatchStates(int kind) {
  if (kind == FULL_LAYERS) {
    m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
    m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE2X_CURRENT);
    m_renderer->SetBlend(rend::BM_OFF, false);
    m_renderer->TgSetTcSource(0, rend::TC_INDEX, 0);
    m_renderer->TgSetTcSource(1, rend::TC_INDEX, 1);
  } else if (kind == MASKED_LAYERS) {
    // The mask atlas on stage 0 gives the alpha, the tile texture on stage 1 the colour.
    m_renderer->SetBlend(rend::BM_ALPHA, false);
    m_renderer->SetAlphaTest(1);
    m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
    m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
    m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE2X);
    m_renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  }
}

// Walks the entries in groups of perDraw, one draw call per group: 70 entries with 32 per draw go
// as 32, 32 and 6. The loop relies on perDraw being positive and no larger than the staging area.
// The batch's count is left as it is for a second call with another kind.
void TerrainPass::DrawTileBatch(TextureBatch& batch, uint32_t colour, int kind) {
  if (!m_renderer) return;
  m_renderer->SetZbState(rend::ZB_ON, false);
  SetBatchStates(kind);
  const int32_t perDraw = Landscape::TilesPerDraw();
  const int32_t m = m_landscape.TilesPerSide();
  const int32_t count = std::clamp(batch.count, 0, static_cast<int32_t>(batch.entries.size()));
  const bool drawable = Drawable(m_landscape);
  for (int32_t next = 0; next < count; next += perDraw) {
    const int32_t n = std::min(count - next, perDraw);
    int32_t accepted = 0;
    for (int32_t k = 0; k < n && drawable; ++k) {
      const uint32_t entry = batch.entries[static_cast<size_t>(next + k)];
      const bool full = MaskShape(entry >> 24) == 0;
      // Full entries pass for FULL_LAYERS alone and masked ones for the other two kinds, so two
      // calls with different kinds split a batch without overlap.
      if (full != (kind == FULL_LAYERS)) continue;
      if (static_cast<int32_t>(entry & 255) >= m || static_cast<int32_t>((entry >> 8) & 255) >= m) continue;
      // The slot advances with accepted entries only, which keeps the staged tiles packed from
      // slot 0; DrawStaged depends on that.
      StageTile(entry, accepted++, colour, kind);
    }
    DrawStaged(accepted);
  }
}

void TerrainPass::StageTile(uint32_t entry, int32_t slot, uint32_t colour, int kind) {
  const Landscape& land = m_landscape;
  const auto tx = static_cast<int32_t>(entry & 255);
  const auto ty = static_cast<int32_t>((entry >> 8) & 255);
  const auto rotation = static_cast<int32_t>((entry >> 16) & 3);
  const uint32_t mask = (entry >> 24) & 15;
  const int32_t stride = land.SamplesPerSide() + 1;
  const int32_t size = land.m_terrainTextureSize;
  // An unknown texture size gives 0 here instead of a division by zero.
  const float inv = size > 0 ? 1.0f / static_cast<float>(size) : 0.0f;
  const auto& tile = land.m_rotatedTexCoords[rotation];
  const auto& atlas = land.m_atlasTexCoords[std::clamp(land.m_currentAlphaSet, 0, AlphaSet::kMaxSets - 1)]
                                           [MaskShape(mask)][MaskRotation(mask)];
  TerrainVertex* v = &m_staging[static_cast<size_t>(slot * kTileVertices)];
  for (int32_t j = 0; j < 5; ++j) {
    for (int32_t i = 0; i < 5; ++i, ++v) {
      // Sample position in the whole landscape: tile (2, 1) with i = 4 and j = 0 gives (12, 4),
      // the same sample as tile (3, 1) with i = 0. Neighbours therefore meet without gaps.
      const int32_t a = 4 * tx + i, b = 4 * ty + j;
      const auto index = static_cast<size_t>(a + b * stride);
      const CVector& normal = land.m_normals[index];
      v->x = kSampleStep * static_cast<float>(a);
      v->y = kSampleStep * static_cast<float>(b);
      v->z = land.m_heights[index];
      v->nx = normal.x;
      v->ny = normal.y;
      v->nz = normal.z;
      // The colour argument counts for TERRAIN_TEXELS alone; the other kinds take the landscape's
      // colour map.
      v->colour = kind == TERRAIN_TEXELS ? colour : land.m_colorMap[index];
      if (kind == FULL_LAYERS) {
        v->u0 = tile[j][i][0];
        v->v0 = tile[j][i][1];
      } else if (kind == MASKED_LAYERS) {
        v->u0 = atlas[j][i][0];
        v->v0 = atlas[j][i][1];
      } else {
        v->u0 = static_cast<float>(a) * inv;
        v->v0 = static_cast<float>(b) * inv;
      }
      // The second set always carries the rotated tile coordinates; the kind decides only what the
      // first set addresses: the tile, the mask atlas or the terrain texture.
      v->u1 = tile[j][i][0];
      v->v1 = tile[j][i][1];
    }
  }
}

void TerrainPass::DrawStaged(int32_t tiles) {
  // The last three indices of the final patch are left off. With no tiles the count is negative,
  // so a group without accepted entries returns before it locks the buffer.
  const int32_t count = tiles * m_landscape.m_indicesPerPatch - 3;
  if (count <= 0) return;
  const rend::VbHandle vb = m_landscape.m_patchVb;
  const int32_t vertices = tiles * kTileVertices;
  int start = 0;
  void* locked = m_renderer->LockVbStreaming(vb, vertices, start, nullptr);
  // A failed lock drops this group alone; DrawTileBatch goes on with the next.
  if (!locked) return;
  std::memcpy(locked, m_staging.data(), static_cast<size_t>(vertices) * sizeof(TerrainVertex));
  m_renderer->UnlockVb(vb);
  m_renderer->SetToStream0(vb);
  // start carries the streamed position from the lock to the index setup, so the same patch
  // indices serve wherever the vertices landed.
  m_renderer->SetIndices(m_landscape.m_patchIb, start);
  m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLESTRIP, 0, static_cast<unsigned>(vertices), 0,
                                   static_cast<unsigned>(count));
}
