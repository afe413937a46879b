// Loading the level's raw maps and what is derived from them: normals, the vertical bounds of
// scene cells and tiles, the water level and the landscape's textures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/LittleEndian.h"
#include "core/Log.h"
#include "core/ref_ptr.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/ViewDistance.h"
#include "engine/scene/vokLevel.h"

namespace {

// Fills the landscape's arrays from the level's raw files and derives from them what drawing and
// picking look up. LoadMaps drives it: it sizes the arrays, reads colours and heights, repeats the
// edge rows, reads the per-tile water and camera values, then builds bounds, normals and textures.
// The order matters, since bounds and normals are computed from the finished heights, and the
// water level in the level object is first read to decode the water map and later overwritten from
// the counts. Sample arrays are S + 1 wide although the files hold S x S values.
constexpr uint32_t kDefaultColor = 0xFF7F7F7Fu;
constexpr float kBoundsPad = 64.0f;
constexpr float kNoBound = 999999.0f;

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// NaN (a "nan" water level) counts as 0.
int16_t ClampToInt16(float value) {
  // std::clamp would hand NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(value)) return 0;
  const float clamped = std::clamp(value, static_cast<float>(std::numeric_limits<int16_t>::min()),
                                   static_cast<float>(std::numeric_limits<int16_t>::max()));
  return static_cast<int16_t>(clamped);
}

// The side of a triangle of the height field, as the sum of normals wants it.
CVector TriangleNormal(float dx, float dy) { return CVector(-kSampleStep * dx, -kSampleStep * dy, 400.0f); }

}  // namespace

// Puts every map into its default state, so a loader that cannot open its file can simply return:
// grey colours, flat ground, upright normals, no water and no camera boxes. SetSizes has to come
// first, because the sizes used below are read from the members afterwards.
void Landscape::AllocateMaps(int32_t levelSize) {
  SetSizes(std::max(levelSize, 0));
  // One sample more than the file holds in each direction, so that the last tile has a far edge to
  // read.
  const auto samples = static_cast<size_t>(m_samplesPerSide + 1) * static_cast<size_t>(m_samplesPerSide + 1);
  const auto tiles = static_cast<size_t>(m_tilesPerSide) * static_cast<size_t>(m_tilesPerSide);
  m_heights.assign(samples, 0.0f);
  m_colorMap.assign(samples, kDefaultColor);
  m_normals.assign(samples, CVector(0.0f, 0.0f, 1.0f));
  m_waterMap.assign(tiles, 0);
  m_cameraMap.assign(tiles, 0);
  m_fogOfWar.assign(static_cast<size_t>(FogPerSide()) * static_cast<size_t>(FogPerSide()), 0);
}

// False means only that the file could not be opened. A short file still succeeds with its tail
// zeroed, and a long one is cut at the expected size: with 100 bytes expected, a file of 60 gives
// 60 bytes and 40 zeros. The size in fileSize is that of the file, not of the part read.
bool Landscape::ReadMapFile(const CStr& path, size_t expected, std::vector<uint8_t>& bytes,
                            uint32_t* fileSize) const {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) return false;
  const uint32_t size = stream->GetSize();
  if (fileSize) *fileSize = size;
  bytes.assign(expected, 0);
  const auto wanted = static_cast<uint32_t>(std::min<size_t>(size, expected));
  const uint32_t read = wanted ? stream->Read(bytes.data(), wanted) : 0;
  stream->Close();
  if (read < expected) {
    VOK_LOGF(LOG_INFO, "Map file %s holds %u of %zu bytes: the rest reads as 0", path.c_str(), read, expected);
  }
  return true;
}

// Returns 1 on success and 0 when the level, its size, the height field or the tiles are refused.
// Colour, water and camera maps are optional and fall back to the defaults of AllocateMaps. A
// failure after that call leaves the former maps already replaced.
int Landscape::LoadMaps() {
  if (!m_level) {
    VOK_LOG(LOG_INFO, "LoadMaps: no level to load the maps of");
    return 0;
  }
  const int32_t levelSize = m_level->m_levelSize;
  if (!vokLevel::IsLevelSizeValid(levelSize)) {
    VOK_LOGF(LOG_INFO, "LoadMaps: level size %d is outside %d to %d cells: the level is refused", levelSize,
             kMinLevelSize, kMaxLevelSize);
    return 0;
  }
  AllocateMaps(levelSize);
  LoadColorMap(m_level->GetFilePath(m_level->m_colorMap));
  if (!LoadHeightField(m_level->GetFilePath(m_level->m_heightMap))) return 0;
  // Needs both the colours and the heights in place, and must precede the bounds and normals,
  // which read the rows it changes.
  RepeatEdgeRows();
  LoadWaterMap(m_level->GetFilePath(m_level->m_waterMap));
  LoadCameraMap(m_level->GetFilePath(m_level->m_cameraMap));
  RebuildCellBounds();
  if (!ReadTiles(m_level->GetFilePath(m_level->m_tiles))) return 0;

  // UpdateNormals adds a terrain texture only while the handle is negative, so the old one is
  // given up first.
  ReleaseTexture(m_terrainTexture);
  UpdateNormals(0, 0, m_samplesPerSide + 1, m_samplesPerSide + 1);

  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  if (m_renderer) {
    const int side = cfg.m_lgtShadowTexSz.GetInt();
    m_reflectionTexture = m_renderer->AddDynamicTexture(side, side, 0);
    ClampAddressing(m_reflectionTexture);
  }
  m_causticTexture = AddClampedTexture("data\\tiles\\caustic.shader", 2);
  m_viewCells = ViewCellsFromDivider(cfg.m_lsViewDistanceDivider.GetFloat());
  return 1;
}

void Landscape::LoadColorMap(const CStr& path) {
  const int s = m_samplesPerSide;
  std::vector<uint8_t> bytes;
  if (!ReadMapFile(path, static_cast<size_t>(s) * s * 4, bytes, nullptr)) {
    VOK_LOG(LOG_INFO, "Cannot read colormap: " + path + "using default values");
    return;
  }
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      m_colorMap[static_cast<size_t>(x + y * (s + 1))] = LoadLeU32(&bytes[static_cast<size_t>(x + y * s) * 4]);
    }
    // Column S is not in the file and repeats column S - 1; row S is filled later by
    // RepeatEdgeRows.
    m_colorMap[static_cast<size_t>(s + y * (s + 1))] = m_colorMap[static_cast<size_t>(s - 1 + y * (s + 1))];
  }
}

bool Landscape::LoadHeightField(const CStr& path) {
  const int s = m_samplesPerSide;
  std::vector<uint8_t> bytes;
  if (!ReadMapFile(path, static_cast<size_t>(s) * s * 2, bytes, nullptr)) {
    VOK_LOG(LOG_INFO, "Cannot read heightfield: " + path);
    return false;
  }
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      // Samples are unsigned, so the loaded ground does not go below 0; water and camera values
      // are signed.
      const uint16_t sample = LoadLeU16(&bytes[static_cast<size_t>(x + y * s) * 2]);
      m_heights[static_cast<size_t>(x + y * (s + 1))] = static_cast<float>(sample) * kHeightUnit;
    }
    m_heights[static_cast<size_t>(s + y * (s + 1))] = m_heights[static_cast<size_t>(s - 1 + y * (s + 1))];
  }
  return true;
}

// The last three rows repeat row S - 3: the file's last two rows are not used.
void Landscape::RepeatEdgeRows() {
  const int s = m_samplesPerSide;
  const auto row = static_cast<size_t>(s + 1);
  // The rows must go upwards, since each copies the one just written: with S = 64, row 61 goes to
  // 62, 62 to 63 and 63 to 64. Whole rows of S + 1 are copied, so column S has to be filled
  // already. S must be at least 3.
  for (int y = s - 2; y <= s; ++y) {
    const auto to = static_cast<size_t>(y) * row;
    const auto from = static_cast<size_t>(y - 1) * row;
    std::copy_n(m_heights.begin() + static_cast<long>(from), row, m_heights.begin() + static_cast<long>(to));
    std::copy_n(m_colorMap.begin() + static_cast<long>(from), row, m_colorMap.begin() + static_cast<long>(to));
  }
}

void Landscape::LoadWaterMap(const CStr& path) {
  const auto tiles = static_cast<size_t>(m_tilesPerSide) * static_cast<size_t>(m_tilesPerSide);
  std::vector<uint8_t> bytes;
  uint32_t fileSize = 0;
  // The size tells the two forms apart, so it is asked before anything is read.
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> probe(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (probe && probe->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    fileSize = probe->GetSize();
    probe->Close();
  }
  // Two bytes per tile means a signed height for each tile; any other size is read as one byte per
  // tile, a mask. For 256 tiles only a file of exactly 512 bytes holds heights.
  const bool heights = fileSize == tiles * 2;
  if (!ReadMapFile(path, heights ? tiles * 2 : tiles, bytes, nullptr)) {
    VOK_LOG(LOG_INFO, "Cannot open watermap: " + path + " using empty waterfield");
    return;
  }
  if (heights) {
    for (size_t i = 0; i < tiles; ++i) m_waterMap[i] = static_cast<int16_t>(LoadLeU16(&bytes[i * 2]));
    return;
  }
  // The mask form takes its height from the level, converted to the stored steps. This has to
  // happen before RebuildCellBounds, which overwrites m_waterLevel. A level that truncates to 0
  // steps leaves the tiles dry, as 0 stands for no water.
  const int16_t level = ClampToInt16(m_level ? m_level->m_waterLevel / kHeightUnit : 0.0f);
  for (size_t i = 0; i < tiles; ++i) m_waterMap[i] = bytes[i] == 255 ? level : 0;
}

void Landscape::LoadCameraMap(const CStr& path) {
  const auto tiles = static_cast<size_t>(m_tilesPerSide) * static_cast<size_t>(m_tilesPerSide);
  std::vector<uint8_t> bytes;
  if (!ReadMapFile(path, tiles * 2, bytes, nullptr)) {
    VOK_LOG(LOG_INFO, "Cannot open cameramap: " + path + " using empty camera field");
    return;
  }
  // A value whose low 15 bits are 0 means no box to TraceRay, so tiles past the end of a short
  // file do not stop the camera.
  for (size_t i = 0; i < tiles; ++i) m_cameraMap[i] = static_cast<int16_t>(LoadLeU16(&bytes[i * 2]));
}

// The tile pass must come after the cell pass: both end by setting the level's water level, and
// the cell pass counts no water and so sets it to 0. The fold comes last because it reads the tile
// bounds and writes into the cell bounds.
void Landscape::RebuildCellBounds() {
  m_sceneCellBounds.assign(static_cast<size_t>(m_cellsPerSide) * m_cellsPerSide, CellBounds{});
  BuildCellBounds(m_sceneCellBounds, m_cellsPerSide, kSamplesPerCell);
  m_tileBounds.assign(static_cast<size_t>(m_tilesPerSide) * m_tilesPerSide, CellBounds{});
  BuildCellBounds(m_tileBounds, m_tilesPerSide, kSamplesPerTile);
  FoldTileWaterIntoCells();
}

// Fills an n x n table whose entries each cover s x s samples. The value of s also picks the pass:
// only with kSamplesPerTile does an entry match one value of the water map, so only then is water
// recorded.
void Landscape::BuildCellBounds(std::vector<CellBounds>& table, int n, int s) {
  // Water tiles by their water height in stored steps: the level's water level is the most
  // common one.
  std::map<int32_t, int32_t> counts;
  const bool tilePass = s == kSamplesPerTile;
  for (int cy = 0; cy < n; ++cy) {
    for (int cx = 0; cx < n; ++cx) {
      CellBounds bounds;
      bounds.minHeight = kNoBound;
      bounds.maxHeight = -kNoBound;
      bounds.waterMin = tilePass ? kNoBound : 0.0f;
      bounds.waterMax = tilePass ? -kNoBound : 0.0f;
      const int16_t water = tilePass ? m_waterMap[static_cast<size_t>(cx + cy * n)] : 0;
      for (int y = s * cy; y < s * cy + s; ++y) {
        for (int x = s * cx; x < s * cx + s; ++x) {
          const float h = HeightAt(x, y);
          // Compared with the padded values, as the terrain passes expect.
          if (bounds.maxHeight < h) bounds.maxHeight = h + kBoundsPad;
          // The padding is between 0 and 64 and depends on the visiting order. Heights 100, 50, 30
          // give a minimum of 36, which 50 does not undercut, then -34. No visited sample lies
          // outside the result.
          if (h < bounds.minHeight) bounds.minHeight = h - kBoundsPad;
          if (water == 0) continue;
          const float w = static_cast<float>(water) * kHeightUnit;
          // Counted once per sample, but each wet tile adds the same number, so the ranking is
          // still by tiles.
          ++counts[water];
          bounds.waterMax = std::max(bounds.waterMax, w);
          bounds.waterMin = std::min(bounds.waterMin, w);
          bounds.water = 1;
        }
      }
      table[static_cast<size_t>(cx + cy * n)] = bounds;
    }
  }
  SetWaterLevelFromCounts(counts);
}

void Landscape::SetWaterLevelFromCounts(const std::map<int32_t, int32_t>& counts) {
  int32_t best = 0;
  int32_t bestCount = 0;
  // Ascending keys: a tie keeps the smaller height.
  for (const auto& [k, count] : counts) {
    // With counts 10: 16, 20: 32 and 30: 32 the result is 20. Without any water best stays 0, and
    // the level's water level becomes 0.
    if (count > bestCount) {
      best = k;
      bestCount = count;
    }
  }
  if (m_level) m_level->m_waterLevel = static_cast<float>(best) * kHeightUnit;
}

// The scene cells take their water from their 4 x 4 tiles, so that the visibility update
// finds the cells that hold water and their range.
void Landscape::FoldTileWaterIntoCells() {
  const int m = m_tilesPerSide;
  for (int cy = 0; cy < m_cellsPerSide; ++cy) {
    for (int cx = 0; cx < m_cellsPerSide; ++cx) {
      CellBounds& cell = m_sceneCellBounds[static_cast<size_t>(cx + cy * m_cellsPerSide)];
      // The range starts inverted so that the first wet tile sets both ends. A dry cell keeps it
      // that way, so readers must test the water flag before using the range.
      cell.waterMin = kNoBound;
      cell.waterMax = -kNoBound;
      for (int ty = 4 * cy; ty < 4 * cy + 4; ++ty) {
        for (int tx = 4 * cx; tx < 4 * cx + 4; ++tx) {
          const CellBounds& tile = m_tileBounds[static_cast<size_t>(tx + ty * m)];
          if (!tile.water) continue;
          cell.water = 1;
          cell.waterMin = std::min(cell.waterMin, tile.waterMin);
          cell.waterMax = std::max(cell.waterMax, tile.waterMax);
        }
      }
    }
  }
}

float Landscape::ClampedHeight(int x, int y) const {
  return HeightAt(std::clamp(x, 0, m_samplesPerSide), std::clamp(y, 0, m_samplesPerSide));
}

// Recomputes the normals of a rectangle given in samples, clipped to 0 ... S: x0 = -2 with width 5
// covers columns 0 to 2. A normal depends on the neighbouring samples, so after a change of
// heights the rectangle must reach one sample beyond the changed ones.
int Landscape::UpdateNormals(int x0, int y0, int width, int height) {
  const int s = m_samplesPerSide;
  if (!m_normals.empty()) {
    for (int y = std::max(y0, 0); y < y0 + height && y <= s; ++y) {
      for (int x = std::max(x0, 0); x < x0 + width && x <= s; ++x) {
        m_normals[static_cast<size_t>(x + y * (s + 1))] =
            ComputeNormal(static_cast<float>(x) * kSampleStep, static_cast<float>(y) * kSampleStep);
      }
    }
  }
  if (m_terrainTexture < 0 && m_renderer && s > 0) {
    m_terrainTexture = m_renderer->AddDynamicTexture(s, s, 4);
    ClampAddressing(m_terrainTexture);
    m_terrainTextureSize = s;
  }
  return 1;
}

// The normal of the surface at the sample itself: the four triangles that meet there, with
// the samples past the edges clamped onto the edge.
CVector Landscape::ComputeNormal(float wx, float wy) const {
  int32_t i = 0;
  int32_t j = 0;
  const int32_t samples = m_samplesPerSide + 1;
  if (m_heights.empty() || !TruncatedIndex(wx / kSampleStep, samples, i) || !TruncatedIndex(wy / kSampleStep, samples, j)) {
    return CVector();
  }
  auto h = [this](int x, int y) { return ClampedHeight(x, y); };
  // Each term is the cross product of a triangle's edges along x and y. Ground that rises 20 units
  // per 20 unit step along x gives four times (-400, 0, 400), which normalizes to about (-0.71, 0,
  // 0.71).
  CVector sum = TriangleNormal(h(i, j) - h(i - 1, j), h(i, j) - h(i, j - 1));
  sum += TriangleNormal(h(i + 1, j - 1) - h(i, j - 1), h(i, j) - h(i, j - 1));
  sum += TriangleNormal(h(i, j + 1) - h(i - 1, j + 1), h(i, j + 1) - h(i, j));
  sum += TriangleNormal(h(i + 1, j) - h(i, j), h(i, j + 1) - h(i, j));
  // Each triangle adds 400 to z, so the length is at least 1600 and the division needs no test for
  // 0.
  return sum / std::sqrt(Dot(sum, sum));
}

// Takes x and y from box[0], box[1], box[3] and box[4] and writes the height range to box[2] and
// box[5]. If no cell is visited, box[2] keeps 999999.
void Landscape::GetBoxHeightRange(float box[6], float extra) const {
  box[2] = kNoBound;
  box[5] = -kNoBound;
  const int l = m_cellsPerSide;
  // Held to -1 ... l before the conversion: the loops below skip what lies off the map.
  const auto cell = [l](float v) {
    const float c = v / (kSampleStep * kSamplesPerCell);
    // Negated so that NaN lands here as well, ahead of the integer conversion.
    if (!(c > -1.0f)) return -1;
    if (c >= static_cast<float>(l)) return l;
    return static_cast<int>(c);
  };
  // The far cell is excluded: a box from 0 to 640 units, with cells of 320, visits columns 0 and
  // 1.
  for (int cx = cell(box[0]); cx < cell(box[3]); ++cx) {
    for (int cy = cell(box[1]); cy < cell(box[4]); ++cy) {
      if (cx < 0 || cy < 0 || cx >= l || cy >= l || m_sceneCellBounds.empty()) continue;
      const CellBounds& bounds = m_sceneCellBounds[static_cast<size_t>(cx + cy * l)];
      box[2] = std::min({box[2], bounds.minHeight, bounds.maxHeight});
      box[5] = std::max({box[5], bounds.minHeight, bounds.maxHeight});
      // The inverted range of a dry cell would stretch the box to 999999 both ways.
      if (!bounds.water) continue;
      box[2] = std::min({box[2], bounds.waterMin, bounds.waterMax});
      box[5] = std::max({box[5], bounds.waterMin, bounds.waterMax});
    }
  }
  // The top gets one cell length of headroom besides what the caller asks for.
  box[5] += kSampleStep * kSamplesPerCell + extra;
}

void Landscape::GetTileHeightRange(float& minHeight, float& maxHeight, int tileX, int tileY) const {
  // There is no range check: the tile must lie in 0 ... m_tilesPerSide - 1 and the bounds must
  // have been built.
  const CellBounds& bounds = m_tileBounds[static_cast<size_t>(tileX + tileY * m_tilesPerSide)];
  minHeight = bounds.minHeight;
  maxHeight = bounds.maxHeight;
}

// Cells off the map, and any cell before the bounds are built, count as dry. The flag comes from
// FoldTileWaterIntoCells, so one wet tile of the 16 is enough.
bool Landscape::CellHasWater(int cellX, int cellY) const {
  const int l = m_cellsPerSide;
  if (cellX < 0 || cellY < 0 || cellX >= l || cellY >= l || m_sceneCellBounds.empty()) return false;
  return m_sceneCellBounds[static_cast<size_t>(cellX + cellY * l)].water != 0;
}
