/*
 * Draws the visible water tiles as flat, alpha-blended patches that look up the reflection texture
 * through a projective matrix. Draw sets the blend and stage states, gathers the tiles with
 * CollectTiles, then streams them in groups of kTilesPerDraw, WriteTile filling the vertices
 * directly in the locked buffer. The ripples come from shifting the lookup point, not the surface.
 * The renderer must already hold the frame's model-view matrix and projection, since Draw reads
 * both to build the lookup.
 */
#include "engine/scene/WaterPass.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Landscape.h"

namespace {

static_assert(sizeof(WaterVertex) == 36, "vertex type 9 is 36 bytes");

constexpr float kTileSide = 80.0f;
constexpr float kVertexStep = 40.0f;
constexpr int kTilesPerCell = 4;
constexpr auto kBlendAlpha = rend::BM_ALPHA;

// The projection's depth column with a near plane of 0.5 and a far plane very much further:
// the third coordinate the lookup divides by stays close to the camera distance.
constexpr float kDepthScale = 1.0000625f;
// The near plane times the scale, negated: 0.5 x 1.0000625.
constexpr float kDepthOffset = -0.50003125f;

}  // namespace

// T = M x P' x B, B taking clip space to texture space: s = (x + w) / 2, t = (w - y) / 2 and
// the third coordinate (z + w) / 2.
CMatrix WaterPass::ProjectiveMatrix(const CMatrix& modelView, const CMatrix& projection) {
  CMatrix depth = projection;
  depth.m[10] = kDepthScale;
  depth.m[14] = kDepthOffset;
  const CMatrix r = modelView * depth;
  CMatrix t;
  for (int k = 0; k < 4; ++k) {
    const float* row = r.m + 4 * k;
    float* out = t.m + 4 * k;
    // After the division by w, the left clip edge x = -w gives s = 0 and the right edge x = w
    // gives 1. The next line flips y, so the top edge y = w gives t = 0.
    out[0] = 0.5f * row[0] + 0.5f * row[3];
    out[1] = 0.5f * row[3] - 0.5f * row[1];
    out[2] = 0.5f * row[2] + 0.5f * row[3];
    out[3] = row[3];
  }
  return t;
}

std::vector<WaterPass::Tile> WaterPass::CollectTiles(const WaterPassInput& input) {
  std::vector<Tile> tiles;
  if (!input.landscape || !input.forEachVisibleCell) return tiles;
  const Landscape& land = *input.landscape;
  const int32_t side = land.TilesPerSide();
  // A map too small for the landscape yields no tiles, which keeps the lookup in the callback
  // within range.
  if (land.m_waterMap.size() < static_cast<size_t>(side) * static_cast<size_t>(side)) return tiles;
  // The callback captures locals by reference, so forEachVisibleCell has to finish its calls
  // before it returns.
  input.forEachVisibleCell([&](int32_t cellX, int32_t cellY) {
    for (int32_t ty = kTilesPerCell * cellY; ty < kTilesPerCell * (cellY + 1); ++ty) {
      for (int32_t tx = kTilesPerCell * cellX; tx < kTilesPerCell * (cellX + 1); ++tx) {
        // Visible cells may reach past the landscape's edge; those tiles are dropped here.
        if (tx < 0 || ty < 0 || tx >= side || ty >= side) continue;
        if (land.m_waterMap[static_cast<size_t>(tx) + static_cast<size_t>(ty) * static_cast<size_t>(side)] != 0) {
          tiles.push_back(Tile{tx, ty});
        }
      }
    }
  });
  return tiles;
}

// The waves run along x and y at 2/40 and 3/40 radians per unit and 1 radian per second;
// w lies in [-2, 2], so the lookup point moves by up to 20 units across and 40 down.
void WaterPass::WriteTile(WaterVertex* out, const Tile& tile, float h, float seconds) {
  for (int j = 0; j < 3; ++j) {
    const float y = kTileSide * static_cast<float>(tile.y) + kVertexStep * static_cast<float>(j);
    const float c = std::cos(3.0f * y / 40.0f + seconds);
    for (int i = 0; i < 3; ++i) {
      // World coordinates feed the waves, so shared edges ripple alike: tile 1 with i = 2 and tile
      // 2 with i = 0 both give x = 160.
      const float x = kTileSide * static_cast<float>(tile.x) + kVertexStep * static_cast<float>(i);
      const float w = std::sin(2.0f * x / 40.0f + seconds) + c;
      *out++ = WaterVertex{x,        y,        h, kWaterColour, x + 10.0f * w, y - 10.0f * w, h - 20.0f * std::fabs(w),
                           0.5f * i, 0.5f * j};
    }
  }
}

void WaterPass::Draw(const WaterPassInput& input) {
  IRenderer* renderer = input.renderer;
  if (!renderer || !input.landscape) return;
  const Landscape& land = *input.landscape;
  renderer->SetBlend(kBlendAlpha, false);
  renderer->SetTexture(0, land.m_reflectionTexture, -1.0);
  renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);

  const CMatrix projective = ProjectiveMatrix(renderer->MatGet(), renderer->MatGetProj());
  renderer->TgEnableSetMatrixSt(0, projective, true);
  renderer->TgSetTcSource(0, rend::TC_INDEX, 0);
  renderer->TgSetTransformMode(0, rend::TG_PROJECTED3);
  renderer->TgSetTransformMode(1, rend::TG_DISABLE);
  renderer->SetTexture(1, rend::INVALID_HANDLE, -1.0);

  const std::vector<Tile> tiles = CollectTiles(input);
  const float seconds = static_cast<float>(input.timeMs) * 0.001f;
  const rend::VbHandle vb = land.m_smallPatchVb;
  const int indicesPerTile = land.m_indicesPerSmallPatch;
  // Without usable buffers the loop is skipped, yet the clean-up at the end still runs.
  const bool buffers = vb != rend::INVALID_HANDLE && land.m_smallPatchIb != rend::INVALID_HANDLE && indicesPerTile > 0;
  for (size_t next = 0; buffers && next < tiles.size();) {
    const int n = static_cast<int>(std::min<size_t>(tiles.size() - next, kTilesPerDraw));
    int start = 0;
    auto* vertices = static_cast<WaterVertex*>(renderer->LockVbStreaming(vb, kVerticesPerTile * n, start, nullptr));
    // A failed lock gives up the remaining tiles for this call instead of retrying the same group,
    // as next has not advanced.
    if (!vertices) break;
    for (int k = 0; k < n; ++k) {
      const Tile& tile = tiles[next + static_cast<size_t>(k)];
      WriteTile(vertices + kVerticesPerTile * k, tile, land.GetGridHeight(tile.x, tile.y), seconds);
    }
    // Unlocked before the draw call that reads these vertices.
    renderer->UnlockVb(vb);
    renderer->SetToStream0(vb);
    renderer->SetIndices(land.m_smallPatchIb, start);
    renderer->DrawIndexedPrimitive(rend::PT_TRIANGLESTRIP, 0, static_cast<unsigned>(kVerticesPerTile * n), 0,
                                   static_cast<unsigned>(n * indicesPerTile - 3));
    next += static_cast<size_t>(n);
  }

  // Only the coordinate generation and the texture are reset; the alpha blend and the stage 0
  // modulation set above remain for whatever is drawn next.
  renderer->TgDisable(0);
  renderer->TgDisable(1);
  renderer->SetTexture(0, rend::INVALID_HANDLE, -1.0);
}
