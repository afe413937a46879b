#pragma once
// CMatrix: the engine's 4 by 4 float matrix.
// Stored row by row: element (row r, column c) is m[4r + c], the translation is the fourth
// row m[12], m[13], m[14]. Vectors are row vectors multiplied on the left (v x M), and the
// rotations are left-handed as in Direct3D, so these matrices are interchangeable with the
// renderer's. Consequently A * B transforms by A first, then by B.

#include "core/CVector.h"

struct CMatrix {
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f,  //
                 0.0f, 1.0f, 0.0f, 0.0f,  //
                 0.0f, 0.0f, 1.0f, 0.0f,  //
                 0.0f, 0.0f, 0.0f, 1.0f};

  // A new matrix is the identity.
  constexpr CMatrix() = default;
  constexpr CMatrix(const CMatrix& other) = default;
  constexpr CMatrix& operator=(const CMatrix& other) = default;

  // A translation by (x, y, z) and a scaling along the axes.
  static constexpr CMatrix Translation(float x, float y, float z) {
    CMatrix t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
  }
  static constexpr CMatrix Scaling(float x, float y, float z) {
    CMatrix s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    return s;
  }

  void identity();
  // The rotation of the unit quaternion (x, y, z, w).
  static CMatrix FromQuaternion(float x, float y, float z, float w);
  // Each sets the whole matrix: a rotation by angle radians about one axis.
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);

  CMatrix Transposed() const;
  // The general inverse, by Gauss-Jordan elimination in single precision. Never fails: a
  // matrix found singular (a row of zeros, or an exact zero as the last pivot) gives the
  // identity. The result for other singular matrices is meaningless.
  CMatrix inverse() const;

  // v times the upper 3 by 3 part.
  constexpr CVector RotateVector(const CVector& v) const {
    return CVector(v.x * m[0] + v.y * m[4] + v.z * m[8],  //
                   v.x * m[1] + v.y * m[5] + v.z * m[9],  //
                   v.x * m[2] + v.y * m[6] + v.z * m[10]);
  }
  // v times the transposed upper 3 by 3 part: the inverse rotation when that part is orthonormal.
  constexpr CVector RotateVectorInv(const CVector& v) const {
    return CVector(v.x * m[0] + v.y * m[1] + v.z * m[2],  //
                   v.x * m[4] + v.y * m[5] + v.z * m[6],  //
                   v.x * m[8] + v.y * m[9] + v.z * m[10]);
  }
  // v as a point: rotated, then moved by the translation row.
  constexpr CVector TransformPoint(const CVector& v) const { return RotateVector(v) + CVector(m[12], m[13], m[14]); }

  // Radians. Inverts M = Rz(roll) * Rx(pitch) * Ry(yaw) for pitch strictly between the
  // single-precision -pi/2 and pi/2. At those bounds (gimbal lock) M keeps only r - y (pitch
  // up) or r + y (pitch down) of its angles y, r. The engine's formulas, kept as the Parts
  // give them, then return roll 0 and yaw r - y, resp. -(r + y): the negated angle, so
  // rebuilding from the result there does not give M back.
  void GetEulerAngles(float& yaw, float& pitch, float& roll) const;

  // Sets a left-handed view matrix looking from eye at target, with up giving the vertical.
  void LookAt(const CVector& eye, const CVector& target, const CVector& up);
};

// The product a x b: element (r, c) is the sum over k of a(r, k) b(k, c).
CMatrix operator*(const CMatrix& a, const CMatrix& b);
