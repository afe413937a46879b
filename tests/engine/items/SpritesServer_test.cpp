/*
 * Checks how SpritesServer turns named files into textures and draws them as quads projected on
 * the ground. A fake renderer records state calls as text and PlaneGround records the projections,
 * so the tests can compare both the exact order of calls and the geometry. Drawing runs in a
 * bracket: DS_BEGIN_BATCH sets the common states, each item call adds the blend and stage states
 * of its mode, and DS_END_BATCH restores them. Adding an item also calls the renderer, which is
 * why many tests clear the recorded calls before drawing.
 */
#include "engine/items/SpritesServer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ItemTestHost.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

namespace {

using Strings = std::vector<std::string>;

class SpritesServerTest : public ::testing::Test {
 protected:
  FakeRenderer& Renderer() { return m_host.m_renderer; }

  // Tests create their servers as locals, so these are destroyed before the host, and the renderer
  // is still there when a destructor releases textures.
  ItemTestHost m_host;
  // No test passes this to a server; its presence in the fixture is enough for projections to
  // reach it.
  PlaneGround m_ground;
};

TEST_F(SpritesServerTest, AddsAClampedTextureOncePerName) {
  SpritesServer server;
  EXPECT_EQ(m_host.m_profilers, Strings{"sprites"});
  EXPECT_EQ(server.AddItem("file:data\\models\\sprites\\scorch.tga", "Scorch"), 0);
  // The name differs only in case, so the existing index comes back and other.tga is never loaded,
  // as the single AddTexture below shows.
  EXPECT_EQ(server.AddItem("file:data\\models\\sprites\\other.tga", "SCORCH"), 0);
  EXPECT_EQ(server.GetItemCount(), 1);
  EXPECT_EQ(CallTexts(Renderer()), (Strings{"AddTexture data\\models\\sprites\\scorch.tga,0", "SetTextureParameter 0,3,3",
                                            "SetTextureParameter 0,4,3"}));
}

TEST_F(SpritesServerTest, ATextureThatDoesNotLoadStillMakesAnItem) {
  SpritesServer server;
  Renderer().FailTexture("missing.tga");
  EXPECT_EQ(server.AddItem("file:missing.tga", "Missing"), 0);
  EXPECT_EQ(server.GetItemCount(), 1);
  Renderer().ClearCalls();
  const CVector at(1.0f, 2.0f, 3.0f);
  SpriteRenderRecord record{&at, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, SPRITE_ADD, 0.0f};
  EXPECT_EQ(server.RenderItem(0, &record), 1);
  // The middle value is the texture handle: the failed load left -1, and the sprite is still drawn
  // with it.
  EXPECT_EQ(Renderer().CallsNamed("SetTexture").at(0).args, "0,-1,0");
}

TEST_F(SpritesServerTest, OtherProtocolsAreRefusedAndLoadLogsThem) {
  SpritesServer server;
  testing_support::LogCapture log;
  EXPECT_EQ(server.AddItem("new:scorch", "Scorch"), -1);
  std::vector<DataServerPendingItem> pending = {{CStr("Rune"), CStr("http:rune.tga"), 0}};
  server.Load(pending);
  EXPECT_EQ(server.GetItemCount(), 0);
  // The first message comes from the direct AddItem call. Load then produces two, the refusal
  // itself and a line naming the entry, and carries on without an item.
  EXPECT_EQ(log.Messages(), (Strings{"protocol is not supported 2", "protocol is not supported 0",
                                     "DataServer: cannot read http:rune.tga id = Rune"}));
}

// As from servers.xml and then commonservers.xml: the second list adds only new names.
TEST_F(SpritesServerTest, LoadingTheSameSpriteTwiceKeepsOneItem) {
  SpritesServer server;
  testing_support::TempDir dir;
  dir.Write("servers.xml",
            "<Servers><SpritesServer><Item id=\"Scorch\" file=\"scorch.tga\"/>"
            "<Item id=\"Rune\" file=\"rune.tga\"/></SpritesServer></Servers>");
  dir.Write("common.xml", "<Servers><SpritesServer><Item id=\"scorch\" file=\"scorch.tga\"/>"
                          "<Item id=\"Shadow\" file=\"shadow.tga\"/></SpritesServer></Servers>");
  // Order matters here: the first file fixes index 0 and the spelling Scorch, so the later scorch
  // adds nothing. Four elements give three items and three textures.
  for (const char* file : {"servers.xml", "common.xml"}) {
    ref_ptr<XmlDocument> document = ReadXmlFile(dir.File(file).c_str(), nullptr);
    ASSERT_TRUE(document);
    ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
    ASSERT_TRUE(document->FirstChild(element.get(), "Servers"));
    ASSERT_TRUE(element->FirstChild(element.get(), "SpritesServer"));
    server.LoadFromXml(document.get(), element.get());
  }
  ASSERT_EQ(server.GetItemCount(), 3);
  EXPECT_STREQ(server.GetItemName(0).c_str(), "Scorch");
  EXPECT_STREQ(server.GetItemName(1).c_str(), "Rune");
  EXPECT_STREQ(server.GetItemName(2).c_str(), "Shadow");
  EXPECT_EQ(Renderer().Count("AddTexture"), 3);
}

TEST_F(SpritesServerTest, DoneAndDestructionReleaseTheTextures) {
  {
    SpritesServer server;
    server.Init();
    server.AddItem("file:a.tga", "A");
    server.AddItem("file:b.tga", "B");
    // Done drops the items along with their textures and leaves the server uninitialised.
    EXPECT_EQ(server.Done(), 1);
    EXPECT_FALSE(server.IsInitialised());
    EXPECT_EQ(server.GetItemCount(), 0);
    EXPECT_EQ(Renderer().LiveTextureCount(), 0);
    // An item can still be added after Done without another Init, which gives the destructor a
    // texture to release at the end of this block.
    server.AddItem("file:c.tga", "C");
    EXPECT_EQ(Renderer().LiveTextureCount(), 1);
  }
  EXPECT_EQ(Renderer().LiveTextureCount(), 0);
}

TEST_F(SpritesServerTest, BatchCodesSetAndRestoreTheSpriteStates) {
  SpritesServer server;
  CVar& alphaTestWorld = g_Kernel->GetEngineCfg().m_alphaTestWorld;
  const int32_t saved = alphaTestWorld.GetInt();
  // A distinctive value shows that the batch start reads the setting: it must reappear in
  // SetAlphaTest 40. The setting is global, so the old value is put back below.
  alphaTestWorld.SetInt(40);
  EXPECT_EQ(server.RenderItem(DS_BEGIN_BATCH, nullptr), 1);
  EXPECT_EQ(CallTexts(Renderer()),
            (Strings{"PushZbState 2", "PushZFunc 3", "SetCull 2,0", "SetTexture 1,-1,-1", "SetStageState 0,1,3",
                     "SetStageState 0,2,1", "SetStageState 1,1,0", "SetStageState 1,2,0", "SetAlphaTest 40",
                     "SetBlend 91,0", "MatMul"}));
  alphaTestWorld.SetInt(saved);
  Renderer().ClearCalls();
  EXPECT_EQ(server.RenderItem(DS_END_BATCH, nullptr), 1);
  // The two pops run in the opposite order to the pushes, depth function first, as nested states
  // require.
  EXPECT_EQ(CallTexts(Renderer()), (Strings{"PopZFunc", "PopZbState", "SetAlphaTest 0", "SetBlend 0,0"}));
  Renderer().ClearCalls();
  server.RenderItem(DS_PRECACHE, nullptr);
  EXPECT_TRUE(Renderer().Calls().empty());
}

struct ModeCase {
  const char* name;
  int32_t mode;
  Strings states;  // before the texture is set
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter, since the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class SpriteModeTest : public SpritesServerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SpriteModeTest, TheModeChoosesBlendAndStageStates) {
  const ModeCase& c = GetParam();
  SpritesServer server;
  const int item = server.AddItem("file:rune.tga", "Rune");
  // The fake's first texture.
  const rend::TexHandle texture = 0;
  Renderer().ClearCalls();
  const CVector at(10.0f, 20.0f, 3.0f);
  SpriteRenderRecord record{&at, 0.25f, 0.5f, 1.5f, 0x80FF0000u, c.mode, 2.5f};
  EXPECT_EQ(server.RenderItem(item, &record), 1);
  Strings expected = c.states;
  // The texture is set after the mode's states, and the record's last value, 2.5, is passed on
  // with it.
  expected.push_back("SetTexture 0," + std::to_string(texture) + ",2.5");
  EXPECT_EQ(CallTexts(Renderer()), expected);
  ASSERT_EQ(m_ground.m_projections.size(), 1u);
  const PlaneGround::Projection& drawn = m_ground.m_projections[0];
  EXPECT_EQ(drawn.colour, 0x80FF0000u);
  EXPECT_FLOAT_EQ(drawn.centre.x, 10.0f);
  EXPECT_FLOAT_EQ(drawn.centre.y, 20.0f);
  // Both sizes come out 1.5 times the record's: 0.25 gives 0.375 and 0.5 gives 0.75. The height
  // stays 0.
  EXPECT_FLOAT_EQ(drawn.scale.x, 0.375f);
  EXPECT_FLOAT_EQ(drawn.scale.y, 0.75f);
  EXPECT_FLOAT_EQ(drawn.scale.z, 0.0f);
  EXPECT_FLOAT_EQ(drawn.angle, 1.5f);
}

// Modes outside 0 to 2 are not refused: they set no states of their own, and the sprite is drawn
// with whatever is current.
INSTANTIATE_TEST_SUITE_P(
    Modes, SpriteModeTest,
    ::testing::Values(ModeCase{"Multiply", 0, {"SetBlend 91,0", "SetStageState 0,1,5"}},
                      ModeCase{"Add", 1, {"SetBlend 15,0", "SetStageState 0,1,3"}},
                      ModeCase{"Alpha", 2, {"SetBlend 2,0", "SetStageState 0,1,3", "SetAlphaTest 1"}},
                      ModeCase{"Unknown", 7, {}}, ModeCase{"Negative", -1, {}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(SpritesServerTest, TheAlphaTestOfModeTwoStaysOnUntilTheBatchEnds) {
  SpritesServer server;
  server.AddItem("file:shadow.tga", "Shadow");
  const CVector at(0.0f, 0.0f, 0.0f);
  SpriteRenderRecord alpha{&at, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, SPRITE_ALPHA, 0.0f};
  // The copies differ from the first record only in mode, so any difference in the calls comes
  // from the mode.
  SpriteRenderRecord multiply = alpha;
  multiply.mode = SPRITE_MULTIPLY;
  SpriteRenderRecord add = alpha;
  add.mode = SPRITE_ADD;
  server.RenderItem(DS_BEGIN_BATCH, nullptr);
  server.RenderItem(0, &alpha);
  server.RenderItem(0, &multiply);
  server.RenderItem(0, &add);
  server.RenderItem(DS_END_BATCH, nullptr);
  Strings alphaTests;
  for (const FakeRenderer::Call& call : Renderer().CallsNamed("SetAlphaTest")) alphaTests.push_back(call.args);
  const std::string configured = std::to_string(g_Kernel->GetEngineCfg().m_alphaTestWorld.GetInt());
  // The batch start sets the configured value, the alpha sprite sets 1, and the end sets 0.
  // Neither multiply nor add touches it, so both are drawn with the alpha sprite's value.
  EXPECT_EQ(alphaTests, (Strings{configured, "1", "0"}));
  EXPECT_EQ(m_ground.m_projections.size(), 3u);
}

TEST_F(SpritesServerTest, UnknownItemsAndMissingRecordsDrawNothing) {
  SpritesServer server;
  server.AddItem("file:a.tga", "A");
  Renderer().ClearCalls();
  const CVector at;
  SpriteRenderRecord record{&at, 1.0f, 1.0f, 0.0f, 0u, 0, 0.0f};
  // Index 1 is one past the only item, the nearest invalid index.
  EXPECT_EQ(server.RenderItem(1, &record), 0);
  EXPECT_EQ(server.RenderItem(0, nullptr), 0);
  // A record without a position is turned away before any renderer call, just like a missing
  // record.
  record.position = nullptr;
  EXPECT_EQ(server.RenderItem(0, &record), 0);
  EXPECT_TRUE(Renderer().Calls().empty());
  EXPECT_TRUE(m_ground.m_projections.empty());
}

}  // namespace
