#pragma once
// CollisionMesh: the geometry of a static model that stands on the terrain, in world space,
// so that the ground height and rays can meet it.

#include <cstdint>
#include <vector>

#include "core/BBox.h"
#include "core/CMatrix.h"
#include "core/CVector.h"

// The one-sided ray/triangle test (Moller-Trumbore): true when the ray from origin along
// direction meets the triangle (a, b, c) from its front, with t the ray parameter of the point
// and u, v its barycentric weights of b and c. Triangles seen from behind or edge-on (the
// determinant below 0.0001) are never hit; t may be negative (a triangle behind the origin).
bool IntersectTriangle(const CVector& origin, const CVector& direction, const CVector& a, const CVector& b,
                       const CVector& c, float& t, float& u, float& v);

// True when the ray meets the box at some parameter t >= 0 (the origin inside counts).
bool RayMeetsBox(const CVector& origin, const CVector& direction, const BBox& box);

struct CollisionMesh {
  // Copies the model-space vertices transformed by world and the 3 x triangleCount indices.
  // Indices past the vertices are dropped with their triangle.
  CollisionMesh(intptr_t owner, int vertexCount, const CVector* vertices, int triangleCount, const uint16_t* indices,
                const CMatrix& world);

  // Ray parameter of the first triangle hit in index order, -1 when none. One-sided: only
  // triangles facing the ray are hit.
  float IntersectRay(const CVector& origin, const CVector& direction) const;
  // Ray parameter of the nearest triangle hit at t >= 0, -1 when none: what a pick ray sees.
  float NearestHit(const CVector& origin, const CVector& direction) const;
  // Each triangle in index order, 4 units above its place, in one colour: one draw call of the
  // application's per triangle (LandscapePatches.cpp).
  void DrawRaised(uint32_t colour) const;
  // The point in the oriented box's axes, relative to its origin.
  CVector ToBoxLocal(const CVector& point) const;

  // The node the mesh came from: compared, never dereferenced.
  intptr_t owner;
  std::vector<CVector> vertices;
  std::vector<uint16_t> indices;
  BBox worldBox;
  OBBox orientedBox;
};
