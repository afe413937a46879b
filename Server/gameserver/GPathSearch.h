#pragma once
// GPathSearch: finds a walkable polyline across a PassMap for one moving object and spreads
// the work over time, every stepping call running until its budget of milliseconds is spent.
//
// LOCAL (units, on the fine grid): a greedy best-first search inside a rectangle, ordered by
// the squared distance to the goal, that respects the body's radius through the front
// patterns. One stepping call (Step) always ends it; a missed goal leads to the closest cell
// found. The path is then shortened by line-of-sight string pulling.
//
// GLOBAL (troops, on the coarse grid): a uniform-cost search whose step cost is the entered
// cell's value plus 10 (straight) or 14 (diagonal). A stepping call (Advance) that runs out
// of time returns with the search open and the next call continues it. The found path is
// straightened and smoothed.
//
// The budget is read from an injectable millisecond clock (by default the Kernel timer's real
// time), once every kClockStride expanded cells: a clock that counts its readings makes the
// work of every call, and so the path, the same on any machine.

#include <cstdint>
#include <memory>
#include <vector>

#include "Server/gameserver/GPathHeap.h"
#include "core/CVector.h"
#include "core/Timer.h"

class PassMap;
class XmlNode;

class GPathSearch {
 public:
  enum : int32_t { RESULT_NONE = 0, RESULT_EXHAUSTED = 1, RESULT_REACHED = 2 };
  // The server lets a handler proceed while its counter is not above the limit, so up to
  // limit + 1 calls run in one tick.
  static constexpr int32_t MaxPathSearchesPerTick = 15;
  static constexpr int32_t MaxTroopPathStepsPerTick = 5;
  static constexpr uint32_t kClockStride = 16;
  static constexpr uint32_t kNoCost = 0xFFFFFFFFu;

  // Searches started and global steps run in the current tick; the server zeroes both at
  // the start of every tick.
  struct TickCounters {
    int32_t searches = 0;
    int32_t troopSteps = 0;
  };
  static TickCounters& GetTickCounters();
  static void ResetTickCounters();

  // The clock of every search that has none of its own; an empty one restores the Kernel
  // timer's real time.
  static void SetDefaultClock(MsClock clock);

  GPathSearch();
  virtual ~GPathSearch();
  GPathSearch(const GPathSearch&) = delete;
  GPathSearch& operator=(const GPathSearch&) = delete;

  // This search's own clock; an empty one follows the default again.
  void SetClock(MsClock clock);

  // The straight segment when it is free for the body: two exact points and true. False,
  // with the old points kept, while a search is open or when the segment is blocked.
  bool TryStraightPath(PassMap* map, float x0, float y0, float x1, float y1, float radius, uint8_t threshold);
  // GLOBAL start over the whole grid; ignored while a search is open.
  void Start(PassMap* map, float x0, float y0, float x1, float y1, float radius, uint8_t threshold);
  // LOCAL start inside a rectangle given in world units; ignored while a search is open.
  void StartInArea(PassMap* map, float x0, float y0, float x1, float y1, float left, float top, float right,
                   float bottom, float radius, uint8_t threshold);
  // One LOCAL stepping call; always ends the search. Needs an open search.
  void Step(uint32_t budgetMs);
  // One GLOBAL stepping call, then straightening and smoothing when it ended the search.
  // Needs an open search.
  void Advance(uint32_t budgetMs);

  bool IsSearching() const { return m_Searching; }
  int32_t GetResult() const { return m_Result; }
  uint32_t GetPointCount() const { return static_cast<uint32_t>(m_Points.size()); }
  void GetPoint(uint32_t i, float* x, float* y) const;
  // The length from point i - 1 to the end (callers pass their current index plus one);
  // 0 when i is past the path.
  float GetRemainingLength(uint32_t i) const;
  // Cells expanded since the last start, over every stepping call.
  uint64_t GetExpandedCells() const { return m_Expanded; }
  PassMap* GetMap() const { return m_Map; }
  uint8_t GetThreshold() const { return m_Threshold; }

  // The save-game form: attributes of the object's element.
  virtual void Load(XmlNode* element);
  virtual void Save(XmlNode* element);

 private:
  // Per-cell state of an open search, indexed by area cell y * W + x. The fields of one cell
  // sit together, so that relaxing a neighbour touches one cache line.
  struct CellState {
    uint32_t key;     // LOCAL: squared distance to the goal; GLOBAL: path cost
    int32_t parent;   // previous cell on the best path, -1 none
    int32_t depth;    // cells from the start, start = 1; set with the key
    int32_t heapPos;  // the cell's heap slot, while it is in the heap
  };
  struct SearchData {
    explicit SearchData(uint32_t cells);
    std::unique_ptr<CellState[]> cell;
    std::vector<uint8_t> flag;  // LOCAL: visited; GLOBAL: in the open set
    GPathHeap heap;
  };

  // Shared by Start, StartInArea and a loaded search: the rectangle (absolute cells, right
  // and bottom exclusive) must already be set. goalFreeInclusive picks the goal test of the
  // start-equals-goal shortcut: value <= threshold (Start) or value < threshold (Restart).
  void Restart(bool goalFreeInclusive);
  void StoreStart(PassMap* map, float x0, float y0, float x1, float y1, uint8_t threshold);
  void FreeSearchData();
  const MsClock& ActiveClock() const;
  void ExpandLocal();
  void ExpandGlobal();
  // Returns false when the search is still open (out of time).
  bool StepGlobal(uint32_t budgetMs);
  void FinishGlobal();
  // The cell centres of the parent chain from the start to the area cell.
  void TracePath(int32_t cell);
  int32_t AreaCell(int32_t col, int32_t row) const { return (row - m_RectTop) * m_AreaWidth + (col - m_RectLeft); }
  void CellOfPoint(uint32_t i, int32_t* col, int32_t* row) const;
  uint32_t FirstFreeAnchor(int32_t width) const;
  // The furthest point index e > anchor whose line from the anchor, and the line to every
  // point before it, is clear; the anchor itself when even the next point is blocked.
  uint32_t FurthestClear(uint32_t anchor, int32_t width, uint8_t threshold) const;
  void PullString();
  void Straighten();
  void Smooth();
  void SaveSearch(XmlNode* element) const;
  void LoadSearch(XmlNode* element, bool local);
  void LoadPoints(const char* text);

  std::vector<CVector2> m_Points;
  bool m_Searching = false;
  int32_t m_Result = RESULT_NONE;
  int32_t m_Current = 0;
  PassMap* m_Map = nullptr;
  // Absolute cells.
  int32_t m_StartCol = 0;
  int32_t m_StartRow = 0;
  int32_t m_GoalCol = 0;
  int32_t m_GoalRow = 0;
  // The search area in absolute cells, right and bottom exclusive.
  int32_t m_RectLeft = 0;
  int32_t m_RectTop = 0;
  int32_t m_RectRight = 0;
  int32_t m_RectBottom = 0;
  int32_t m_AreaWidth = 0;
  int32_t m_AreaHeight = 0;
  uint8_t m_Threshold = 255;
  int32_t m_RadiusCells = 0;
  std::unique_ptr<SearchData> m_Search;
  float m_StartX = 0.0f;
  float m_StartY = 0.0f;
  float m_EndX = 0.0f;
  float m_EndY = 0.0f;
  MsClock m_Clock;  // empty: the default clock
  uint64_t m_Expanded = 0;
};
