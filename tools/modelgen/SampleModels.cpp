/*
 * Builds the static sample models in code: meshes, textures, footprints and the bytes of their
 * files. Each mesh function feeds points to a MeshBuilder, which gives triangles their own
 * vertices and turns them outwards. Each texture function hands Paint a painter that works on
 * noise with fixed seeds, so every run gives the same output. Where a mesh and its painter share
 * texture regions, the two must change together. SampleModels and LegacyChest join the parts;
 * WriteGsm writes a mesh, while BmpFile and StaticModelsXml return file contents.
 */
#include "tools/modelgen/SampleModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/common/FileReplace.h"

namespace samples {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kTextureSide = 128;

struct V3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Normalised(V3 a) {
  const float length = std::sqrt(Dot(a, a));
  // A zero vector becomes straight up instead of a division by zero, so a triangle with no area
  // still gets a unit normal.
  return length > 0.0f ? a * (1.0f / length) : V3{0.0f, 0.0f, 1.0f};
}

struct UV {
  float u = 0.0f;
  float v = 0.0f;
};

// A rectangle of the texture, in texture coordinates (0, 0 the top left).
struct Region {
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 1.0f;
  float v1 = 1.0f;
  // Maps 0..1 across the region: for kLeaves, At(0.5, 0.7) is (0.75, 0.7).
  UV At(float s, float t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

// Flat-shaded triangles: every face gets its own three vertices and its own normal, turned
// to face away from the part's inner point.
class MeshBuilder {
 public:
  explicit MeshBuilder(const std::string& texture) { m_mesh.texture = texture; }

  // The corners may come in either order, as the inside point decides which way the face looks. It
  // must lie behind the face's plane, not on it, to have a say.
  void Triangle(V3 a, V3 b, V3 c, UV ta, UV tb, UV tc, V3 inside) {
    V3 normal = Normalised(Cross(b - a, c - a));
    const V3 centre = (a + b + c) * (1.0f / 3.0f);
    // A negative product means that the normal points towards the inside. Swapping b and c, with
    // their texture coordinates, reverses the winding, and the normal is negated to match it.
    if (Dot(normal, centre - inside) < 0.0f) {
      std::swap(b, c);
      std::swap(tb, tc);
      normal = normal * -1.0f;
    }
    for (const auto& [p, t] : {std::pair{a, ta}, std::pair{b, tb}, std::pair{c, tc}}) {
      gsm::Vertex vertex;
      vertex.position[0] = p.x;
      vertex.position[1] = p.y;
      vertex.position[2] = p.z;
      vertex.normal[0] = normal.x;
      vertex.normal[1] = normal.y;
      vertex.normal[2] = normal.z;
      vertex.uv[0] = t.u;
      vertex.uv[1] = t.v;
      // The index is the count before the push, so it names the vertex added next. At 16 bits, a
      // mesh can hold 65536 vertices.
      m_mesh.indexes.push_back(static_cast<uint16_t>(m_mesh.vertices.size()));
      m_mesh.vertices.push_back(vertex);
    }
  }

  // Corners in order around the quad; the region is stretched over it (a to b along u).
  void Quad(V3 a, V3 b, V3 c, V3 d, const Region& region, V3 inside) {
    // The triangles share the diagonal a to c. Texture t is 1 along a to b, so that edge shows the
    // bottom of the region.
    Triangle(a, b, c, region.At(0, 1), region.At(1, 1), region.At(1, 0), inside);
    Triangle(a, c, d, region.At(0, 1), region.At(1, 0), region.At(0, 0), inside);
  }

  // An axis-aligned box; each side shows the region, or nothing when skipBottom and it is
  // the bottom.
  void Box(V3 low, V3 high, const Region& sides, const Region& top, bool skipBottom) {
    const V3 inside = (low + high) * 0.5f;
    // Picks a corner by three flags: p(1, 0, 1) is (high.x, low.y, high.z).
    auto p = [&](int x, int y, int z) { return V3{x ? high.x : low.x, y ? high.y : low.y, z ? high.z : low.z}; };
    // The four sides start with their bottom edge, so the region stands upright on each.
    Quad(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1), sides, inside);
    Quad(p(1, 1, 0), p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), sides, inside);
    Quad(p(0, 1, 0), p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), sides, inside);
    Quad(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1), sides, inside);
    Quad(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1), top, inside);
    if (!skipBottom) Quad(p(0, 1, 0), p(1, 1, 0), p(1, 0, 0), p(0, 0, 0), top, inside);
  }

  // Moves the mesh out, so this must be the last call on a builder.
  gsm::Mesh Take() { return std::move(m_mesh); }

 private:
  gsm::Mesh m_mesh;
};

// ---- Deterministic noise ----

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  // Multiplication binds tighter than ^, so each input is spread by its own factor before they are
  // mixed. Negative coordinates convert to unsigned by a defined rule.
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// The low 16 bits of the hash become a value from 0 to 1, both ends included.
float Lattice(int32_t x, int32_t y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise in 0..1, wrapping every period cells so textures tile.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  // % keeps the sign of v in C++, hence the second step: with period 8, -1 gives 7.
  auto wrap = [period](int v) { return ((v % period) + period) % period; };
  // Eases the fraction so that the slope is zero at the cell borders, which would otherwise show
  // as creases: 0.25 becomes about 0.156, 0.5 stays.
  const float sx = fx * fx * (3.0f - 2.0f * fx);
  const float sy = fy * fy * (3.0f - 2.0f * fy);
  const float a = Lattice(wrap(x0), wrap(y0), seed);
  const float b = Lattice(wrap(x0 + 1), wrap(y0), seed);
  const float c = Lattice(wrap(x0), wrap(y0 + 1), seed);
  const float d = Lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
  // Blends along x on the upper and the lower pair of lattice values, then between the two results
  // along y.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Four octaves over a texture of side pixels, starting at cells cells across.
float Fractal(int px, int py, int side, int cells, uint32_t seed) {
  float sum = 0.0f;
  float weight = 0.5f;
  for (int octave = 0; octave < 4; ++octave) {
    // Each octave has twice the cells of the one before: 4 gives 4, 8, 16 and 32. The scale fits
    // exactly period cells into side pixels, so the wrap falls on the texture's edge.
    const int period = cells << octave;
    const float scale = static_cast<float>(period) / static_cast<float>(side);
    sum += weight * ValueNoise(static_cast<float>(px) * scale, static_cast<float>(py) * scale, period, seed + octave);
    weight *= 0.5f;
  }
  // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so this brings the sum back to 0..1.
  return sum / 0.9375f;
}

struct Rgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
// A factor above 1 can lift a channel past 1; Pack clamps it at the end.
Rgb Shade(Rgb c, float f) { return {c.r * f, c.g * f, c.b * f}; }

// Clamps and rounds each channel to 8 bits, 0.5 becoming 128, and packs them as alpha, red, green,
// blue from the top byte down, with alpha full.
uint32_t Pack(Rgb c) {
  auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// A texture whose pixel at (x, y) the painter gives, in 0..1 texture coordinates too.
Texture Paint(const std::function<Rgb(int x, int y, float u, float v)>& painter) {
  Texture texture;
  texture.width = texture.height = kTextureSide;
  texture.pixels.reserve(kTextureSide * kTextureSide);
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      // Takes the pixel's centre: x = 63 gives about 0.496 and x = 64 about 0.504, so a test
      // against 0.5 splits the texture evenly.
      const float u = (static_cast<float>(x) + 0.5f) / kTextureSide;
      const float v = (static_cast<float>(y) + 0.5f) / kTextureSide;
      texture.pixels.push_back(Pack(painter(x, y, u, v)));
    }
  }
  return texture;
}

// ---- Footprints ----

std::vector<uint8_t> EllipseMask(int side, float rx, float ry, uint8_t value) {
  std::vector<uint8_t> mask(static_cast<std::size_t>(side * side), 0);
  // For an even side the centre lies between two cells, 5.5 for a side of 12, which keeps the mask
  // symmetrical.
  const float centre = static_cast<float>(side - 1) * 0.5f;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float dx = (static_cast<float>(x) - centre) / rx;
      const float dy = (static_cast<float>(y) - centre) / ry;
      // A cell counts by its centre. For side 4 with radii 2 and 1.5, the outer rows have dy = 1
      // and dx of at least 0.25, so they stay clear and the two middle rows are filled.
      if (dx * dx + dy * dy <= 1.0f) mask[static_cast<std::size_t>(y * side + x)] = value;
    }
  }
  return mask;
}

constexpr uint8_t kBlocking = 255;
constexpr uint8_t kPassage = 60;

// ---- The rock ----

V3 RockPoint(V3 direction) {
  const V3 d = Normalised(direction);
  // The noise depends on the direction alone, so a corner shared by several faces moves to the
  // same place in each and the surface stays closed.
  const float bump = ValueNoise(d.x * 2.5f + 7.0f, d.y * 2.5f + d.z * 1.7f + 3.0f, 64, 11) - 0.5f;
  // bump lies in -0.5..0.5, so the radius runs from 0.775 to 1.225.
  const float radius = 1.0f + 0.45f * bump;
  // The ball is stretched along x, flattened in z and raised by 0.35, which leaves its underside
  // below z = 0.
  return {d.x * radius * 1.25f, d.y * radius * 0.95f, d.z * radius * 0.75f + 0.35f};
}

gsm::Mesh RockMesh() {
  MeshBuilder builder("rock.bmp");
  // An octahedron split twice into a rough ball, every corner pushed in or out by noise.
  const V3 corners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<std::array<V3, 3>> faces;
  // One corner from each opposite pair makes a face: 2 * 2 * 2 = 8. Their winding is mixed, which
  // Triangle settles later.
  for (int sx : {0, 1}) {
    for (int sy : {2, 3}) {
      for (int sz : {4, 5}) faces.push_back({corners[sx], corners[sy], corners[sz]});
    }
  }
  // Each pass makes four faces of one: 8, 32, then 128, or 384 vertices in the finished mesh.
  for (int level = 0; level < 2; ++level) {
    std::vector<std::array<V3, 3>> finer;
    for (const auto& f : faces) {
      // Normalising pushes the middle of the edge out to the unit sphere. The sum is the same in
      // either order, so both faces at an edge get the same point.
      const V3 ab = Normalised(f[0] + f[1]);
      const V3 bc = Normalised(f[1] + f[2]);
      const V3 ca = Normalised(f[2] + f[0]);
      finer.push_back({f[0], ab, ca});
      finer.push_back({ab, f[1], bc});
      finer.push_back({ca, bc, f[2]});
      finer.push_back({ab, bc, ca});
    }
    faces = std::move(finer);
  }
  // A slanted projection that can leave 0..1, so it counts on a repeating texture; the rock's
  // noise wraps at the edges to suit.
  auto uv = [](V3 p) { return UV{(p.x + p.z) * 0.4f + 0.5f, (p.y - p.z) * 0.4f + 0.5f}; };
  for (const auto& f : faces) {
    const V3 a = RockPoint(f[0]);
    const V3 b = RockPoint(f[1]);
    const V3 c = RockPoint(f[2]);
    builder.Triangle(a, b, c, uv(a), uv(b), uv(c), V3{0.0f, 0.0f, 0.35f});
  }
  return builder.Take();
}

Texture RockTexture() {
  return Paint([](int x, int y, float, float) {
    const float n = Fractal(x, y, kTextureSide, 4, 101);
    const float grain = Fractal(x, y, kTextureSide, 32, 102);
    const float lichen = Fractal(x, y, kTextureSide, 8, 103);
    Rgb c = Mix(Rgb{0.36f, 0.34f, 0.31f}, Rgb{0.66f, 0.63f, 0.58f}, n);
    // Grain of 0..1 makes a factor of 0.8 to 1.2, around the unchanged colour.
    c = Shade(c, 0.8f + 0.4f * grain);
    // Dark cracks where the noise crosses its middle.
    const float crack = std::fabs(Fractal(x, y, kTextureSide, 6, 104) - 0.5f);
    if (crack < 0.02f) c = Shade(c, 0.45f);
    // The blend starts at nothing at 0.68 and is full at about 0.85, so the patches have soft
    // edges.
    if (lichen > 0.68f) c = Mix(c, Rgb{0.45f, 0.55f, 0.22f}, std::min(1.0f, (lichen - 0.68f) * 6.0f));
    return c;
  });
}

// ---- The tree ----

const Region kBark{0.0f, 0.0f, 0.5f, 1.0f};
// Bark and leaves meet at u = 0.5, the same line at which TreeTexture changes its painting.
const Region kLeaves{0.5f, 0.0f, 1.0f, 1.0f};

gsm::Mesh TreeMesh() {
  MeshBuilder builder("tree.bmp");
  constexpr int kTrunkSides = 8;
  constexpr float kTrunkRadius = 0.16f;
  constexpr float kTrunkHeight = 1.3f;
  for (int i = 0; i < kTrunkSides; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / kTrunkSides;
    const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kTrunkSides;
    const V3 b0{kTrunkRadius * std::cos(a0), kTrunkRadius * std::sin(a0), 0.0f};
    const V3 b1{kTrunkRadius * std::cos(a1), kTrunkRadius * std::sin(a1), 0.0f};
    // The trunk narrows to 0.7 of its radius, from 0.16 to 0.112.
    const V3 t0{b0.x * 0.7f, b0.y * 0.7f, kTrunkHeight};
    const V3 t1{b1.x * 0.7f, b1.y * 0.7f, kTrunkHeight};
    // Each side shows an eighth of the bark half, so the bark goes round once: side 1 takes u
    // 0.0625 to 0.125.
    const Region strip{kBark.u0 + 0.5f * static_cast<float>(i) / kTrunkSides, 0.0f,
                       kBark.u0 + 0.5f * static_cast<float>(i + 1) / kTrunkSides, 1.0f};
    builder.Quad(b0, b1, t1, t0, strip, V3{0.0f, 0.0f, kTrunkHeight * 0.5f});
  }
  // Three cones of foliage, each with its underside.
  struct Cone {
    float base;
    float height;
    float radius;
  };
  constexpr int kConeSides = 12;
  // The cones span z 0.7 to 2.1, 1.35 to 2.6 and 1.95 to 3.1. They overlap, and the trunk's open
  // top at 1.3 ends inside the first.
  for (const Cone& cone : {Cone{0.7f, 1.4f, 1.05f}, Cone{1.35f, 1.25f, 0.85f}, Cone{1.95f, 1.15f, 0.6f}}) {
    const V3 apex{0.0f, 0.0f, cone.base + cone.height};
    const V3 centre{0.0f, 0.0f, cone.base};
    const V3 inside{0.0f, 0.0f, cone.base + cone.height * 0.25f};
    for (int i = 0; i < kConeSides; ++i) {
      const float a0 = 2.0f * kPi * static_cast<float>(i) / kConeSides;
      const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kConeSides;
      // A ragged rim: every other corner hangs lower.
      const float droop0 = (i % 2) ? 0.12f : 0.0f;
      // Uses i + 1 without wrapping, so the rim closes only with an even number of sides: at i =
      // 11 this is 0, as droop0 is at i = 0.
      const float droop1 = ((i + 1) % 2) ? 0.12f : 0.0f;
      const V3 r0{cone.radius * std::cos(a0), cone.radius * std::sin(a0), cone.base - droop0};
      const V3 r1{cone.radius * std::cos(a1), cone.radius * std::sin(a1), cone.base - droop1};
      const float s0 = static_cast<float>(i) / kConeSides;
      const float s1 = static_cast<float>(i + 1) / kConeSides;
      builder.Triangle(r0, r1, apex, kLeaves.At(s0, 1.0f), kLeaves.At(s1, 1.0f), kLeaves.At(0.5f * (s0 + s1), 0.0f),
                       inside);
      // The inner point for the underside lies above it, so these faces look down.
      builder.Triangle(r0, centre, r1, kLeaves.At(s0, 0.9f), kLeaves.At(0.5f, 0.7f), kLeaves.At(s1, 0.9f),
                       V3{0.0f, 0.0f, cone.base + 0.3f});
    }
  }
  return builder.Take();
}

Texture TreeTexture() {
  return Paint([](int x, int y, float u, float) {
    // The left half is the bark. Its furrow noise takes x times 4 and y halved on a side of 512,
    // which makes 8 cells across the texture but only one down, so the streaks run along the
    // trunk.
    if (u < 0.5f) {
      // Bark: dark vertical furrows on brown.
      const float furrow = Fractal(x * 4, y / 2, kTextureSide * 4, 8, 201);
      const float n = Fractal(x, y, kTextureSide, 16, 202);
      Rgb c = Mix(Rgb{0.27f, 0.17f, 0.09f}, Rgb{0.50f, 0.34f, 0.19f}, n);
      if (furrow < 0.4f) c = Shade(c, 0.55f);
      return c;
    }
    // Needles: greens in clumps with light tips.
    const float clump = Fractal(x, y, kTextureSide, 8, 203);
    const float fine = Fractal(x, y, kTextureSide, 64, 204);
    Rgb c = Mix(Rgb{0.06f, 0.24f, 0.07f}, Rgb{0.22f, 0.52f, 0.16f}, clump);
    // The factor runs from 0.75 to 1.25, so the finest noise both darkens and lightens.
    c = Shade(c, 0.75f + 0.5f * fine);
    if (fine > 0.8f) c = Mix(c, Rgb{0.55f, 0.72f, 0.30f}, 0.6f);
    return c;
  });
}

// ---- The house ----

const Region kWall{0.0f, 0.0f, 0.5f, 0.5f};
// These rectangles and the branches of HouseTexture describe one layout and must change together.
// The part with u 0.25 to 0.5 and v above 0.75 is in no region and is painted as stone.
const Region kRoof{0.5f, 0.0f, 1.0f, 0.5f};
const Region kDoor{0.0f, 0.5f, 0.25f, 1.0f};
const Region kWindow{0.25f, 0.5f, 0.5f, 0.75f};
const Region kStone{0.5f, 0.5f, 1.0f, 1.0f};

constexpr float kHouseX = 1.5f;
constexpr float kHouseY = 1.0f;
constexpr float kWallTop = 1.6f;
constexpr float kRidge = 2.7f;

gsm::Mesh HouseMesh() {
  MeshBuilder builder("house.bmp");
  builder.Box(V3{-kHouseX, -kHouseY, 0.0f}, V3{kHouseX, kHouseY, kWallTop}, kWall, kWall, true);
  // Gables under the roof.
  for (float x : {-kHouseX, kHouseX}) {
    // The gable continues the wall's picture with its upper part. The inner point lies between the
    // two gables, so one corner order serves both ends.
    builder.Triangle(V3{x, -kHouseY, kWallTop}, V3{x, kHouseY, kWallTop}, V3{x, 0.0f, kRidge}, kWall.At(0, 0.4f),
                     kWall.At(1, 0.4f), kWall.At(0.5f, 0.0f), V3{0.0f, 0.0f, kWallTop});
  }
  // Two roof planes overhanging the walls, each a thin slab so that it shows from below too.
  constexpr float kEaveX = kHouseX + 0.2f;
  constexpr float kEaveY = kHouseY + 0.3f;
  // The roof falls from 2.8 at the ridge to 1.45 at y = 1.3, so over the wall at y = 1 it is at
  // about 1.76, clear of the wall top at 1.6.
  constexpr float kEaveZ = kWallTop - 0.15f;
  const V3 roofInside{0.0f, 0.0f, kWallTop};
  for (float side : {-1.0f, 1.0f}) {
    const V3 e0{-kEaveX, side * kEaveY, kEaveZ};
    const V3 e1{kEaveX, side * kEaveY, kEaveZ};
    const V3 r1{kEaveX, 0.0f, kRidge + 0.1f};
    const V3 r0{-kEaveX, 0.0f, kRidge + 0.1f};
    builder.Quad(e0, e1, r1, r0, kRoof, roofInside);
    // An inner point above the roof turns the second quad downwards. That quad meets the first at
    // the eaves and lies 0.08 under it at the ridge, at 2.72, still above the gable's tip at 2.7.
    const V3 below{0.0f, 0.0f, kRidge + 1.0f};
    builder.Quad(e0, e1, r1 - V3{0, 0, 0.08f}, r0 - V3{0, 0, 0.08f}, kRoof, below);
  }
  // Door and windows on the front (+y) wall and windows on the back, just outside the wall.
  constexpr float kFront = kHouseY + 0.01f;
  const V3 centre{0.0f, 0.0f, kWallTop * 0.5f};
  builder.Quad(V3{-0.3f, kFront, 0.0f}, V3{0.3f, kFront, 0.0f}, V3{0.3f, kFront, 1.05f}, V3{-0.3f, kFront, 1.05f}, kDoor,
               centre);
  for (float y : {kFront, -kFront}) {
    for (float x : {-0.95f, 0.95f}) {
      // The same corner order is used for both walls; Triangle turns the back ones round by the
      // centre point.
      builder.Quad(V3{x - 0.28f, y, 0.65f}, V3{x + 0.28f, y, 0.65f}, V3{x + 0.28f, y, 1.2f}, V3{x - 0.28f, y, 1.2f},
                   kWindow, centre);
    }
  }
  // A stone chimney through the back roof plane.
  builder.Box(V3{0.7f, -0.75f, 1.9f}, V3{1.1f, -0.35f, 3.2f}, kStone, kStone, true);
  return builder.Take();
}

Texture HouseTexture() {
  return Paint([](int x, int y, float u, float v) {
    const float n = Fractal(x, y, kTextureSide, 16, 301);
    if (v < 0.5f && u < 0.5f) {
      // Plaster between dark timber beams.
      const float lu = u * 2.0f;
      // lu and lv run from 0 to 1 over the wall region, lv downwards from the top.
      const float lv = v * 2.0f;
      // Uprights at both ends and in the middle, crossbeams at the top, at the bottom and just
      // above half height.
      const bool beam = lu < 0.06f || lu > 0.94f || std::fabs(lu - 0.5f) < 0.03f || lv > 0.92f || lv < 0.05f ||
                        std::fabs(lv - 0.45f) < 0.03f;
      if (beam) return Shade(Rgb{0.30f, 0.19f, 0.11f}, 0.8f + 0.4f * n);
      return Shade(Rgb{0.90f, 0.84f, 0.68f}, 0.85f + 0.2f * n);
    }
    if (v < 0.5f) {
      // Rows of red tiles, staggered, darker at each row's lower edge.
      const float row = v * 2.0f * 8.0f;
      const float inRow = row - std::floor(row);
      // Eight tiles across the region, with odd rows moved by half a tile so that the joints do
      // not line up.
      const float column = (u - 0.5f) * 2.0f * 8.0f + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
      const float inColumn = column - std::floor(column);
      Rgb c = Mix(Rgb{0.52f, 0.14f, 0.08f}, Rgb{0.75f, 0.28f, 0.15f}, n);
      // Falls from 1.05 at a row's top to 0.6 at its lower edge, which makes each row seem to
      // overlap the next.
      c = Shade(c, 1.05f - 0.45f * inRow);
      if (inColumn < 0.06f) c = Shade(c, 0.6f);
      return c;
    }
    if (u < 0.25f) {
      // Door planks with two iron hinges.
      const float plank = (u * 4.0f) * 5.0f;
      // Dividing x and the side by 4 stretches the noise along x to four times its extent along y.
      Rgb c = Shade(Rgb{0.40f, 0.24f, 0.12f}, 0.8f + 0.35f * Fractal(x / 4, y, kTextureSide / 4, 8, 302));
      if (plank - std::floor(plank) < 0.1f) c = Shade(c, 0.5f);
      const float lv = (v - 0.5f) * 2.0f;
      if (std::fabs(lv - 0.25f) < 0.03f || std::fabs(lv - 0.75f) < 0.03f) c = Rgb{0.2f, 0.2f, 0.22f};
      return c;
    }
    if (u < 0.5f && v < 0.75f) {
      // A window: four panes of blue glass in a wooden frame.
      const float lu = (u - 0.25f) * 4.0f;
      const float lv = (v - 0.5f) * 4.0f;
      const bool frame = lu < 0.1f || lu > 0.9f || lv < 0.1f || lv > 0.9f || std::fabs(lu - 0.5f) < 0.05f ||
                         std::fabs(lv - 0.5f) < 0.05f;
      if (frame) return Rgb{0.35f, 0.22f, 0.12f};
      // The glass is lightest near the top left: at lu = lv = 0.2 the blend is 0.7. The floor of 0
      // stops it from going past the darker blue.
      return Mix(Rgb{0.20f, 0.35f, 0.55f}, Rgb{0.65f, 0.80f, 0.95f}, std::max(0.0f, 1.0f - lu - lv * 0.5f));
    }
    // Grey stone blocks in mortar.
    const float row = v * 16.0f;
    // The stone quarter holds four blocks across and eight rows, with odd rows moved by half a
    // block.
    const float column = u * 8.0f + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
    const bool mortar = row - std::floor(row) < 0.12f || column - std::floor(column) < 0.08f;
    if (mortar) return Rgb{0.62f, 0.60f, 0.55f};
    return Shade(Rgb{0.45f, 0.44f, 0.42f}, 0.75f + 0.5f * n);
  });
}

// Adds a twelve-face collision block and two load points to the drawn house. TaggedChunks leaves
// the block out below version 3 and the points below version 2, so the house needs the Tagged3
// form.
gsm::Mesh HouseWithExtras() {
  gsm::Mesh mesh = HouseMesh();
  // The collision mesh is the block of walls and roof.
  for (int i = 0; i < 8; ++i) {
    gsm::Vertex corner;
    // The corners are numbered as in gsm::Cube, so the same index list closes this block.
    corner.position[0] = (i & 1) ? kHouseX : -kHouseX;
    corner.position[1] = (i & 2) ? kHouseY : -kHouseY;
    corner.position[2] = (i & 4) ? kRidge : 0.0f;
    mesh.collisionVertices.push_back(corner);
  }
  mesh.collisionIndexes = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  // The top of the chimney (smoke) and the doorstep.
  mesh.loadPoints = {gsm::LoadPoint{{0.9f, -0.55f, 3.25f}}, gsm::LoadPoint{{0.0f, kHouseY + 0.4f, 0.0f}}};
  return mesh;
}

// ---- The chest ----

const Region kPlanks{0.0f, 0.0f, 1.0f, 0.75f};
// The chest is built in metres; the world counts ten units to the metre.
constexpr float kChestUnitsPerMetre = 10.0f;
// The strip under the planks holds the lock in its left quarter; ChestTexture paints planks in the
// rest of it.
const Region kLock{0.0f, 0.75f, 0.25f, 1.0f};

// The chest is 1 wide and 0.68 deep about the origin, and its lid rises to 0.42 + 0.238 = 0.658.
gsm::Mesh ChestMesh() {
  MeshBuilder builder("chest.bmp");
  constexpr float kX = 0.5f;
  constexpr float kY = 0.34f;
  constexpr float kBody = 0.42f;
  builder.Box(V3{-kX, -kY, 0.0f}, V3{kX, kY, kBody}, kPlanks, kPlanks, false);
  // A rounded lid: half a cylinder along x, with flat ends.
  constexpr int kSegments = 6;
  const V3 axis{0.0f, 0.0f, kBody};
  for (int i = 0; i < kSegments; ++i) {
    // The angle goes from the front edge (+y) over the top to the back, 30 degrees for each
    // segment.
    const float a0 = kPi * static_cast<float>(i) / kSegments;
    const float a1 = kPi * static_cast<float>(i + 1) / kSegments;
    const float y0 = kY * std::cos(a0);
    const float y1 = kY * std::cos(a1);
    const float z0 = kBody + kY * 0.7f * std::sin(a0);
    const float z1 = kBody + kY * 0.7f * std::sin(a1);
    // The bands share the planks' height among them: segment 1 takes v 0.125 to 0.25.
    const Region band{0.0f, 0.75f * static_cast<float>(i) / kSegments, 1.0f, 0.75f * static_cast<float>(i + 1) / kSegments};
    builder.Quad(V3{-kX, y0, z0}, V3{kX, y0, z0}, V3{kX, y1, z1}, V3{-kX, y1, z1}, band, axis);
    for (float x : {-kX, kX}) {
      // Each end is a fan around the lid's axis, with texture coordinates that follow the same
      // half circle.
      builder.Triangle(V3{x, 0.0f, kBody}, V3{x, y0, z0}, V3{x, y1, z1}, kPlanks.At(0.5f, 0.75f),
                       kPlanks.At(0.5f + 0.5f * std::cos(a0), 0.75f - 0.5f * std::sin(a0)),
                       kPlanks.At(0.5f + 0.5f * std::cos(a1), 0.75f - 0.5f * std::sin(a1)), V3{0.0f, 0.0f, kBody + 0.1f});
    }
  }
  // The lock plate on the front.
  constexpr float kFront = kY + 0.01f;
  builder.Quad(V3{-0.08f, kFront, 0.28f}, V3{0.08f, kFront, 0.28f}, V3{0.08f, kFront, 0.48f}, V3{-0.08f, kFront, 0.48f},
               kLock, V3{0.0f, 0.0f, 0.3f});
  return builder.Take();
}

Texture ChestTexture() {
  return Paint([](int x, int y, float u, float v) {
    if (v >= 0.75f && u < 0.25f) {
      // A brass lock plate with a keyhole.
      const float lu = u * 4.0f - 0.5f;
      const float lv = (v - 0.75f) * 4.0f - 0.5f;
      // The keyhole is a circle of radius 0.1 a little above the middle, with a slot from its
      // centre down to 0.25; lv grows downwards.
      if (lu * lu + (lv + 0.1f) * (lv + 0.1f) < 0.01f || (std::fabs(lu) < 0.04f && lv > -0.1f && lv < 0.25f)) {
        return Rgb{0.08f, 0.06f, 0.04f};
      }
      return Shade(Rgb{0.85f, 0.66f, 0.22f}, 0.8f + 0.3f * Fractal(x, y, kTextureSide, 32, 401));
    }
    // Horizontal planks of warm wood with grain, crossed by two iron bands with rivets.
    const float plank = v * 8.0f;
    // x / 8 gives 4 cells across the texture and y * 2 about 64 down it, so the grain runs along
    // the planks.
    const float grain = Fractal(x / 8, y * 2, kTextureSide / 8, 4, 402);
    Rgb c = Mix(Rgb{0.42f, 0.23f, 0.10f}, Rgb{0.66f, 0.42f, 0.20f}, grain);
    if (plank - std::floor(plank) < 0.08f) c = Shade(c, 0.45f);
    for (float band : {0.2f, 0.8f}) {
      const float d = std::fabs(u - band);
      // The bands cover u 0.15 to 0.25 and 0.75 to 0.85 and replace the wood colour, seams
      // included.
      if (d < 0.05f) {
        c = Shade(Rgb{0.32f, 0.32f, 0.35f}, 0.8f + 0.3f * Fractal(x, y, kTextureSide, 32, 403));
        // Measured from the plank's middle, which puts one rivet on a band for each plank.
        const float rivet = plank - std::floor(plank) - 0.5f;
        if (d < 0.02f && std::fabs(rivet) < 0.12f) c = Rgb{0.62f, 0.62f, 0.66f};
      }
    }
    return c;
  });
}

// Old exporters wrote normals pointing inwards; a plain version-2 file keeps them so.
// The mesh grown by factor about its origin, its load points and collision mesh with it.
gsm::Mesh Grown(gsm::Mesh mesh, float factor) {
  auto grow = [factor](float* xyz) {
    for (int i = 0; i < 3; ++i) xyz[i] *= factor;
  };
  // Normals are left alone, as one factor for all three axes keeps directions.
  for (gsm::Vertex& vertex : mesh.vertices) grow(vertex.position);
  for (gsm::LoadPoint& point : mesh.loadPoints) grow(point.position);
  for (gsm::Vertex& vertex : mesh.collisionVertices) grow(vertex.position);
  return mesh;
}

// Flips the normals only; the indexes, and with them the winding, stay as they were.
gsm::Mesh Inverted(gsm::Mesh mesh) {
  for (gsm::Vertex& vertex : mesh.vertices) {
    for (float& component : vertex.normal) component = -component;
  }
  return mesh;
}

void PutU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The low half goes first: 0x12345678 is written as 78 56 34 12.
void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

std::vector<SampleModel> SampleModels() {
  std::vector<SampleModel> models;
  {
    SampleModel rock;
    rock.id = "Rock";
    rock.fileStem = "rock";
    rock.form = GsmForm::Tagged2;
    rock.mesh = RockMesh();
    rock.texture = RockTexture();
    rock.footprintSide = 12;
    rock.footprint = EllipseMask(12, 5.5f, 4.5f, kBlocking);
    models.push_back(std::move(rock));
  }
  {
    SampleModel tree;
    tree.id = "Tree";
    tree.fileStem = "tree";
    tree.form = GsmForm::Tagged1;
    tree.mesh = TreeMesh();
    tree.texture = TreeTexture();
    tree.footprintSide = 8;
    // Only the four middle cells lie within this radius, so the trunk blocks and the foliage does
    // not.
    tree.footprint = EllipseMask(8, 1.5f, 1.5f, kBlocking);
    tree.windwavy = 1;
    models.push_back(std::move(tree));
  }
  {
    SampleModel house;
    house.id = "House";
    house.fileStem = "house";
    house.form = GsmForm::Tagged3;
    house.mesh = HouseWithExtras();
    house.texture = HouseTexture();
    house.footprintSide = 16;
    // The whole square is filled first, because the passage then overwrites cells 6 to 9 of the
    // last row.
    house.footprint.assign(16 * 16, kBlocking);
    // The doorstep is a passage in front of the blocked walls.
    for (int x = 6; x < 10; ++x) house.footprint[static_cast<std::size_t>(15 * 16 + x)] = kPassage;
    models.push_back(std::move(house));
  }
  {
    SampleModel chest;
    chest.id = "Chest";
    chest.fileStem = "chest";
    chest.form = GsmForm::Tagged2;
    // Grown after building, so the chest is 10 units wide.
    chest.mesh = Grown(ChestMesh(), kChestUnitsPerMetre);
    chest.texture = ChestTexture();
    chest.footprintSide = 4;
    chest.footprint = EllipseMask(4, 2.0f, 1.5f, kBlocking);
    chest.shadow = 0;
    models.push_back(std::move(chest));
  }
  return models;
}

SampleModel LegacyChest() {
  SampleModel chest;
  chest.id = "LegacyChest";
  chest.fileStem = "legacy_chest";
  chest.form = GsmForm::Plain2;
  // The mesh stays at the size ChestMesh gives it, with normals pointing inwards.
  chest.mesh = Inverted(ChestMesh());
  chest.texture = ChestTexture();
  chest.footprintSide = 4;
  chest.footprint = EllipseMask(4, 2.0f, 1.5f, kBlocking);
  chest.shadow = 0;
  return chest;
}

std::string BmpFile(const Texture& texture) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16, a width
  // of 128 takes 384 with no padding.
  const uint32_t rowBytes = (static_cast<uint32_t>(texture.width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(texture.height);
  std::string out = "BM";
  // 54 is the 14-byte file header and the 40-byte info header; the pixels start right after them.
  PutU32(out, 54 + imageBytes);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(texture.width));
  // A positive height means that the rows are stored from the bottom up, so the loop below starts
  // at the last one.
  PutU32(out, static_cast<uint32_t>(texture.height));
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);
  PutU32(out, imageBytes);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (int y = texture.height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < texture.width; ++x) {
      const uint32_t pixel = texture.pixels[static_cast<std::size_t>(y * texture.width + x)];
      // BMP wants blue, green, red, which are the pixel's bytes from the lowest up. Alpha is
      // dropped.
      row.push_back(static_cast<char>(pixel & 0xFF));
      row.push_back(static_cast<char>((pixel >> 8) & 0xFF));
      row.push_back(static_cast<char>((pixel >> 16) & 0xFF));
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  return out;
}

bool WriteGsm(const SampleModel& model, const std::string& path) {
  // In the tagged forms the version is passed twice and must agree: once to choose the chunks and
  // fill the header, once for the file itself.
  switch (model.form) {
    case GsmForm::Tagged1:
      return gsm::WriteTagged(path, gsm::TaggedChunks(model.mesh, 1), 1);
    case GsmForm::Tagged2:
      return gsm::WriteTagged(path, gsm::TaggedChunks(model.mesh, 2), 2);
    case GsmForm::Tagged3:
      return gsm::WriteTagged(path, gsm::TaggedChunks(model.mesh, 3), 3);
    case GsmForm::Plain2:
      // A plain file is one finished string, so it does not go through TaggedFile. It has no place
      // for load points or a collision mesh.
      return toolfiles::WriteFileReplacing(path, gsm::PlainBytes(model.mesh, 2));
    case GsmForm::Plain3:
      return toolfiles::WriteFileReplacing(path, gsm::PlainBytes(model.mesh, 3));
  }
  // Reached only for a value that is none of the forms.
  return false;
}

std::string StaticModelsXml(const std::vector<SampleModel>& models, const std::string& modelFolder) {
  std::string out = "<?xml version=\"1.0\" ?>\n<StaticModels>\n";
  for (const SampleModel& model : models) {
    char line[512];
    // The element must fit into 511 characters, as snprintf cuts off the rest. Names go in without
    // escaping, so they must not contain quotes or other XML markup characters.
    std::snprintf(line, sizeof(line),
                  "  <model id=\"%s\" file=\"%s\\%s.gsm\" shadow=\"%d\" windwavy=\"%d\" trans=\"1\" twosided=\"0\" "
                  "tessellate=\"0\" trackland=\"0\"/>\n",
                  model.id.c_str(), modelFolder.c_str(), model.fileStem.c_str(), model.shadow, model.windwavy);
    out += line;
  }
  return out + "</StaticModels>\n";
}

}  // namespace samples
