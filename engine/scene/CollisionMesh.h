#pragma once
// CollisionMesh: the geometry of a static model that stands on the terrain, in world space,
// so that the ground height and rays can meet it.

#include <cstdint>
#include <vector>

#include "core/BBox.h"
#include "core/CMatrix.h"
#include "core/CVector.h"

struct CollisionMesh {
  // Copies the model-space vertices transformed by world and the 3 x triangleCount indices.
  // Indices past the vertices are dropped with their triangle.
  CollisionMesh(intptr_t owner, int vertexCount, const CVector* vertices, int triangleCount, const uint16_t* indices,
                const CMatrix& world);

  // Ray parameter of the first triangle hit in index order, -1 when none. One-sided: only
  // triangles facing the ray are hit.
  float IntersectRay(const CVector& origin, const CVector& direction) const;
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
