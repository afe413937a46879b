/*
 * Holds a triangle list with 16-bit indices over vertices of a fixed stride, and reorders it or
 * turns it into a strip with meshoptimizer. Creation sets the sizes and leaves the data zeroed for
 * the caller to fill through the raw pointers. As those let any index in, both operations check
 * the indices against the vertex count before they use them. Optimizing replaces the vertex
 * storage and may shrink it, so vertex pointers taken earlier must be fetched again.
 */
#include "platform/d3dx/Mesh.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d/VertexLayout.h"

namespace d3dx {

namespace {

constexpr uint32_t kMaxVertices = 0x10000;
// meshopt_stripify joins pieces with degenerate triangles when asked for this restart value.
constexpr unsigned kJoinWithDegenerates = 0;

std::vector<unsigned> Widened(const std::vector<uint16_t>& indices) { return {indices.begin(), indices.end()}; }

}  // namespace

d3d::Result Mesh::CreateFVF(uint32_t faces, uint32_t vertices, uint32_t fvf, Mesh** mesh) {
  if (!mesh) return d3d::ERR_INVALIDCALL;
  *mesh = nullptr;
  const d3d::VertexLayout layout(fvf);
  if (faces == 0 || vertices == 0 || vertices > kMaxVertices || !layout.HasPosition()) return d3d::ERR_INVALIDCALL;
  *mesh = new Mesh(faces, vertices, layout.Size());
  return d3d::OK;
}

Mesh::Mesh(uint32_t faces, uint32_t vertices, uint32_t stride)
    : m_vertexCount(vertices),
      m_stride(stride),
      m_indices(static_cast<size_t>(faces) * 3),
      m_vertices(static_cast<size_t>(vertices) * stride) {}

bool Mesh::IndicesInRange() const {
  return std::all_of(m_indices.begin(), m_indices.end(), [this](uint16_t i) { return i < m_vertexCount; });
}

d3d::Result Mesh::OptimizeInplace(uint32_t flags, std::vector<uint32_t>* vertexRemap) {
  if ((flags & ~(MESHOPT_COMPACT | MESHOPT_VERTEXCACHE)) != 0 || !IndicesInRange()) return d3d::ERR_INVALIDCALL;
  std::vector<unsigned> indices = Widened(m_indices);
  if (flags & MESHOPT_VERTEXCACHE) {
    // Runs before the compaction, so that the vertices are numbered by first use in the final face
    // order.
    meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(), m_vertexCount);
  }
  // New index of each old vertex; ~0u for a vertex no face uses.
  std::vector<unsigned> newIndex(m_vertexCount);
  uint32_t kept = m_vertexCount;
  if (flags & MESHOPT_COMPACT) {
    kept = static_cast<uint32_t>(
        meshopt_optimizeVertexFetchRemap(newIndex.data(), indices.data(), indices.size(), m_vertexCount));
  } else {
    for (uint32_t v = 0; v < m_vertexCount; ++v) newIndex[v] = v;
  }
  std::vector<uint8_t> vertices(static_cast<size_t>(kept) * m_stride);
  // With COMPACT, four vertices and the one face 3, 1, 2, newIndex becomes ~0u, 1, 2, 0, kept is 3
  // and oldIndex ends as 3, 1, 2.
  std::vector<uint32_t> oldIndex(kept);
  for (uint32_t v = 0; v < m_vertexCount; ++v) {
    if (newIndex[v] == ~0u) continue;
    oldIndex[newIndex[v]] = v;
    std::memcpy(&vertices[static_cast<size_t>(newIndex[v]) * m_stride], &m_vertices[static_cast<size_t>(v) * m_stride],
                m_stride);
  }
  // A vertex named by an index is in use, so ~0u is never looked up here, and new indices stay
  // below kept, which 16 bits can hold.
  for (size_t i = 0; i < indices.size(); ++i) m_indices[i] = static_cast<uint16_t>(newIndex[indices[i]]);
  m_vertices = std::move(vertices);
  m_vertexCount = kept;
  if (vertexRemap) *vertexRemap = std::move(oldIndex);
  return d3d::OK;
}

d3d::Result Mesh::ConvertToSingleStrip(std::vector<uint16_t>& strip) const {
  if (!IndicesInRange()) return d3d::ERR_INVALIDCALL;
  const std::vector<unsigned> indices = Widened(m_indices);
  std::vector<unsigned> joined(meshopt_stripifyBound(indices.size()));
  const size_t count =
      meshopt_stripify(joined.data(), indices.data(), indices.size(), m_vertexCount, kJoinWithDegenerates);
  // Narrowing loses nothing: the strip repeats indices of the mesh and holds no separate restart
  // value.
  strip.assign(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(count));
  return d3d::OK;
}

}  // namespace d3dx
