/*
 * Runs the light item server against a host whose renderer records its calls, and compares those
 * records with expected texts. The tests cover the generated glow texels, the textures made by
 * Init and released by Done, the adding and loading of items, the query for lights near a node,
 * and the spot laid on the ground. A host must exist before a server is built, since the
 * constructor already registers a profiler with it. Tests that look at drawing call Init first and
 * then clear the recorded calls, so that what remains comes from RenderItem alone.
 */
#include "engine/items/LightsServer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ItemTestHost.h"
#include "core/stringW.h"
#include "engine/scene/FlareTextures.h"
#include "engine/scene/Node.h"
#include "support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;

// Rows lie one after another, so with a side of 64, column 40 of row 32 is texel 32 * 64 + 40 =
// 2088. Returning int makes a failed comparison print a number instead of a character.
int Texel(const std::vector<uint8_t>& texels, int column, int row) {
  return texels[static_cast<std::size_t>(row * LightsServer::kGlowSize + column)];
}

TEST(LightsGlowTest, BrightestInTheMiddleAndDarkOnTheBorder) {
  const std::vector<uint8_t> texels = LightsServer::MakeGlowTexels();
  // Must stop the test on a wrong size, because Texel indexes without a bounds check.
  ASSERT_EQ(texels.size(), 64u * 64u);
  EXPECT_EQ(Texel(texels, 32, 32), 255);
  // The border is dark by a rule of its own: column 0 of row 32 is only 32 from the middle, where
  // the falloff alone would not yet be 0.
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(Texel(texels, k, 0), 0) << k;
    EXPECT_EQ(Texel(texels, k, 63), 0) << k;
    EXPECT_EQ(Texel(texels, 0, k), 0) << k;
    EXPECT_EQ(Texel(texels, 63, k), 0) << k;
  }
  // d = 8: sqrt(1/2) - 0.05; d = 16: sqrt(1/5) - 0.1; d = 10: 0.625 - 0.0625; d = 31 on the
  // near side (column 1) is still lit, its mirror on column 63 is border.
  EXPECT_EQ(Texel(texels, 40, 32), 167);
  // The factor is scaled by 255 and cut, not rounded: 0.6571 gives 167.56 and is stored as 167,
  // and 0.3472 gives 88.5 and is stored as 88.
  EXPECT_EQ(Texel(texels, 32, 48), 88);
  // The offsets (8, 6), (-8, -6) and (6, -8) are all 10 from the middle, so equal values show that
  // only the distance counts.
  EXPECT_EQ(Texel(texels, 40, 38), 143);
  EXPECT_EQ(Texel(texels, 24, 26), 143);
  EXPECT_EQ(Texel(texels, 38, 24), 143);
  EXPECT_EQ(Texel(texels, 1, 32), 14);
  // Beyond d = 36 the falloff has reached 0.
  EXPECT_EQ(Texel(texels, 2, 2), 0);
}

class LightsServerTest : public ::testing::Test {
 protected:
  FakeRenderer& Renderer() { return m_host.m_renderer; }

  // Built before the test body and destroyed after it, so a server local to the body still has its
  // host while its destructor releases textures.
  ItemTestHost m_host;
};

TEST_F(LightsServerTest, InitLoadsTheFlaresMakesTheGlowAndAddsTheBuiltInLight) {
  LightsServer server;
  // Registered by the constructor; Init has not run yet.
  EXPECT_EQ(m_host.m_profilers, Strings{"light"});
  EXPECT_EQ(server.Init(), 1);
  EXPECT_TRUE(server.IsInitialised());

  Strings loads;
  for (const FakeRenderer::Call& call : Renderer().CallsNamed("AddTexture")) loads.push_back(call.args);
  // Six flares, then the first file once more: seven loads, which do not include the generated
  // glow texture checked below.
  EXPECT_EQ(loads, (Strings{"data\\fx\\flare0.bmp,2", "data\\fx\\flare1.bmp,2", "data\\fx\\flare2.bmp,2",
                            "data\\fx\\flare3.bmp,2", "data\\fx\\flare4.bmp,2", "data\\fx\\flare5.bmp,2",
                            "data\\fx\\flare0.bmp,2"}));
  const FlareTextures& flares = GetFlareTextures();
  for (rend::TexHandle flare : flares.flares) EXPECT_NE(flare, rend::INVALID_HANDLE);
  EXPECT_NE(flares.glow, rend::INVALID_HANDLE);

  const rend::TexHandle glow = server.GetGlowTexture();
  const std::string g = std::to_string(glow);
  EXPECT_EQ(Renderer().CallsNamed("AddDynamicTexture").at(0).args, "64,64,2");
  EXPECT_EQ(Renderer().CallsNamed("UploadTexImage").at(0).args, g + ",64,64,2,0");
  Strings parameters;
  for (const FakeRenderer::Call& call : Renderer().CallsNamed("SetTextureParameter")) parameters.push_back(call.args);
  EXPECT_EQ(parameters, (Strings{g + ",3,3", g + ",4,3"}));
  ASSERT_NE(Renderer().FindTexture(glow), nullptr);
  EXPECT_EQ(Renderer().FindTexture(glow)->pixels, LightsServer::MakeGlowTexels());

  ASSERT_EQ(server.GetItemCount(), 1);
  EXPECT_STREQ(server.GetItemName(0).c_str(), "PointLightSource");
  // The lookup by name ignores case.
  EXPECT_EQ(server.GetItemByName("pointlightsource"), 0);
}

TEST_F(LightsServerTest, DoneAndDestructionReleaseEveryTextureAndDoneKeepsTheItems) {
  {
    LightsServer server;
    server.Init();
    // Seven textures loaded from files, with flare0 counted twice, plus the generated glow
    // texture.
    EXPECT_EQ(Renderer().LiveTextureCount(), 8);
    EXPECT_EQ(server.Done(), 1);
    EXPECT_FALSE(server.IsInitialised());
    EXPECT_EQ(Renderer().LiveTextureCount(), 0);
    EXPECT_EQ(Renderer().Count("ReleaseTexture"), 8);
    EXPECT_EQ(server.GetItemCount(), 1);
    EXPECT_EQ(server.GetGlowTexture(), rend::INVALID_HANDLE);
    EXPECT_EQ(GetFlareTextures().glow, rend::INVALID_HANDLE);
    // Done kept the items, so this Init adds the built-in light a second time and the count goes
    // from 1 to 2.
    server.Init();
    EXPECT_EQ(server.GetItemCount(), 2);
  }
  // The second Init was not followed by Done, so its eight textures were released by the
  // destructor.
  EXPECT_EQ(Renderer().LiveTextureCount(), 0);
}

TEST_F(LightsServerTest, AddsEveryFileSourceEvenUnderAKnownNameAndRefusesOtherProtocols) {
  LightsServer server;
  server.Init();
  // The name equals that of item 0, yet a new index comes back: AddItem does not look for
  // duplicates.
  EXPECT_EQ(server.AddItem("file:data\\lights\\torch", "PointLightSource"), 1);
  EXPECT_EQ(server.GetItemCount(), 2);
  testing_support::LogCapture log;
  EXPECT_EQ(server.AddItem("new:torch", "Torch"), -1);
  EXPECT_EQ(server.AddItem("torch", "Torch"), -1);
  // The number is the protocol found in the source: 2 for "new:", and 0 for a source with no
  // prefix.
  EXPECT_EQ(log.Messages(), (Strings{"protocol is not supported 2", "protocol is not supported 0"}));
  EXPECT_EQ(server.GetItemCount(), 2);
}

// The progress callback has no parameter for context, so its calls are collected in a global,
// which a test has to clear before using it.
std::vector<std::pair<int32_t, std::u16string>> g_progress;
void RecordProgress(int32_t percent, const CStrW* text) {
  g_progress.emplace_back(percent, text ? std::u16string(text->c_str()) : std::u16string());
}

TEST_F(LightsServerTest, LoadKeepsTheItemsReportsProgressAndLogsWhatItCannotRead) {
  LightsServer server;
  server.Init();
  const CStrW text(u"Loading Lights");
  server.SetProgress(&text, RecordProgress);
  g_progress.clear();
  std::vector<DataServerPendingItem> pending = {
      {CStr("Torch"), CStr("file:torch.xml"), 0},
      {CStr("Bad"), CStr("sound:bad"), 0},
      {CStr("Lamp"), CStr("file:lamp.xml"), 0},
  };
  testing_support::LogCapture log;
  server.Load(pending);
  std::vector<DataServerPendingItem> none;
  server.Load(none);
  EXPECT_EQ(server.GetItemCount(), 3);
  EXPECT_STREQ(server.GetItemName(2).c_str(), "Lamp");
  // Progress is reported before each entry as index * 100 / 3, so the unreadable entry counts too
  // and 100 is not reported. The empty second list adds no report and removes no item.
  EXPECT_EQ(g_progress, (std::vector<std::pair<int32_t, std::u16string>>{
                            {0, u"Loading Lights"}, {33, u"Loading Lights"}, {66, u"Loading Lights"}}));
  // One bad entry gives two messages: the first from the refused protocol, the second from the
  // loader, naming source and item.
  EXPECT_EQ(log.Messages(), (Strings{"protocol is not supported 0", "DataServer: cannot read sound:bad id = Bad"}));
}

struct Sphere {
  CVector position;
  float radius;
  float boxMinZ;
  float boxMaxZ;
};

struct QueryCase {
  const char* name;
  Sphere asking;
  Sphere light;
  bool reaches;
};

// Found by GoogleTest through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }

class LightQueryTest : public ::testing::TestWithParam<QueryCase> {};

// The box is symmetrical in x and y, so its middle moves the sphere's centre along z only. A box
// from 2 to 4 lifts the centre by 3.
void Place(Node& node, const Sphere& sphere) {
  node.m_worldPos = sphere.position;
  node.m_boundingRadius = sphere.radius;
  node.m_groupBox.min = CVector(-1.0f, -1.0f, sphere.boxMinZ);
  node.m_groupBox.max = CVector(1.0f, 1.0f, sphere.boxMaxZ);
}

TEST_P(LightQueryTest, AppendsTheLightsWhoseSphereOverlapsTheNodes) {
  const QueryCase& c = GetParam();
  LightsServer server;
  Node asking;
  Node light;
  Node farAway;
  Place(asking, c.asking);
  Place(light, c.light);
  Place(farAway, Sphere{CVector(1000.0f, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f});
  // Attached ahead of the light, so the query has to pass over a node that is out of reach and
  // still go on to the next.
  server.AttachNode(&farAway);
  server.AttachNode(&light);

  std::vector<Node*> found;
  server.QueryLights(asking, found);
  EXPECT_EQ(found, c.reaches ? std::vector<Node*>{&light} : std::vector<Node*>{});

  // The same through the item property, appending to what the vector holds.
  Node earlier;
  std::vector<Node*> appended = {&earlier};
  LightQueryRecord record{&asking, &appended};
  // The property takes an int32_t reference, so the record travels as a reinterpreted reference to
  // its first bytes and has to stay alive for the call.
  EXPECT_EQ(server.GetItemProperty(0, LightsServer::kLightQueryProperty, reinterpret_cast<int32_t&>(record)), 1);
  EXPECT_EQ(appended.size(), c.reaches ? 2u : 1u);
  EXPECT_EQ(appended.front(), &earlier);
}

// Touching is not overlapping: a distance of 3 against radii 1 + 2, or 5 against 2 + 3, finds
// nothing. In the last case the positions are 6 apart, but the boxes move the centres to 3 and 6 -
// 3 = 3, so they coincide.
INSTANTIATE_TEST_SUITE_P(
    Spheres, LightQueryTest,
    ::testing::Values(
        QueryCase{"Touching", {CVector(0, 0, 0), 1.0f, 0, 0}, {CVector(3, 0, 0), 2.0f, 0, 0}, false},
        QueryCase{"TouchingDiagonally", {CVector(0, 0, 0), 2.0f, 0, 0}, {CVector(3, 4, 0), 3.0f, 0, 0}, false},
        QueryCase{"Overlapping", {CVector(0, 0, 0), 1.0f, 0, 0}, {CVector(2.5f, 0, 0), 2.0f, 0, 0}, true},
        QueryCase{"Inside", {CVector(0, 0, 0), 5.0f, 0, 0}, {CVector(1, 1, 1), 0.5f, 0, 0}, true},
        QueryCase{"Separate", {CVector(0, 0, 0), 1.0f, 0, 0}, {CVector(0, 10, 0), 2.0f, 0, 0}, false},
        // The boxes' middles lift the centres to 2 and 6: 4 apart, beyond the radii's 3.
        QueryCase{"SeparatedByTheBoxes", {CVector(0, 0, 0), 1.0f, 0, 4}, {CVector(0, 0, 5), 2.0f, 0, 2}, false},
        QueryCase{"BroughtTogetherByTheBoxes", {CVector(0, 0, 0), 1.0f, 2, 4}, {CVector(0, 0, 6), 2.0f, -4, -2},
                  true}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(LightsServerTest, DetachRemovesTheFirstOccurrenceAndIgnoresUnknownNodes) {
  LightsServer server;
  Node a;
  Node b;
  Node stranger;
  server.AttachNode(&a);
  server.AttachNode(&b);
  // A node attached twice is listed twice, and one detach takes away one entry while the others
  // keep their order.
  server.AttachNode(&a);
  server.DetachNode(&stranger);
  EXPECT_EQ(server.GetLightNodes(), (std::vector<Node*>{&a, &b, &a}));
  server.DetachNode(&a);
  EXPECT_EQ(server.GetLightNodes(), (std::vector<Node*>{&b, &a}));
}

TEST_F(LightsServerTest, BatchCodesSetAndRestoreTheSpotStates) {
  LightsServer server;
  server.Init();
  Renderer().ClearCalls();
  EXPECT_EQ(server.RenderItem(DS_BEGIN_BATCH, nullptr), 1);
  EXPECT_EQ(CallTexts(Renderer()),
            (Strings{"PushZbState 2", "PushZFunc 3", "SetBlend 92,0", "SetTexture 1,-1,-1", "SetStageState 0,1,3",
                     "SetStageState 0,2,0", "SetStageState 1,1,0", "SetStageState 1,2,0", "SetAlphaTest 0",
                     "SetCull 2,0", "PushFog 0", "MatMul"}));
  EXPECT_TRUE(Renderer().MatGet().m[0] == 1.0f && Renderer().MatGet().m[12] == 0.0f);
  Renderer().ClearCalls();
  EXPECT_EQ(server.RenderItem(DS_END_BATCH, nullptr), 1);
  // Each state pushed by the begin code is popped here, the depth function before the depth state,
  // so the two codes have to be used as a pair.
  EXPECT_EQ(CallTexts(Renderer()), (Strings{"PopZFunc", "PopZbState", "TgDisable 0", "SetBlend 0,0", "PopFog"}));
  Renderer().ClearCalls();
  server.RenderItem(DS_PRECACHE, nullptr);
  EXPECT_TRUE(Renderer().Calls().empty());
}

// The expected half size is the radius less the height above the ground, and 0 once the light is
// at or above its radius.
struct SpotCase {
  const char* name;
  float heightAboveGround;
  float radius;
  float half;  // 0: nothing drawn
};

void PrintTo(const SpotCase& c, std::ostream* out) { *out << c.name; }

class LightSpotTest : public ::testing::TestWithParam<SpotCase> {};

// The ground rises along x, so the light's own ground height counts, not zero.
TEST_P(LightSpotTest, TheSpotShrinksAsTheLightRises) {
  const SpotCase& c = GetParam();
  ItemTestHost host;
  PlaneGround ground(2.0f, 0.5f, 0.0f);
  LightsServer server;
  server.Init();
  host.m_renderer.ClearCalls();
  // At x = 10 the ground is 2 + 0.5 * 10 = 7 high, so the case's height is added to 7.
  const CVector position(10.0f, 20.0f, 7.0f + c.heightAboveGround);
  LightRenderRecord record{&position, c.radius, 0xFF8040C0u};
  server.RenderItem(0, &record);
  if (c.half == 0.0f) {
    EXPECT_TRUE(host.m_renderer.Calls().empty());
    EXPECT_TRUE(ground.m_patches.empty());
    return;
  }
  // The scale 0.5 / half spreads the texture once over the patch: with half = 4 it is 0.125, and
  // the patch's width of 8 times 0.125 is 1.
  char expected[128];
  std::snprintf(expected, sizeof(expected), "TgEnableSetLinearSt 0,%g,%g,10,20,0,0,0,0,1,1", 0.5f / c.half,
                0.5f / c.half);
  EXPECT_EQ(CallTexts(host.m_renderer),
            (Strings{expected, "SetTexture 0," + std::to_string(server.GetGlowTexture()) + ",-1"}));
  ASSERT_EQ(ground.m_patches.size(), 1u);
  const PlaneGround::Patch& patch = ground.m_patches[0];
  EXPECT_FLOAT_EQ(patch.x, 10.0f);
  EXPECT_FLOAT_EQ(patch.y, 20.0f);
  EXPECT_FLOAT_EQ(patch.halfWidth, c.half);
  EXPECT_FLOAT_EQ(patch.halfHeight, c.half);
  EXPECT_EQ(patch.colour, 0xFF8040C0u);
  EXPECT_EQ(patch.a, 1);
  EXPECT_EQ(patch.b, 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, LightSpotTest,
                         ::testing::Values(SpotCase{"OnTheGround", 0.0f, 8.0f, 8.0f},
                                           SpotCase{"HalfTheRadiusUp", 4.0f, 8.0f, 4.0f},
                                           SpotCase{"ExactlyTheRadiusUp", 8.0f, 8.0f, 0.0f},
                                           SpotCase{"HigherThanTheRadius", 9.0f, 8.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<SpotCase>& info) { return std::string(info.param.name); });

TEST_F(LightsServerTest, WithoutAGroundTheLightStandsOnHeightZero) {
  LightsServer server;
  server.Init();
  const CVector position(1.0f, 1.0f, 3.0f);
  LightRenderRecord record{&position, 3.0f, 0u};
  Renderer().ClearCalls();
  server.RenderItem(0, &record);
  EXPECT_TRUE(Renderer().Calls().empty());
  const CVector lower(1.0f, 1.0f, 1.0f);
  // The record holds a pointer, so the same record now describes a light 1 above height zero: half
  // is 3 - 1 = 2 and the spot is drawn, even with colour 0.
  record.position = &lower;
  server.RenderItem(0, &record);
  EXPECT_EQ(Renderer().Count("TgEnableSetLinearSt"), 1);
  // An index past the last item and a missing record both return 0.
  EXPECT_EQ(server.RenderItem(1, &record), 0);
  EXPECT_EQ(server.RenderItem(0, nullptr), 0);
}

}  // namespace
