#include "engine/scene/CollisionMesh.h"

namespace {

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Triangles nearer to parallel with the ray than this, and those facing away, are never hit.
constexpr float kMinDeterminant = 0.0001f;

}  // namespace

CollisionMesh::CollisionMesh(intptr_t meshOwner, int vertexCount, const CVector* modelVertices, int triangleCount,
                             const uint16_t* triangleIndices, const CMatrix& world)
    : owner(meshOwner) {
  const int count = modelVertices && vertexCount > 0 ? vertexCount : 0;
  BBox modelBox;
  modelBox.Reset();
  for (int i = 0; i < count; ++i) modelBox.AddPoint(modelVertices[i]);
  orientedBox.Set(modelBox.min, modelBox.max, world, false);

  worldBox.Reset();
  vertices.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    vertices.push_back(world.TransformPoint(modelVertices[i]));
    worldBox.AddPoint(vertices.back());
  }

  const int triangles = triangleIndices && triangleCount > 0 ? triangleCount : 0;
  indices.reserve(static_cast<size_t>(triangles) * 3);
  for (int t = 0; t < triangles; ++t) {
    const uint16_t* corner = triangleIndices + 3 * t;
    if (corner[0] >= count || corner[1] >= count || corner[2] >= count) continue;
    indices.insert(indices.end(), corner, corner + 3);
  }
}

float CollisionMesh::IntersectRay(const CVector& origin, const CVector& direction) const {
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const CVector& a = vertices[indices[t]];
    const CVector e1 = vertices[indices[t + 1]] - a;
    const CVector e2 = vertices[indices[t + 2]] - a;
    const CVector p = CVector::Cross(direction, e2);
    const float det = Dot(e1, p);
    if (det < kMinDeterminant) continue;
    const CVector s = origin - a;
    const float u = Dot(s, p);
    if (u < 0.0f || u > det) continue;
    const CVector q = CVector::Cross(s, e1);
    const float v = Dot(direction, q);
    if (v < 0.0f || u + v > det) continue;
    return Dot(e2, q) / det;
  }
  return -1.0f;
}

CVector CollisionMesh::ToBoxLocal(const CVector& point) const {
  const CVector d = point - orientedBox.origin;
  return CVector(Dot(d, orientedBox.axis[0]), Dot(d, orientedBox.axis[1]), Dot(d, orientedBox.axis[2]));
}
