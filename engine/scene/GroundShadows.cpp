/*
 * Works out which blocks of visible cells need shadows and draws them group by group. Draw gathers
 * the cells that hold casters of a layer, Requests packs them three to a group, and DrawGroup runs
 * two passes that share one texture: RenderCasters overwrites it, then DarkenGround lays it over
 * the terrain. A group must therefore be finished before the next begins. Both passes need the
 * same request, since a block's index in it selects the colour channel, and both walk the blocks
 * through ForEachBlock so that centres and extents agree.
 */
#include "engine/scene/GroundShadows.h"

#include <algorithm>
#include <cmath>

#include "engine/app/DataServer.h"
#include "engine/scene/Node.h"
#include "engine/scene/StaticModelRecords.h"

namespace {

// Blend modes: one, one (additive); destination colour, zero (multiply).
constexpr auto kBlendAdd = static_cast<rend::BlendMode>(15);
constexpr auto kBlendMultiply = static_cast<rend::BlendMode>(91);
// View depth is this height minus z, and BlockProjection keeps depths from 1 to 10001, so only
// geometry between z = 4999 and z = -5001 reaches the texture.
constexpr float kViewHeight = 5000.0f;
// Patches cover a little less than their cell so that neighbours never overlap.
constexpr float kPatchHalf = GroundShadows::kCellUnits * 0.49f;
// Drawn without the node's own lights, through the pass matrix after its world matrix.
constexpr int32_t kCasterRenderFlags = 5;
// This is 1/127. With the default distances of 1280 and 3200 the shadow ends about 15 units short
// of the far distance, at grey 253.
constexpr float kMinFade = 0.007874016f;
// Class indexes beyond the scene grid's layers cast nothing.
constexpr int32_t kLayerCount = 32;

// Passes the block's index, its centre in world units and its side length. A block of 4 cells from
// cell (8, 12) has side 1280 and centre (3200, 4480). The loop also stops at kMaxBlocks, so a
// larger count cannot read past the cells array.
void ForEachBlock(const ShadowGroupRequest& request, const std::function<void(int, float, float, float)>& visit) {
  const float extent = static_cast<float>(request.blockSize) * GroundShadows::kCellUnits;
  for (int b = 0; b < request.count && b < ShadowGroupRequest::kMaxBlocks; ++b) {
    const float half = static_cast<float>(request.blockSize) / 2.0f;
    const float mx = (static_cast<float>(request.cells[b][0]) + half) * GroundShadows::kCellUnits;
    const float my = (static_cast<float>(request.cells[b][1]) + half) * GroundShadows::kCellUnits;
    visit(b, mx, my, extent);
  }
}

void DrawCasters(const GroundShadowInput& input, ShadowCasters& casters) {
  if (casters.empty()) return;
  // The first caster's server brackets the whole batch. Without a server the casters are still
  // drawn, only outside a batch.
  DataServer* server = (*casters.begin())->GetServer();
  // Caster colour from the vertices, textures left out; the server keeps the blending.
  StaticBatchRecord record;
  record.texturing = 1;
  record.stageOps[0] = rend::TS_DIFFUSE;
  record.stageOps[1] = rend::TS_TEXTURE;
  record.stageOps[2] = rend::TS_DISABLE;
  record.stageOps[3] = rend::TS_DISABLE;
  if (server) server->RenderItem(DS_BEGIN_BATCH, &record);
  for (Node* caster : casters) {
    const CVector& p = caster->m_worldPos;
    // The ground height is taken once, at the caster's own position: the whole model is flattened
    // onto one level plane, and the slope of the terrain comes in only when DarkenGround lays the
    // texture over it.
    const float ground = input.groundHeight ? input.groundHeight(p.x, p.y) : 0.0f;
    const CMatrix flatten = GroundShadows::FlatteningMatrix(input.sun, ground);
    caster->Render(kCasterRenderFlags, &flatten, nullptr, nullptr);
  }
  if (server) server->RenderItem(DS_END_BATCH, &record);
}

}  // namespace

uint32_t GroundShadows::ChannelColour(int block) { return 0x000000FFu << (8 * block); }

// Block 1 gives 0xFF80A080. In a signed dot product such as Direct3D's, 0x80 counts as almost
// zero, so the other blocks' channels hardly matter, while a full channel against 0xA0 yields
// about 4 x 0.5 x (160/255 - 0.5) = 0.25.
uint32_t GroundShadows::FactorColour(int block) {
  uint32_t colour = 0xFF000000u;
  for (int channel = 0; channel < 3; ++channel) colour |= (channel == block ? 0xA0u : 0x80u) << (8 * channel);
  return colour;
}

// Rows (s.z, 0, 0, 0), (0, s.z, 0, 0), (-s.x, -s.y, 0, 0), (Z s.x, Z s.y, Z s.z, s.z): a point
// p becomes p - (p.z - Z) s / s.z, with w = s.z.
CMatrix GroundShadows::FlatteningMatrix(const CVector& sun, float height) {
  // With the sun at (1, 0, 2) and height 0, the point (0, 0, 4) becomes x = -4 with w = 2, which
  // is x = -2 on the ground. The sun must stand above the horizon: w is sun.z, and at 0 the
  // division has no result.
  CMatrix m;
  m.m[0] = sun.z;
  m.m[5] = sun.z;
  m.m[8] = -sun.x;
  m.m[9] = -sun.y;
  m.m[10] = 0.0f;
  m.m[12] = height * sun.x;
  m.m[13] = height * sun.y;
  m.m[14] = height * sun.z;
  m.m[15] = sun.z;
  return m;
}

CMatrix GroundShadows::BlockView(float x, float y) {
  CMatrix view;
  view.m[5] = -1.0f;
  view.m[10] = -1.0f;
  view.m[12] = -x;
  view.m[13] = y;
  view.m[14] = kViewHeight;
  return view;
}

// Half the extent from the centre lands on the edge at 1: for a block of 320 units, a point 160
// units away. There is no perspective, so a shadow keeps its size whatever the ground height.
CMatrix GroundShadows::BlockProjection(float extent) {
  CMatrix projection;
  projection.m[0] = 2.0f / extent;
  projection.m[5] = 2.0f / extent;
  projection.m[10] = 0.0001f;
  projection.m[14] = -0.0001f;
  return projection;
}

int32_t GroundShadows::FadeGrey(float distance, float nearDistance, float farDistance) {
  float f = 1.0f;
  // Testing the far distance first also keeps equal near and far distances away from the division
  // below.
  if (distance >= farDistance) return -1;
  if (distance > nearDistance) {
    f = 1.0f - (distance - nearDistance) / (farDistance - nearDistance);
    if (f < kMinFade) return -1;
  }
  // Halfway through the fade, at 2240 units with the default distances, f is 0.5 and the grey is
  // 255 - 127 = 128.
  return 255 - static_cast<int32_t>(f * 255.0f);
}

bool GroundShadows::RenderCasters(const GroundShadowInput& input, const ShadowGroupRequest& request) {
  IRenderer& renderer = *input.renderer;
  // Leaves before any state is pushed, so there is nothing to undo on failure.
  if (!renderer.RenderToTexStart(input.texture, false)) return false;
  renderer.ClearViewport(rend::CLEAR_TARGET, 0);
  renderer.PushLighting(true);
  for (int i = 0; i < renderer.GetMaxLights(); ++i) renderer.LightEnable(i, 0);
  // The blocks are drawn over one another across the whole texture. Adding a pure channel colour
  // leaves the other two channels as they were, and overlapping casters merely saturate their own;
  // an opaque blend would wipe out the earlier blocks.
  renderer.PushBlend(kBlendAdd);
  renderer.PushAmbient();
  ForEachBlock(request, [&](int b, float mx, float my, float extent) {
    renderer.MatSetProj(BlockProjection(extent));
    renderer.MatSet(BlockView(mx, my));
    renderer.SetAmbient(ChannelColour(b), false);
    for (int32_t layer : request.layers) {
      if (layer < 0 || layer >= kLayerCount) continue;
      // Being a set, it holds a caster once even if several cells of the block report it.
      ShadowCasters casters;
      if (input.collectCasters) {
        input.collectCasters(casters, layer, request.cells[b][0], request.cells[b][1], request.blockSize);
      }
      DrawCasters(input, casters);
    }
  });
  renderer.SetAlphaTest(0);
  renderer.PopAmbient();
  renderer.PopBlend();
  renderer.PopLighting();
  renderer.RenderToTexFinish();
  return true;
}

void GroundShadows::DarkenGround(const GroundShadowInput& input, const ShadowGroupRequest& request) {
  IRenderer& renderer = *input.renderer;
  renderer.PushZbState(rend::ZB_READONLY);
  // The patches lie on terrain that is already in the depth buffer, so equal depth has to pass.
  renderer.PushZFunc(rend::CMP_LESSEQUAL);
  renderer.PushBlend(kBlendMultiply);
  renderer.SetTexture(0, input.texture, -1.0);
  renderer.SetTexture(1, rend::INVALID_HANDLE, -1.0);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DOT3_TFACTOR);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_ADD_DIFFUSE_INVCURRENT);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  const CVector eye = renderer.MatGetOrgInv();
  const int32_t k = request.blockSize;
  ForEachBlock(request, [&](int b, float mx, float my, float extent) {
    renderer.SetTFactor(FactorColour(b), false);
    // Centre and extent must match the view and projection RenderCasters used for this block, or
    // the shadows shift away from their casters.
    renderer.TgEnableSetLinearSt(0, 1.0f / extent, 1.0f / extent, mx, my, 0.0f, false, 0.0f, 0.0f, 1.0f, 1.0f);
    const int32_t x = request.cells[b][0], y = request.cells[b][1];
    for (int32_t i = x; i < x + k; ++i) {
      for (int32_t j = y; j < y + k; ++j) {
        // A block of 4 may reach past the level's edge: with 10 cells per side, one starting at 8
        // covers 8 to 11, and cells 10 and 11 are dropped here.
        if (i < 0 || j < 0 || i >= input.levelSize || j >= input.levelSize) continue;
        if (input.cellInView && !input.cellInView(i, j)) continue;
        const float qx = (static_cast<float>(i) + 0.5f) * kCellUnits, qy = (static_cast<float>(j) + 0.5f) * kCellUnits;
        const CVector q(qx, qy, input.groundHeight ? input.groundHeight(qx, qy) : 0.0f);
        // The fade is measured at the cell's centre, so a cell has one strength throughout.
        const int32_t grey = FadeGrey((q - eye).length(), request.nearDistance, request.farDistance);
        if (grey < 0 || !input.drawTerrainPatch) continue;
        input.drawTerrainPatch(q, kPatchHalf, 0xFF000000u + static_cast<uint32_t>(grey) * 0x010101u);
      }
    }
  });
  renderer.TgDisable(0);
  renderer.PopBlend();
  // The stage states were set without a push, so they are put back by hand to plain texturing on
  // stage 0 and nothing on stage 1.
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.PopZFunc();
  renderer.PopZbState();
}

// A texture that cannot be drawn into still darkens the ground with what it holds.
void GroundShadows::DrawGroup(const GroundShadowInput& input, const ShadowGroupRequest& request) {
  if (!input.renderer || request.count <= 0) return;
  RenderCasters(input, request);
  DarkenGround(input, request);
}

std::vector<ShadowGroupRequest> GroundShadows::Requests(const std::vector<std::pair<int32_t, int32_t>>& blocks,
                                                        int32_t blockSize, int32_t layer) {
  std::vector<ShadowGroupRequest> requests;
  for (const auto& [x, y] : blocks) {
    // Seven blocks make requests of 3, 3 and 1. Opening a new request when the last is full keeps
    // count a valid index into cells below.
    if (requests.empty() || requests.back().count == ShadowGroupRequest::kMaxBlocks) {
      requests.emplace_back();
      requests.back().blockSize = blockSize;
      requests.back().layers = {layer};
    }
    ShadowGroupRequest& request = requests.back();
    request.cells[request.count][0] = x;
    request.cells[request.count][1] = y;
    ++request.count;
  }
  return requests;
}

// Cells (2, 3) and (7, 4) give blocks (2, 3) and (6, 3). The grid starts at the lowest cell found,
// not at multiples of 4, and also covers cells of the rectangle without casters. An empty list
// leaves the minimum above the maximum and gives no blocks.
std::vector<std::pair<int32_t, int32_t>> GroundShadows::StaticBlocks(
    const std::vector<std::pair<int32_t, int32_t>>& cells) {
  int32_t minX = 9999, minY = 9999, maxX = 0, maxY = 0;
  for (const auto& [x, y] : cells) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  std::vector<std::pair<int32_t, int32_t>> blocks;
  for (int32_t x = minX; x <= maxX; x += kStaticBlock) {
    for (int32_t y = minY; y <= maxY; y += kStaticBlock) blocks.emplace_back(x, y);
  }
  return blocks;
}

void GroundShadows::Draw(const GroundShadowInput& input) {
  // These three are required; the other callbacks are tested where they are used and may be left
  // empty.
  if (!input.renderer || !input.forEachVisibleCell || !input.cellHoldsCasters) return;
  auto cellsWithCasters = [&](int32_t layer) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    input.forEachVisibleCell([&](int32_t x, int32_t y) {
      if (input.cellHoldsCasters(x, y, layer)) cells.emplace_back(x, y);
    });
    return cells;
  };
  if (input.unitShadows) {
    for (const ShadowGroupRequest& request : Requests(cellsWithCasters(input.unitLayer), kUnitBlock, input.unitLayer)) {
      DrawGroup(input, request);
    }
  }
  if (input.staticShadows) {
    const std::vector<std::pair<int32_t, int32_t>> cells = cellsWithCasters(input.staticLayer);
    if (cells.empty()) return;
    for (const ShadowGroupRequest& request : Requests(StaticBlocks(cells), kStaticBlock, input.staticLayer)) {
      DrawGroup(input, request);
    }
  }
}
