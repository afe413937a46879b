#pragma once
// The water surface: every water tile in the visible cells drawn flat at its own water height,
// showing the reflection texture projected from the camera, so that each point of the water
// shows what lies mirrored behind it. Two moving sine waves bend the point the reflection is
// looked up from; the surface is half transparent.
//
// The world calls Draw after the opaque scene nodes, with its view matrix as the model-view,
// culling off and depth test without writing. On return stages 0 and 1 generate no texture
// coordinates and stage 0 has no texture; blending stays at source alpha over inverse source
// alpha and the caller restores its own states.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/CMatrix.h"
#include "core/IRenderer.h"

class Landscape;

// What the water pass reads of the world in one frame.
struct WaterPassInput {
  using CellVisitor = std::function<void(int32_t cellX, int32_t cellY)>;

  IRenderer* renderer = nullptr;
  // The water map and heights, the small-patch buffers and the reflection texture.
  const Landscape* landscape = nullptr;
  // Calls the visitor for every cell the scene grid's visible-cell walk returns flagged, ring
  // by ring out to the view distance, from a cursor reset to ring 0.
  std::function<void(const CellVisitor&)> forEachVisibleCell;
  // The engine timer's current time in milliseconds: the waves' clock.
  uint32_t timeMs = 0;
};

// A vertex of the water (vertex type 9, 36 bytes): position, colour, the reflection lookup
// point (three coordinates) and a second set for a texture layer that is not drawn.
struct WaterVertex {
  float x, y, z;
  uint32_t colour;
  float s, t, r;
  float u, v;
};

class WaterPass {
 public:
  // Tiles streamed per draw: the small-patch strips hold 32 patches.
  static constexpr int kTilesPerDraw = 31;
  static constexpr int kVerticesPerTile = 9;
  static constexpr uint32_t kWaterColour = 0x7FFFFFFFu;

  struct Tile {
    int32_t x;
    int32_t y;
  };

  static void Draw(const WaterPassInput& input);

  // The texture matrix that takes a world position to the reflection texture as the camera
  // sees it (s and t over the third coordinate), from the model-view and the projection.
  static CMatrix ProjectiveMatrix(const CMatrix& modelView, const CMatrix& projection);
  // The water tiles of the visible cells, cell by cell in walk order, rows of tiles outer.
  static std::vector<Tile> CollectTiles(const WaterPassInput& input);
  // The 3 x 3 vertices of a tile at water height h; seconds is the wave clock.
  static void WriteTile(WaterVertex* out, const Tile& tile, float h, float seconds);
};
