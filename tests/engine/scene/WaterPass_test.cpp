// The water pass on the recording renderer: which tiles it draws, in what batches, the
// vertices of a tile and the projection of the reflection texture.
#include "engine/scene/WaterPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Landscape.h"
#include "engine/scene/vokLevel.h"
#include "support/FakeRenderer.h"
#include "support/Perspective.h"

namespace {

using Strings = std::vector<std::string>;
using Cells = std::vector<std::pair<int, int>>;

// A level of 3 x 3 cells (12 x 12 tiles) on the recording renderer.
class WaterPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    land.SetLevel(&level);
    land.AllocateMaps(3);
    land.m_reflectionTexture = fake.AddDynamicTexture(256, 256, 0);
    // Setting up the land and its texture may reach the renderer too, so the tests count calls
    // from here on.
    fake.ClearCalls();
  }

  // The map is stored row by row, 12 tiles to a row, so tile (5, 4) is entry 53. Both coordinates
  // must stay within 0 to 11.
  int16_t& Water(int tx, int ty) { return land.m_waterMap[static_cast<size_t>(tx + ty * 12)]; }

  WaterPassInput Input(const Cells& cells, uint32_t timeMs = 0) {
    WaterPassInput input;
    input.renderer = &fake;
    input.landscape = &land;
    // The list is captured by value, because the returned input keeps the function after the
    // caller's list may be gone.
    input.forEachVisibleCell = [cells](const WaterPassInput::CellVisitor& visit) {
      for (const auto& [x, y] : cells) visit(x, y);
    };
    input.timeMs = timeMs;
    return input;
  }

  Strings Args(const char* name) const {
    Strings args;
    for (const FakeRenderer::Call& call : fake.CallsNamed(name)) args.push_back(call.args);
    return args;
  }

  // The vertices written by the pass, in order.
  std::vector<WaterVertex> Vertices() const {
    std::vector<WaterVertex> vertices;
    for (const FakeRenderer::VbWrite& write : fake.VbWrites()) {
      // Writes to other vertex buffers hold no water, and reading them as WaterVertex would give
      // nonsense.
      if (write.vb != land.m_smallPatchVb) continue;
      const size_t n = write.bytes.size() / sizeof(WaterVertex);
      const size_t at = vertices.size();
      vertices.resize(at + n);
      std::memcpy(vertices.data() + at, write.bytes.data(), n * sizeof(WaterVertex));
    }
    return vertices;
  }

  // The land is built with the renderer's address and is given the level in SetUp, so both are
  // declared before it and outlive it.
  FakeRenderer fake;
  vokLevel level;
  Landscape land{&fake};
};

const Cells kAllCells = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

// A tile takes 9 vertices, so a full batch of 31 locks 279 and the last 8 tiles lock 72. A strip
// of k indices makes k - 2 triangles, so 16 n - 3 triangles come from 16 n - 1 indices: 493 for 31
// tiles, 125 for 8.
TEST_F(WaterPassTest, SeventyTilesGoInDrawsOfThirtyOneThirtyOneAndEight) {
  int placed = 0;
  // Fills five whole rows and ten tiles of the sixth, which spreads the water over cells of the
  // first two cell rows.
  for (int ty = 0; ty < 12 && placed < 70; ++ty) {
    for (int tx = 0; tx < 12 && placed < 70; ++tx, ++placed) Water(tx, ty) = 10;
  }
  fake.ClearVbWrites();
  WaterPass::Draw(Input(kAllCells));
  EXPECT_EQ(Args("LockVbStreaming"), (Strings{std::to_string(land.m_smallPatchVb) + ",279",
                                              std::to_string(land.m_smallPatchVb) + ",279",
                                              std::to_string(land.m_smallPatchVb) + ",72"}));
  // 16 indices a small patch: 16 n - 3 strip triangles.
  EXPECT_EQ(Args("DrawIndexedPrimitive"), (Strings{"4,0,279,0,493", "4,0,279,0,493", "4,0,72,0,125"}));
  EXPECT_EQ(Vertices().size(), 70u * 9u);
  for (const WaterVertex& v : Vertices()) {
    // The map value 10 comes out as height 3, that is 0.3 units a step.
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_EQ(v.colour, 0x7FFFFFFFu);
  }
}

TEST_F(WaterPassTest, OnlyTheWaterTilesOfTheVisibleCellsAreDrawnCellByCell) {
  Water(5, 4) = 1;   // cell (1, 1)
  Water(4, 6) = 1;   // cell (1, 1), a later row
  Water(0, 0) = 1;   // cell (0, 0), not visible
  Water(11, 11) = 1; // cell (2, 2)
  // Cells (7, 7) and (-1, 0) lie outside the 3 x 3 map and must be passed over without reading it.
  const std::vector<WaterPass::Tile> tiles = WaterPass::CollectTiles(Input({{2, 2}, {1, 1}, {7, 7}, {-1, 0}}));
  ASSERT_EQ(tiles.size(), 3u);
  // Tiles follow the order in which cells are visited, so (2, 2) comes first. Within a cell they
  // go row by row, which puts (5, 4) before (4, 6) despite its larger x.
  EXPECT_EQ(std::make_pair(tiles[0].x, tiles[0].y), std::make_pair(11, 11));
  EXPECT_EQ(std::make_pair(tiles[1].x, tiles[1].y), std::make_pair(5, 4));
  EXPECT_EQ(std::make_pair(tiles[2].x, tiles[2].y), std::make_pair(4, 6));
}

TEST_F(WaterPassTest, WithoutWaterNothingIsDrawnButTheStagesAreReset) {
  WaterPass::Draw(Input(kAllCells));
  EXPECT_EQ(fake.Count("LockVbStreaming"), 0);
  EXPECT_EQ(fake.Count("DrawIndexedPrimitive"), 0);
  const Strings names = fake.Names({"SetBlend", "SetTexture", "SetStageState", "TgEnableSetMatrixSt", "TgSetTcSource",
                                    "TgSetTransformMode", "TgDisable"});
  // The order matters as well as the counts: stage 0 is set up for the reflection before stage 1
  // is emptied, and both stages' generation is disabled before the reflection texture is unbound.
  EXPECT_EQ(names, (Strings{"SetBlend", "SetTexture", "SetStageState", "SetStageState", "TgEnableSetMatrixSt",
                            "TgSetTcSource", "TgSetTransformMode", "TgSetTransformMode", "SetTexture", "TgDisable",
                            "TgDisable", "SetTexture"}));
  EXPECT_EQ(Args("SetBlend"), Strings{"2,0"});
  // Stage 0 takes the reflection texture and gets -1 in the last call, so the texture does not
  // stay bound after a frame without water.
  EXPECT_EQ(Args("SetTexture"), (Strings{"0," + std::to_string(land.m_reflectionTexture) + ",-1", "1,-1,-1", "0,-1,-1"}));
  EXPECT_EQ(Args("SetStageState"), (Strings{"0,1,3", "0,2,3"}));
  EXPECT_EQ(Args("TgSetTcSource"), Strings{"0,0,0"});
  EXPECT_EQ(Args("TgSetTransformMode"), (Strings{"0,7", "1,0"}));
  EXPECT_EQ(Args("TgDisable"), (Strings{"0", "1"}));
}

struct WaveCase {
  const char* name;
  uint32_t timeMs;
  int vertex;  // 0 ... 8: row j = vertex / 3, column i = vertex % 3
};

// Joins the land fixture with the case parameter, so each wave case runs on a fresh map.
class WaterWaves : public WaterPassTest, public ::testing::WithParamInterface<WaveCase> {};

// The lookup point is the vertex bent by w = sin(2 x / 40 + t) + cos(3 y / 40 + t); the
// vertex itself stays at the water height and the second set is (i / 2, j / 2).
TEST_P(WaterWaves, BendTheLookupPointButNotTheSurface) {
  const WaveCase& c = GetParam();
  // Tiles are 80 units wide, so this one starts at (160, 80); the value 20 puts its surface at 6.
  Water(2, 1) = 20;
  fake.ClearVbWrites();
  WaterPass::Draw(Input({{0, 0}}, c.timeMs));
  const std::vector<WaterVertex> vertices = Vertices();
  ASSERT_EQ(vertices.size(), 9u);
  const WaterVertex& v = vertices[static_cast<size_t>(c.vertex)];
  const int i = c.vertex % 3, j = c.vertex / 3;
  const double x = 160 + 40 * i, y = 80 + 40 * j, t = c.timeMs * 0.001;
  // For the first vertex at time 0 this is sin(8) + cos(6), about 1.95, so the lookup point is
  // near (179.5, 60.5, -33.0).
  const double w = std::sin(2 * x / 40 + t) + std::cos(3 * y / 40 + t);
  EXPECT_EQ(v.x, static_cast<float>(x));
  EXPECT_EQ(v.y, static_cast<float>(y));
  EXPECT_FLOAT_EQ(v.z, 6.0f);
  EXPECT_NEAR(v.s, x + 10 * w, 1e-3);
  EXPECT_NEAR(v.t, y - 10 * w, 1e-3);
  // The absolute value means that a wave of either sign lowers the lookup point, never raising it
  // above the surface.
  EXPECT_NEAR(v.r, 6.0 - 20 * std::fabs(w), 1e-3);
  EXPECT_EQ(v.u, 0.5f * i);
  EXPECT_EQ(v.v, 0.5f * j);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaterWaves,
                         ::testing::Values(WaveCase{"FirstVertexAtZero", 0, 0}, WaveCase{"MiddleAtZero", 0, 4},
                                           WaveCase{"LastAfterAWhile", 2500, 8},
                                           WaveCase{"FirstAfterAMinute", 61000, 0}),
                         [](const ::testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

// Here w = sin(0) + cos(0) = 1, so the offsets are the bare factors: 10 added to s, 10 taken from
// t and 20 from the height. WriteTile takes the height in world units, not as a map value.
TEST(WaterTile, AtTimeZeroTheOriginLooksUpTenAcrossAndTwentyDown) {
  WaterVertex v[9];
  WaterPass::WriteTile(v, WaterPass::Tile{0, 0}, 4.5f, 0.0f);
  EXPECT_EQ(v[0].s, 10.0f);
  EXPECT_EQ(v[0].t, -10.0f);
  EXPECT_EQ(v[0].r, 4.5f - 20.0f);
}

// A point straight ahead of the camera looks up the middle of the reflection texture; points
// on the frustum's edges its edges, with t growing downwards on the screen.
TEST(WaterProjection, TakesWorldPointsToWhereTheCameraSeesThem) {
  CMatrix view;
  view.LookAt(CVector(100, 200, 300), CVector(100, 1200, 300), CVector(0, 0, 1));
  const CMatrix projection = testing_support::Perspective(0.7853982f, 1.0f, 1.0f, 10000.0f);
  const CMatrix t = WaterPass::ProjectiveMatrix(view, projection);
  auto lookup = [&](float x, float y, float z) {
    const float in[4] = {x, y, z, 1};
    float out[4] = {};
    for (int c = 0; c < 4; ++c) {
      // The point is a row vector multiplied from the left, so the translation sits in the
      // matrix's last row, entries 12 to 14.
      for (int k = 0; k < 4; ++k) out[c] += in[k] * t.m[4 * k + c];
    }
    // The division is by the third component, not the fourth, so the matrix has to leave the view
    // distance there.
    return std::make_pair(out[0] / out[2], out[1] / out[2]);
  };
  // Half the 45 degree field of view at distance 1000 reaches about 414 units to each side, and
  // the aspect of 1 makes it the same upwards.
  const float d = 1000.0f, edge = d * std::tan(0.7853982f / 2);
  const struct {
    float x, y, z;
    float s, t;
  } cases[] = {
      {100, 200 + d, 300, 0.5f, 0.5f},
      // Looking along +y with z up, the screen's right is world -x.
      {100 + edge, 200 + d, 300 + edge, 0.0f, 0.0f},
      {100 - edge, 200 + d, 300 - edge, 1.0f, 1.0f},
      {100 - edge, 200 + d, 300, 1.0f, 0.5f},
  };
  for (const auto& c : cases) {
    const auto [s, tt] = lookup(c.x, c.y, c.z);
    EXPECT_NEAR(s, c.s, 2e-3f);
    EXPECT_NEAR(tt, c.t, 2e-3f);
  }
}

}  // namespace
