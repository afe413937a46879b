/*
 * Stores a level's passability bytes and answers whether lines, steps and spots are blocked. World
 * coordinates pass through WorldToCell into cell indices, and the tests read through GetCell,
 * whose 255 for outside cells spares them bounds checks of their own. Init must size the grid
 * before cells are loaded or stamped, since writes outside it are dropped; the step patterns come
 * from the constructor and do not depend on the geometry. The two published grids are plain global
 * pointers that this code does not own.
 */
#include "Server/gameserver/PassMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"

namespace {

PassMap* g_CoarsePassMap = nullptr;
PassMap* g_FinePassMap = nullptr;

// Cells further out than this are all alike (outside); clamping there keeps the cell
// arithmetic of the line walks far from integer overflow.
constexpr float kFarCell = 16777216.0f;
// The largest grid Init accepts: 64 M cells, at most 65536 on a side.
constexpr double kMaxSide = 65536.0;
// Both limits count: 8192 x 8192 cells just fit, while 65536 on one side leaves at most 1024 for
// the other.
constexpr double kMaxCells = 67108864.0;

// The limits are tested before the cast because converting a float outside the int32 range is
// undefined behaviour.
int32_t TruncateCell(float value) {
  if (!(value > -kFarCell)) return -static_cast<int32_t>(kFarCell);  // NaN lands here too
  if (value > kFarCell) return static_cast<int32_t>(kFarCell);
  return static_cast<int32_t>(value);
}

using Base = std::vector<PassMap::Offset>;

// The leading half-rings of radius 1, 2 and 3; (i, j) is i forward, j sideways.
const Base kOrthogonalRings[3] = {
    {{0, 0}, {1, -1}, {1, 0}, {1, 1}},
    {{0, 0}, {2, 0}, {2, 1}, {2, -1}, {1, -2}, {1, 2}, {0, -2}, {0, 2}},
    {{0, 0}, {3, 0}, {3, 1}, {3, -1}, {2, 2}, {2, -2}, {1, 3}, {1, -3}, {0, 3}, {0, -3}},
};
// Written for the step (+1, +1); BuildSet mirrors them for the other three diagonals.
const Base kDiagonalRings[3] = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{0, 0}, {2, 1}, {1, 2}, {2, 0}, {0, 2}, {2, -1}, {-1, 2}},
    {{0, 0}, {2, 2}, {1, 3}, {3, 1}, {3, 0}, {0, 3}, {-1, 3}, {3, -1}, {-2, 2}, {2, -2}},
};

// Sets 3 and up: solid half-squares reaching k cells.
Base OrthogonalSquare(int32_t k) {
  Base base;
  for (int32_t i = 0; i <= k; ++i) {
    for (int32_t j = 0; j <= k; ++j) {
      base.push_back({i, j});
      // For j = 0 this repeats the offset just added, which only tests that cell twice: k = 3
      // gives 32 entries for 28 distinct cells.
      base.push_back({i, -j});
    }
  }
  return base;
}

// Fills the quadrant ahead of the step (+1, +1), the body's own cell included: k = 3 gives 16
// offsets.
Base DiagonalSquare(int32_t k) {
  Base base;
  for (int32_t i = 0; i <= k; ++i) {
    for (int32_t j = 0; j <= k; ++j) base.push_back({i, j});
  }
  return base;
}

// Turns two base lists into eight directions. The orthogonal list is written for direction 0 and
// is swapped or negated for 1 to 3, so {2, 1} becomes {1, 2}, {-2, 1} and {1, -2}; the diagonal
// list is written for direction 4 and only changes signs. The order of the indices must match the
// direction numbers in the header.
PassMap::PatternSet BuildSet(const Base& orthogonal, const Base& diagonal) {
  PassMap::PatternSet set;
  for (const PassMap::Offset& o : orthogonal) {
    set[0].push_back({o.dx, o.dy});
    set[1].push_back({o.dy, o.dx});
    set[2].push_back({-o.dx, o.dy});
    set[3].push_back({o.dy, -o.dx});
  }
  for (const PassMap::Offset& o : diagonal) {
    set[4].push_back({o.dx, o.dy});
    set[5].push_back({-o.dx, o.dy});
    set[6].push_back({-o.dx, -o.dy});
    set[7].push_back({o.dx, -o.dy});
  }
  return set;
}

bool IsFinite(float value) { return std::isfinite(value); }

}  // namespace

// Both grids are replaced together. Pass null for both before the grids are destroyed, or the
// getters hand out dangling pointers.
void SetPassMaps(PassMap* coarse, PassMap* fine) {
  g_CoarsePassMap = coarse;
  g_FinePassMap = fine;
}

PassMap* GetCoarsePassMap() { return g_CoarsePassMap; }
PassMap* GetFinePassMap() { return g_FinePassMap; }

PassMap::PassMap() {
  for (int32_t k = 0; k < kPatternSets; ++k) {
    m_Patterns[static_cast<size_t>(k)] = k < 3 ? BuildSet(kOrthogonalRings[k], kDiagonalRings[k])
                                               : BuildSet(OrthogonalSquare(k), DiagonalSquare(k));
  }
}

// The geometry is stored and the grid emptied before anything is checked, so a rejected call also
// drops the previous grid, while the size and origin getters return the rejected values.
void PassMap::Init(float cellWidth, float cellHeight, float worldWidth, float worldHeight, float originX,
                   float originY) {
  m_CellWidth = cellWidth;
  m_CellHeight = cellHeight;
  m_WorldWidth = worldWidth;
  m_WorldHeight = worldHeight;
  m_OriginX = originX;
  m_OriginY = originY;
  m_Columns = 0;
  m_Rows = 0;
  m_Cells.clear();
  const bool finite = IsFinite(cellWidth) && IsFinite(cellHeight) && IsFinite(worldWidth) &&
                      IsFinite(worldHeight) && IsFinite(originX) && IsFinite(originY);
  // A world side of 0 is accepted and gives a grid without cells; a cell side of 0 is not, as it
  // is a divisor below.
  if (!finite || !(cellWidth > 0.0f) || !(cellHeight > 0.0f) || worldWidth < 0.0f || worldHeight < 0.0f) {
    VOK_LOGF(LOG_INFO, "Error: PassMap::Init: invalid geometry (cells %g x %g, world %g x %g); the map is empty",
             static_cast<double>(cellWidth), static_cast<double>(cellHeight), static_cast<double>(worldWidth),
             static_cast<double>(worldHeight));
    return;
  }
  // A partial cell at the far edge is dropped: a world 100 wide with cells of 0.75 gives 133
  // columns, and points past 99.75 from the low edge are outside. The counts stay double until the
  // limits have passed, because a tiny cell side can make the quotient infinite.
  const double columns = std::trunc(static_cast<double>(worldWidth / cellWidth));
  const double rows = std::trunc(static_cast<double>(worldHeight / cellHeight));
  if (columns > kMaxSide || rows > kMaxSide || columns * rows > kMaxCells) {
    VOK_LOGF(LOG_INFO, "Error: PassMap::Init: %.0f x %.0f cells is too large; the map is empty", columns, rows);
    return;
  }
  m_Columns = static_cast<int32_t>(columns);
  m_Rows = static_cast<int32_t>(rows);
  m_Cells.resize(static_cast<size_t>(m_Columns) * static_cast<size_t>(m_Rows));
}

void PassMap::Clear() { std::fill(m_Cells.begin(), m_Cells.end(), 0); }

bool PassMap::LoadRaw(const char* path) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem && path ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path, cmn::FILE_MODE_READ)) return false;
  const uint32_t total = stream->GetSize();
  // Capped at the grid's size, so a longer file cannot write past the cells.
  const size_t wanted = std::min<size_t>(total, m_Cells.size());
  const uint32_t read = wanted > 0 ? stream->Read(m_Cells.data(), static_cast<uint32_t>(wanted)) : 0;
  stream->Close();
  // A read that stopped short counts as a file of that size.
  ReportRawSize(read < wanted ? read : total, path);
  return true;
}

// Copies straight over the start of the grid; with nothing to copy, data is not touched.
bool PassMap::LoadRawBytes(const uint8_t* data, size_t size, const char* name) {
  const size_t used = std::min(size, m_Cells.size());
  if (used > 0) std::memcpy(m_Cells.data(), data, used);
  ReportRawSize(size, name);
  return true;
}

void PassMap::ReportRawSize(size_t size, const char* name) const {
  const size_t cells = m_Cells.size();
  if (size < cells) {
    VOK_LOGF(LOG_INFO, "Warning: PassMap::LoadRaw: %s holds %zu bytes for %zu cells; the other cells keep their values",
             name ? name : "", size, cells);
  } else if (size > cells) {
    VOK_LOGF(LOG_INFO, "Warning: PassMap::LoadRaw: %s is longer than its %zu cells; the rest is ignored", name ? name : "",
             cells);
  }
}

void PassMap::SetCell(int32_t col, int32_t row, uint8_t value) {
  if (!Contains(col, row)) return;
  m_Cells[static_cast<size_t>(row) * static_cast<size_t>(m_Columns) + static_cast<size_t>(col)] = value;
}

void PassMap::AddCell(int32_t col, int32_t row, uint8_t amount) {
  if (!Contains(col, row)) return;
  // The sum is made in int, so it cannot wrap at 256. The cap loses the excess: 200 plus 100
  // stores 255, and taking 100 off again leaves 155, not 200.
  SetCell(col, row, static_cast<uint8_t>(std::min(255, GetCell(col, row) + amount)));
}

void PassMap::SubCell(int32_t col, int32_t row, uint8_t amount) {
  if (!Contains(col, row)) return;
  SetCell(col, row, static_cast<uint8_t>(std::max(0, GetCell(col, row) - amount)));
}

// The grid is centred on the origin, hence the half world size. With a world 100 wide, cells of
// 0.5 and origin 0, x = 0 lands in column 100 and x = -50.4 gives -0.8, which becomes column 0.
void PassMap::WorldToCell(float x, float y, int32_t* col, int32_t* row) const {
  *col = TruncateCell((x - m_OriginX + m_WorldWidth * 0.5f) / m_CellWidth);
  *row = TruncateCell((y - m_OriginY + m_WorldHeight * 0.5f) / m_CellHeight);
}

// Widths below one cell give 0: with cells of 0.5, a width of 1.2 is 2 cells and 0.4 is none.
int32_t PassMap::WidthToCells(float width) const { return TruncateCell(width / std::min(m_CellWidth, m_CellHeight)); }

uint8_t PassMap::GetValueAt(float x, float y) const {
  int32_t col = 0;
  int32_t row = 0;
  WorldToCell(x, y, &col, &row);
  return GetCell(col, row);
}

// A point outside the grid changes nothing, apart from the strip that WorldToCell still maps to
// column or row 0.
void PassMap::SetValueAt(float x, float y, uint8_t value) {
  int32_t col = 0;
  int32_t row = 0;
  WorldToCell(x, y, &col, &row);
  SetCell(col, row, value);
}

// No bounds check: a cell outside gets the centre it would have if the grid went on.
void PassMap::CellCenter(int32_t col, int32_t row, float* x, float* y) const {
  *x = m_OriginX - m_WorldWidth * 0.5f + (static_cast<float>(col) + 0.5f) * m_CellWidth;
  *y = m_OriginY - m_WorldHeight * 0.5f + (static_cast<float>(row) + 0.5f) * m_CellHeight;
}

void PassMap::AddRect(float x0, float y0, float x1, float y1, uint8_t amount) { ApplyRect(x0, y0, x1, y1, amount, true); }

void PassMap::SubRect(float x0, float y0, float x1, float y1, uint8_t amount) { ApplyRect(x0, y0, x1, y1, amount, false); }

// The corners may come in either order, and both end cells are included, so a rectangle without
// area still changes one cell inside the grid.
void PassMap::ApplyRect(float x0, float y0, float x1, float y1, uint8_t amount, bool add) {
  int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  WorldToCell(x0, y0, &c0, &r0);
  WorldToCell(x1, y1, &c1, &r1);
  // Cells outside are ignored, so the walk covers only the part inside the grid.
  const int32_t left = std::max(std::min(c0, c1), 0);
  // For a rectangle wholly outside, or an empty grid, this end falls below the start and the loops
  // do not run: columns -5 to -2 give left 0 and right -2.
  const int32_t right = std::min(std::max(c0, c1), m_Columns - 1);
  const int32_t top = std::max(std::min(r0, r1), 0);
  const int32_t bottom = std::min(std::max(r0, r1), m_Rows - 1);
  for (int32_t row = top; row <= bottom; ++row) {
    for (int32_t col = left; col <= right; ++col) {
      if (add) {
        AddCell(col, row, amount);
      } else {
        SubCell(col, row, amount);
      }
    }
  }
}

bool PassMap::IsLineBlocked(int32_t col0, int32_t row0, int32_t col1, int32_t row1, uint8_t threshold) const {
  // No byte is above 255: nothing blocks, inside or outside.
  if (threshold == 255) return false;
  // The start is tested here because the walk tests a cell only after stepping; with equal ends it
  // is the only cell tested.
  if (GetCell(col0, row0) > threshold) return true;
  // Widened first, since two int32 values can lie further apart than an int32 holds.
  const int64_t dx = std::llabs(static_cast<int64_t>(col1) - col0);
  const int64_t dy = std::llabs(static_cast<int64_t>(row1) - row0);
  const int32_t sx = col1 < col0 ? -1 : 1;
  const int32_t sy = row1 < row0 ? -1 : 1;
  // One step per cell side crossed, never a diagonal jump. Each step goes to the axis further
  // behind its even share of the way, compared after multiplying by n to stay in integers. From
  // (0, 0) to (2, 1), n is 3 and the walk visits (0, 0), (1, 0), (1, 1) and (2, 1).
  const int64_t n = dx + dy;
  int64_t stepsX = 0;
  int64_t stepsY = 0;
  int32_t col = col0;
  int32_t row = row0;
  // The walk leaves a grid of at most 65536 cells a side within 2 x 65536 steps of any
  // in-grid start, and the first cell outside blocks: the loop is short whatever the ends.
  for (int64_t i = 1; i <= n; ++i) {
    // Ties step in y first.
    if (stepsX * n - i * dx < stepsY * n - i * dy) {
      ++stepsX;
      col += sx;
    } else {
      ++stepsY;
      row += sy;
    }
    if (GetCell(col, row) > threshold) return true;
  }
  return false;
}

// The sign of the width does not matter. Near the border a shifted line can leave the grid and so
// count as blocked even when the centre line is clear.
bool PassMap::IsLineBlockedWide(int32_t col0, int32_t row0, int32_t col1, int32_t row1, int32_t width,
                                uint8_t threshold) const {
  if (width == 0) return IsLineBlocked(col0, row0, col1, row1, threshold);
  // A shift beyond the grid is as far outside as any larger one; this keeps the sums in range.
  const int32_t w = std::min(std::abs(std::max(width, -(1 << 30))), 1 << 30);
  // The sums are made in 64 bits and clamped back to int32, so an extreme end cell cannot wrap
  // round into the grid.
  const auto shifted = [&](int64_t sx, int64_t sy) {
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return IsLineBlocked(clamp(col0 + sx), clamp(row0 + sy), clamp(col1 + sx), clamp(row1 + sy), threshold);
  };
  return shifted(w, 0) || shifted(-w, 0) || shifted(0, w) || shifted(0, -w);
}

// A width under one cell becomes 0, so the centre line itself is tested instead of the shifted
// ones.
bool PassMap::IsSegmentBlocked(float x0, float y0, float x1, float y1, float width, uint8_t threshold) const {
  int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  WorldToCell(x0, y0, &c0, &r0);
  WorldToCell(x1, y1, &c1, &r1);
  return IsLineBlockedWide(c0, r0, c1, r1, WidthToCells(width), threshold);
}

bool PassMap::IsFrontBlocked(int32_t col, int32_t row, int32_t direction, int32_t radiusCells,
                             uint8_t threshold) const {
  if (radiusCells <= 0) return GetCell(col, row) > threshold;
  // An unknown direction counts as blocked whatever the threshold, and must be caught before it
  // indexes the patterns.
  if (direction < 0 || direction >= kDirections) return true;
  // Radius 3 uses set 2; radius 8 and above share set 7.
  const int32_t set = std::min(radiusCells - 1, kPatternSets - 1);
  // Each pattern starts with offset (0, 0), so the body's own cell must be free as well as those
  // ahead.
  for (const Offset& o : m_Patterns[static_cast<size_t>(set)][static_cast<size_t>(direction)]) {
    if (GetCell(col + o.dx, row + o.dy) > threshold) return true;
  }
  return false;
}

// Tests the 3 x 3 block around the point, its own cell included. Beside the border some of these
// cells are outside, so the spot counts as occupied for any threshold below 255.
bool PassMap::IsOccupiedAround(float x, float y, uint8_t threshold) const {
  int32_t col = 0;
  int32_t row = 0;
  WorldToCell(x, y, &col, &row);
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if (GetCell(col + dx, row + dy) > threshold) return true;
    }
  }
  return false;
}
