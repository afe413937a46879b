// Ground shadows on the recording renderer: how visible cells become requests, the fade with
// distance, the flattening along the sun and the passes of one request.
#include "engine/scene/GroundShadows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SceneTestSupport.h"
#include "support/FakeRenderer.h"

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;
using Strings = std::vector<std::string>;

// Only the first count entries are blocks of the request; the slots after them must not be read.
Cells RequestCells(const ShadowGroupRequest& request) {
  Cells cells;
  for (int b = 0; b < request.count; ++b) cells.emplace_back(request.cells[b][0], request.cells[b][1]);
  return cells;
}

TEST(GroundShadowRequests, TakeThreeBlocksAtATimeInOrder) {
  EXPECT_EQ(GroundShadows::Requests({}, 1, 7).size(), 0u);
  const std::vector<ShadowGroupRequest> one = GroundShadows::Requests({{4, 5}}, 1, 7);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(RequestCells(one[0]), (Cells{{4, 5}}));
  EXPECT_EQ(one[0].blockSize, 1);
  EXPECT_EQ(one[0].layers, std::vector<int32_t>{7});
  // Seven cells split into 3 + 3 + 1. The order of the cells is kept, and the block size and layer
  // are repeated in each request, the short last one included.
  const std::vector<ShadowGroupRequest> seven =
      GroundShadows::Requests({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}, 4, 3);
  ASSERT_EQ(seven.size(), 3u);
  EXPECT_EQ(RequestCells(seven[1]), (Cells{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(RequestCells(seven[2]), (Cells{{0, 2}}));
  EXPECT_EQ(seven[2].blockSize, 4);
}

// Casters in a rectangle of 5 x 5 cells give blocks at its minimum and its minimum + 4 on each
// axis, x outer: one request of three and one of one.
TEST(GroundShadowRequests, StaticModelsCoverTheirRectangleInBlocksOfFour) {
  // The casters span x 2 to 6 and y 3 to 7, so steps of four start at 2 and 6, and at 3 and 7. The
  // rectangle decides, not the casters: block (6, 7) is listed although none of the three lies in
  // it.
  const Cells blocks = GroundShadows::StaticBlocks({{6, 3}, {2, 7}, {4, 5}});
  EXPECT_EQ(blocks, (Cells{{2, 3}, {2, 7}, {6, 3}, {6, 7}}));
  const std::vector<ShadowGroupRequest> requests = GroundShadows::Requests(blocks, 4, 2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].count, 3);
  EXPECT_EQ(RequestCells(requests[1]), (Cells{{6, 7}}));
}

// The grey is 255 less the truncated 255 * (far - distance) / (far - near), so 0 is the full
// shadow and values near 255 barely show. Halfway, 127.5 becomes 127 and gives 128. At 3184 the
// share is 2.1, giving 253; at 3185 it is 1.99, which would give 254, and the answer is -1
// instead, for no shadow at all.
struct FadeCase {
  const char* name;
  float distance;
  int32_t grey;
};

class GroundShadowFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(GroundShadowFade, IsFullUpToNearAndGoneByFar) {
  EXPECT_EQ(GroundShadows::FadeGrey(GetParam().distance, 1280.0f, 3200.0f), GetParam().grey);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundShadowFade,
                         ::testing::Values(FadeCase{"Close", 300.0f, 0}, FadeCase{"AtNear", 1280.0f, 0},
                                           FadeCase{"Halfway", 2240.0f, 128}, FadeCase{"LastDrawn", 3184.0f, 253},
                                           FadeCase{"TooFaint", 3185.0f, -1}, FadeCase{"AtFar", 3200.0f, -1},
                                           FadeCase{"Beyond", 9000.0f, -1}),
                         [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

// The factor has 0xA0 in the same byte in which the block's channel colour has 0xFF, and 0x80 in
// the other two. Both functions must keep the same order of blocks, or a block's ground would be
// darkened by another block's shadow.
TEST(GroundShadowColours, EachBlockHasItsChannelAndAFactorThatPicksIt) {
  EXPECT_EQ(GroundShadows::ChannelColour(0), 0x000000FFu);
  EXPECT_EQ(GroundShadows::ChannelColour(1), 0x0000FF00u);
  EXPECT_EQ(GroundShadows::ChannelColour(2), 0x00FF0000u);
  EXPECT_EQ(GroundShadows::FactorColour(0), 0xFF8080A0u);
  EXPECT_EQ(GroundShadows::FactorColour(1), 0xFF80A080u);
  EXPECT_EQ(GroundShadows::FactorColour(2), 0xFFA08080u);
}

// Any point goes along the sun vector down (or up) to the ground height.
TEST(GroundShadowFlattening, MovesPointsAlongTheSunOntoTheGround) {
  // The sun is deliberately not of unit length, and the points lie above, on and below the ground.
  // For (100, 50, 30) the way is (30 - 10) / 6 = 3.33 sun vectors, which lands at (90, 56.67, 10).
  const CVector sun(3.0f, -2.0f, 6.0f);
  const CMatrix m = GroundShadows::FlatteningMatrix(sun, 10.0f);
  for (const CVector& p : {CVector(100, 50, 30), CVector(-7, 2, 10), CVector(0, 0, -20)}) {
    float out[4] = {};
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    for (int c = 0; c < 4; ++c) {
      // Points are row vectors multiplied from the left, so column c collects m[4 * k + c]. The
      // results are divided by out[3] below because the matrix need not leave w at 1.
      for (int k = 0; k < 4; ++k) out[c] += in[k] * m.m[4 * k + c];
    }
    const float along = (p.z - 10.0f) / sun.z;
    EXPECT_NEAR(out[0] / out[3], p.x - along * sun.x, 1e-4f);
    EXPECT_NEAR(out[1] / out[3], p.y - along * sun.y, 1e-4f);
    EXPECT_NEAR(out[2] / out[3], 10.0f, 1e-4f);
  }
}

// A caster that records how it is drawn.
class RecordingCaster final : public Node {
 public:
  // The caster hands out the fixture's server, so the batch calls made around its drawing are
  // recorded there.
  explicit RecordingCaster(DataServer* server) : m_server(server) {}
  DataServer* GetServer() const override { return m_server; }
  int Render(int32_t flags, const CMatrix* pass, void*, void*) override {
    m_flags.push_back(flags);
    // A null pass is stored as a default matrix, which keeps both lists the same length: entry i
    // of each belongs to the same draw.
    m_passes.push_back(pass ? *pass : CMatrix());
    return 1;
  }
  DataServer* m_server;
  std::vector<int32_t> m_flags;
  std::vector<CMatrix> m_passes;
};

// Supplies a GroundShadowInput whose callbacks record what they are asked. They capture the
// fixture itself, so a test can set hiddenX and hiddenY after construction; at -1 no cell is
// hidden. Only cell (0, 0) holds the caster, and the ground rises by 1 for every 100 units of x,
// so a height shows at which x it was taken.
class GroundShadowPasses : public ::testing::Test {
 protected:
  GroundShadowPasses() : caster(&server) {
    caster.m_worldPos = CVector(100, 200, 40);
    input.renderer = &fake;
    input.texture = fake.AddDynamicTexture(128, 128, 0);
    input.levelSize = 3;
    input.sun = CVector(1, 1, 2);
    input.groundHeight = [](float x, float) { return x * 0.01f; };
    input.cellInView = [this](int32_t x, int32_t y) { return !(x == hiddenX && y == hiddenY); };
    input.collectCasters = [this](ShadowCasters& casters, int32_t layer, int32_t x, int32_t y, int32_t k) {
      collected.push_back(std::to_string(layer) + "@" + std::to_string(x) + "," + std::to_string(y) + "x" +
                          std::to_string(k));
      if (x == 0 && y == 0) casters.insert(&caster);
    };
    input.drawTerrainPatch = [this](const CVector& centre, float half, uint32_t colour) {
      patches.push_back({centre, half, colour});
    };
    // Forgets the creation of the texture, so that the tests see only the calls of the shadow
    // passes.
    fake.ClearCalls();
  }

  struct Patch {
    CVector centre;
    float half;
    uint32_t colour;
  };

  FakeRenderer fake;
  scene_tests::TableServer server;
  RecordingCaster caster;
  GroundShadowInput input;
  int32_t hiddenX = -1, hiddenY = -1;
  std::vector<std::string> collected;
  std::vector<Patch> patches;
};

TEST_F(GroundShadowPasses, CastersGoIntoTheirBlocksChannelFlattenedOntoTheGroundUnderThem) {
  ShadowGroupRequest request;
  request.count = 2;
  request.cells[1][0] = 2;
  request.blockSize = 1;
  request.layers = {5, 40};
  GroundShadows::RenderCasters(input, request);

  // Layers beyond the grid's 32 are never asked for.
  EXPECT_EQ(collected, (Strings{"5@0,0x1", "5@2,0x1"}));
  // One batch for the whole request: the second block holds no caster and opens none.
  EXPECT_EQ(server.m_renders, (std::vector<int>{DS_BEGIN_BATCH, DS_END_BATCH}));
  ASSERT_EQ(caster.m_flags, std::vector<int32_t>{5});
  // The height is taken under the caster, 100 * 0.01 = 1, and not at the centre of its cell, where
  // it would be 1.6.
  const CMatrix expected = GroundShadows::FlatteningMatrix(input.sun, 1.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(caster.m_passes[0].m[i], expected.m[i]) << i;

  const Strings names = fake.Names({"RenderToTexStart", "ClearViewport", "PushLighting", "PushBlend", "PushAmbient",
                                    "MatSetProj", "MatSet", "SetAmbient", "SetAlphaTest", "PopAmbient", "PopBlend",
                                    "PopLighting", "RenderToTexFinish"});
  // The states are pushed once for the request and popped in reverse order. Between them each
  // block sets its own projection, view and ambient colour, even the second, which has nothing to
  // draw.
  EXPECT_EQ(names, (Strings{"RenderToTexStart", "ClearViewport", "PushLighting", "PushBlend", "PushAmbient",
                            "MatSetProj", "MatSet", "SetAmbient", "MatSetProj", "MatSet", "SetAmbient", "SetAlphaTest",
                            "PopAmbient", "PopBlend", "PopLighting", "RenderToTexFinish"}));
  EXPECT_EQ(fake.CallsNamed("RenderToTexStart")[0].args, std::to_string(input.texture) + ",0");
  EXPECT_EQ(fake.CallsNamed("ClearViewport")[0].args, "1,0");
  EXPECT_EQ(fake.CallsNamed("PushBlend")[0].args, "15");
  // The ambient colour is what paints a caster into its channel: 255 is 0x0000FF in the first
  // block, 65280 is 0x00FF00 in the second.
  EXPECT_EQ(fake.CallsNamed("SetAmbient")[0].args, "255,0");
  EXPECT_EQ(fake.CallsNamed("SetAmbient")[1].args, "65280,0");
  EXPECT_EQ(fake.Count("LightEnable"), fake.GetMaxLights());
  EXPECT_EQ(fake.StackDepth("Blend"), 0);
  EXPECT_EQ(fake.StackDepth("Lighting"), 0);
  EXPECT_EQ(fake.StackDepth("Ambient"), 0);
}

// A block of 4 x 4 cells in a level of 3: only the nine cells inside, less the one out of view,
// get a patch, each at its centre on the ground, greyer with the distance from the camera.
TEST_F(GroundShadowPasses, TheGroundUnderTheBlocksCellsIsDarkenedByDistance) {
  // Moving the world by the negative position puts the camera at (160, 160, 1000), straight above
  // the centre of cell (0, 0).
  fake.MatSet(CMatrix::Translation(-160.0f, -160.0f, -1000.0f));
  hiddenX = 1;
  hiddenY = 0;
  ShadowGroupRequest request;
  request.count = 1;
  request.blockSize = 4;
  request.layers = {5};
  GroundShadows::DarkenGround(input, request);

  ASSERT_EQ(patches.size(), 8u);
  EXPECT_EQ(patches[0].centre.x, 160.0f);
  EXPECT_EQ(patches[0].centre.y, 160.0f);
  EXPECT_FLOAT_EQ(patches[0].centre.z, 1.6f);
  // A little less than half a cell: 160 * 0.98.
  EXPECT_FLOAT_EQ(patches[0].half, 156.8f);
  // The first patch is 1000 - 1.6 = 998.4 units below the camera, nearer than the distance at
  // which the fade begins, so it is fully black.
  EXPECT_EQ(patches[0].colour, 0xFF000000u);
  // Cell (2, 2), at height 8, lies 1343 units away: f = 0.967, grey 255 - 246 = 9.
  EXPECT_EQ(patches.back().centre.x, 800.0f);
  EXPECT_EQ(patches.back().centre.y, 800.0f);
  EXPECT_EQ(patches.back().colour, 0xFF090909u);
  for (const Patch& patch : patches) EXPECT_FALSE(patch.centre.x == 480.0f && patch.centre.y == 160.0f);

  EXPECT_EQ(fake.CallsNamed("SetTFactor")[0].args, std::to_string(0xFF8080A0u) + ",0");
  EXPECT_EQ(fake.CallsNamed("PushBlend")[0].args, "91");
  EXPECT_EQ(fake.CallsNamed("PushZbState")[0].args, "2");
  EXPECT_EQ(fake.CallsNamed("PushZFunc")[0].args, "3");
  Strings stages;
  for (const FakeRenderer::Call& call : fake.CallsNamed("SetStageState")) stages.push_back(call.args);
  // Each entry reads stage, channel, value. The first four set both stages up, and the last four
  // write the same four slots again, so the setup does not stay behind for later drawing.
  EXPECT_EQ(stages, (Strings{"0,1,7", "0,2,0", "1,1,12", "1,2,0", "0,1,1", "0,2,0", "1,1,0", "1,2,0"}));
  EXPECT_EQ(fake.Count("TgEnableSetLinearSt"), 1);
  EXPECT_EQ(fake.Count("TgDisable"), 1);
  for (const char* stack : {"Blend", "ZbState", "ZFunc"}) EXPECT_EQ(fake.StackDepth(stack), 0) << stack;
}

// Both kinds of caster go through the same passes but are grouped differently. Units take one
// block of one cell for each visible cell that holds them; statics take blocks of four over the
// rectangle around their cells.
TEST_F(GroundShadowPasses, EveryFrameDrawsTheUnitsCellByCellThenTheStaticBlocks) {
  input.unitLayer = 9;
  input.staticLayer = 4;
  input.forEachVisibleCell = [](const GroundShadowInput::CellVisitor& visit) {
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 3; ++x) visit(x, y);
    }
  };
  input.cellHoldsCasters = [](int32_t x, int32_t y, int32_t layer) {
    // For layer 9 the cells with an even x + y are (0, 0), (2, 0), (1, 1), (0, 2) and (2, 2), met
    // row by row. For the statics cell (2, 1) is the whole rectangle and so the corner of the
    // single block.
    return layer == 9 ? (x + y) % 2 == 0 : x == 2 && y == 1;
  };
  GroundShadows::Draw(input);
  // Units in five cells: requests of three and two; statics in one cell: one block.
  EXPECT_EQ(fake.Count("RenderToTexStart"), 3);
  EXPECT_EQ(collected, (Strings{"9@0,0x1", "9@2,0x1", "9@1,1x1", "9@0,2x1", "9@2,2x1", "4@2,1x4"}));

  collected.clear();
  fake.ClearCalls();
  // With the unit shadows off and no cell holding statics there are no requests, so not even an
  // empty texture pass is started.
  input.unitShadows = false;
  input.cellHoldsCasters = [](int32_t, int32_t, int32_t) { return false; };
  GroundShadows::Draw(input);
  EXPECT_EQ(fake.Count("RenderToTexStart"), 0);
  EXPECT_TRUE(collected.empty());
}

}  // namespace
