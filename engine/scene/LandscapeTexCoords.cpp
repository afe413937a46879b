// The texture-coordinate tables of the terrain pass: tile textures in four rotations, and the
// mask atlas of 8 columns and 4 rows of cells, where shape 0 reads cell 0 and shape k of alpha
// set s cell 4 s + k. A tile covers the middle 95% of a cell, so that filtering never reaches
// the next cell.
#include "engine/scene/Landscape.h"

namespace {

constexpr float kCellWidth = 0.125f;
constexpr float kCellHeight = 0.25f;
constexpr float kCover = 0.95f;
constexpr float kMarginU = 0.0031250007f;
constexpr float kMarginV = 0.0062500015f;

}  // namespace

void Landscape::BuildTexCoordTables() {
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 5; ++j) {
      for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) / 4.0f;
        const float b = static_cast<float>(j) / 4.0f;
        // (a, b) turned about (0.5, 0.5) by r quarter turns the negative way.
        const float turned[4][2] = {{a, b}, {b, 1.0f - a}, {1.0f - a, 1.0f - b}, {1.0f - b, a}};
        m_rotatedTexCoords[r][j][i][0] = turned[r][0];
        m_rotatedTexCoords[r][j][i][1] = turned[r][1];
      }
    }
  }
  for (int set = 0; set < 8; ++set) {
    for (int shape = 0; shape < 5; ++shape) {
      const int cell = shape == 0 ? 0 : 4 * set + shape;
      const float offsetU = static_cast<float>(cell % 8) * kCellWidth;
      const float offsetV = static_cast<float>(cell / 8) * kCellHeight;
      for (int r = 0; r < 4; ++r) {
        for (int j = 0; j < 5; ++j) {
          for (int i = 0; i < 5; ++i) {
            float* uv = m_atlasTexCoords[set][shape][r][j][i];
            uv[0] = m_rotatedTexCoords[r][j][i][0] * kCellWidth * kCover + kMarginU + offsetU;
            uv[1] = m_rotatedTexCoords[r][j][i][1] * kCellHeight * kCover + kMarginV + offsetV;
          }
        }
      }
    }
  }
}
