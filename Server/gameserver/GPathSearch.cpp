/*
 * Finds walking paths over the cells of a PassMap. A caller may try a straight line first;
 * otherwise Start or StartInArea sets up the per-cell data, and either Step or Advance does the
 * searching. Step runs greedily toward the goal and finishes within one call, falling back to the
 * nearest cell found, while Advance seeks the cheapest path and may be called repeatedly until it
 * is done. Both share the cell records, the heap and m_Current but give the keys different
 * meanings, so one search must not switch between them. The path is left in m_Points and its
 * outcome in m_Result.
 */
#include "Server/gameserver/GPathSearch.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "Server/gameserver/PassMap.h"
#include "core/Kernel.h"
#include "core/Timer.h"

namespace {

// One step to an adjacent cell. The costs 10 and 14 approximate the ratio of a straight step to a
// diagonal one, 1 to about 1.414, in whole numbers.
struct Neighbour {
  int32_t dx;
  int32_t dy;
  uint32_t cost;  // GLOBAL only
};

// Indexed by the directions of the PassMap; 4 to 7 are the diagonals.
constexpr Neighbour kNeighbours[PassMap::kDirections] = {
    {1, 0, 10}, {0, 1, 10}, {-1, 0, 10}, {0, -1, 10}, {1, 1, 14}, {-1, 1, 14}, {-1, -1, 14}, {1, -1, 14},
};

// Used by each search that has no clock of its own; empty until SetDefaultClock is called.
MsClock g_DefaultClock;
GPathSearch::TickCounters g_TickCounters;

uint32_t KernelRealTime() {
  // The kernel's timer is preferred; the steady clock steps in when there is no kernel or it has
  // no timer. Cut to 32 bits, the milliseconds wrap after about 49.7 days, so only differences
  // between readings are meaningful.
  if (g_Kernel && g_Kernel->GetTimer()) return g_Kernel->GetTimer()->GetRealTime();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Tells when a call's budget is spent. The clock is read at the start and then once every
// kClockStride questions; a budget of 0 is spent before the first expansion.
class BudgetWatch {
 public:
  BudgetWatch(const MsClock& clock, uint32_t budgetMs)
      : m_Clock(clock), m_Start(clock()), m_Budget(budgetMs), m_Spent(budgetMs == 0) {}

  bool Spent() {
    if (m_Spent || --m_Countdown > 0) return m_Spent;
    m_Countdown = GPathSearch::kClockStride;
    // The unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. Once
    // spent, the watch stays spent and reads the clock no more.
    m_Spent = m_Clock() - m_Start >= m_Budget;
    return m_Spent;
  }

 private:
  // A reference, so the clock must outlive the watch and must not be replaced while a step runs.
  const MsClock& m_Clock;
  uint32_t m_Start;
  uint32_t m_Budget;
  bool m_Spent;
  // The first question only compares the start reading with itself; the clock is read
  // again after kClockStride expansions.
  uint32_t m_Countdown = GPathSearch::kClockStride + 1;
};

uint32_t SquaredDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  const uint64_t d = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
  // Computed in 64 bits and capped to fit a key. An offset of 3 and 4 cells gives 25, while 70000
  // cells along one axis give 4900000000, which no longer fits 32 bits and becomes kNoCost.
  return d < GPathSearch::kNoCost ? static_cast<uint32_t>(d) : GPathSearch::kNoCost;
}

}  // namespace

GPathSearch::TickCounters& GPathSearch::GetTickCounters() { return g_TickCounters; }

void GPathSearch::ResetTickCounters() { g_TickCounters = TickCounters(); }

void GPathSearch::SetDefaultClock(MsClock clock) { g_DefaultClock = std::move(clock); }

// The heap works directly on the key and heapPos fields inside the cell records, with the record
// size in words as its stride. The cell array therefore has to exist before the heap is built and
// must not be reallocated while the heap is in use.
GPathSearch::SearchData::SearchData(uint32_t cells)
    : cell(new CellState[cells]), flag(cells, 0),
      heap(2, cells, &cell[0].key, &cell[0].heapPos, sizeof(CellState) / sizeof(uint32_t)) {
  // Depth and heap slot are written before they are read.
  for (uint32_t i = 0; i < cells; ++i) {
    cell[i].key = kNoCost;
    // -1 marks a cell that has not been reached; the start keeps it, which is how a trace can tell
    // where the path begins.
    cell[i].parent = -1;
  }
}

GPathSearch::GPathSearch() = default;

GPathSearch::~GPathSearch() = default;

void GPathSearch::SetClock(MsClock clock) { m_Clock = std::move(clock); }

const MsClock& GPathSearch::ActiveClock() const {
  static const MsClock kernelClock(KernelRealTime);
  // The search's own clock wins, then the shared default, then the kernel time.
  if (m_Clock) return m_Clock;
  return g_DefaultClock ? g_DefaultClock : kernelClock;
}

void GPathSearch::StoreStart(PassMap* map, float x0, float y0, float x1, float y1, uint8_t threshold) {
  m_Map = map;
  m_Threshold = threshold;
  // Both forms are kept: the cells drive the search, and the exact world positions later replace
  // the ends of the traced path.
  map->WorldToCell(x0, y0, &m_StartCol, &m_StartRow);
  map->WorldToCell(x1, y1, &m_GoalCol, &m_GoalRow);
  m_StartX = x0;
  m_StartY = y0;
  m_EndX = x1;
  m_EndY = y1;
}

bool GPathSearch::TryStraightPath(PassMap* map, float x0, float y0, float x1, float y1, float radius,
                                  uint8_t threshold) {
  // Refused while a search runs, because StoreStart would overwrite the map and goal that search
  // still uses.
  if (m_Searching || !map) return false;
  StoreStart(map, x0, y0, x1, y1, threshold);
  m_RadiusCells = map->WidthToCells(radius);
  if (map->IsLineBlockedWide(m_StartCol, m_StartRow, m_GoalCol, m_GoalRow, m_RadiusCells, threshold)) return false;
  m_Points = {CVector2(x0, y0), CVector2(x1, y1)};
  m_Result = RESULT_REACHED;
  return true;
}

void GPathSearch::Start(PassMap* map, float x0, float y0, float x1, float y1, float radius, uint8_t threshold) {
  if (m_Searching || !map) return;
  m_Searching = true;
  m_Result = RESULT_NONE;
  StoreStart(map, x0, y0, x1, y1, threshold);
  m_RadiusCells = map->WidthToCells(radius);
  m_RectLeft = 0;
  m_RectTop = 0;
  m_RectRight = map->GetColumns();
  m_RectBottom = map->GetRows();
  Restart(true);
}

void GPathSearch::StartInArea(PassMap* map, float x0, float y0, float x1, float y1, float left, float top, float right,
                              float bottom, float radius, uint8_t threshold) {
  if (m_Searching || !map) return;
  m_Searching = true;
  m_Result = RESULT_NONE;
  StoreStart(map, x0, y0, x1, y1, threshold);
  m_RadiusCells = map->WidthToCells(radius);
  int32_t l = 0, t = 0, r = 0, b = 0;
  map->WorldToCell(left, top, &l, &t);
  map->WorldToCell(right, bottom, &r, &b);
  // The corners may come in any order. The rectangle includes its left and top but not its right
  // and bottom: cells 12 and 4 give columns 4 to 11, and on a map 10 columns wide the right edge
  // drops to 10, leaving 4 to 9.
  m_RectLeft = std::max(std::min(l, r), 0);
  m_RectTop = std::max(std::min(t, b), 0);
  m_RectRight = std::min(std::max(l, r), map->GetColumns());
  m_RectBottom = std::min(std::max(t, b), map->GetRows());
  Restart(false);
}

void GPathSearch::Restart(bool goalFreeInclusive) {
  m_Points.clear();
  FreeSearchData();
  m_Expanded = 0;
  const auto inside = [this](int32_t col, int32_t row) {
    return col >= m_RectLeft && col < m_RectRight && row >= m_RectTop && row < m_RectBottom;
  };
  // With either end outside the rectangle the search ends at once, with no points and RESULT_NONE.
  if (!inside(m_StartCol, m_StartRow) || !inside(m_GoalCol, m_GoalRow)) {
    m_Searching = false;
    return;
  }
  if (m_StartCol == m_GoalCol && m_StartRow == m_GoalRow) {
    const uint8_t value = m_Map->GetCell(m_GoalCol, m_GoalRow);
    // The two entry points differ at the limit: with a threshold of 5, a cell of value 5 is free
    // for Start but not for StartInArea.
    if (goalFreeInclusive ? value <= m_Threshold : value < m_Threshold) {
      m_Points = {CVector2(m_StartX, m_StartY), CVector2(m_EndX, m_EndY)};
      m_Result = RESULT_REACHED;
      m_Searching = false;
      return;
    }
  }
  m_AreaWidth = m_RectRight - m_RectLeft;
  m_AreaHeight = m_RectBottom - m_RectTop;
  m_Search = std::make_unique<SearchData>(static_cast<uint32_t>(m_AreaWidth) * static_cast<uint32_t>(m_AreaHeight));
  // The start is not put into the heap: the first stepping call expands it directly.
  m_Current = AreaCell(m_StartCol, m_StartRow);
  // Key 0 keeps the cost search from re-entering the start, as no sum is below 0; the flag does
  // the same for the greedy search. Depth counts cells, so the start is 1.
  m_Search->cell[m_Current].key = 0;
  m_Search->cell[m_Current].depth = 1;
  m_Search->flag[m_Current] = 1;
}

void GPathSearch::FreeSearchData() { m_Search.reset(); }

void GPathSearch::ExpandLocal() {
  ++m_Expanded;
  SearchData& s = *m_Search;
  const PassMap& map = *m_Map;
  const int32_t x = m_Current % m_AreaWidth;
  const int32_t y = m_Current / m_AreaWidth;
  const int32_t col = x + m_RectLeft;
  const int32_t row = y + m_RectTop;
  for (int32_t d = 0; d < PassMap::kDirections; ++d) {
    const Neighbour& nb = kNeighbours[d];
    // The casts fold two tests into one: -1 becomes 4294967295, which is never below the width.
    if (static_cast<uint32_t>(x + nb.dx) >= static_cast<uint32_t>(m_AreaWidth) ||
        static_cast<uint32_t>(y + nb.dy) >= static_cast<uint32_t>(m_AreaHeight)) {
      continue;
    }
    const int32_t n = m_Current + nb.dy * m_AreaWidth + nb.dx;
    // Here the flag means "ever reached". A cell enters the heap once and keeps its first parent,
    // so this search is quick but not necessarily shortest.
    if (s.flag[n] != 0) continue;
    if (map.IsFrontBlocked(col + nb.dx, row + nb.dy, d, m_RadiusCells, m_Threshold)) continue;
    // A diagonal step may not cut a corner that either orthogonal step would hit.
    if (nb.dx != 0 && nb.dy != 0 &&
        (map.IsFrontBlocked(col + nb.dx, row, d, m_RadiusCells, m_Threshold) ||
         map.IsFrontBlocked(col, row + nb.dy, d, m_RadiusCells, m_Threshold))) {
      continue;
    }
    CellState& next = s.cell[n];
    // The key is the distance left to the goal, not the way walked, so the heap yields the cell
    // nearest the goal.
    next.key = SquaredDistance(col + nb.dx, row + nb.dy, m_GoalCol, m_GoalRow);
    next.parent = m_Current;
    next.depth = s.cell[m_Current].depth + 1;
    s.flag[n] = 1;
    s.heap.Push(n);
  }
}

void GPathSearch::Step(uint32_t budgetMs) {
  if (!m_Searching || !m_Search) return;
  SearchData& s = *m_Search;
  const int32_t goal = AreaCell(m_GoalCol, m_GoalRow);
  int32_t best = m_Current;
  // Computed afresh because the start's key was set to 0, which would beat every other cell.
  uint32_t bestDistance = SquaredDistance(m_StartCol, m_StartRow, m_GoalCol, m_GoalRow);
  bool ended = false;
  bool reached = false;
  BudgetWatch watch(ActiveClock(), budgetMs);
  while (!watch.Spent()) {
    ExpandLocal();
    if (!s.heap.Pop(&m_Current)) {
      ended = true;
      break;
    }
    // Ties keep the earlier cell.
    if (s.cell[m_Current].key < bestDistance) {
      best = m_Current;
      bestDistance = s.cell[m_Current].key;
    }
    if (m_Current == goal) {
      ended = reached = true;
      break;
    }
  }
  m_Points.clear();
  // If no cell came nearer than the start there is nothing to trace, and the points stay empty.
  if (s.cell[best].parent != -1) {
    TracePath(best);
    if (ended) m_Points.front() = CVector2(m_StartX, m_StartY);
    if (reached) m_Points.back() = CVector2(m_EndX, m_EndY);
    // Running out of time leaves RESULT_NONE even though a partial path may exist;
    // RESULT_EXHAUSTED means the heap ran empty before the goal.
    m_Result = reached ? RESULT_REACHED : ended ? RESULT_EXHAUSTED : RESULT_NONE;
  }
  // From here on s refers to freed memory and must not be used; PullString works after the cell
  // data is gone.
  FreeSearchData();
  m_Searching = false;
  if (!m_Points.empty()) PullString();
}

void GPathSearch::ExpandGlobal() {
  ++m_Expanded;
  SearchData& s = *m_Search;
  CellState* const cells = s.cell.get();
  uint8_t* const flag = s.flag.data();
  const uint8_t threshold = m_Threshold;
  const int32_t width = m_AreaWidth;
  const int32_t x = m_Current % width;
  const int32_t y = m_Current / width;
  // The area lies inside the grid, so every cell read below is a grid cell: its byte is read
  // directly, without the bounds check of PassMap::GetCell.
  const int32_t columns = m_Map->GetColumns();
  // Two widths are in play: the map's bytes are stepped by the grid's columns, the search's own
  // records by the width of the area.
  const uint8_t* const here = m_Map->GetCells() + (static_cast<size_t>(y + m_RectTop) * static_cast<size_t>(columns) +
                                                   static_cast<size_t>(x + m_RectLeft));
  const uint64_t base = cells[m_Current].key;
  const int32_t nextDepth = cells[m_Current].depth + 1;
  for (const Neighbour& nb : kNeighbours) {
    if (static_cast<uint32_t>(x + nb.dx) >= static_cast<uint32_t>(width) ||
        static_cast<uint32_t>(y + nb.dy) >= static_cast<uint32_t>(m_AreaHeight)) {
      continue;
    }
    const ptrdiff_t rowStep = static_cast<ptrdiff_t>(nb.dy) * columns;
    const uint8_t value = here[rowStep + nb.dx];
    if (value >= threshold) continue;
    // A diagonal step may not cut a corner that either orthogonal step would hit.
    if (nb.dx != 0 && nb.dy != 0 && (here[nb.dx] >= threshold || here[rowStep] >= threshold)) continue;
    const int32_t n = m_Current + nb.dy * width + nb.dx;
    // A sum that reaches the "no cost yet" mark cannot improve anything.
    const uint64_t cost = base + value + nb.cost;
    CellState& next = cells[n];
    if (cost >= next.key) continue;
    // Written before Push or SiftUp, which copy the key from this record into the heap.
    next.key = static_cast<uint32_t>(cost);
    next.parent = m_Current;
    next.depth = nextDepth;
    // In this search the flag means "in the heap now"; StepGlobal clears it on Pop, since heapPos
    // is meaningful only while the cell is queued.
    if (flag[n] == 0) {
      flag[n] = 1;
      s.heap.Push(n);
    } else {
      s.heap.SiftUp(n, static_cast<uint32_t>(next.heapPos));
    }
  }
}

bool GPathSearch::StepGlobal(uint32_t budgetMs) {
  SearchData& s = *m_Search;
  const int32_t goal = AreaCell(m_GoalCol, m_GoalRow);
  BudgetWatch watch(ActiveClock(), budgetMs);
  for (;;) {
    // Out of time: every array stays as it is and the next call goes on from Current.
    if (watch.Spent()) return false;
    ExpandGlobal();
    if (!s.heap.Pop(&m_Current)) break;
    s.flag[m_Current] = 0;
    // The goal counts when it is popped, not when first reached, because only then can no queued
    // cell offer a cheaper way.
    if (m_Current == goal) break;
  }
  FinishGlobal();
  return true;
}

void GPathSearch::FinishGlobal() {
  const int32_t goal = AreaCell(m_GoalCol, m_GoalRow);
  m_Points.clear();
  // A goal without a parent was never reached. Unlike Step, no partial path is given, and the
  // points stay empty.
  if (m_Search->cell[goal].parent != -1) {
    TracePath(goal);
    m_Points.front() = CVector2(m_StartX, m_StartY);
    m_Points.back() = CVector2(m_EndX, m_EndY);
    m_Result = RESULT_REACHED;
  }
  FreeSearchData();
  m_Searching = false;
}

void GPathSearch::Advance(uint32_t budgetMs) {
  if (!m_Searching || !m_Search) return;
  // False means the budget ran out; the search stays open, and the points are refined only once it
  // has finished.
  if (!StepGlobal(budgetMs)) return;
  if (m_Points.empty()) return;
  Straighten();
  Smooth();
}
