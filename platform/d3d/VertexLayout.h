#pragma once
// Where each element of a flexible vertex format lies in a vertex, and how it is fed to the
// fixed-function program's inputs.

#include <cstdint>

namespace d3d {

class VertexLayout {
 public:
  // Program inputs: position, normal, diffuse, specular, point size, coordinate sets 0 to 3.
  enum Input { POSITION = 0, NORMAL = 1, DIFFUSE = 2, SPECULAR = 3, POINT_SIZE = 4, TEXCOORD0 = 5 };
  static constexpr int kTexCoordInputs = 4;

  explicit VertexLayout(uint32_t fvf);

  bool HasPosition() const { return m_positionFloats > 0; }
  // Bytes of one vertex as the format describes it.
  uint32_t Size() const { return m_size; }
  // Points the program's inputs into the buffer; inputs the format lacks get their defaults
  // (white diffuse, black specular, no normal).
  void Bind(unsigned buffer, uint32_t stride, uint32_t offset) const;

 private:
  int m_positionFloats = 0;
  int m_normal = -1;
  int m_pointSize = -1;
  int m_diffuse = -1;
  int m_specular = -1;
  int m_texCoordCount = 0;
  int m_texCoord[8] = {};
  int m_texCoordFloats[8] = {};
  uint32_t m_size = 0;
};

}  // namespace d3d
