// The texture coordinates of tiles in their rotations and in the mask atlas.

#include <gtest/gtest.h>

#include "engine/scene/Landscape.h"

namespace {

TEST(TexCoords, TheCornerVertexTurnsWithTheRotation) {
  Landscape land;
  land.BuildTexCoordTables();
  const float expected[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  for (int r = 0; r < 4; ++r) {
    // Vertex (4, 0): column 4 of row 0.
    EXPECT_FLOAT_EQ(land.m_rotatedTexCoords[r][0][4][0], expected[r][0]) << r;
    EXPECT_FLOAT_EQ(land.m_rotatedTexCoords[r][0][4][1], expected[r][1]) << r;
  }
}

TEST(TexCoords, AtlasCellsHoldTheShapesOfEachAlphaSet) {
  Landscape land;
  land.BuildTexCoordTables();
  for (int set = 0; set < 8; ++set) {
    EXPECT_FLOAT_EQ(land.m_atlasTexCoords[set][0][0][0][0][0], 0.0031250007f) << set;
    EXPECT_FLOAT_EQ(land.m_atlasTexCoords[set][0][0][0][0][1], 0.0062500015f) << set;
  }
  // Set 1, shape 3: cell 7, the last of the first row.
  EXPECT_FLOAT_EQ(land.m_atlasTexCoords[1][3][0][0][0][0], 0.8781250007f);
  EXPECT_FLOAT_EQ(land.m_atlasTexCoords[1][3][0][0][0][1], 0.0062500015f);
  // Set 2, shape 1: cell 9, second row.
  EXPECT_FLOAT_EQ(land.m_atlasTexCoords[2][1][0][4][4][0], 0.125f + 0.125f * 0.95f + 0.0031250007f);
  EXPECT_FLOAT_EQ(land.m_atlasTexCoords[2][1][0][4][4][1], 0.25f + 0.25f * 0.95f + 0.0062500015f);
}

}  // namespace
