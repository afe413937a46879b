#pragma once
// CRect: a float rectangle given by its top-left corner, width and height; Int4: four
// integers.

#include <cstdint>

#include "core/CVector.h"

struct CRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr CRect() = default;
  // From two corners: (x0, y0) top-left, (x1, y1) bottom-right.
  constexpr CRect(float x0, float y0, float x1, float y1) : x(x0), y(y0), w(x1 - x0), h(y1 - y0) {}
  // A rectangle of that size at the origin.
  constexpr CRect(float width, float height) : w(width), h(height) {}
  constexpr CRect(const CRect& other) = default;
  constexpr CRect& operator=(const CRect& other) = default;

  constexpr void Clear() { *this = CRect(); }
  constexpr CRect AtOrigin() const { return CRect(w, h); }
  // Left and top edges are inside, right and bottom edges outside, so rectangles that share
  // an edge never both contain a point.
  constexpr bool Contains(const CVector2& p) const { return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h; }
  constexpr CVector2 GetOrigin() const { return CVector2(x, y); }
};

struct Int4 {
  int32_t v[4] = {0, 0, 0, 0};

  constexpr void Set(int32_t a, int32_t b, int32_t c, int32_t d) {
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
  }
};
