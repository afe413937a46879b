// Reading frames.xml into the UI server: sections, records, references and their release.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SkinTestWorld.h"
#include "engine/ui/Skin.h"

namespace {

using skin_tests::SkinWorld;
using skin_tests::ThemeSections;
using skin_tests::ThemesXml;
using testing_support::LogCapture;

// Address modes in the form AddressModes returns them, compared below as pairs of U and V.
constexpr int kWrap = 1;
constexpr int kClamp = 3;

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Frame, background and scroll each name one texture of their own, so the list of requested
// textures shows how far the reading got.
const char* const kFrame = R"(<Item name="f" bar_l="f.tga" />)";
const char* const kBackground = R"(<Item name="b" file="b.tga" />)";
const char* const kPane = R"(<Item name="p" frameOut="f" bgOut="b" />)";
const char* const kScroll = R"(<Item name="Scroll1" scrollBody="s.tga" />)";

TEST(SkinLoading, AMissingSectionStopsTheReadingAndKeepsWhatCameBefore) {
  // Sections are read in the order frames, backgrounds, panes, scrolls, and a nullptr leaves one
  // out. Without panes the result is 0, yet f.tga and b.tga have been loaded, and the scrolls that
  // follow are not reached.
  const struct {
    const char* name;
    const char* root;
    ThemeSections sections;
    int result;
    std::vector<std::string> textures;
    bool pane;
    bool scroll;
  } cases[] = {
      {"complete", "Themes", {kFrame, kBackground, kPane, kScroll}, 1, {"f.tga", "b.tga", "s.tga"}, true, true},
      {"no Themes", "Skins", {kFrame, kBackground, kPane, kScroll}, 0, {}, false, false},
      {"no Frames", "Themes", {nullptr, kBackground, kPane, kScroll}, 0, {}, false, false},
      {"no Backgrounds", "Themes", {kFrame, nullptr, kPane, kScroll}, 0, {"f.tga"}, false, false},
      {"no Panes", "Themes", {kFrame, kBackground, nullptr, kScroll}, 0, {"f.tga", "b.tga"}, false, false},
      {"no Scrolls", "Themes", {kFrame, kBackground, kPane, nullptr}, 0, {"f.tga", "b.tga"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so that records from an earlier row cannot satisfy a lookup.
    SkinWorld world;
    LogCapture log;
    const std::string xml = ThemesXml(c.sections, c.root);
    EXPECT_EQ(world.LoadThemes(xml), c.result);
    EXPECT_EQ(world.RequestedTextures(), c.textures);
    const SkinPane* pane = world.gfx.FindPane("p");
    EXPECT_EQ(pane != nullptr, c.pane);
    if (pane) {
      // The pane holds pointers to the records it named, so the references are checked through the
      // names of their targets.
      ASSERT_NE(pane->frames[SKIN_OUT], nullptr);
      EXPECT_EQ(pane->frames[SKIN_OUT]->name, CStr("f"));
      ASSERT_NE(pane->backgrounds[SKIN_OUT], nullptr);
      EXPECT_EQ(pane->backgrounds[SKIN_OUT]->name, CStr("b"));
    }
    EXPECT_EQ(world.gfx.FindScroll("Scroll1") != nullptr, c.scroll);
    // WriteFile is called again for the path it returns, which the message contains. The text is
    // the same, so the file's content does not change.
    const bool logged = log.Contains("cannot parse " + world.WriteFile("frames.xml", xml) + " err: ");
    EXPECT_EQ(logged, c.result == 0);
  }
  // A missing file loads nothing.
  {
    SkinWorld world;
    LogCapture log;
    EXPECT_EQ(world.gfx.LoadFrames(), 0);
    EXPECT_TRUE(log.Contains("cannot load data\\if\\frames\\frames.xml err: ReadXmlFile: Cannot open file"));
    EXPECT_EQ(world.gfx.FindPane("defaultWnd"), nullptr);

    // A file that does not parse is refused by the reader in the same words.
    EXPECT_EQ(world.LoadThemes("<Themes><Frames>"), -1);
  }
}

TEST(SkinLoading, RecordsReadTheirAttributesAndPanesTakeTheLastRecordOfAName) {
  SkinWorld world;
  const ThemeSections sections = {
      R"(<Item name="a" barWidth="3" bar_l="a1.tga" />
         <Item bar_l="nameless.tga" />
         <Item name="" bar_l="empty.tga" />
         <Item name="a" barWidth="5" cornerSize="9" bar_l="a2.tga" />
         <Item name="neg" barWidth="-4" cornerSize="-7" />
         <Item name="tiles" barRepeat="1" bar_l="l.tga" bar_t="t.tga" bar_r="r.tga" bar_b="b.tga"
               corner_tl="tl.tga" corner_tr="tr.tga" corner_bl="bl.tga" corner_br="br.tga" />
         <Item name="stretches" bar_l="sl.tga" bar_t="st.tga" />)",
      R"(<Item name="bg" bgRepeatU="1" file="bg1.tga" />
         <Item name="bg" bgRepeatV="2" file="bg2.tga" />
         <Item name="plain" file="" />)",
      R"(<Item name="p" frameOut="a" frameDown="nothing" frameOver="tiles" bgOut="bg" bgDisable="plain" />
         <Item frameOut="a" />
         <Item name="p2" />
         <Item name="p2" frameOut="neg" />)",
      R"(<Item name="s" scrollBody="body.tga" scrollThumb="thumb.tga" scrollUpUp="uu.tga" scrollUpDown="ud.tga"
               scrollDownUp="du.tga" scrollDownDown="dd.tga" />
         <Item name="sized" scrollBarWidth="12" scrollThumbHeight="0" />)",
  };
  ASSERT_EQ(world.LoadThemes(ThemesXml(sections)), 1);

  const std::vector<std::string> requested = world.RequestedTextures();
  // Records with no name or an empty one are skipped before their textures are requested.
  EXPECT_FALSE(Has(requested, "nameless.tga"));
  EXPECT_FALSE(Has(requested, "empty.tga"));
  EXPECT_FALSE(Has(requested, ""));

  const SkinPane* pane = world.gfx.FindPane("p");
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->frames[SKIN_OUT], nullptr);
  // Both records called "a" were read, and the pane refers to the second, with widths 5 and 9
  // instead of 3 and the default.
  EXPECT_EQ(pane->frames[SKIN_OUT]->barWidth, 5);
  EXPECT_EQ(pane->frames[SKIN_OUT]->cornerSize, 9);
  EXPECT_EQ(pane->frames[SKIN_OUT]->barRepeat, 0);
  // A reference to an unknown frame becomes null, just like an attribute left out, and loading
  // still returns 1.
  EXPECT_EQ(pane->frames[SKIN_DOWN], nullptr);
  ASSERT_NE(pane->frames[SKIN_OVER], nullptr);
  EXPECT_EQ(pane->frames[SKIN_OVER]->name, CStr("tiles"));
  EXPECT_EQ(pane->frames[SKIN_DISABLE], nullptr);
  ASSERT_NE(pane->backgrounds[SKIN_OUT], nullptr);
  EXPECT_EQ(pane->backgrounds[SKIN_OUT]->bgRepeatV, 2);
  // The earlier "bg" has bgRepeatU="1". The 0 here shows that records of one name are not merged.
  EXPECT_EQ(pane->backgrounds[SKIN_OUT]->bgRepeatU, 0);
  ASSERT_NE(pane->backgrounds[SKIN_DISABLE], nullptr);
  // An empty file name keeps the record but gives it no texture, so users of a background must
  // check for -1 as well as for null.
  EXPECT_EQ(pane->backgrounds[SKIN_DISABLE]->texture, -1);
  // Names are matched with their case, and the pane without a name cannot be found under an empty
  // one.
  EXPECT_EQ(world.gfx.FindPane("P"), nullptr);
  EXPECT_EQ(world.gfx.FindPane(""), nullptr);

  // The last pane of a name is the one found; negative sizes count as 0.
  const SkinPane* second = world.gfx.FindPane("p2");
  ASSERT_NE(second, nullptr);
  // The first "p2" has no frame, so a frame here proves that the second was found.
  ASSERT_NE(second->frames[SKIN_OUT], nullptr);
  EXPECT_EQ(second->frames[SKIN_OUT]->barWidth, 0);
  EXPECT_EQ(second->frames[SKIN_OUT]->cornerSize, 0);

  const SkinScroll* scroll = world.gfx.FindScroll("s");
  ASSERT_NE(scroll, nullptr);
  // Sizes left out take the defaults 20 and 30, whereas the explicit 0 of "sized" below is kept.
  EXPECT_EQ(scroll->barWidth, 20);
  EXPECT_EQ(scroll->thumbHeight, 30);
  const SkinScroll* sized = world.gfx.FindScroll("sized");
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->barWidth, 12);
  EXPECT_EQ(sized->thumbHeight, 0);
  EXPECT_EQ(sized->textures[SkinScroll::BODY], -1);

  // Address modes: bars clamp across and wrap along only when they repeat; corners clamp;
  // a background wraps on the axes it repeats on; a scroll track wraps along V only.
  const struct {
    // bg1.tga belongs to the "bg" record that lost to a later one, yet it is listed: its texture
    // is loaded all the same. For bg2.tga a bgRepeatV of 2 wraps just as 1 would.
    const char* texture;
    int u;
    int v;
  } modes[] = {
      {"l.tga", kClamp, kWrap},   {"r.tga", kClamp, kWrap},    {"t.tga", kWrap, kClamp},
      {"b.tga", kWrap, kClamp},   {"tl.tga", kClamp, kClamp},  {"br.tga", kClamp, kClamp},
      {"sl.tga", kClamp, kClamp}, {"st.tga", kClamp, kClamp},  {"bg1.tga", kWrap, kClamp},
      {"bg2.tga", kClamp, kWrap}, {"body.tga", kClamp, kWrap}, {"thumb.tga", kClamp, kClamp},
      {"uu.tga", kClamp, kClamp}, {"dd.tga", kClamp, kClamp},
  };
  for (const auto& m : modes) EXPECT_EQ(world.AddressModes(m.texture), std::make_pair(m.u, m.v)) << m.texture;

  // The scroll textures sit in the order body, thumb, down released, down pressed, up
  // released, up pressed.
  const char* const order[SkinScroll::PIECE_COUNT] = {"body.tga", "thumb.tga", "du.tga", "dd.tga", "uu.tga", "ud.tga"};
  // In the attribute names the arrow comes first and its state second: scrollDownUp is the
  // released down arrow, du.tga in slot 2, and scrollUpDown the pressed up arrow, ud.tga in slot
  // 5.
  for (int i = 0; i < SkinScroll::PIECE_COUNT; ++i) {
    const FakeRenderer::Texture* texture = world.fake.FindTexture(scroll->textures[i]);
    ASSERT_NE(texture, nullptr) << i;
    EXPECT_EQ(texture->name, order[i]);
  }
}

TEST(SkinLoading, FindScrollFallsBackToScroll1) {
  ThemeSections sections;
  sections.scrolls = R"(<Item name="thin" /><Item name="Scroll1" scrollBarWidth="1" />
                        <Item name="Scroll1" scrollBarWidth="2" /><Item name="thin" scrollBarWidth="3" />)";
  {
    SkinWorld world;
    ASSERT_EQ(world.LoadThemes(ThemesXml(sections)), 1);
    const struct {
      const char* name;
      // Scrolls take the first record of a name, unlike panes: "thin" gives the default 20 and not
      // the later 3, and "Scroll1" gives 1 and not 2. "THIN" differs in case, so it falls back to
      // "Scroll1".
      int barWidth;
    } cases[] = {{"thin", 20}, {"Scroll1", 1}, {"THIN", 1}, {"", 1}, {"unknown", 1}};
    for (const auto& c : cases) {
      const SkinScroll* scroll = world.gfx.FindScroll(c.name);
      ASSERT_NE(scroll, nullptr) << c.name;
      EXPECT_EQ(scroll->barWidth, c.barWidth) << c.name;
    }
  }
  SkinWorld without;
  // With no "Scroll1" to fall back to, an unknown name gives null, which callers have to expect.
  sections.scrolls = R"(<Item name="thin" />)";
  ASSERT_EQ(without.LoadThemes(ThemesXml(sections)), 1);
  EXPECT_EQ(without.gfx.FindScroll("unknown"), nullptr);
  EXPECT_NE(without.gfx.FindScroll("thin"), nullptr);
}

TEST(SkinLoading, ReleaseSkinsGivesEveryTextureBackAndForgetsTheRecords) {
  SkinWorld world;
  const ThemeSections sections = {
      R"(<Item name="f" bar_l="l.tga" bar_t="t.tga" corner_tl="c.tga" />)",
      R"(<Item name="b" file="b.tga" />)",
      R"(<Item name="defaultWnd" frameOut="f" bgOut="b" />)",
      R"(<Item name="Scroll1" scrollBody="s.tga" scrollThumb="th.tga" />)",
  };
  ASSERT_EQ(world.LoadThemes(ThemesXml(sections)), 1);
  // Three for the frame, one for the background and two for the scroll. The right and bottom bars,
  // which the frame leaves out, add none.
  EXPECT_EQ(world.fake.LiveTextureCount(), 6);
  world.gfx.ReleaseSkins();
  // Counted while the world still exists, so it is ReleaseSkins that frees the textures and not
  // the destructor.
  EXPECT_EQ(world.fake.LiveTextureCount(), 0);
  EXPECT_EQ(world.gfx.FindPane("defaultWnd"), nullptr);
  EXPECT_EQ(world.gfx.FindScroll("Scroll1"), nullptr);
  // The slots are emptied too, so no handle of a released texture stays behind for later drawing.
  for (int slot = 0; slot < GfxServer::kTextureSlots; ++slot) EXPECT_EQ(world.gfx.GetTexture(slot), -1);

  // Nothing is left to draw.
  world.ClearCalls();
  DrawContext ctx;
  world.gfx.DrawFrame(ctx, CRect(0, 0, 100, 100), 0xFFFFFFFFu, 7, "defaultWnd", 0);
  EXPECT_TRUE(world.fake.Calls().empty());
}

}  // namespace
