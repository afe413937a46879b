/*
 * Builds skeletal models from boxes and nodes and paints their textures. The AddBox that takes low
 * and high weights wraps them in a function and calls the other, which passes six sides to
 * AddFace. Influences are stored only for a skinned mesh, so the mesh's kind must be set before
 * boxes are added. Atlas asks a painter for every texel, for the colours and for the mask alike,
 * and Grain depends on its arguments alone, so repeated runs give the same picture.
 */
#include "tools/modelgen/SamBuilder.h"

#include <cmath>

namespace samples::sam_build {

namespace {

// One face of a box: outward normal n, half axes u and v with u x v along n.
void AddFace(sam::Mesh& mesh, Vec centre, Vec n, Vec u, Vec v, const Region& region, const WeightsAt& weightsAt) {
  // The new vertices start here. A box adds 24 of them, so 16-bit indexes reach 2730 boxes in one
  // mesh.
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  const Vec corners[4] = {Add(centre, Add(Scale(u, -1), Scale(v, -1))), Add(centre, Add(u, Scale(v, -1))),
                          Add(centre, Add(u, v)), Add(centre, Add(Scale(u, -1), v))};
  // Corners on the -v side take region.v1, since texture v grows downwards.
  const float uvs[4][2] = {{region.u0, region.v1}, {region.u1, region.v1}, {region.u1, region.v0}, {region.u0, region.v0}};
  for (int i = 0; i < 4; ++i) {
    gsm::Vertex vertex;
    vertex.position[0] = corners[i].x;
    vertex.position[1] = corners[i].y;
    vertex.position[2] = corners[i].z;
    vertex.normal[0] = n.x;
    vertex.normal[1] = n.y;
    vertex.normal[2] = n.z;
    vertex.uv[0] = uvs[i][0];
    vertex.uv[1] = uvs[i][1];
    mesh.vertices.push_back(vertex);
    // Pushed together with the vertex, so influences[i] belongs to vertices[i].
    if (mesh.kind == sam::SKINNED) mesh.influences.push_back(weightsAt(corners[i]));
  }
  // Two triangles, 0 1 2 and 0 2 3, share the diagonal. They run counter-clockwise around n
  // because u x v points along it.
  mesh.indexes.insert(mesh.indexes.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                           static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
}

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The model is taken by value, so the caller's own stays as it was. Nodes and keys need the same
// factor as the vertices, or the meshes would come away from their skeleton.
sam::Model Grown(sam::Model model, float factor) {
  auto grow = [factor](float* xyz) {
    for (int i = 0; i < 3; ++i) xyz[i] *= factor;
  };
  for (sam::Mesh& mesh : model.meshes) {
    for (gsm::Vertex& vertex : mesh.vertices) grow(vertex.position);
  }
  for (sam::Node& node : model.nodes) grow(node.translation);
  for (sam::Animation& animation : model.animations) {
    for (sam::Key& key : animation.keys) grow(key.translation);
  }
  return model;
}

Weights One(int16_t node) { return {{node, 1.0f}}; }
// The second node gets the remainder, so the weights add up to 1: wa = 0.7 leaves 0.3 for b.
Weights Two(int16_t a, float wa, int16_t b) { return {{a, wa}, {b, 1.0f - wa}}; }

void AddBox(sam::Mesh& mesh, Vec min, Vec max, const Region& region, const WeightsAt& weightsAt, const Region* front) {
  const Vec c = {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
  const Vec h = {(max.x - min.x) / 2, (max.y - min.y) / 2, (max.z - min.z) / 2};
  const Vec x = {h.x, 0, 0};
  const Vec y = {0, h.y, 0};
  const Vec z = {0, 0, h.z};
  // Opposite sides swap their half axes to keep u x v along the normal: y x z points to +x, z x y
  // to -x.
  AddFace(mesh, Add(c, x), {1, 0, 0}, y, z, region, weightsAt);
  AddFace(mesh, Add(c, Scale(x, -1)), {-1, 0, 0}, z, y, region, weightsAt);
  AddFace(mesh, Add(c, y), {0, 1, 0}, z, x, region, weightsAt);
  AddFace(mesh, Add(c, Scale(y, -1)), {0, -1, 0}, x, z, front ? *front : region, weightsAt);
  AddFace(mesh, Add(c, z), {0, 0, 1}, x, y, region, weightsAt);
  AddFace(mesh, Add(c, Scale(z, -1)), {0, 0, -1}, y, x, region, weightsAt);
}

void AddBox(sam::Mesh& mesh, Vec min, Vec max, const Region& region, const Weights& low, const Weights& high,
            const Region* front) {
  const float zMid = (min.z + max.z) / 2;
  // Corners lie at min.z or max.z, so comparing with the middle separates them without an exact
  // float match. The captures by reference last only for this call.
  AddBox(mesh, min, max, region, [&](const Vec& corner) { return corner.z < zMid ? low : high; }, front);
}

sam::Mesh Rigid(const char* name) {
  sam::Mesh mesh;
  mesh.name = name;
  mesh.kind = sam::RIGID;
  return mesh;
}

sam::Mesh Locator(const char* name) {
  sam::Mesh mesh;
  mesh.name = name;
  mesh.kind = sam::LOCATOR;
  return mesh;
}

sam::Node MakeNode(const char* name, int16_t parent, Vec t) {
  sam::Node node;
  node.name = name;
  node.parent = parent;
  node.translation[0] = t.x;
  node.translation[1] = t.y;
  node.translation[2] = t.z;
  return node;
}

void AxisRotation(int axis, float angle, float q[4]) {
  q[0] = q[1] = q[2] = 0.0f;
  // A quaternion holds the half angle: a quarter turn about z gives 0, 0, 0.707, 0.707.
  q[axis] = std::sin(angle / 2);
  q[3] = std::cos(angle / 2);
}

void Compose(const float a[4], const float b[4], float out[4]) {
  // The results go to locals first, so out may be the same array as a or b.
  const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
  const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
  const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
  const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

sam::Animation Animation(const char* name, int16_t frameTime, int16_t keysPerFrame) {
  sam::Animation animation;
  animation.name = name;
  animation.frameTime = frameTime;
  animation.keysPerFrame = keysPerFrame;
  return animation;
}

uint32_t Rgb(int r, int g, int b) {
  // Each channel must be 0 to 255, or it would spill into its neighbour; Shade clamps first.
  // Rgb(120, 84, 46) gives 0xFF78542E.
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

int Grain(int x, int y, int amount) {
  // Unsigned arithmetic wraps by definition, so large or negative coordinates are fine here.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // For amount 12 the remainder is 0 to 24, and taking 12 off gives -12 to 12.
  return static_cast<int>((h >> 16) % static_cast<uint32_t>(2 * amount + 1)) - amount;
}

uint32_t Shade(int r, int g, int b, int d) { return Rgb(Clamp(r + d), Clamp(g + d), Clamp(b + d)); }

bool Inside(const Region& region, int x, int y, int side) {
  // Tests the texel's centre against a half-open range: with side 64, u from 0 to 0.5 holds x 0 to
  // 31, and a region starting at 0.5 begins at 32, so neighbours share no texel.
  const float u = (x + 0.5f) / side;
  const float v = (y + 0.5f) / side;
  return u >= region.u0 && u < region.u1 && v >= region.v0 && v < region.v1;
}

Texture Atlas(int side, const TexelAt& texel, bool mask) {
  Texture texture;
  texture.width = texture.height = side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      bool team = false;
      // The painter runs for the mask too, as only it can set team; its colour is then dropped.
      const uint32_t colour = texel(x, y, team);
      texture.pixels.push_back(mask ? (team ? Rgb(0, 0, 0) : Rgb(255, 255, 255)) : colour);
    }
  }
  return texture;
}

}  // namespace samples::sam_build
