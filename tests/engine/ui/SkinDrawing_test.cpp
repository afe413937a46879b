// Drawing skin panes: the pieces, their order, mirroring, repeat counts and fallbacks, read
// back from the quads the application wrote into the renderer's stream buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinTestWorld.h"
#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Kernel.h"

namespace {

using skin_tests::DrawnQuad;
using skin_tests::SkinWorld;
using skin_tests::ThemeSections;
using skin_tests::ThemesXml;

// Handed to DrawFrame as the colour and expected back unchanged in each quad.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kAllPieces = GfxServer::PANE_BACKGROUND | GfxServer::PANE_BARS | GfxServer::PANE_CORNERS;

// Textures are 32 by 32 pixels, which is 32 by 32 UI units on the fake's 1024 by 768 screen.
const ThemeSections kSkins = {
    R"(<Item name="full" barWidth="4" cornerSize="8" bar_l="l.tga" bar_t="t.tga" bar_r="r.tga" bar_b="b.tga"
             corner_tl="tl.tga" corner_tr="tr.tga" corner_bl="bl.tga" corner_br="br.tga" />
       <Item name="mirror" barWidth="4" cornerSize="8" barRepeat="1" bar_l="ml.tga" bar_t="mt.tga"
             corner_tl="mc.tga" />
       <Item name="noleft" barWidth="4" cornerSize="8" bar_r="nr.tga" bar_t="nt.tga" />
       <Item name="over" barWidth="2" cornerSize="4" bar_l="ol.tga" />)",
    R"(<Item name="stretch" file="stretch.tga" />
       <Item name="tile" bgRepeatU="1" bgRepeatV="1" file="tile.tga" />
       <Item name="broken" file="broken.tga" />
       <Item name="down" file="down.tga" />)",
    R"(<Item name="defaultWnd" frameOut="full" bgOut="stretch" />
       <Item name="mirrored" frameOut="mirror" bgOut="tile" />
       <Item name="noleft" frameOut="noleft" />
       <Item name="variants" frameOut="full" frameDown="over" bgOut="stretch" bgDown="down" bgDisable="broken" />)",
    "",
};

// Gives each test a fresh world with kSkins loaded and a window context to draw in. The tests call
// Draw and compare the quads it returns, in drawing order.
class SkinDrawing : public ::testing::Test {
 protected:
  SkinDrawing() {
    // Must come before LoadThemes, which creates the textures. The size decides the repeat counts,
    // for example 200 / 32 = 6.25 across a background 200 wide.
    world.fake.SetDefaultTextureSize(32, 32);
    // Also set before loading, so that the "broken" background ends up as a record without a
    // texture, the case variant 3 needs.
    world.fake.FailTexture("broken.tga");
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is reported here and the test body still runs.
    EXPECT_EQ(world.LoadThemes(ThemesXml(kSkins)), 1);
    // Rects given to DrawFrame are relative to this origin: one from (0, 0) to (200, 100) lands at
    // (100, 50) to (300, 150).
    ctx.x = 100.0f;
    ctx.y = 50.0f;
    ctx.w = 400.0f;
    ctx.h = 300.0f;
    // The clip covers the whole screen, so no expected quad is cut.
    ctx.clip = CRect(0.0f, 0.0f, 1024.0f, 768.0f);
  }

  std::vector<DrawnQuad> Draw(const CRect& rect, int32_t flags, const char* pane, int32_t variant) {
    // Drops the calls made by loading or by an earlier draw, so the result holds the quads of this
    // DrawFrame alone.
    world.ClearCalls();
    world.gfx.DrawFrame(ctx, rect, kWhite, flags, pane, variant);
    return world.Quads();
  }

  // Keeps the drawing order, so comparing the lists checks which pieces are drawn and also their
  // sequence.
  std::vector<std::string> Textures(const std::vector<DrawnQuad>& quads) {
    std::vector<std::string> names;
    for (const DrawnQuad& quad : quads) names.push_back(quad.texture);
    return names;
  }

  SkinWorld world;
  DrawContext ctx;
};

// Mirroring shows only in the texture coordinates: a flipped piece has u0 above u1 or v0 above v1,
// while its corners on screen stay in normal order.
void ExpectQuad(const DrawnQuad& actual, const DrawnQuad& expected) {
  SCOPED_TRACE(expected.texture);
  EXPECT_EQ(actual.texture, expected.texture);
  EXPECT_NEAR(actual.x0, expected.x0, 1e-3);
  EXPECT_NEAR(actual.y0, expected.y0, 1e-3);
  EXPECT_NEAR(actual.x1, expected.x1, 1e-3);
  EXPECT_NEAR(actual.y1, expected.y1, 1e-3);
  EXPECT_NEAR(actual.u0, expected.u0, 1e-4);
  EXPECT_NEAR(actual.v0, expected.v0, 1e-4);
  EXPECT_NEAR(actual.u1, expected.u1, 1e-4);
  EXPECT_NEAR(actual.v1, expected.v1, 1e-4);
}

TEST_F(SkinDrawing, PiecesComeInOrderAndMissingOnesAreMirroredFromTheirPartners) {
  // A 200 by 100 rect at (0, 0) of a window at (100, 50); bars 4 thick, corners 8.
  const float l = 100, t = 50, r = 300, b = 150;
  // Bars run between the corners, so the side bars are 100 - 2 * 8 = 84 long and the top and
  // bottom ones 200 - 2 * 8 = 184. In "noleft" that room is left free although the frame has no
  // corner textures.
  const struct {
    const char* pane;
    std::vector<DrawnQuad> quads;
  } cases[] = {
      {"defaultWnd",
       {
           {"stretch.tga", l, t, r, b, 0, 0, 1, 1},
           {"l.tga", l, t + 8, l + 4, b - 8, 0, 0, 1, 1},
           {"r.tga", r - 4, t + 8, r, b - 8, 0, 0, 1, 1},
           {"t.tga", l + 8, t, r - 8, t + 4, 0, 0, 1, 1},
           {"b.tga", l + 8, b - 4, r - 8, b, 0, 0, 1, 1},
           {"tl.tga", l, t, l + 8, t + 8, 0, 0, 1, 1},
           {"br.tga", r - 8, b - 8, r, b, 0, 0, 1, 1},
           {"bl.tga", l, b - 8, l + 8, b, 0, 0, 1, 1},
           {"tr.tga", r - 8, t, r, t + 8, 0, 0, 1, 1},
       }},
      // Repeating bars and a tiled background: lengths over the 32-unit texture size.
      {"mirrored",
       {
           {"tile.tga", l, t, r, b, 0, 0, 200.0f / 32, 100.0f / 32},
           {"ml.tga", l, t + 8, l + 4, b - 8, 0, 0, 1, 84.0f / 32},
           {"ml.tga", r - 4, t + 8, r, b - 8, 1, 0, 0, 84.0f / 32},
           {"mt.tga", l + 8, t, r - 8, t + 4, 0, 0, 184.0f / 32, 1},
           {"mt.tga", l + 8, b - 4, r - 8, b, 0, 1, 184.0f / 32, 0},
           {"mc.tga", l, t, l + 8, t + 8, 0, 0, 1, 1},
           {"mc.tga", r - 8, b - 8, r, b, 1, 1, 0, 0},
           {"mc.tga", l, b - 8, l + 8, b, 0, 1, 1, 0},
           {"mc.tga", r - 8, t, r, t + 8, 1, 0, 0, 1},
       }},
      // Without a left bar neither side bar is drawn, even with a right bar.
      {"noleft",
       {
           {"nt.tga", l + 8, t, r - 8, t + 4, 0, 0, 1, 1},
           {"nt.tga", l + 8, b - 4, r - 8, b, 0, 1, 1, 0},
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pane);
    const std::vector<DrawnQuad> quads = Draw(CRect(0, 0, 200, 100), kAllPieces, c.pane, 0);
    // Stops on a different count, since the loop below indexes both lists together.
    ASSERT_EQ(quads.size(), c.quads.size());
    for (size_t i = 0; i < quads.size(); ++i) ExpectQuad(quads[i], c.quads[i]);
    for (const DrawnQuad& quad : quads) EXPECT_EQ(quad.colour, kWhite);
  }
  // A mirrored piece reuses the texture its partner bound.
  Draw(CRect(0, 0, 200, 100), GfxServer::PANE_BARS, "mirrored", 0);
  // Four bars but two bindings: the right bar follows the left with ml.tga still bound, and the
  // bottom bar follows the top with mt.tga.
  EXPECT_EQ(world.fake.Count("SetTexture"), 2);

  // The render states are set around the pieces and restored after them.
  {
    Draw(CRect(0, 0, 200, 100), kAllPieces, "defaultWnd", 0);
    // The expected value is read from the configuration, so the check does not depend on the
    // setting's default.
    const std::string alphaTest = std::to_string(g_Kernel->GetEngineCfg().m_alphaTestInterface.GetInt());
    const std::vector<std::string> states =
        world.fake.Names({"SetStageState", "PushBlend", "SetAlphaTest", "PushZbState", "PopBlend", "PopZbState"});
    // Blend and Zb states have separate stacks, so popping them in the order they were pushed is
    // fine. Alpha testing is not pushed at all and ends with a plain call that sets 0.
    const std::vector<std::string> expected = {"SetStageState", "SetStageState", "PushBlend",  "SetAlphaTest",
                                               "PushZbState",   "PopBlend",      "PopZbState", "SetAlphaTest"};
    EXPECT_EQ(states, expected);
    const auto alpha = world.fake.CallsNamed("SetAlphaTest");
    ASSERT_EQ(alpha.size(), 2u);
    EXPECT_EQ(alpha[0].args, alphaTest);
    EXPECT_EQ(alpha[1].args, "0");
    EXPECT_EQ(world.fake.CallsNamed("PushBlend")[0].args, "2");
    EXPECT_EQ(world.fake.CallsNamed("PushZbState")[0].args, "0");
    // A depth other than 0 would mean that a pushed state leaks into whatever is drawn next.
    EXPECT_EQ(world.fake.StackDepth("Blend"), 0);
    EXPECT_EQ(world.fake.StackDepth("ZbState"), 0);
  }
}

TEST_F(SkinDrawing, CornersNeedARectLargerThanTheCornerSizeAndTheirFlag) {
  // Both sides must exceed the corner size of 8. At 8 by 100 the corners are dropped and the side
  // bars take the full 100. At 9 by 9 the corners are drawn, but 9 - 16 leaves no length for bars.
  const struct {
    const char* name;
    CRect rect;
    int32_t flags;
    std::vector<std::string> textures;
    float sideBarLength;  // of the left bar
  } cases[] = {
      {"narrow", CRect(0, 0, 8, 100), kAllPieces, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga"}, 100},
      {"flat", CRect(0, 0, 100, 8), kAllPieces, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga"}, 8},
      {"no corner flag", CRect(0, 0, 100, 100), GfxServer::PANE_BARS, {"l.tga", "r.tga", "t.tga", "b.tga"}, 100},
      {"corners only", CRect(0, 0, 100, 100), GfxServer::PANE_CORNERS, {"tl.tga", "br.tga", "bl.tga", "tr.tga"}, 0},
      {"background only", CRect(0, 0, 100, 100), GfxServer::PANE_BACKGROUND, {"stretch.tga"}, 0},
      {"nothing", CRect(0, 0, 100, 100), 0, {}, 0},
      {"just larger", CRect(0, 0, 9, 9), kAllPieces, {"stretch.tga", "tl.tga", "br.tga", "bl.tga", "tr.tga"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DrawnQuad> quads = Draw(c.rect, c.flags, "defaultWnd", 0);
    EXPECT_EQ(Textures(quads), c.textures);
    for (const DrawnQuad& quad : quads) {
      // Rows with a length of 0 expect no left bar, so their 0 is never compared.
      if (quad.texture != "l.tga") continue;
      EXPECT_NEAR(quad.y1 - quad.y0, c.sideBarLength, 1e-3);
    }
  }
}

TEST_F(SkinDrawing, UnknownPanesAndVariantsFallBack) {
  // Frame and background are looked up separately for a variant, and each falls back to variant 0.
  // The "over" frame of variant 1 has only a left bar, which gives ol.tga twice, the second time
  // mirrored on the right, and no top or bottom bar.
  const struct {
    const char* pane;
    int32_t variant;
    std::vector<std::string> textures;
  } cases[] = {
      {"no such pane", 0, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga", "tl.tga", "br.tga", "bl.tga", "tr.tga"}},
      // Variant 1 has its own frame (left bar only, corners 4) and background.
      {"variants", 1, {"down.tga", "ol.tga", "ol.tga"}},
      // Variant 2 has neither: frame 0 and background 0.
      {"variants", 2, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga", "tl.tga", "br.tga", "bl.tga", "tr.tga"}},
      // Variant 3's background has no texture: background 0.
      {"variants", 3, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga", "tl.tga", "br.tga", "bl.tga", "tr.tga"}},
      // Variants outside 0 to 3 draw variant 0.
      {"variants", 4, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga", "tl.tga", "br.tga", "bl.tga", "tr.tga"}},
      {"variants", -1, {"stretch.tga", "l.tga", "r.tga", "t.tga", "b.tga", "tl.tga", "br.tga", "bl.tga", "tr.tga"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pane) + " " + std::to_string(c.variant));
    EXPECT_EQ(Textures(Draw(CRect(0, 0, 100, 60), kAllPieces, c.pane, c.variant)), c.textures);
  }
  // The corner size follows the variant's frame: variant 1's corners are 4, so its bars are
  // 60 - 2 * 4 long.
  const std::vector<DrawnQuad> down = Draw(CRect(0, 0, 100, 60), kAllPieces, "variants", 1);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_NEAR(down[1].y1 - down[1].y0, 52.0f, 1e-3);
  // The thickness is the 2 of the "over" frame, not the 4 of variant 0's frame.
  EXPECT_NEAR(down[1].x1 - down[1].x0, 2.0f, 1e-3);
  // Without the pane and without "defaultWnd" nothing at all is drawn.
  world.gfx.ReleaseSkins();
  // Cleared after the release, so that the list holds only what DrawFrame does.
  world.ClearCalls();
  world.gfx.DrawFrame(ctx, CRect(0, 0, 100, 100), kWhite, kAllPieces, "defaultWnd", 0);
  // Looks at all calls, not just quads: without a pane even the render states are left alone.
  EXPECT_TRUE(world.fake.Calls().empty());
  ThemeSections sections;
  sections.frames = R"(<Item name="f" bar_l="l.tga" />)";
  // The only pane is "p", so a request for "other" finds neither its own name nor "defaultWnd".
  sections.panes = R"(<Item name="p" frameOut="f" />)";
  ASSERT_EQ(world.LoadThemes(ThemesXml(sections)), 1);
  world.ClearCalls();
  world.gfx.DrawFrame(ctx, CRect(0, 0, 100, 100), kWhite, kAllPieces, "other", 0);
  EXPECT_TRUE(world.fake.Calls().empty());
}

TEST_F(SkinDrawing, RepeatCountsUseTheTextureSizeInUiUnits) {
  // On an 800-pixel-high screen a 32-pixel texture is 30.72 UI units high; on a 640-pixel-wide
  // one it is 51.2 units wide.
  world.fake.SetViewportSize(640, 800);
  // The viewport changed after the textures were loaded, so the counts must be worked out at
  // drawing time. The sizes leave round bar lengths: 216 - 16 = 200 and 116 - 16 = 100.
  const std::vector<DrawnQuad> quads = Draw(CRect(0, 0, 216, 116), kAllPieces, "mirrored", 0);
  ASSERT_EQ(quads.size(), 9u);
  // The texture's width in UI units is 32 * 1024 / 640 = 51.2 and its height 32 * 768 / 800 =
  // 30.72.
  EXPECT_NEAR(quads[0].u1, 216.0f / 51.2f, 1e-4);
  EXPECT_NEAR(quads[0].v1, 116.0f / 30.72f, 1e-4);
  EXPECT_NEAR(quads[1].v1, 100.0f / 30.72f, 1e-4);
  EXPECT_NEAR(quads[2].v1, 100.0f / 30.72f, 1e-4);
  EXPECT_NEAR(quads[3].u1, 200.0f / 51.2f, 1e-4);
  EXPECT_NEAR(quads[4].u1, 200.0f / 51.2f, 1e-4);
  // Only the repeat count depends on the screen size; the bar itself keeps its length of 100.
  EXPECT_NEAR(quads[1].y1 - quads[1].y0, 100.0f, 1e-3);
}

}  // namespace
