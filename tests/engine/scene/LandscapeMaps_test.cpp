// Loading a level's maps: the raw files, their defaults and short files, the level sizes that
// are refused, and the textures and view distance the load makes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/vokLevel.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// Packs each value as two bytes, low byte first, whatever the byte order of the host: 1000 is
// 0x03E8 and becomes E8 03. Sixteen values therefore give 32 bytes, a size the water and camera
// map tests rely on.
std::string Le16(const std::vector<uint16_t>& values) {
  std::string bytes;
  for (uint16_t v : values) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  }
  return bytes;
}

// A level of one scene cell (S = 16, M = 4) in a temporary folder, with every file present.
class Maps : public ::testing::Test {
 protected:
  static constexpr int kS = 16;
  static constexpr int kM = 4;

  // Every file but height.raw is written here, since the tests edit m_heights first and Load()
  // writes it. The sizes follow from the one cell: 16 x 16 colours of four bytes, 4 x 4 two-byte
  // water and camera values, and one name and number pair for each of the 16 tiles.
  void SetUp() override {
    m_level.m_path = m_dir.Path().c_str();
    m_level.m_levelSize = 1;
    m_level.m_heightMap = "height.raw";
    m_level.m_waterMap = "water.raw";
    m_level.m_cameraMap = "camera.raw";
    m_level.m_colorMap = "color.raw";
    m_level.m_tiles = "tiles.txt";
    m_land.SetLevel(&m_level);
    m_heights.assign(kS * kS, 0);
    std::string tiles = m_dir.Path() + " unused";
    for (int k = 0; k < kM * kM; ++k) tiles += " grass.png 0";
    m_dir.Write("tiles.txt", tiles);
    m_dir.Write("color.raw", std::string(kS * kS * 4, '\x10'));
    m_dir.Write("water.raw", Le16(std::vector<uint16_t>(kM * kM, 0)));
    m_dir.Write("camera.raw", Le16(std::vector<uint16_t>(kM * kM, 0)));
  }
  // Overwrites height.raw from m_heights on each call, so a test that needs a malformed height
  // file must write it and call LoadMaps directly.
  int Load() {
    m_dir.Write("height.raw", Le16(m_heights));
    return m_land.LoadMaps();
  }
  // The loaded grid has 17 samples per row, one more than the file, so its stride is kS + 1 while
  // m_heights of the fixture uses kS.
  float H(int x, int y) const { return m_land.m_heights[static_cast<size_t>(x + y * (kS + 1))]; }

  TempDir m_dir;
  FakeRenderer m_renderer;
  vokLevel m_level;
  Landscape m_land{&m_renderer};
  std::vector<uint16_t> m_heights;
};

TEST_F(Maps, HeightsAreStepsOfPointThreeWithTheEdgesRepeated) {
  m_heights[0] = 1000;
  // The largest value shows that heights are read unsigned: 65535 x 0.3 = 19660.5, where a signed
  // reading would give -0.3.
  m_heights[1] = 65535;
  m_heights[kS - 1 + 3 * kS] = 200;        // last column of row 3
  m_heights[4 + (kS - 3) * kS] = 10;       // row S - 3
  m_heights[4 + (kS - 1) * kS] = 999;      // the file's last row is not used
  ASSERT_EQ(Load(), 1);
  EXPECT_FLOAT_EQ(H(0, 0), 300.0f);
  EXPECT_FLOAT_EQ(H(1, 0), 19660.5f);
  // Column 16 is not in the file and repeats column 15: 200 x 0.3 = 60.
  EXPECT_FLOAT_EQ(H(kS, 3), 60.0f);
  // Rows 14, 15 and 16 all take row 13, where 10 x 0.3 = 3. Had the file's row 15 been used, its
  // 999 would show as 299.7.
  for (int y = kS - 2; y <= kS; ++y) EXPECT_FLOAT_EQ(H(4, y), 3.0f) << y;
  // One cell has 5 x 5 fog cells, four per side and one more for the far edge.
  EXPECT_EQ(m_land.m_fogOfWar.size(), 25u);
}

struct SizeCase {
  const char* name;
  int32_t size;
};

class RefusedSizes : public Maps, public ::testing::WithParamInterface<SizeCase> {};

// The height file is present and complete, so the refusal can only come from the size. The empty
// height grid shows that the check precedes the allocation.
TEST_P(RefusedSizes, AreRefusedBeforeAnyFileIsRead) {
  LogCapture log;
  m_level.m_levelSize = GetParam().size;
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(log.Contains("LoadMaps: level size " + std::to_string(GetParam().size) +
                           " is outside 1 to 51 cells: the level is refused"));
  EXPECT_TRUE(m_land.m_heights.empty());
}

// 0 and 52 are the nearest sizes outside the accepted range of 1 to 51, while -3 and 65 lie
// further out.
INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSizes,
                         ::testing::Values(SizeCase{"Zero", 0}, SizeCase{"Negative", -3},
                                           SizeCase{"PastSixteenBitPositions", 52}, SizeCase{"PastTheGrid", 65}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(Maps, ShortFilesAreFilledWithZeros) {
  LogCapture log;
  m_dir.Write("height.raw", Le16({1000, 1000, 1000}));
  m_dir.Write("camera.raw", Le16({7}));
  // Calls LoadMaps directly because Load() would replace the short height file with a full one.
  // The expected sizes are 16 x 16 x 2 = 512 bytes and 4 x 4 x 2 = 32 bytes.
  ASSERT_EQ(m_land.LoadMaps(), 1);
  EXPECT_TRUE(log.Contains("Map file " + m_dir.Path() + "\\height.raw holds 6 of 512 bytes: the rest reads as 0"));
  EXPECT_TRUE(log.Contains("Map file " + m_dir.Path() + "\\camera.raw holds 2 of 32 bytes: the rest reads as 0"));
  // Sample 2 is the last one the six bytes hold, and sample 3 is the first one filled with zero.
  EXPECT_FLOAT_EQ(H(2, 0), 300.0f);
  EXPECT_FLOAT_EQ(H(3, 0), 0.0f);
  EXPECT_EQ(m_land.m_cameraMap[0], 7);
  EXPECT_EQ(m_land.m_cameraMap[1], 0);
}

TEST_F(Maps, MissingMapsTakeTheirDefaults) {
  LogCapture log;
  m_level.m_colorMap = "nocolor.raw";
  m_level.m_waterMap = "nowater.raw";
  m_level.m_cameraMap = "nocamera.raw";
  ASSERT_EQ(Load(), 1);
  const std::string folder = m_dir.Path() + "\\";
  EXPECT_TRUE(log.Contains("Cannot read colormap: " + folder + "nocolor.rawusing default values"));
  EXPECT_TRUE(log.Contains("Cannot open watermap: " + folder + "nowater.raw using empty waterfield"));
  EXPECT_TRUE(log.Contains("Cannot open cameramap: " + folder + "nocamera.raw using empty camera field"));
  EXPECT_EQ(m_land.m_colorMap[5], 0xFF7F7F7Fu);
  // The default water map still has one entry per tile, so it can be indexed like a loaded one.
  EXPECT_EQ(m_land.m_waterMap.size(), 16u);
}

// Unlike the colour, water and camera maps, the height field has no default, so its absence ends
// the load with 0.
TEST_F(Maps, AMissingHeightFieldFailsTheLoad) {
  LogCapture log;
  m_level.m_heightMap = "none.raw";
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(log.Contains("Cannot read heightfield: " + m_dir.Path() + "\\none.raw"));
}

// With 17 bytes instead of 32 the file is taken as one byte per tile. A flooded tile stores the
// water level in height steps, 30 / 0.3 = 100. The byte 0x01 leaves tile 6 dry, so a nonzero byte
// alone is not enough to flood a tile.
TEST_F(Maps, AWaterByteMaskFloodsItsTilesAtTheWaterLevel) {
  std::string mask(kM * kM, '\0');
  mask[0] = '\xFF';
  mask[5] = '\xFF';
  mask[6] = '\x01';
  // One byte too many: not the size of the 16-bit form.
  m_dir.Write("water.raw", mask + "x");
  m_level.m_waterLevel = 30.0f;
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(m_land.m_waterMap[0], 100);
  EXPECT_EQ(m_land.m_waterMap[5], 100);
  EXPECT_EQ(m_land.m_waterMap[6], 0);
  EXPECT_FLOAT_EQ(m_level.m_waterLevel, 30.0f);
  EXPECT_TRUE(m_land.CellHasWater(0, 0));
}

// Every tile is marked here, so only the level can keep them dry. Converting a NaN to an integer
// is undefined in C++, which is why the level must be tested before it is turned into steps.
TEST_F(Maps, AWaterByteMaskWithAWaterLevelThatIsNotANumberFloodsNothing) {
  std::string mask(kM * kM, '\xFF');
  m_dir.Write("water.raw", mask);
  m_level.m_waterLevel = std::nanf("");
  ASSERT_EQ(Load(), 1);
  for (int16_t water : m_land.m_waterMap) EXPECT_EQ(water, 0);
}

TEST_F(Maps, AWaterMapOfTwoBytesPerTileIsSixteenBit) {
  std::vector<uint16_t> water(kM * kM, 0);
  // 0xFFFF must come back as -1 because the stored values are signed, and 255 must stay a plain
  // value rather than act as a flood mark.
  water[3] = 0xFFFF;
  water[4] = 255;
  m_dir.Write("water.raw", Le16(water));
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(m_land.m_waterMap[3], -1);
  EXPECT_EQ(m_land.m_waterMap[4], 255);
}

TEST_F(Maps, MakesTheLandscapeTexturesAndTheViewDistance) {
  CVar& divider = g_Kernel->GetEngineCfg().m_lsViewDistanceDivider;
  // A divider of zero or NaN gives 5 cells, fewer than the two usable values do. The map is
  // cleared between rounds so that each load starts from an empty landscape.
  for (const auto& [text, cells] : {std::pair{"0.5", 9}, std::pair{"2.0", 13}, std::pair{"nan", 5}, std::pair{"0", 5}}) {
    divider.SetValue(text);
    m_land.Clear();
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(m_land.m_viewCells, cells) << text;
  }
  // The divider belongs to the global kernel configuration, so it is put back to its default for
  // the tests that run later.
  divider.SetValue(divider.GetDefault());
  const FakeRenderer::Texture* terrain = m_renderer.FindTexture(m_land.m_terrainTexture);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->width, 16);
  const FakeRenderer::Texture* caustic = m_renderer.FindTexture(m_land.m_causticTexture);
  ASSERT_NE(caustic, nullptr);
  EXPECT_EQ(caustic->name, "data\\tiles\\caustic.shader");
  EXPECT_GE(m_land.m_reflectionTexture, 0);
  m_land.Clear();
  EXPECT_EQ(m_land.m_terrainTexture, rend::INVALID_HANDLE);
  EXPECT_TRUE(m_land.m_heights.empty());
  EXPECT_TRUE(m_land.m_tiles.empty());
}

}  // namespace
