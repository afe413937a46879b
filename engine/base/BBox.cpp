#include "core/BBox.h"

namespace {
float& Component(CVector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
}  // namespace

void OBBox::Set(const CVector& minCorner, const CVector& maxCorner, const CMatrix& matrix, bool normalizeOnly) {
  origin = CVector(matrix.m[12], matrix.m[13], matrix.m[14]);
  for (int i = 0; i < 3; ++i) axis[i] = CVector(matrix.m[i], matrix.m[4 + i], matrix.m[8 + i]);
  min = minCorner;
  max = maxCorner;

  for (int i = 0; i < 3; ++i) {
    if (normalizeOnly) {
      axis[i] = axis[i].normalized();
      continue;
    }
    float len = axis[i].length();
    Component(min, i) *= len;
    Component(max, i) *= len;
    // A zero column (a degenerate matrix) would divide by zero and fill the axis with NaN;
    // it stays the zero vector instead, as normalized() would give.
    axis[i] = len > 0.0f ? axis[i] / len : CVector();
  }
}
