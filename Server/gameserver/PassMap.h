#pragma once
// PassMap: a square-celled byte grid over the level's ground plane (world x and y). A cell
// holds its passability, 0 free to 255 blocked; every read outside the grid gives 255, so
// the border behaves as a wall. In every test here a cell blocks when its value is strictly
// greater than the threshold.
//
// Directions (shared with the path search's neighbour table): 0 (+1, 0), 1 (0, +1),
// 2 (-1, 0), 3 (0, -1), 4 (+1, +1), 5 (-1, +1), 6 (-1, -1), 7 (+1, -1).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class PassMap {
 public:
  static constexpr int kDirections = 8;
  static constexpr int kPatternSets = 8;
  static constexpr uint8_t kOutside = 255;

  struct Offset {
    int32_t dx;
    int32_t dy;
  };
  // Set k: one list of offsets per direction, the cells a body k + 1 cells in radius sweeps
  // into when it steps that way.
  using PatternSet = std::array<std::vector<Offset>, kDirections>;

  PassMap();

  // Sizes the grid; the cells are undefined until Clear or LoadRaw. A geometry that is not
  // finite and positive, or too large to hold, gives an empty grid (every cell outside) and
  // a log line.
  void Init(float cellWidth, float cellHeight, float worldWidth, float worldHeight, float originX,
            float originY);
  void Clear();
  // Reads Columns x Rows bytes, row 0 first, no header. An unreadable file leaves the cells
  // as they were; a file of another size loads what fits and says so in the log.
  bool LoadRaw(const char* path);
  // The same from bytes in memory; name only goes into the log lines.
  bool LoadRawBytes(const uint8_t* data, size_t size, const char* name);

  uint8_t GetCell(int32_t col, int32_t row) const {
    if (!Contains(col, row)) return kOutside;
    return m_Cells[static_cast<size_t>(row) * static_cast<size_t>(m_Columns) + static_cast<size_t>(col)];
  }
  void SetCell(int32_t col, int32_t row, uint8_t value);
  // Saturate at 255 and at 0.
  void AddCell(int32_t col, int32_t row, uint8_t amount);
  void SubCell(int32_t col, int32_t row, uint8_t amount);
  bool Contains(int32_t col, int32_t row) const {
    return static_cast<uint32_t>(col) < static_cast<uint32_t>(m_Columns) &&
           static_cast<uint32_t>(row) < static_cast<uint32_t>(m_Rows);
  }

  // Truncates toward zero, so a point less than one cell left of (or below) the grid still
  // lands in column (row) 0. Far or non-finite coordinates give a cell well outside.
  void WorldToCell(float x, float y, int32_t* col, int32_t* row) const;
  // A width in world units as whole cells of the smaller side.
  int32_t WidthToCells(float width) const;
  uint8_t GetValueAt(float x, float y) const;
  void SetValueAt(float x, float y, uint8_t value);
  void CellCenter(int32_t col, int32_t row, float* x, float* y) const;
  void AddRect(float x0, float y0, float x1, float y1, uint8_t amount);
  void SubRect(float x0, float y0, float x1, float y1, uint8_t amount);

  // A 4-connected cell walk from (col0, row0) to (col1, row1), both ends included.
  bool IsLineBlocked(int32_t col0, int32_t row0, int32_t col1, int32_t row1, uint8_t threshold) const;
  // Width 0: the line itself; otherwise the line shifted by (+w, 0), (-w, 0), (0, +w) and
  // (0, -w), the centre line not included.
  bool IsLineBlockedWide(int32_t col0, int32_t row0, int32_t col1, int32_t row1, int32_t width,
                         uint8_t threshold) const;
  bool IsSegmentBlocked(float x0, float y0, float x1, float y1, float width, uint8_t threshold) const;
  // May a body radiusCells in radius at (col, row) step in the direction? Radius 0 tests the
  // cell itself; larger radii use pattern set radius - 1, at most the last.
  bool IsFrontBlocked(int32_t col, int32_t row, int32_t direction, int32_t radiusCells, uint8_t threshold) const;
  bool IsOccupiedAround(float x, float y, uint8_t threshold) const;

  float GetCellWidth() const { return m_CellWidth; }
  float GetCellHeight() const { return m_CellHeight; }
  float GetWorldWidth() const { return m_WorldWidth; }
  float GetWorldHeight() const { return m_WorldHeight; }
  int32_t GetColumns() const { return m_Columns; }
  int32_t GetRows() const { return m_Rows; }
  float GetOriginX() const { return m_OriginX; }
  float GetOriginY() const { return m_OriginY; }
  const PatternSet& GetPatternSet(int32_t k) const { return m_Patterns[static_cast<size_t>(k)]; }
  // The cells, row-major; Columns x Rows bytes.
  const uint8_t* GetCells() const { return m_Cells.data(); }

 private:
  void ReportRawSize(size_t size, const char* name) const;
  void ApplyRect(float x0, float y0, float x1, float y1, uint8_t amount, bool add);

  float m_CellWidth = 0.0f;
  float m_CellHeight = 0.0f;
  float m_WorldWidth = 0.0f;
  float m_WorldHeight = 0.0f;
  int32_t m_Columns = 0;
  int32_t m_Rows = 0;
  std::array<PatternSet, kPatternSets> m_Patterns;
  std::vector<uint8_t> m_Cells;
  float m_OriginX = 0.0f;
  float m_OriginY = 0.0f;
};

// The level's two grids, published by the game server while a level runs (null otherwise):
// the coarse one the troops search on, the fine one (0.5-unit cells) the units search on
// and footprints are stamped into.
void SetPassMaps(PassMap* coarse, PassMap* fine);
PassMap* GetCoarsePassMap();
PassMap* GetFinePassMap();
