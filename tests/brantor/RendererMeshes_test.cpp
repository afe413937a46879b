// Geometry turned into one strip: the strip must draw the same triangles, each wound as
// before, over vertices that are the caller's own, reordered.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "RendererFixture.h"

namespace renderer_test {
namespace {

using Triangle = std::array<uint32_t, 3>;

// The same triangle, wound the same way, always starts at its smallest index.
Triangle Canonical(Triangle t) {
  // Rotating keeps the cyclic order, which is the winding: (4,1,3) becomes (1,3,4), while the
  // flipped (4,3,1) becomes (1,4,3). Sorting the three would make both look alike and hide a
  // flipped triangle.
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

// Strips alternate their winding: odd triangles are read with the first two swapped.
// Triangles with a repeated index join the pieces and draw nothing.
std::vector<Triangle> StripTriangles(const uint16_t* strip, int count) {
  std::vector<Triangle> triangles;
  // A strip of count indices holds count - 2 triangles, so a count below three, the initial -1
  // included, gives an empty list.
  for (int k = 0; k + 2 < count; ++k) {
    Triangle t{strip[k], strip[k + 1], strip[k + 2]};
    // Skipping with continue still advances k, so the winding below follows the position in the
    // strip and not the number of triangles kept.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    // For the strip 0,1,2,3 the triangle at k = 0 is (0,1,2), and the one at k = 1 is read as
    // (2,1,3).
    if (k % 2 == 1) std::swap(t[0], t[1]);
    triangles.push_back(t);
  }
  return triangles;
}

// A grid of n x n squares of two triangles; each vertex's colour is its own index. One vertex
// more than the grid needs is used by no triangle.
struct Grid {
  explicit Grid(int n) {
    const int side = n + 1;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        vertices.push_back(
            {static_cast<float>(x), static_cast<float>(y), 0.0f, static_cast<uint32_t>(vertices.size())});
      }
    }
    // The spare vertex comes last, after the side x side grid, so the indices computed below never
    // reach it: for n = 6 it is vertex 49 of 50.
    vertices.push_back({-1.0f, -1.0f, 0.0f, static_cast<uint32_t>(vertices.size())});
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const auto a = static_cast<uint16_t>(y * side + x);
        const auto b = static_cast<uint16_t>(a + 1);
        const auto c = static_cast<uint16_t>(a + side);
        const auto d = static_cast<uint16_t>(c + 1);
        // Both triangles share the edge b-c and have the same winding. With n = 2 the last square
        // has a = 4, b = 5, c = 7 and d = 8, giving (4,5,7) and (5,8,7).
        indices.insert(indices.end(), {a, b, c, b, d, c});
      }
    }
  }
  int VertexCount() const { return static_cast<int>(vertices.size()); }
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

  std::vector<ColoredVertex> vertices;
  std::vector<uint16_t> indices;
};

// The starting values differ from what a successful call gives, and the null pointers let TearDown
// skip blocks that were not handed out.
struct StripResult {
  int result = -1;
  void* vertices = nullptr;
  int vertexCount = -1;
  int* remap = nullptr;
  uint16_t* strip = nullptr;
  int stripCount = -1;
};

// The outputs live in the fixture so that TearDown frees them even when a failed ASSERT leaves the
// test early. They go back through the kernel's own free function. m_out holds one set of blocks,
// so a test may have at most one successful Optimize; a second would overwrite pointers still to
// be freed.
class RendererMeshes : public RendererTest {
 protected:
  void TearDown() override {
    for (void* block : {m_out.vertices, static_cast<void*>(m_out.remap), static_cast<void*>(m_out.strip)}) {
      if (block) g_Kernel->m_fnFree(block);
    }
    RendererTest::TearDown();
  }
  void Optimize(rend::VertexType type, void* vertices, int vertexCount, uint16_t* indices, int triangleCount) {
    m_out.result = m_renderer->OptimizeGeometryToSingleStrip(type, vertices, vertexCount, indices, triangleCount, 0,
                                                             &m_out.vertices, &m_out.vertexCount, &m_out.remap,
                                                             &m_out.strip, &m_out.stripCount);
  }

  StripResult m_out;
};

// The grid has 49 used vertices and one spare, so 49 must come back. remap gives, for each new
// vertex, the place of the same vertex in the caller's array, and the bytes of the two must match.
TEST_F(RendererMeshes, TheStripDrawsTheSameTrianglesOverTheCallersVertices) {
  ASSERT_TRUE(MakeDevice());
  Grid grid(6);
  Optimize(rend::VT_PC, grid.vertices.data(), grid.VertexCount(), grid.indices.data(), grid.TriangleCount());
  ASSERT_EQ(m_out.result, 1);
  ASSERT_EQ(m_out.vertexCount, grid.VertexCount() - 1);
  const auto* out = static_cast<const ColoredVertex*>(m_out.vertices);
  for (int i = 0; i < m_out.vertexCount; ++i) {
    ASSERT_GE(m_out.remap[i], 0);
    ASSERT_LT(m_out.remap[i], grid.VertexCount());
    EXPECT_EQ(std::memcmp(&out[i], &grid.vertices[static_cast<size_t>(m_out.remap[i])], sizeof(ColoredVertex)), 0);
  }
  std::vector<Triangle> drawn;
  for (Triangle t : StripTriangles(m_out.strip, m_out.stripCount)) {
    for (uint32_t& index : t) {
      // The bound is asserted first because the next line reads out[index].
      ASSERT_LT(index, static_cast<uint32_t>(m_out.vertexCount));
      // The colour of a vertex is its index in the caller's array, so this turns the strip's new
      // numbering back into the caller's and lets both triangle lists be compared directly.
      index = out[index].color;
    }
    drawn.push_back(Canonical(t));
  }
  std::vector<Triangle> given;
  for (size_t i = 0; i < grid.indices.size(); i += 3) {
    given.push_back(Canonical({grid.indices[i], grid.indices[i + 1], grid.indices[i + 2]}));
  }
  // The strip may draw the triangles in another order, so both lists are sorted. Duplicates stay
  // in, so a triangle drawn twice or left out makes the lists differ.
  std::sort(drawn.begin(), drawn.end());
  std::sort(given.begin(), given.end());
  EXPECT_EQ(drawn, given);
}

TEST_F(RendererMeshes, AnIndexPastTheVerticesIsRefused) {
  ASSERT_TRUE(MakeDevice());
  Grid grid(2);
  // Grid(2) has 3 * 3 + 1 = 10 vertices, so 10 is the first index out of range. Entry 7 is the
  // second corner of triangle 2, counted from zero, which turns (1,2,4) into the (1,10,4) of the
  // log. The last number in that message is the vertex count.
  grid.indices[7] = static_cast<uint16_t>(grid.VertexCount());
  Optimize(rend::VT_PC, grid.vertices.data(), grid.VertexCount(), grid.indices.data(), grid.TriangleCount());
  EXPECT_EQ(m_out.result, 0);
  EXPECT_TRUE(
      Logged("ERROR: Incoming mesh have index outta vertices in tri # 2: (1,10,4), while maximum vertex "
             "index is 10"));
  EXPECT_EQ(m_out.remap, nullptr);
  EXPECT_EQ(m_out.strip, nullptr);
  EXPECT_EQ(m_out.vertices, nullptr);
}

// The three indices are distinct and in range, so the vertex type alone is left as the reason for
// the refusal.
TEST_F(RendererMeshes, VerticesWithoutAPositionMakeNoMesh) {
  ASSERT_TRUE(MakeDevice());
  uint32_t colors[3] = {1, 2, 3};
  uint16_t indices[3] = {0, 1, 2};
  Optimize(rend::VT_COLOR, colors, 3, indices, 1);
  EXPECT_EQ(m_out.result, 0);
  EXPECT_TRUE(Logged("ERROR: cannot create mesh, error: D3DERR_INVALIDCALL"));
  EXPECT_EQ(m_out.remap, nullptr);
}

// The first call goes to the renderer directly because Optimize passes the addresses of m_out's
// fields. The two calls after it have their outputs but lack triangles, then vertices.
TEST_F(RendererMeshes, MissingOutputsOrGeometryAreRefused) {
  ASSERT_TRUE(MakeDevice());
  Grid grid(1);
  EXPECT_EQ(m_renderer->OptimizeGeometryToSingleStrip(rend::VT_PC, grid.vertices.data(), grid.VertexCount(),
                                                      grid.indices.data(), grid.TriangleCount(), 0, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr),
            0);
  Optimize(rend::VT_PC, grid.vertices.data(), grid.VertexCount(), grid.indices.data(), 0);
  EXPECT_EQ(m_out.result, 0);
  EXPECT_EQ(m_out.remap, nullptr);
  Optimize(rend::VT_PC, nullptr, grid.VertexCount(), grid.indices.data(), grid.TriangleCount());
  EXPECT_EQ(m_out.result, 0);
  EXPECT_EQ(m_out.remap, nullptr);
}

}  // namespace
}  // namespace renderer_test
