#pragma once
// GroundShadows: the shadows that scene nodes throw on the terrain. The casters of up to three
// blocks of visible cells are drawn from straight above, flattened onto the ground along the
// sun, into the scene's square shadow texture, each block into its own colour channel (blue,
// green, red); then the terrain under those cells is multiplied by the dot product of that
// texture with a factor that picks the block's channel. Game units cast shadows cell by cell,
// static models in blocks of 4 x 4 cells. Shadows have full strength up to 1280 units from the
// camera and fade out by 3200.
//
// The world draws them right after the terrain (scene pass 2): it hands in what this needs of
// it through GroundShadowInput and calls Draw.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "core/IRenderer.h"

class Node;

// One render-to-texture pass and one darkening pass: up to three blocks of k x k cells.
struct ShadowGroupRequest {
  static constexpr int kMaxBlocks = 3;
  // Lowest-corner cell (x, y) of each block.
  int32_t cells[kMaxBlocks][2] = {};
  int32_t count = 0;
  // Full strength up to near units from the camera, none from far on.
  float nearDistance = 1280.0f;
  float farDistance = 3200.0f;
  // Cells per block side: 1 (game units) or 4 (static models).
  int32_t blockSize = 1;
  // The caster classes, by class index (the scene grid's layers).
  std::vector<int32_t> layers;
};

// The casters of a group, in address order.
using ShadowCasters = std::set<Node*>;

// What the ground shadows read of the world in one frame.
struct GroundShadowInput {
  using CellVisitor = std::function<void(int32_t cellX, int32_t cellY)>;

  IRenderer* renderer = nullptr;
  // The scene grid's square shadow texture.
  rend::TexHandle texture = rend::INVALID_HANDLE;
  // The level's size in cells per side.
  int32_t levelSize = 0;
  // The sun's position (the world's GetSunPosition).
  CVector sun;
  // The engine timer's frame time and current time, in milliseconds.
  uint32_t frameTimeMs = 0;
  uint32_t nowMs = 0;
  // Settings: game units and static models cast shadows.
  bool unitShadows = true;
  bool staticShadows = true;
  // Class indexes of the game-unit and the static-model nodes.
  int32_t unitLayer = -1;
  int32_t staticLayer = -1;

  // The terrain height under (x, y), camera map skipped, no node ignored.
  std::function<float(float x, float y)> groundHeight;
  // Whether the cell's view bits hold the current pass marker's bit.
  std::function<bool(int32_t x, int32_t y)> cellInView;
  // Calls the visitor for each visible cell, ring by ring out to ring 10.
  std::function<void(const CellVisitor&)> forEachVisibleCell;
  // Whether a node of the cell holds casters of the class.
  std::function<bool(int32_t x, int32_t y, int32_t layer)> cellHoldsCasters;
  // Adds the casters of the class in the block of k x k cells from (x, y) (the scene grid's
  // CollectShadowCasters).
  std::function<void(ShadowCasters& casters, int32_t layer, int32_t x, int32_t y, int32_t k)> collectCasters;
  // The world's DrawTerrainPatch at centre with half-sizes half x half in the colour, terrain
  // always drawn, collision meshes included.
  std::function<void(const CVector& centre, float half, uint32_t colour)> drawTerrainPatch;
};

class GroundShadows {
 public:
  static constexpr float kCellUnits = 320.0f;
  static constexpr int32_t kUnitBlock = 1;
  static constexpr int32_t kStaticBlock = 4;

  // Everything of one frame: the game units' requests, then the static models'.
  static void Draw(const GroundShadowInput& input);
  // One request: the casters into the texture, then the ground darkened.
  static void DrawGroup(const GroundShadowInput& input, const ShadowGroupRequest& request);
  // The casters of every block into its channel of the texture; false when the texture
  // cannot be drawn into.
  static bool RenderCasters(const GroundShadowInput& input, const ShadowGroupRequest& request);
  static void DarkenGround(const GroundShadowInput& input, const ShadowGroupRequest& request);

  // The requests for cells (lowest corners), three to a request, in order.
  static std::vector<ShadowGroupRequest> Requests(const std::vector<std::pair<int32_t, int32_t>>& blocks,
                                                  int32_t blockSize, int32_t layer);
  // The block origins, every 4 cells, over the rectangle of the cells (x outer, y inner).
  static std::vector<std::pair<int32_t, int32_t>> StaticBlocks(const std::vector<std::pair<int32_t, int32_t>>& cells);

  // The colour channel of block b: blue, green, red.
  static uint32_t ChannelColour(int block);
  // The texture factor that picks block b's channel out of the shadow texture.
  static uint32_t FactorColour(int block);
  // Projects every point along the sun onto the horizontal plane at the height.
  static CMatrix FlatteningMatrix(const CVector& sun, float height);
  // The view from 5000 units straight above (x, y), and the orthographic projection of a
  // block of the extent.
  static CMatrix BlockView(float x, float y);
  static CMatrix BlockProjection(float extent);
  // The grey that leaves the ground as it is by this share (0 = full shadow); -1 for a cell
  // too far away to shadow.
  static int32_t FadeGrey(float distance, float nearDistance, float farDistance);
};
