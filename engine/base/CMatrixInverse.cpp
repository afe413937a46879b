#include <cmath>
#include <utility>

#include "core/CMatrix.h"

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 8;

// Rows of [M | I], reached through pointers so that an exchange of rows costs two pointers.
struct Augmented {
  float storage[kRows][kColumns];
  float* row[kRows];
  float scale[kRows];

  explicit Augmented(const CMatrix& m) {
    for (int i = 0; i < kRows; ++i) {
      row[i] = storage[i];
      for (int j = 0; j < kRows; ++j) {
        storage[i][j] = m.m[4 * i + j];
        storage[i][kRows + j] = i == j ? 1.0f : 0.0f;
      }
    }
  }

  // The largest magnitude of each row of M; false when a row is all zeros.
  bool Scale() {
    for (int i = 0; i < kRows; ++i) {
      scale[i] = 0.0f;
      for (int j = 0; j < kRows; ++j) scale[i] = std::fmax(scale[i], std::fabs(row[i][j]));
      if (scale[i] == 0.0f) return false;
    }
    return true;
  }

  // Scaled partial pivoting: a later row wins only when strictly better, so ties keep the
  // lowest row.
  int Pivot(int k) const {
    int best = k;
    float bestValue = std::fabs(row[k][k]) / scale[k];
    for (int i = k + 1; i < kRows; ++i) {
      const float value = std::fabs(row[i][k]) / scale[i];
      if (value > bestValue) {
        best = i;
        bestValue = value;
      }
    }
    return best;
  }

  void Eliminate() {
    for (int k = 0; k < kRows - 1; ++k) {
      const int p = Pivot(k);
      if (p != k) {
        std::swap(row[k], row[p]);
        std::swap(scale[k], scale[p]);
      }
      for (int i = k + 1; i < kRows; ++i) {
        const float f = row[i][k] / row[k][k];
        row[i][k] = 0.0f;
        for (int j = k + 1; j < kColumns; ++j) row[i][j] -= f * row[k][j];
      }
    }
  }

  // Leaves M diagonal; the pivot rows are divided through only when the result is read.
  void SubstituteBack() {
    for (int k = kRows - 1; k > 0; --k) {
      for (int i = 0; i < k; ++i) {
        const float f = row[i][k] / row[k][k];
        for (int j = k; j < kColumns; ++j) row[i][j] -= f * row[k][j];
      }
    }
  }

  CMatrix Result() const {
    CMatrix inverse;
    for (int i = 0; i < kRows; ++i) {
      for (int c = 0; c < kRows; ++c) inverse.m[4 * i + c] = row[i][kRows + c] / row[i][i];
    }
    return inverse;
  }
};

}  // namespace

CMatrix CMatrix::inverse() const {
  Augmented a(*this);
  if (!a.Scale()) return CMatrix();
  a.Eliminate();
  if (a.row[kRows - 1][kRows - 1] == 0.0f) return CMatrix();
  a.SubstituteBack();
  return a.Result();
}
