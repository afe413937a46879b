#pragma once
// CVector and CVector2: the engine's three- and two-float vectors.
// Plain values: no virtual operations, no allocation; every operation returns by value.
// Vectors are row vectors and multiply matrices from the left (v x M, see CMatrix.h).

#include <cmath>

struct CVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr CVector() = default;
  constexpr CVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr CVector(const CVector& other) = default;
  constexpr CVector& operator=(const CVector& other) = default;

  // Takes the three floats of other.
  constexpr void copy(const CVector& other) { *this = other; }

  constexpr CVector& operator+=(const CVector& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
  }
  constexpr CVector operator-() const { return CVector(-x, -y, -z); }

  static constexpr CVector Cross(const CVector& a, const CVector& b) {
    return CVector(a.y * b.z - b.y * a.z, b.x * a.z - a.x * b.z, a.x * b.y - b.x * a.y);
  }

  float length() const { return std::sqrt(x * x + y * y + z * z); }

  // Vectors with a squared length of 0.00001 or less have no direction: they give (0, 0, 0).
  CVector normalized() const {
    float squared = x * x + y * y + z * z;
    if (squared > 0.00001f) {
      float inv = 1.0f / std::sqrt(squared);
      return CVector(x * inv, y * inv, z * inv);
    }
    return CVector();
  }
};

constexpr CVector operator+(const CVector& a, const CVector& b) { return CVector(a.x + b.x, a.y + b.y, a.z + b.z); }
constexpr CVector operator-(const CVector& a, const CVector& b) { return CVector(a.x - b.x, a.y - b.y, a.z - b.z); }
constexpr CVector operator*(const CVector& a, float f) { return CVector(a.x * f, a.y * f, a.z * f); }
// The reciprocal is taken once and multiplied, as the engine always did; results may differ
// from a true division in the last bit.
constexpr CVector operator/(const CVector& a, float f) { return a * (1.0f / f); }
constexpr float dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct CVector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr CVector2() = default;
  constexpr CVector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr CVector2(const CVector2& other) = default;
  constexpr CVector2& operator=(const CVector2& other) = default;

  constexpr void copy(const CVector2& other) { *this = other; }
  constexpr CVector2 Negate() const { return CVector2(-x, -y); }
};

constexpr CVector2 operator+(const CVector2& a, const CVector2& b) { return CVector2(a.x + b.x, a.y + b.y); }
constexpr CVector2 operator-(const CVector2& a, const CVector2& b) { return CVector2(a.x - b.x, a.y - b.y); }
