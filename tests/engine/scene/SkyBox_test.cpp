// The sky box on the recording renderer: the environment it loads and gives back, the faces
// and the cloud fan it writes, what it draws for each kind of level, and the depth guard.
#include "engine/scene/SkyBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/FakeRenderer.h"
#include "support/NullApplication.h"

namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh recording renderer, an application that hands it out and a level with
// named environment textures; a SkyBox is then built on the application, and its recorded calls
// are read back as text.
class SkyBoxTest : public ::testing::Test {
 protected:
  SkyBoxTest() {
    app.UseRenderer(&fake);
    for (int i = 0; i < ENV_TEXTURE_COUNT; ++i) level.m_envTextures[i] = CStr(("env" + std::to_string(i)).c_str());
    // The sky's underside and the backdrop's top have no name, so Load must skip them and leave
    // their handles invalid.
    level.m_envTextures[ENV_SKY_Y_NEG] = CStr();
    level.m_envTextures[ENV_BDROP_Y_POS] = CStr();
  }

  Strings Args(const char* name) const {
    Strings args;
    for (const FakeRenderer::Call& call : fake.CallsNamed(name)) args.push_back(call.args);
    return args;
  }

  // The textures the faces were drawn with, by environment name ("-1" for none), in order.
  Strings FaceTextures(const SkyBox& sky) const {
    Strings faces;
    for (const FakeRenderer::Call& call : fake.Calls()) {
      // Only calls for stage 0 count: rfind with position 0 matches just at the start of the text.
      // The stoi below stops at the comma after the handle.
      if (call.name != "SetTexture" || call.args.rfind("0,", 0) != 0) continue;
      const int handle = std::stoi(call.args.substr(2));
      std::string name = "-1";
      for (int i = 0; i < ENV_TEXTURE_COUNT; ++i) {
        // The check for a negative handle keeps an unbound stage as "-1"; otherwise it could match
        // a slot that holds no texture.
        if (handle >= 0 && sky.GetEnvTexture(i) == handle) name = "env" + std::to_string(i);
      }
      if (handle >= 0 && sky.GetClouds() && handle == sky.GetClouds()->GetCloudTexture()) name = "clouds";
      faces.push_back(name);
    }
    return faces;
  }

  // Members are destroyed in reverse order, so the renderer outlives the application that points
  // to it.
  FakeRenderer fake;
  testing_support::NullApplication app;
  vokLevel level;
};

TEST_F(SkyBoxTest, LoadTakesTheNamedTexturesAndReleaseGivesEverythingBack) {
  // Counted before the sky box exists, so that Release can be held to exactly this number.
  const int before = fake.LiveTextureCount();
  SkyBox sky(&app);
  EXPECT_EQ(sky.Load(level), 1);
  Strings added = Args("AddTexture");
  ASSERT_EQ(added.size(), 10u);
  EXPECT_EQ(added[0], "env0,0");
  EXPECT_EQ(added[3], "env4,0");
  EXPECT_EQ(sky.GetEnvTexture(ENV_SKY_Y_NEG), rend::INVALID_HANDLE);
  EXPECT_EQ(sky.GetEnvTexture(ENV_BDROP_Y_POS), rend::INVALID_HANDLE);
  const FakeRenderer::Texture* skyTop = fake.FindTexture(sky.GetEnvTexture(ENV_SKY_Y_POS));
  ASSERT_NE(skyTop, nullptr);
  EXPECT_EQ(skyTop->params.at(rend::TP_ADDRESS_U), 1u);
  EXPECT_EQ(skyTop->params.at(rend::TP_ADDRESS_V), 1u);
  EXPECT_EQ(Args("AddVb").at(Args("AddVb").size() - 2), "0,50,0");
  ASSERT_NE(sky.GetClouds(), nullptr);
  EXPECT_NE(sky.GetClouds()->GetCloudTexture(), rend::INVALID_HANDLE);
  // This is the colour after Load alone; FillSkyBuffer replaces it.
  EXPECT_EQ(sky.GetSkyColour(), 0x40FFFFFFu);
  // Ten textures are the named environment ones; the other ten are further textures taken while
  // loading, which Release must give back too.
  EXPECT_EQ(fake.LiveTextureCount(), before + 10 + 10);

  sky.Release();
  EXPECT_EQ(fake.LiveTextureCount(), before);
  EXPECT_EQ(sky.GetClouds(), nullptr);
  EXPECT_EQ(sky.GetSkyVb(), rend::INVALID_HANDLE);
  for (int i = 0; i < ENV_TEXTURE_COUNT; ++i) EXPECT_EQ(sky.GetEnvTexture(i), rend::INVALID_HANDLE);
}

// c = (2 + 2) x 320: the faces lie on the box of side 2c around the camera, their texture
// coordinates one texel in from the edges; the fan's rim is clear.
TEST(SkyBoxVertices, LieOnTheBoxAroundTheLevelWithTheFanAQuarterUp) {
  SkyBox::SkyVertex v[SkyBox::kWrittenVertices];
  SkyBox::WriteSkyVertices(v, 0xFF8090A0u, 2);
  const float c = 1280.0f;
  auto at = [&](int i) { return CVector(v[i].x, v[i].y, v[i].z); };
  auto same = [](const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  EXPECT_TRUE(same(at(0), CVector(-c, c, c)));
  EXPECT_TRUE(same(at(7), CVector(c, c, -c)));
  EXPECT_TRUE(same(at(11), CVector(c, -c, c)));
  EXPECT_TRUE(same(at(28), CVector(-c, -c, -c)));
  EXPECT_TRUE(same(at(31), CVector(c, c, -c)));
  // Vertices 20 to 39 are the backdrop's five faces. Its third face starts at 20 + 2 x 4 = 28 and
  // is the bottom, where the sky's third face, from 8, is the top.
  EXPECT_TRUE(same(at(20), at(0)));
  EXPECT_TRUE(same(at(39), at(19)));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(v[i].colour, 0xFF8090A0u) << i;
  EXPECT_FLOAT_EQ(v[1].u, 1.0f / 510.0f);
  EXPECT_FLOAT_EQ(v[1].v, 509.0f / 510.0f);
  EXPECT_FLOAT_EQ(v[2].u, 509.0f / 510.0f);
  EXPECT_TRUE(same(at(40), CVector(0, 0, c / 4)));
  EXPECT_EQ(v[40].colour, 0xFF8090A0u);
  EXPECT_TRUE(same(at(41), CVector(-c, c, c / 4)));
  // A fan of four triangles needs 4 + 2 = 6 vertices: the centre at 40 and five on the rim, the
  // last repeating the first to close it.
  EXPECT_TRUE(same(at(45), at(41)));
  for (int i = 41; i < 46; ++i) EXPECT_EQ(v[i].colour, 0u) << i;
}

TEST_F(SkyBoxTest, FillSkyBufferWritesTheWholeBufferInTheColour) {
  SkyBox sky(&app);
  sky.Load(level);
  // Forgets what Load wrote, so the single write expected below is the one from FillSkyBuffer.
  fake.ClearVbWrites();
  sky.FillSkyBuffer(0xFF336699u, 3);
  EXPECT_EQ(sky.GetSkyColour(), 0xFF336699u);
  ASSERT_EQ(fake.VbWrites().size(), 1u);
  const FakeRenderer::VbWrite& write = fake.VbWrites()[0];
  EXPECT_EQ(write.vb, sky.GetSkyVb());
  SkyBox::SkyVertex first;
  std::memcpy(&first, write.bytes.data(), sizeof first);
  // For a level size of 3 the half side is (3 + 2) x 320 = 1600, and the first vertex lies on the
  // negative x side.
  EXPECT_EQ(first.x, -1600.0f);
  EXPECT_EQ(first.colour, 0xFF336699u);
}

// The faces are listed by texture name in drawing order, as FaceTextures returns them.
struct SkyCase {
  const char* name;
  int32_t skyType;
  int32_t clouds;
  Strings faces;
};

class SkyBoxFaces : public SkyBoxTest, public ::testing::WithParamInterface<SkyCase> {};

// The sky x-, x+, top, y- and y+; the backdrop x-, x+, bottom, y- and y+ for sky type 0; the
// cloud fan when the level shows clouds.
TEST_P(SkyBoxFaces, AreDrawnAsTheLevelAsks) {
  const SkyCase& c = GetParam();
  level.m_skyType = c.skyType;
  level.m_cloudsEnabled = c.clouds;
  level.m_skyScaleS = 2.0f;
  level.m_skyScaleT = 3.0f;
  SkyBox sky(&app);
  sky.Load(level);
  sky.FillSkyBuffer(0xFFFFFFFFu, 2);
  // Drops the calls made by loading and filling, so that only those of DrawSky are compared.
  fake.ClearCalls();
  EXPECT_EQ(sky.DrawSky(level, 10.0), 1);
  EXPECT_EQ(FaceTextures(sky), c.faces);
  const Strings draws = Args("DrawPrimitive");
  // The arguments are primitive type, first vertex and primitive count: two triangles from vertex
  // 0 here, four from vertex 40 for the clouds.
  EXPECT_EQ(draws.front(), "4,0,2");
  if (c.clouds) {
    EXPECT_EQ(draws.back(), "5,40,4");
    ASSERT_EQ(fake.Count("TgEnableSetLinearSt"), 1);
    // The first 12 characters cover the stage, the whole first number and only the start of the
    // second.
    EXPECT_EQ(fake.CallsNamed("TgEnableSetLinearSt")[0].args.substr(0, 12), "0,0.0004,0.0");
    EXPECT_EQ(Args("TgDisable"), Strings{"0"});
  }
  EXPECT_EQ(fake.Count("SetAlphaTest"), c.skyType == 0 ? 2 : 0);
  // A depth of 0 means every push made while drawing was matched by a pop.
  for (const char* stack : {"Blend", "Cull", "Lighting"}) EXPECT_EQ(fake.StackDepth(stack), 0) << stack;
  EXPECT_EQ(fake.Count("MatPush"), fake.Count("MatPop"));
}

// The x- face takes slot 1 and the x+ face slot 0, hence env1 before env0; the backdrop likewise
// has env7 before env6. GoogleTest needs the case names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkyBoxFaces,
    ::testing::Values(
        SkyCase{"SkyAlone", 1, 0, {"env1", "env0", "env2", "env4", "env5"}},
        SkyCase{"WithBackdrop", 0, 0, {"env1", "env0", "env2", "env4", "env5", "env7", "env6", "env9", "env10", "env11"}},
        SkyCase{"WithClouds", 1, 1, {"env1", "env0", "env2", "env4", "env5", "clouds"}}),
    [](const ::testing::TestParamInfo<SkyCase>& info) { return std::string(info.param.name); });

TEST(SkyBoxGuard, WallsTheViewDistanceAndTheLevel) {
  SkyBox::GuardVertex v[24];
  // Looking along +y from (1000, 500, 300) with 13 view cells, in a level of 8 cells.
  SkyBox::WriteGuardVertices(v, CVector(1000, 500, 300), CVector(0, 0.8f, -0.6f), 13, 8);
  auto at = [&](int i) { return std::vector<float>{v[i].x, v[i].y, v[i].z}; };
  // r = 11 x 320 = 3520 ahead; the wall runs 10000 either side, 5000 high.
  EXPECT_EQ(at(0), (std::vector<float>{-9000, 4020, 0}));
  // Only the horizontal direction counts, brought to length 1: y is 500 + 3520 = 4020, not 500 +
  // 0.8 x 3520 = 3316. Sideways, x is 1000 + 10000 = 11000.
  EXPECT_EQ(at(1), (std::vector<float>{11000, 4020, 0}));
  EXPECT_EQ(at(2), (std::vector<float>{11000, 4020, 5000}));
  // The ceiling and the sides stand 20 inside the level's 2560.
  EXPECT_EQ(at(4), (std::vector<float>{20, 20, 5000}));
  EXPECT_EQ(at(6), (std::vector<float>{2540, 2540, 5000}));
  // From vertex 8 on come the four side walls, four vertices each, running from the ground up to
  // the ceiling.
  EXPECT_EQ(at(8), (std::vector<float>{20, 20, 0}));
  EXPECT_EQ(at(11), (std::vector<float>{20, 20, 5000}));
  EXPECT_EQ(at(23), (std::vector<float>{20, 2540, 5000}));
  for (const SkyBox::GuardVertex& vertex : v) EXPECT_EQ(vertex.colour, 0x00FFFFFFu);

  // Straight down: the far wall is a line at the camera.
  SkyBox::WriteGuardVertices(v, CVector(1000, 500, 300), CVector(0, 0, -1), 13, 8);
  // The view has no horizontal part to scale, so both the 3520 ahead and the 10000 sideways become
  // 0 and the coordinates stay finite.
  EXPECT_EQ(at(0), (std::vector<float>{1000, 500, 0}));
  EXPECT_EQ(at(1), (std::vector<float>{1000, 500, 0}));
}

TEST_F(SkyBoxTest, TheGuardWritesDepthOnlyAndPutsEverythingBack) {
  SkyBox sky(&app);
  sky.Load(level);
  fake.ClearCalls();
  sky.DrawDepthGuard(13, 8);
  // Colour writing is switched off for the walls and all four channel bits are set again
  // afterwards.
  EXPECT_EQ(Args("SetColorWriteMask"), (Strings{"0,0", "15,0"}));
  EXPECT_EQ(Args("PushZbState"), Strings{"1"});
  EXPECT_EQ(Args("LockVbStreaming").at(0), std::to_string(app.GetStreamVb(vokApplication::STREAM_LINE)) + ",25");
  const Strings draws = Args("DrawPrimitive");
  ASSERT_EQ(draws.size(), 6u);
  // The place in the streaming buffer is not fixed, so the start is read from the first draw and
  // the others are checked relative to it.
  const int start = std::stoi(draws[0].substr(2));
  // Six quads of four vertices, two triangles each, follow one another: with a start of 0 they
  // begin at 0, 4, 8, 12, 16 and 20.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(draws[static_cast<size_t>(k)], "5," + std::to_string(start + 4 * k) + ",2");
  for (const char* stack : {"Blend", "Cull", "ZbState"}) EXPECT_EQ(fake.StackDepth(stack), 0) << stack;
}

}  // namespace
