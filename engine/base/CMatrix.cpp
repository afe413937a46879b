/*
 * Builds, combines and takes apart 4x4 matrices stored row by row, with the translation in m[12]
 * to m[14], so vectors multiply from the left. The rotation setters overwrite the whole matrix,
 * and products are then formed with operator*. GetEulerAngles reads angles back using the same
 * sign conventions as the setters.
 */
#include "core/CMatrix.h"

#include <cmath>

namespace {
// The single-precision value of pi/2 (1.5707963705...), the bound of the gimbal branches.
constexpr float kHalfPi = 1.57079632679489661923f;
}  // namespace

// The rotation setters write four elements each and rely on this for the other twelve.
void CMatrix::identity() { *this = CMatrix(); }

void CMatrix::SetRotationX(float angle) {
  identity();
  float c = std::cos(angle);
  float s = std::sin(angle);
  m[5] = c;
  m[6] = s;
  m[9] = -s;
  m[10] = c;
}

void CMatrix::SetRotationY(float angle) {
  identity();
  float c = std::cos(angle);
  float s = std::sin(angle);
  m[0] = c;
  m[2] = -s;
  m[8] = s;
  m[10] = c;
}

void CMatrix::SetRotationZ(float angle) {
  identity();
  float c = std::cos(angle);
  float s = std::sin(angle);
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
}

// Expects a unit quaternion, as nothing is normalised here. For a turn by angle t about z, (0, 0,
// sin(t/2), cos(t/2)) gives m[0] = cos t and m[1] = sin t, the same as SetRotationZ(t).
CMatrix CMatrix::FromQuaternion(float x, float y, float z, float w) {
  CMatrix r;
  r.m[0] = 1.0f - 2.0f * (y * y + z * z);
  r.m[1] = 2.0f * (x * y + w * z);
  r.m[2] = 2.0f * (x * z - w * y);
  r.m[4] = 2.0f * (x * y - w * z);
  r.m[5] = 1.0f - 2.0f * (x * x + z * z);
  r.m[6] = 2.0f * (y * z + w * x);
  r.m[8] = 2.0f * (x * z + w * y);
  r.m[9] = 2.0f * (y * z - w * x);
  r.m[10] = 1.0f - 2.0f * (x * x + y * y);
  return r;
}

// With row vectors, a * b applies a first and then b.
CMatrix operator*(const CMatrix& a, const CMatrix& b) {
  CMatrix result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      result.m[4 * r + c] = a.m[4 * r + 0] * b.m[0 + c] + a.m[4 * r + 1] * b.m[4 + c] +
                            a.m[4 * r + 2] * b.m[8 + c] + a.m[4 * r + 3] * b.m[12 + c];
    }
  }
  return result;
}

CMatrix CMatrix::Transposed() const {
  CMatrix result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) result.m[4 * r + c] = m[4 * c + r];
  }
  return result;
}

void CMatrix::GetEulerAngles(float& yaw, float& pitch, float& roll) const {
  // Rounding can push -m[9] a hair outside [-1, 1]; asin would then give NaN and fall
  // through to the last branch. Clamping changes nothing for values inside the range.
  float sinPitch = -m[9];
  if (sinPitch > 1.0f) sinPitch = 1.0f;
  if (sinPitch < -1.0f) sinPitch = -1.0f;
  pitch = std::asin(sinPitch);
  if (pitch >= kHalfPi) {
    yaw = std::atan2(-m[4], m[0]);
    roll = 0.0f;
  } else if (pitch > -kHalfPi) {
    // For a matrix composed as roll, then pitch, then yaw, both arguments of each atan2 carry the
    // factor cos(pitch). It is positive in this branch and cancels out.
    yaw = std::atan2(m[8], m[10]);
    roll = std::atan2(m[1], m[5]);
  } else {
    yaw = -std::atan2(-m[4], m[0]);
    roll = 0.0f;
  }
}

// Eye and target must differ, and up must not be parallel to the view direction, or the cross
// product has no direction to give.
void CMatrix::LookAt(const CVector& eye, const CVector& target, const CVector& up) {
  CVector zAxis = (target - eye).normalized();
  CVector xAxis = CVector::Cross(up, zAxis).normalized();
  CVector yAxis = CVector::Cross(zAxis, xAxis);

  m[0] = xAxis.x;
  m[4] = xAxis.y;
  m[8] = xAxis.z;
  m[1] = yAxis.x;
  m[5] = yAxis.y;
  m[9] = yAxis.z;
  m[2] = zAxis.x;
  m[6] = zAxis.y;
  m[10] = zAxis.z;

  m[3] = 0.0f;
  m[7] = 0.0f;
  m[11] = 0.0f;
  // Moves the eye to the origin. With the eye at (0, 0, -5) looking at the origin, zAxis is (0, 0,
  // 1) and m[14] becomes 5, so the target lies at depth 5.
  m[12] = -dot(xAxis, eye);
  m[13] = -dot(yAxis, eye);
  m[14] = -dot(zAxis, eye);
  m[15] = 1.0f;
}
