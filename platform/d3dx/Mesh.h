#pragma once
// A triangle mesh with 16-bit indices, kept in memory in the caller's vertex layout: what the
// renderer needs of the helper library's meshes to reorder geometry for the vertex cache and
// to draw it as one triangle strip.

#include <cstdint>
#include <vector>

#include "platform/d3d/D3dTypes.h"

namespace d3dx {

// OptimizeInplace flags, with the helper library's numbers.
enum MeshOptimize : uint32_t {
  MESHOPT_COMPACT = 0x01000000,
  MESHOPT_VERTEXCACHE = 0x04000000,
};

class Mesh {
 public:
  // faces x 3 indices and vertices of the layout fvf names, all zero. ERR_INVALIDCALL for no
  // faces, no vertices, more vertices than 16-bit indices reach, or a layout without a
  // position.
  static d3d::Result CreateFVF(uint32_t faces, uint32_t vertices, uint32_t fvf, Mesh** mesh);

  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  void Release() { delete this; }

  uint32_t GetNumFaces() const { return static_cast<uint32_t>(m_indices.size() / 3); }
  uint32_t GetNumVertices() const { return m_vertexCount; }
  uint32_t GetNumBytesPerVertex() const { return m_stride; }
  uint16_t* Indices() { return m_indices.data(); }
  uint8_t* Vertices() { return m_vertices.data(); }

  // VERTEXCACHE reorders the faces for a vertex cache; COMPACT drops the vertices no face uses
  // and puts the rest in the order the faces first use them. vertexRemap receives, for each
  // vertex now in the mesh, the index it had before. ERR_INVALIDCALL for other flags or an
  // index past the vertices.
  d3d::Result OptimizeInplace(uint32_t flags, std::vector<uint32_t>* vertexRemap);

  // Every face in one strip, the pieces joined by degenerate triangles. Odd triangles of the
  // strip are wound the other way, as strips are drawn, so every face keeps its winding.
  d3d::Result ConvertToSingleStrip(std::vector<uint16_t>& strip) const;

 private:
  Mesh(uint32_t faces, uint32_t vertices, uint32_t stride);
  bool IndicesInRange() const;

  uint32_t m_vertexCount;
  uint32_t m_stride;
  std::vector<uint16_t> m_indices;
  std::vector<uint8_t> m_vertices;
};

}  // namespace d3dx
