#pragma once
// BBox: an axis-aligned box; OBBox: an oriented box with extents along its own axes.

#include "core/CMatrix.h"
#include "core/CVector.h"

struct BBox {
  CVector min;
  CVector max;

  // An inverted box from +10000 to -10000: the first AddPoint collapses it onto its point
  // when the point lies within those bounds.
  constexpr void Reset() {
    min = CVector(10000.0f, 10000.0f, 10000.0f);
    max = CVector(-10000.0f, -10000.0f, -10000.0f);
  }

  // The comparisons are the engine's: a NaN coordinate replaces the min component and leaves
  // the max component alone.
  constexpr void AddPoint(const CVector& p) {
    if (!(p.x >= min.x)) min.x = p.x;
    if (!(p.y >= min.y)) min.y = p.y;
    if (!(p.z >= min.z)) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }

  constexpr CVector GetMax() const { return max; }
};

struct OBBox {
  CVector origin;
  CVector axis[3];
  // Extents along axis[0], axis[1], axis[2], in units of those axes.
  CVector min;
  CVector max;

  // origin = the matrix's translation, axis i = column i of its upper 3 by 3 part, min and
  // max = the corners. normalizeOnly set: the axes are normalised and the corners kept as
  // given. normalizeOnly clear: the scale of each axis moves into the corners (component i
  // times the length of axis i) so the box keeps its size with unit axes.
  void Set(const CVector& minCorner, const CVector& maxCorner, const CMatrix& matrix, bool normalizeOnly);
};
