#pragma once
// Landscape: the terrain of a level as a scene node: the height field, the colour, water and
// camera maps, the tiles with their tile set, the fog of war, the vertical bounds of cells and
// tiles, and the collision meshes of the static models that stand on the ground.
//
// Units: one height sample every 20 world units; a tile is 4 x 4 samples (80 units); a scene
// cell 16 x 16 samples (320 units). With L the level size in cells: S = 16 L samples, M = 4 L
// tiles and F = M + 1 fog cells per side. Heights are stored in steps of 0.3 units.
//
// Seams while the world is not built: the level object and the renderer are handed in (null =
// not there). Without a level no maps load; without a renderer no texture or buffer is made
// and every handle stays -1.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVar.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "engine/scene/CollisionMesh.h"
#include "engine/scene/LandscapeTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGround.h"

class vokLevel;
class XmlDocument;
class XmlNode;
namespace cmn {
class FileStream;
}

// World units between height samples, and the height of one stored step.
inline constexpr float kSampleStep = 20.0f;
inline constexpr float kHeightUnit = 20.0f * 0.015f;
inline constexpr int32_t kSamplesPerTile = 4;
inline constexpr int32_t kSamplesPerCell = 16;
inline constexpr int32_t kFalloffSide = 64;

class Profiler;

class Landscape : public Node, public SceneGround {
  RT_DECLARE_CLASS(Landscape)

 public:
  explicit Landscape(IRenderer* renderer = nullptr);
  ~Landscape() override;
  Landscape(const Landscape&) = delete;
  Landscape& operator=(const Landscape&) = delete;

  // A new, empty landscape on the same renderer: no level, maps, tiles or meshes are copied.
  Object* Clone() const override;

  // The level whose settings the maps load from; the world hands in its own.
  void SetLevel(vokLevel* level) { m_level = level; }
  vokLevel* GetLevel() const { return m_level; }
  IRenderer* GetRenderer() const { return m_renderer; }

  // Frees everything a level load made; the alpha sets, land types and buffers stay.
  void Clear();

  // ---- Height field and collision meshes ----
  // The height field interpolated over the two triangles of its square (split along the
  // diagonal from (i + 1, j) to (i, j + 1)); 0 outside the field and while no map is loaded.
  float HeightFieldAt(float x, float y) const;
  // The height something at (x, y) stands on: the terrain, raised by the camera map (unless
  // skipped) and by every collision mesh but those of ignoreOwner.
  float GetHeight(float x, float y, intptr_t ignoreOwner, bool skipCameraMap) const;
  // The water surface height of a tile; 0 outside the map.
  float GetGridHeight(int tileX, int tileY) const;
  void AddCollisionMesh(intptr_t owner, int vertexCount, const CVector* vertices, int triangleCount,
                        const uint16_t* indices, const CMatrix& world);
  // owner < 0 removes every mesh; otherwise the first mesh of that owner.
  void RemoveCollisionMesh(intptr_t owner);
  size_t CollisionMeshCount() const { return m_collisionMeshes.size(); }
  // lockVis: the frame's visibility stays as it is.
  bool VisibilityLocked() const { return m_lockVis.GetInt() != 0; }
  // The reflection is drawn again after a device reset.
  void OnDeviceReset() { m_reflectionWanted = 1; }

  // ---- Ray tests (LandscapeRays.cpp) ----
  // The nearest point at t >= 0 where the ray meets the terrain of scene cell (cellX, cellY):
  // its 16 x 16 squares and the first row and column of its neighbours, samples outside the
  // field at height 0. t is -1 when there is none.
  bool IntersectCellTerrain(float& t, int cellX, int cellY, const CVector& origin, const CVector& direction) const;
  // The terrain of the cell and, with withMeshes, every collision mesh: the nearest hit at
  // t >= 0; a mesh wins a tie.
  bool IntersectCell(float& t, int cellX, int cellY, const CVector& origin, const CVector& direction,
                     bool withMeshes) const;
  // The camera's move from from to to against the boxes of the camera map: true, with to set
  // just outside the wall it would cross first, when a wall stops it; false and to unchanged
  // otherwise. A move down onto a box's top, or (with checkHeight) one ending above the box,
  // is not stopped.
  bool TraceRay(const CVector& from, CVector& to, bool checkHeight) const;

  // ---- Maps and bounds ----
  // Sizes the maps for a level of levelSize cells per side: flat ground at 0, grey colours,
  // no water, no camera boxes, all unseen. LoadMaps starts from here.
  void AllocateMaps(int32_t levelSize);
  // 1 when the level's maps and tiles are loaded; 0, with a log line, otherwise.
  int LoadMaps();
  void RebuildCellBounds();
  // n cells per side of s samples each.
  void BuildCellBounds(std::vector<CellBounds>& table, int n, int s);
  int UpdateNormals(int x0, int y0, int width, int height);
  // The unit normal stored for the sample under (x, y) (world units); 0 outside 0 ... S.
  CVector ComputeNormal(float x, float y) const;
  // box: min x, min y, min z, max x, max y, max z; writes min z and max z.
  void GetBoxHeightRange(float box[6], float extra) const;
  void GetTileHeightRange(float& minHeight, float& maxHeight, int tileX, int tileY) const;
  bool CellHasWater(int cellX, int cellY) const;

  // ---- Tiles and tile set ----
  int ReadTiles(const CStr& path);
  // Reads "TileInfo.xml" of the tiles directory; with loadTextures 0 no tile texture is
  // registered.
  void TileSet(int loadTextures);
  int RegisterTileTexture(const CStr& name);
  void ComputeTileLayers();
  void ClearTiles();
  // Callers keep x and y in [0, M).
  LandscapeTile* GetTile(int x, int y) { return &m_tiles[static_cast<size_t>(x + y * m_tilesPerSide)]; }
  // count empty batches, sized by the tile layers as they stand.
  void CreateTextureBatches(int count);
  void SizeTextureBatches();
  // The texture coordinates of a tile's 5 x 5 vertices in each rotation, and in the cells of
  // the mask atlas.
  void BuildTexCoordTables();

  // ---- Render data (LandscapeRender.cpp) ----
  // lsWireFrame from 0 to 1, and from any other value to 0.
  static void ToggleWireFrame();
  // clampCells held to 1 ... 32: the tiles one indexed draw call takes.
  static int32_t TilesPerDraw();
  // The first mask texture of the first alpha set; -1 when the tile set has none.
  rend::TexHandle FirstMaskTexture() const;
  // The alpha set of the land type the tile texture belongs to; 0 when it belongs to none.
  int32_t AlphaSetOfTexture(int32_t texture) const;

  // ---- Marks on the ground (LandscapePatches.cpp) ----
  // The ground height an item server asks for: the terrain with the collision meshes, without
  // the camera map.
  float GetHeight(float x, float y) override;
  // The texture bound on stage 0 laid once onto the ground, centred on (centre.x, centre.y),
  // 1 / scale.x by 1 / scale.y units, turned by angle (radians).
  void DrawProjectedTexture(uint32_t colour, const CVector& centre, const CVector& scale, float angle) override;
  // What lies under the rectangle around (x, y): the collision meshes it touches (drawn 4 units
  // up unless skipMeshes), and the terrain tiles under it when terrainAlways is set or no
  // mesh is touched.
  void DrawTerrainPatch(float x, float y, float halfWidth, float halfHeight, uint32_t colour, int32_t terrainAlways,
                        int32_t skipMeshes) override;
  // Tile ids tx + 256 ty, drawn in list order over their height samples in one colour;
  // ids outside the map are left out.
  void DrawTileList(const std::vector<int32_t>& tiles, uint32_t colour);

  // ---- Fog of war ----
  // x, y and radius in sample units (world units / 20).
  void RevealFogOfWar(float x, float y, int radius);
  // Hides the whole map again, before the revealing units stamp what they see now.
  void ResetFogOfWar();
  // 0 = never seen, 255 = fully seen; 0 outside the map.
  uint8_t GetFogOfWar(float x, float y) const;

  int32_t SamplesPerSide() const { return m_samplesPerSide; }
  int32_t TilesPerSide() const { return m_tilesPerSide; }
  int32_t CellsPerSide() const { return m_cellsPerSide; }
  int32_t FogPerSide() const { return m_tilesPerSide + 1; }

  // The maps, (S + 1)^2 or M^2 entries x fastest; empty while no level is loaded.
  std::vector<float> m_heights;
  std::vector<int16_t> m_waterMap;
  std::vector<int16_t> m_cameraMap;
  std::vector<CVector> m_normals;
  std::vector<uint32_t> m_colorMap;
  std::vector<uint8_t> m_fogOfWar;
  std::vector<CellBounds> m_sceneCellBounds;
  std::vector<CellBounds> m_tileBounds;

  rend::IbHandle m_patchIb = rend::INVALID_HANDLE;
  rend::VbHandle m_patchVb = rend::INVALID_HANDLE;
  rend::IbHandle m_smallPatchIb = rend::INVALID_HANDLE;
  rend::VbHandle m_smallPatchVb = rend::INVALID_HANDLE;
  int32_t m_waterVisible = 0;
  // View distance in scene cells, 5 to 13.
  int32_t m_viewCells = 5;
  uint8_t m_reflectionWanted = 0;
  // 48 and 16 once the strips are written.
  int32_t m_indicesPerPatch = 0;
  int32_t m_indicesPerSmallPatch = 0;
  rend::TexHandle m_reflectionTexture = rend::INVALID_HANDLE;
  rend::TexHandle m_causticTexture = rend::INVALID_HANDLE;
  rend::TexHandle m_terrainTexture = rend::INVALID_HANDLE;
  int32_t m_terrainTextureSize = 0;

  // The tile set.
  std::vector<AlphaSet> m_alphaSets;
  std::vector<LandType> m_landTypes;
  std::unordered_map<std::string, int32_t> m_alphaSetNames;
  int32_t m_currentAlphaSet = 0;
  // Full file name -> tile texture index, and tile texture index -> land type index.
  std::unordered_map<std::string, int32_t> m_textureNames;
  std::unordered_map<int32_t, int32_t> m_textureLandTypes;
  // Position = tile texture index.
  std::vector<rend::TexHandle> m_tileTextures;
  std::vector<LandscapeTile> m_tiles;
  std::vector<TextureBatch> m_textureBatches;
  // Ends with "\" unless the tiles file named the root.
  CStr m_tilesDirectory;
  std::set<std::string> m_usedTileTextures;

  // [rotation][row][column]: (u, v) of a tile texture turned by rotation quarter turns.
  float m_rotatedTexCoords[4][5][5][2] = {};
  // [alpha set][mask shape][rotation][row][column]: (u, v) in the mask atlas of 8 x 4 cells.
  float m_atlasTexCoords[8][5][4][5][5][2] = {};

  // 16.16 fixed point, index (a + 32) x 64 + (b + 32): a disc full to radius 20, falling to 0
  // at 32.
  int32_t m_visibilityFalloff[kFalloffSide * kFalloffSide] = {};

  // The application's timing sections of the landscape; null without an application.
  Profiler* GetUpdateVisProfiler() const { return m_profileUpdateVis; }
  Profiler* GetRenderProfiler() const { return m_profileRender; }

 private:
  void SetSizes(int32_t levelSize);
  bool ReadMapFile(const CStr& path, size_t expected, std::vector<uint8_t>& bytes, uint32_t* fileSize) const;
  void FillVisibilityFalloff();
  void CreateGeometryBuffers();
  void ReleaseGeometryBuffers();
  // The strips of 32 patches of n x n quads into the index buffer; the indices per patch.
  int32_t WriteStrips(rend::IbHandle ib, int n);
  void ReleaseTexture(rend::TexHandle& texture);
  rend::TexHandle AddClampedTexture(const CStr& name, unsigned flags);
  void ClampAddressing(rend::TexHandle texture);
  float HeightAt(int x, int y) const;
  // The sample's height, 0 outside 0 ... S on either axis or while no map is loaded.
  float SampleOrZero(int x, int y) const;
  float ClampedHeight(int x, int y) const;
  void LoadColorMap(const CStr& path);
  bool LoadHeightField(const CStr& path);
  void RepeatEdgeRows();
  void LoadWaterMap(const CStr& path);
  void LoadCameraMap(const CStr& path);
  void FoldTileWaterIntoCells();
  void SetWaterLevelFromCounts(const std::map<int32_t, int32_t>& counts);
  bool ReadTileEntries(cmn::FileStream& stream, std::vector<CStr>& names);
  void ReadAlphaSets(XmlDocument& document, XmlNode& alphaNode);
  void ReadLandTypes(XmlDocument& document, XmlNode& root, int loadTextures);
  int32_t LandTypeOf(int32_t texture) const;

  IRenderer* m_renderer;
  vokLevel* m_level = nullptr;
  std::vector<std::unique_ptr<CollisionMesh>> m_collisionMeshes;
  CVar m_lockVis;
  Profiler* m_profileUpdateVis = nullptr;
  Profiler* m_profileRender = nullptr;
  int32_t m_samplesPerSide = 0;
  int32_t m_tilesPerSide = 0;
  int32_t m_cellsPerSide = 0;
};
