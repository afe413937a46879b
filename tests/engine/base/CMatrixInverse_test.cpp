/*
 * Checks CMatrix::inverse() in two ways: against written-out results and by multiplying a matrix
 * with its own inverse. The parameterised cases compare all sixteen elements within 1e-6 and
 * include matrices that need a row exchange. A matrix that has no inverse is expected to give the
 * identity, so a caller cannot tell that result from a true inverse of the identity.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CMatrix.h"

namespace {

// Values go in row by row, which puts a translation in elements 12 to 14. Give at most sixteen,
// since i is not checked against the size of m.
CMatrix Rows(std::initializer_list<float> values) {
  CMatrix m;
  int i = 0;
  for (float v : values) m.m[i++] = v;
  return m;
}

struct InverseCase {
  const char* name;
  CMatrix matrix;
  CMatrix expected;
};

class CMatrixInverse : public ::testing::TestWithParam<InverseCase> {};

TEST_P(CMatrixInverse, GivesTheExpectedMatrix) {
  const CMatrix result = GetParam().matrix.inverse();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(result.m[i], GetParam().expected.m[i], 1e-6f) << "element " << i;
}

// Relies on a new CMatrix being the identity.
const CMatrix kIdentity;

INSTANTIATE_TEST_SUITE_P(
    Cases, CMatrixInverse,
    ::testing::Values(
        InverseCase{"Identity", kIdentity, kIdentity},
        InverseCase{"Translation", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, -5, 6, 1}),
                    Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4, 5, -6, 1})},
        // The first pivot is found in the last row.
        InverseCase{"RowsExchanged", Rows({0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}),
                    Rows({0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0})},
        InverseCase{"Scale", Rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}),
                    Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})},
        InverseCase{"ZeroRowGivesIdentity", Rows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}), kIdentity},
        InverseCase{"ZeroMatrixGivesIdentity", Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kIdentity},
        // The third pivot ties (1 / 1 against 2 / 2), row 2 stays, the last pivot is exactly 0.
        InverseCase{"TiedPivotLeavesZeroLastPivot", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 2, 2}), kIdentity}),
    [](const ::testing::TestParamInfo<InverseCase>& info) { return std::string(info.param.name); });

TEST(CMatrixInverseProduct, TimesTheMatrixGivesTheIdentity) {
  CMatrix rotation;
  rotation.SetRotationY(0.7f);
  CMatrix tilt;
  tilt.SetRotationX(-0.3f);
  CMatrix m = rotation * tilt * Rows({3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2, 0, 10, -20, 5, 1});
  m.m[3] = 0.25f;  // a projective column, which a rigid-transform shortcut would miss
  // The sines, cosines and the extra product all round, so the tolerance here is 1e-5 instead of
  // 1e-6.
  const CMatrix product = m * m.inverse();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], kIdentity.m[i], 1e-5f) << "element " << i;
}

}  // namespace
