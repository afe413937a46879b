/*
 * Translates a flexible vertex format code into byte offsets once, in the constructor, so that
 * Bind only has to hand them to OpenGL. The constructor walks the elements in the order they lie
 * in memory, advancing a running offset past the ones present; an offset of -1 marks an absent
 * element, for which Bind sets a constant instead.
 */
#include "platform/d3d/VertexLayout.h"

#include <cstdint>

#include "platform/d3d/D3dTypes.h"
#include "platform/d3d/GlCommon.h"

namespace d3d {

namespace {

// Floats of the position for each position code: xyz, xyzrhw, xyz with 1 to 5 blend weights.
int PositionFloats(uint32_t fvf) {
  switch (fvf & FVF_POSITION_MASK) {
    case FVF_XYZ:
      return 3;
    case FVF_XYZRHW:
      return 4;
    case 0x6:
    case 0x8:
    case 0xA:
    case 0xC:
    case 0xE:
      // Codes rise by two per blend weight: 0xE gives 3 + (0xE - 0x4) / 2 = 8 floats, the position
      // and five weights.
      return 3 + static_cast<int>(((fvf & FVF_POSITION_MASK) - 0x4) / 2);
    default:
      return 0;
  }
}

const void* At(uint32_t offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); }

}  // namespace

VertexLayout::VertexLayout(uint32_t fvf) {
  // Indexed by a set's two-bit size code, which is not in order of size: 0 means two floats and 3
  // means one.
  static const int kSetFloats[] = {2, 3, 4, 1};
  m_positionFloats = PositionFloats(fvf);
  int offset = m_positionFloats * 4;
  if (fvf & FVF_NORMAL) {
    m_normal = offset;
    offset += 12;
  }
  if (fvf & FVF_PSIZE) {
    m_pointSize = offset;
    offset += 4;
  }
  if (fvf & FVF_DIFFUSE) {
    m_diffuse = offset;
    offset += 4;
  }
  if (fvf & FVF_SPECULAR) {
    m_specular = offset;
    offset += 4;
  }
  m_texCoordCount = static_cast<int>((fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT);
  // The offset arrays have eight slots, so the count is cut before the loop writes to them.
  if (m_texCoordCount > 8) m_texCoordCount = 8;
  for (int set = 0; set < m_texCoordCount; ++set) {
    m_texCoord[set] = offset;
    m_texCoordFloats[set] = kSetFloats[(fvf >> (16 + set * 2)) & 3];
    offset += m_texCoordFloats[set] * 4;
  }
  // Position xyz, a normal and one two-float set make 12 + 12 + 8 = 32 bytes.
  m_size = static_cast<uint32_t>(offset);
}

void VertexLayout::Bind(unsigned buffer, uint32_t stride, uint32_t offset) const {
  const GLsizei s = static_cast<GLsizei>(stride);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Blend weights follow x, y, z; only the position itself is read.
  const int positionSize = m_positionFloats == 4 ? 4 : 3;
  glEnableVertexAttribArray(POSITION);
  glVertexAttribPointer(POSITION, positionSize, GL_FLOAT, GL_FALSE, s, At(offset));
  auto feed = [&](int input, int at, GLint size, GLenum type, GLboolean normalized, float d0, float d1, float d2,
                  float d3) {
    if (at < 0) {
      // With its array disabled an input reads the current attribute value, so both calls are
      // needed; an array left enabled by an earlier layout would still be fetched.
      glDisableVertexAttribArray(input);
      glVertexAttrib4f(input, d0, d1, d2, d3);
      return;
    }
    glEnableVertexAttribArray(input);
    glVertexAttribPointer(input, size, type, normalized, s, At(offset + static_cast<uint32_t>(at)));
  };
  feed(NORMAL, m_normal, 3, GL_FLOAT, GL_FALSE, 0.0f, 0.0f, 0.0f, 1.0f);
  // A 0xAARRGGBB word lies in memory as blue, green, red, alpha; GL_BGRA as the size puts the
  // channels back in order and requires normalized bytes.
  feed(DIFFUSE, m_diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 1.0f, 1.0f, 1.0f, 1.0f);
  feed(SPECULAR, m_specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 0.0f, 0.0f, 0.0f, 0.0f);
  feed(POINT_SIZE, m_pointSize, 1, GL_FLOAT, GL_FALSE, 1.0f, 0.0f, 0.0f, 1.0f);
  for (int set = 0; set < kTexCoordInputs; ++set) {
    const bool present = set < m_texCoordCount;
    feed(TEXCOORD0 + set, present ? m_texCoord[set] : -1, present ? m_texCoordFloats[set] : 4, GL_FLOAT, GL_FALSE, 0.0f,
         0.0f, 0.0f, 1.0f);
  }
  CountGl(2 + 2 * (4 + kTexCoordInputs));
}

}  // namespace d3d
