/*
 * Turns a static model into world-space triangles once, at construction, and answers ray queries
 * against them. The constructor transforms the vertices, builds an oriented and a world-axis box
 * around them and keeps just the triangles whose indices are in range, which lets the queries
 * index without checks. NearestHit tries the world box first and then scans the triangles, while
 * IntersectRay scans straight away and stops at its first hit.
 */
#include "engine/scene/CollisionMesh.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Triangles nearer to parallel with the ray than this, and those facing away, are never hit.
constexpr float kMinDeterminant = 0.0001f;
constexpr float kBoxMargin = 0.01f;

}  // namespace

bool IntersectTriangle(const CVector& origin, const CVector& direction, const CVector& a, const CVector& b,
                       const CVector& c, float& t, float& u, float& v) {
  const CVector e1 = b - a;
  const CVector e2 = c - a;
  const CVector p = CVector::Cross(direction, e2);
  const float det = Dot(e1, p);
  // Written as a negated >= so that a NaN determinant is rejected as well. Past this line det is
  // positive, so uu and vv can be compared with it undivided.
  if (!(det >= kMinDeterminant)) return false;
  const CVector s = origin - a;
  const float uu = Dot(s, p);
  if (uu < 0.0f || uu > det) return false;
  const CVector q = CVector::Cross(s, e1);
  const float vv = Dot(direction, q);
  if (vv < 0.0f || uu + vv > det) return false;
  // t, u and v are written on a hit only; after a false return they keep what they held.
  t = Dot(e2, q) / det;
  u = uu / det;
  v = vv / det;
  return true;
}

// The slab test: the ray's parameter range inside each pair of planes, intersected. The box
// is widened by a little, so that a triangle hit found on its face is never lost to rounding.
bool RayMeetsBox(const CVector& origin, const CVector& direction, const BBox& box) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.min.x - kBoxMargin, box.min.y - kBoxMargin, box.min.z - kBoxMargin};
  const float hi[3] = {box.max.x + kBoxMargin, box.max.y + kBoxMargin, box.max.z + kBoxMargin};
  // Starting at 0 drops boxes behind the origin: origin 0, direction 1 and a slab from -5 to -3
  // give leave = -3, below enter.
  float enter = 0.0f;
  float leave = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to the slab would divide by zero, so its origin alone decides.
    if (d[i] == 0.0f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - o[i]) / d[i];
    float t1 = (hi[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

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
  float t = 0.0f, u = 0.0f, v = 0.0f;
  // Neither worldBox nor the sign of t is looked at here, so a triangle behind the origin can
  // supply the result.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (IntersectTriangle(origin, direction, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]],
                          t, u, v)) {
      return t;
    }
  }
  return -1.0f;
}

float CollisionMesh::NearestHit(const CVector& origin, const CVector& direction) const {
  if (!RayMeetsBox(origin, direction, worldBox)) return -1.0f;
  float nearest = -1.0f;
  float t = 0.0f, u = 0.0f, v = 0.0f;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (!IntersectTriangle(origin, direction, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]],
                           t, u, v)) {
      continue;
    }
    // A negative nearest means no hit yet. Hits at 7, -2 and 3 leave 3.
    if (t >= 0.0f && (nearest < 0.0f || t < nearest)) nearest = t;
  }
  return nearest;
}

CVector CollisionMesh::ToBoxLocal(const CVector& point) const {
  const CVector d = point - orientedBox.origin;
  // The dot products undo the box's rotation without a matrix inverse, which holds while the axes
  // are perpendicular and of unit length.
  return CVector(Dot(d, orientedBox.axis[0]), Dot(d, orientedBox.axis[1]), Dot(d, orientedBox.axis[2]));
}
