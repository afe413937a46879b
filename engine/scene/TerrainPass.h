#pragma once
// TerrainPass: draws the landscape's tiles once a frame (and once more, mirrored, into the
// water's reflection). The tiles of the visible scene cells are gathered into one batch per
// tile texture, so each texture is bound once; each batch is then drawn as patch strips in
// groups of clampCells tiles: first its full layers opaque, then its masked layers blended
// through the alpha-mask atlas.
//
// What belongs to the world (the level's lighting, the sun, the view distance and the walk
// over the visible cells) comes in through TerrainSource.

#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "core/IRenderer.h"

class Landscape;
struct TextureBatch;

// What the terrain pass asks of the world it draws for.
class TerrainSource {
 public:
  virtual ~TerrainSource() = default;

  // The level's landscape colour (the ambient term), landscape diffuse (ARGB) and landscape
  // texture factor (0 ... 1).
  virtual uint32_t TerrainAmbient() = 0;
  virtual uint32_t TerrainDiffuse() = 0;
  virtual float TerrainTextureFactor() = 0;
  // The sun's position; the light shines from there towards the origin.
  virtual CVector TerrainSunPosition() = 0;
  // The view distance in scene cells, as the frame's drawing stored it.
  virtual int32_t TerrainViewCells() = 0;
  // Starts the walk over the scene cells in view at ring 0, position 0, up to ringLimit rings.
  virtual void StartTerrainCells(int32_t ringLimit) = 0;
  // The next cell of the walk that is in view of the pass being drawn; false at the end.
  virtual bool NextTerrainCell(int32_t& cx, int32_t& cy) = 0;
};

// One terrain vertex, rend::VT_PNCT2: position, normal, colour, two coordinate sets.
struct TerrainVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u0, v0;
  float u1, v1;
};
static_assert(sizeof(TerrainVertex) == 44, "terrain vertices are 44 bytes");

class TerrainPass {
 public:
  // Which layers DrawTileBatch draws.
  enum BatchKind : int32_t { FULL_LAYERS = 0, MASKED_LAYERS = 1, TERRAIN_TEXELS = 2 };

  // Draws with the landscape's renderer; both outlive the pass.
  TerrainPass(Landscape& landscape, TerrainSource& source);

  // The terrain of the cells in view (reflection: the mirrored pass, which leaves out tiles
  // wholly under water), or every tile of the level with allTiles. Expects culling, depth
  // function and fog set; leaves lighting off and texture stages 0 and 1 disabled and empty.
  void DrawTerrain(bool reflection, bool allTiles);
  // The entries of one batch that the kind accepts: FULL_LAYERS those whose mask is full,
  // the other two the masked ones. colour: the vertex colour of TERRAIN_TEXELS.
  void DrawTileBatch(TextureBatch& batch, uint32_t colour, int kind);

  // The corner-mask table: shape 0 full, 1 two adjacent corners, 2 three corners, 3 one corner,
  // 4 two opposite corners; and the rotation of the shape.
  static int32_t MaskShape(uint32_t mask);
  static int32_t MaskRotation(uint32_t mask);
  // An entry as the batches hold it.
  static uint32_t PackEntry(int32_t tx, int32_t ty, int32_t rotation, int32_t mask);

 private:
  void CollectCells(bool reflection);
  void CollectAll();
  void AddTile(int32_t tx, int32_t ty);
  bool UnderWater(int32_t tx, int32_t ty) const;
  void SetUpStages(bool textured);
  void SetUpSun();
  void DrawBatches(bool textured);
  void Restore(bool wireFrame);
  void SetBatchStates(int kind);
  // Writes the tile's 25 vertices at the staging area's tile slot.
  void StageTile(uint32_t entry, int32_t slot, uint32_t colour, int kind);
  // Draws the first tiles of the staging area.
  void DrawStaged(int32_t tiles);

  Landscape& m_landscape;
  TerrainSource& m_source;
  IRenderer* m_renderer;
  // 32 tiles of 25 vertices, filled before each draw call.
  std::vector<TerrainVertex> m_staging;
};
