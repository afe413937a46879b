#pragma once
// The records of the landscape's tiles, tile set and cell bounds.

#include <cstdint>
#include <vector>

#include "core/IRenderer.h"
#include "core/stringvok.h"

// The index value truncates to (toward zero, as the grid's conversions do) when that lies in
// 0 to count - 1; false, before any conversion, for values outside and for NaN.
inline bool TruncatedIndex(float value, int32_t count, int32_t& index) {
  if (!(value > -1.0f && value < static_cast<float>(count))) return false;
  index = static_cast<int32_t>(value);
  return true;
}

// One tile of 80 x 80 units (4 x 4 height samples).
struct LandscapeTile {
  // Tile texture index of the tile's own texture.
  int32_t texture = 0;
  // 0 to 4 as read; the drawing uses the two low bits, so 4 draws like 0.
  int32_t rotation = 0;
  int32_t layerTextures[4] = {0, 0, 0, 0};
  // Corner bits: 1 at (x, y), 2 at (x + 1, y), 4 at (x, y + 1), 8 at (x + 1, y + 1); 0 covers
  // the whole tile.
  int32_t layerMasks[4] = {0, 0, 0, 0};
  int32_t layerCount = 1;
};

// A family of blend masks; list k - 1 holds the textures of the set's "mask<k>" elements.
struct AlphaSet {
  // The mask atlas holds the shapes of this many sets; a tile set's further sets are refused.
  // Its 8 x 4 cells hold the full shape and four shapes of seven sets: the last shape of an
  // eighth set would lie below the atlas.
  static constexpr int32_t kMaxSets = 7;
  CStr name;
  std::vector<rend::TexHandle> masks[4];
};

struct LandType {
  CStr name;
  int32_t passMask = 0;
  // Index into the alpha sets.
  int32_t alphaSet = 0;
  // 0 to 9; land types stand in ascending priority.
  int32_t priority = 0;
  // Tile texture indices.
  std::vector<int32_t> tiles;
};

// The vertical extent of a scene cell or a tile. The bounds are padded: max lies between the
// highest sample and that sample + 64, min between the lowest sample - 64 and that sample.
struct CellBounds {
  float minHeight = 0;
  float maxHeight = 0;
  uint8_t water = 0;
  float waterMin = 0;
  float waterMax = 0;
};

// The tiles of one tile texture that the terrain pass draws in a frame. Entries pack tx, ty,
// rotation and corner mask in one word each; the count is 0 between frames. The landscape
// sizes the entries to the capacity when it makes the batches.
// One entry room per tile layer drawn with the texture.
struct TextureBatch {
  std::vector<uint32_t> entries;
  int32_t count = 0;
};
