// The path of a GPathSearch: reading it, tracing it out of a finished search, and the
// post-processing (string pulling for LOCAL, straightening and smoothing for GLOBAL).

#include <cmath>

#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"

void GPathSearch::GetPoint(uint32_t i, float* x, float* y) const {
  if (i >= m_Points.size()) return;
  *x = m_Points[i].x;
  *y = m_Points[i].y;
}

float GPathSearch::GetRemainingLength(uint32_t i) const {
  const size_t count = m_Points.size();
  if (i >= count) return 0.0f;
  float length = 0.0f;
  for (size_t k = i > 0 ? i : 1; k < count; ++k) {
    const CVector2 d = m_Points[k] - m_Points[k - 1];
    length += std::sqrt(d.x * d.x + d.y * d.y);
  }
  return length;
}

void GPathSearch::TracePath(int32_t cell) {
  const SearchData& s = *m_Search;
  m_Points.resize(static_cast<size_t>(s.cell[cell].depth));
  // The chain from the start holds exactly depth cells.
  for (size_t i = m_Points.size(); i > 0 && cell != -1; --i) {
    const int32_t col = cell % m_AreaWidth + m_RectLeft;
    const int32_t row = cell / m_AreaWidth + m_RectTop;
    m_Map->CellCenter(col, row, &m_Points[i - 1].x, &m_Points[i - 1].y);
    cell = s.cell[cell].parent;
  }
}

void GPathSearch::CellOfPoint(uint32_t i, int32_t* col, int32_t* row) const {
  m_Map->WorldToCell(m_Points[i].x, m_Points[i].y, col, row);
}

uint32_t GPathSearch::FirstFreeAnchor(int32_t width) const {
  const uint32_t count = GetPointCount();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t col = 0, row = 0;
    CellOfPoint(i, &col, &row);
    if (!m_Map->IsLineBlockedWide(col, row, col, row, width, m_Threshold)) return i;
  }
  return count - 1;
}

uint32_t GPathSearch::FurthestClear(uint32_t anchor, int32_t width, uint8_t threshold) const {
  const uint32_t count = GetPointCount();
  int32_t col = 0, row = 0;
  CellOfPoint(anchor, &col, &row);
  uint32_t furthest = anchor;
  for (uint32_t j = anchor + 1; j < count; ++j) {
    int32_t c = 0, r = 0;
    CellOfPoint(j, &c, &r);
    if (m_Map->IsLineBlockedWide(col, row, c, r, width, threshold)) break;
    furthest = j;
  }
  return furthest;
}

void GPathSearch::PullString() {
  const uint32_t count = GetPointCount();
  uint32_t anchor = FirstFreeAnchor(m_RadiusCells);
  uint32_t write = anchor + 1;
  // Points are copied down in place: the write slot never passes the anchor by more than
  // one, and nothing at or after the anchor has been written yet.
  while (anchor + 1 < count) {
    const uint32_t furthest = FurthestClear(anchor, m_RadiusCells, m_Threshold);
    anchor = furthest == anchor ? anchor + 1 : furthest;
    m_Points[write++] = m_Points[anchor];
  }
  m_Points.resize(write);
}

void GPathSearch::Straighten() {
  const uint32_t count = GetPointCount();
  const int32_t width = m_RadiusCells + 1;
  uint32_t anchor = FirstFreeAnchor(width);
  while (anchor + 1 < count) {
    const CVector2 a = m_Points[anchor];
    // The straight run may not enter cells dearer than the one it starts from.
    const uint8_t limit = m_Map->GetValueAt(a.x, a.y);
    const uint32_t furthest = FurthestClear(anchor, width, limit);
    if (furthest == anchor) {
      ++anchor;
      continue;
    }
    const CVector2 d = m_Points[furthest] - a;
    const float span = static_cast<float>(furthest - anchor);
    for (uint32_t j = anchor + 1; j < furthest; ++j) {
      const float k = static_cast<float>(j - anchor);
      m_Points[j] = CVector2(a.x + d.x * k / span, a.y + d.y * k / span);
    }
    anchor = furthest;
  }
}

void GPathSearch::Smooth() {
  const size_t n = m_Points.size();
  if (n < 3) return;
  const std::vector<CVector2>& p = m_Points;
  const auto sum = [&p](size_t first, size_t last) {
    CVector2 total;
    for (size_t k = first; k <= last; ++k) total = total + p[k];
    return total;
  };
  std::vector<CVector2> q(n);
  q[0] = p[0];
  const CVector2 head = sum(0, 2);
  q[1] = CVector2(head.x * 0.33333334f, head.y * 0.33333334f);
  for (size_t k = 2; k + 3 <= n; ++k) {
    const CVector2 window = sum(k - 2, k + 2);
    q[k] = CVector2(window.x * 0.2f, window.y * 0.2f);
  }
  // Next to the end the window shrinks to the points that exist: 3 points, then 1.
  for (size_t k = n - 2; k < n; ++k) {
    const CVector2 window = sum(2 * k + 1 - n, n - 1);
    const float points = static_cast<float>(2 * (n - k) - 1);
    q[k] = CVector2(window.x / points, window.y / points);
  }
  q[n - 1] = p[n - 1];
  m_Points = std::move(q);
}
