// The UI server's schema, its rectangles and its click sound, drawn on the FakeRenderer.

#include "engine/ui/GfxServer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/Font.h"
#include "platform/sound/CVOKSoundManager.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "support/FakeScreen.h"
#include "support/ScreenQuads.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// Wraps the attributes in the two elements SetSchema looks for; an empty string makes a schema
// that leaves everything at its default.
std::string Schema(const std::string& attributes) { return "<resource><schema " + attributes + "/></resource>"; }

// One rectangle drawn through the application: its corners in pixels and texture corners.
struct DrawnRect {
  // The first corner is the top left, the second the bottom right.
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  uint32_t colour;
};

// The application on a FakeRenderer and the process-wide UI server, torn down in order.
class GfxWorld : public testing_support::FakeScreen {
 public:
  // The calls made during Init are forgotten, so a test counts what it caused itself.
  GfxWorld() {
    gfx.Init();
    fake.ClearCalls();
  }

  // Returns the full path, which is what the schema and the configuration expect.
  std::string Write(const std::string& name, const std::string& text) const {
    dir.Write(name, text);
    return dir.File(name);
  }
  // Passes on the result of SetSchema: 1 when the schema was taken, 0 when it failed.
  int LoadSchema(const std::string& attributes) {
    return gfx.SetSchema(CStr(Write("schema.xml", Schema(attributes)).c_str()));
  }

  std::vector<DrawnRect> Rects() const {
    std::vector<DrawnRect> rects;
    for (const FakeRenderer::VbWrite& write : fake.VbWrites()) {
      // Writes with another number of vertices are not single rectangles and are left out.
      if (write.count != 4) continue;
      // DrawTexRect's strip: bottom-left, top-left, bottom-right, top-right.
      for (const std::array<ScreenVertex, 4>& v : testing_support::QuadsOfWrite(write)) {
        // Vertices 1 and 2 of the strip are opposite corners, so they are enough to describe the
        // rectangle. The colour is read from the top left one.
        rects.push_back({v[1].x, v[1].y, v[2].x, v[2].y, v[1].u, v[1].v, v[2].u, v[2].v, v[1].colour});
      }
    }
    return rects;
  }

  TempDir dir;
};

// The window is given by position and size, while the clip rectangle is in screen coordinates and
// is not moved with it.
DrawContext Context(float x, float y, float w, float h, const CRect& clip) {
  return DrawContext::Of(nullptr, CRect(x, y, x + w, y + h), clip);
}

// The marker keeps a call that was never made apart from one made without arguments.
std::string LastArgs(const FakeRenderer& fake, const std::string& name) {
  const std::vector<FakeRenderer::Call> calls = fake.CallsNamed(name);
  return calls.empty() ? std::string("<none>") : calls.back().args;
}

// ---- Schema ----

TEST(GfxServerSchema, ConstructorValuesThenDefaultsAndAPartialSchema) {
  GfxWorld world;
  GfxServer& gfx = world.gfx;
  EXPECT_EQ(gfx.GetColor(GfxServer::CLR_SELECTED), 0u) << "no colours before a schema";
  EXPECT_EQ(gfx.GetTexture(GfxServer::TEX_SLIDER_BODY), -1);
  // This handle and the next lie just outside the two ends of the slot range.
  EXPECT_EQ(gfx.GetTexture(-1), -1);
  EXPECT_EQ(gfx.GetTexture(GfxServer::kTextureSlots), -1);
  EXPECT_EQ(gfx.GetHieroglyphicFont(), -1);
  EXPECT_EQ(gfx.GetTextTexture(), -1);
  EXPECT_EQ(gfx.PlaySound(0), 0);

  // Two attributes are valid, one cannot be parsed and the rest are absent, so one load shows all
  // three outcomes.
  ASSERT_EQ(world.LoadSchema("clrDefault=\"ff112233\" btnWidth=\"64\" clrWndDisable=\"zz\""), 1);
  EXPECT_EQ(gfx.GetColor(GfxServer::CLR_DEFAULT), 0xff112233u);
  EXPECT_EQ(gfx.GetColor(GfxServer::CLR_SELECTED), 0x90f0f0f0u);
  EXPECT_EQ(gfx.GetColor(GfxServer::CLR_MOUSEOVER), 0x90a0a0a0u);
  EXPECT_EQ(gfx.GetColor(GfxServer::CLR_WNDDISABLE), 0x80808080u) << "a colour that does not parse keeps its default";
  EXPECT_EQ(gfx.GetColor(0xff00ff00u), 0xff00ff00u) << "explicit colours pass through";
  // The highest byte is zero, so the value counts as a table index and not as a colour; with no
  // such entry the result is 0.
  EXPECT_EQ(gfx.GetColor(0x00ffffffu), 0u) << "an index past the table";
  EXPECT_EQ(gfx.btnWidth, 64);
  EXPECT_EQ(gfx.cornerSize, 32);
  EXPECT_EQ(gfx.btnHeight, 140);
  EXPECT_EQ(gfx.sliderHeight, 32);
  EXPECT_FLOAT_EQ(gfx.sliderNotchWidthRatio, 0.75f);
  EXPECT_NE(world.gfx.GetCurrentFont(), nullptr) << "font handle 0 is current after a schema";
}

TEST(GfxServerSchema, FailuresAreLoggedAndLeaveTheConstructorValues) {
  struct Case {
    const char* name;
    const char* file;  // null: no file at all
    const char* log;
  };
  const Case cases[] = {
      {"missing file", nullptr, "SetSchema: ReadXmlFile: Cannot open file"},
      {"broken XML", "<resource><schema", "SetSchema: ReadXmlFile: Cannot parse file"},
      {"no resource", "<other><schema/></other>", "GfxServer:: Create cannot find resources in "},
      {"no schema", "<resource><look/></resource>", "GfxServer:: Create cannot find schema in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so no value can come from an earlier schema.
    GfxWorld world;
    const std::string path = c.file ? world.Write("schema.xml", c.file) : world.dir.File("absent.xml");
    // Starts after the world is built, so its startup messages are not searched.
    LogCapture log;
    EXPECT_EQ(world.gfx.SetSchema(CStr(path.c_str())), 0);
    EXPECT_TRUE(log.Contains(c.log));
    // A failed load does not even apply the defaults: the colour stays 0, whereas an empty but
    // valid schema gives 0x90808080.
    EXPECT_EQ(world.gfx.GetColor(GfxServer::CLR_DEFAULT), 0u);
    EXPECT_EQ(world.gfx.GetCurrentFont(), nullptr);
  }
  GfxWorld world;
  EXPECT_EQ(world.gfx.SetSchema(CStr("")), 0);
}

TEST(GfxServerSchema, SliderTexturesGetTheirAddressModes) {
  GfxWorld world;
  // Must come before the schema, which loads the textures.
  world.fake.FailTexture("right.tga");
  ASSERT_EQ(world.LoadSchema("sliderBody=\"body.tga\" sliderThumb=\"thumb.tga\" sliderLeft=\"\" "
                             "sliderRight=\"right.tga\""),
            1);
  const rend::TexHandle body = world.gfx.GetTexture(GfxServer::TEX_SLIDER_BODY);
  const rend::TexHandle thumb = world.gfx.GetTexture(GfxServer::TEX_SLIDER_THUMB);
  // Without valid handles the texture lookups below would have nothing to read from.
  ASSERT_GE(body, 0);
  ASSERT_GE(thumb, 0);
  EXPECT_EQ(world.gfx.GetTexture(GfxServer::TEX_SLIDER_LEFT), -1) << "an empty name loads nothing";
  EXPECT_EQ(world.gfx.GetTexture(GfxServer::TEX_SLIDER_RIGHT), -1) << "a failed load";
  const auto& bodyParams = world.fake.FindTexture(body)->params;
  const auto& thumbParams = world.fake.FindTexture(thumb)->params;
  EXPECT_EQ(bodyParams.at(rend::TP_ADDRESS_U), 1u);
  EXPECT_EQ(bodyParams.at(rend::TP_ADDRESS_V), 1u);
  EXPECT_EQ(thumbParams.at(rend::TP_ADDRESS_U), 3u);
  EXPECT_EQ(thumbParams.at(rend::TP_ADDRESS_V), 3u);
}

// A list font at one height, so that other sizes of it are rescaled copies.
class GfxServerFonts : public ::testing::Test {
 protected:
  // The path is saved before the body replaces it. The list is set after the world exists but
  // before a test loads its schema, which is early enough for its fonts to be found.
  GfxServerFonts() : m_fontsPath(Cfg().m_pathToFonts.GetText()) {
    const std::string list = world.Write(
        "fonts.xml",
        "<Fonts><Item name=\"ListFace\" height=\"20\" file=\"ListFace.tga\" abc=\"1 2 3\" tcs=\"0 0 1 1\"/></Fonts>");
    Cfg().m_pathToFonts.SetValue(list.c_str());
  }
  // Puts the shared configuration back, so later tests do not look for a list in a deleted folder.
  ~GfxServerFonts() override { Cfg().m_pathToFonts.SetValue(m_fontsPath.c_str()); }

  GfxWorld world;

 private:
  std::string m_fontsPath;
};

TEST_F(GfxServerFonts, FlagWordsTypesAndHandles) {
  // The title font is a list font with flag "normal": it is only found when it is asked for
  // with fallback level 1, whatever its flag says.
  ASSERT_EQ(world.LoadSchema("titleFontFace=\"ListFace\" titleFontSize=\"12\" titleFontType=\"1\" "
                             "titleFontFlag=\"normal\" wndFontFlag=\"Bold\" tooltipFontFlag=\"ITALIC\" "
                             "miscFontFlag=\"heavy\" hieroglyphicFontFace=\"ListFace\" hieroglyphicFontType=\"1\""),
            1);
  GfxServer& gfx = world.gfx;
  const Font* title = gfx.GetFont(GfxServer::FONT_TITLE);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::string(title->GetName().c_str()), "ListFace");
  EXPECT_EQ(title->GetKind(), Font::KIND_LIST);
  struct Expected {
    int32_t handle;
    int32_t flags;
  };
  // The flag words are matched without regard to case: "Bold" gives 1 and "ITALIC" 2, while
  // "heavy" gives 3. These three roles name no list font, so they are built instead.
  for (const Expected& e :
       {Expected{GfxServer::FONT_WND, 1}, Expected{GfxServer::FONT_TOOLTIP, 2}, Expected{GfxServer::FONT_MISC, 3}}) {
    const Font* font = gfx.GetFont(e.handle);
    ASSERT_NE(font, nullptr) << e.handle;
    EXPECT_EQ(font->GetKind(), Font::KIND_GDI) << e.handle;
    EXPECT_EQ(font->GetFlags(), e.flags) << e.handle;
  }
  EXPECT_EQ(gfx.GetCurrentFont(), title);
  // The hieroglyphic font is reached through its own handle and comes from the same list face as
  // the title.
  const Font* hieroglyphic = gfx.GetFont(gfx.GetHieroglyphicFont());
  ASSERT_NE(hieroglyphic, nullptr);
  EXPECT_EQ(std::string(hieroglyphic->GetName().c_str()), "ListFace");

  // A handle that names no font leaves the current one.
  int32_t none = 40;
  EXPECT_EQ(gfx.SetFont(none), 0);
  EXPECT_EQ(gfx.GetCurrentFont(), title);
  // Even with fallback level 1 an unknown list name gives no font, and the failed call must not
  // disturb the current one.
  EXPECT_EQ(gfx.AddFont(CStr("NoSuchList"), 12.0f, Font::KIND_LIST, 1, 0), 0);
  EXPECT_EQ(gfx.GetCurrentFont(), title);
}

// ---- Rectangles ----

TEST(GfxServerDraw, DrawQuadClipsAndFollowsWithTheTextureCoordinates) {
  struct Case {
    const char* name;
    CRect rect;  // local to a window at (100, 50)
    CRect clip;
    bool drawn;
    DrawnRect expected;  // UI units at the virtual screen size
  };
  // Covers x 100 to 300 and y 50 to 250; the rows use it as the clip too, so a cut happens exactly
  // at the window's edge.
  const CRect window(100.0f, 50.0f, 300.0f, 250.0f);
  // In "right half cut" the local 180 to 220 becomes 280 to 320 on screen and is cut at 300; half
  // the width is left, so u ends at 0.5. "left half cut" spans 80 to 120, loses the part before
  // 100 and starts at u 0.5. The last number of each expectation is a filler: the colour is
  // compared with the one passed in.
  const Case cases[] = {
      {"inside", CRect(10, 10, 50, 30), window, true, {110, 60, 150, 80, 0, 0, 1, 1, 0}},
      {"right half cut", CRect(180, 10, 220, 30), window, true, {280, 60, 300, 80, 0, 0, 0.5f, 1, 0}},
      {"left half cut", CRect(-20, 10, 20, 30), window, true, {100, 60, 120, 80, 0.5f, 0, 1, 1, 0}},
      {"top half cut", CRect(10, -10, 50, 10), window, true, {110, 50, 150, 60, 0, 0.5f, 1, 1, 0}},
      {"outside", CRect(300, 10, 340, 30), window, false, {}},
      {"empty", CRect(10, 10, 10, 10), window, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Vertex writes add up in the renderer, so each row needs its own world.
    GfxWorld world;
    world.gfx.DrawQuad(Context(100, 50, 200, 200, c.clip), c.rect, 0xff0000ffu, 0, 0, 1, 1);
    const std::vector<DrawnRect> rects = world.Rects();
    ASSERT_EQ(rects.size(), c.drawn ? 1u : 0u);
    // A rectangle that is outside or empty must not reach the renderer at all.
    if (!c.drawn) continue;
    const DrawnRect& r = rects[0];
    const DrawnRect& e = c.expected;
    EXPECT_FLOAT_EQ(r.x0, e.x0);
    EXPECT_FLOAT_EQ(r.y0, e.y0);
    EXPECT_FLOAT_EQ(r.x1, e.x1);
    EXPECT_FLOAT_EQ(r.y1, e.y1);
    EXPECT_FLOAT_EQ(r.u0, e.u0);
    EXPECT_FLOAT_EQ(r.v0, e.v0);
    EXPECT_FLOAT_EQ(r.u1, e.u1);
    EXPECT_FLOAT_EQ(r.v1, e.v1);
    EXPECT_EQ(r.colour, 0xff0000ffu);
  }
}

TEST(GfxServerDraw, DrawQuadScalesToPixelsAndResolvesThemeColours) {
  GfxWorld world;
  ASSERT_EQ(world.LoadSchema(""), 1);
  // The virtual screen is 1024 by 768, so x is doubled and y is halved: the point (10, 20) lands
  // on (20, 10). Different factors on the axes would reveal a mix-up.
  world.fake.SetViewportSize(2048, 384);
  // The colour is passed as a theme index and must arrive as the default that the empty schema
  // gave it.
  world.gfx.DrawQuad(Context(0, 0, 1024, 768, CRect(1024, 768)), CRect(10, 20, 30, 40), GfxServer::CLR_SELECTED, 0.25f,
                     0.5f, 0.75f, 1.0f);
  const std::vector<DrawnRect> rects = world.Rects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_FLOAT_EQ(rects[0].x0, 20.0f);
  EXPECT_FLOAT_EQ(rects[0].y0, 10.0f);
  EXPECT_FLOAT_EQ(rects[0].x1, 60.0f);
  EXPECT_FLOAT_EQ(rects[0].y1, 20.0f);
  EXPECT_FLOAT_EQ(rects[0].u0, 0.25f);
  EXPECT_FLOAT_EQ(rects[0].v1, 1.0f);
  EXPECT_EQ(rects[0].colour, 0x90f0f0f0u);
}

TEST(GfxServerDraw, FillRectBlendsOnlyColoursWithAlpha) {
  struct Case {
    uint32_t colour;
    const char* blend;  // the arguments of SetBlend
    uint32_t drawn;
  };
  const Case cases[] = {
      {GfxServer::CLR_DEFAULT, "2,0", 0x90808080u},
      {0xffff0000u, "2,0", 0xffff0000u},
      {5, "0,0", 0u},  // an entry the schema never sets has no alpha
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    GfxWorld world;
    ASSERT_EQ(world.LoadSchema(""), 1);
    // Drops the calls made while the schema was loaded, so the counts below belong to FillRect.
    world.fake.ClearCalls();
    world.gfx.FillRect(Context(0, 0, 1024, 768, CRect(1024, 768)), CRect(0, 0, 100, 100), c.colour);
    EXPECT_EQ(LastArgs(world.fake, "SetBlend"), c.blend);
    EXPECT_EQ(world.fake.Count("PushBlend"), 1);
    // Depth 0 after one push shows that the blend state was popped again.
    EXPECT_EQ(world.fake.StackDepth("Blend"), 0);
    EXPECT_EQ(world.fake.StackDepth("ZbState"), 0);
    EXPECT_EQ(world.fake.Count("SetAlphaTest"), 0);
    // A plain fill must not pick up a texture that is still bound from an earlier draw.
    EXPECT_EQ(world.fake.BoundTexture(0), -1);
    EXPECT_EQ(world.fake.BoundTexture(1), -1);
    const std::vector<DrawnRect> rects = world.Rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].colour, c.drawn);
  }
}

TEST(GfxServerDraw, DrawTextureRepeatsByCountOrByPixels) {
  struct Case {
    // A negative value is a length in pixels, divided by the texture's size: -64 on a width of 32
    // gives 2 repeats, and -32 on a height of 16 gives 2. A positive value is the number of
    // repeats itself. The two axes are independent.
    CVector2 repeat;
    float u;
    float v;
  };
  // The texture is 32 by 16 pixels.
  const Case cases[] = {{{-64, 1}, 2, 1}, {{3, -32}, 3, 2}, {{1, 1}, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat.x);
    GfxWorld world;
    world.fake.SetDefaultTextureSize(32, 16);
    // Created before the calls are cleared, so that the load is not counted as part of the
    // drawing.
    const rend::TexHandle texture = world.fake.AddTexture(CStr("tile.tga"), 0);
    world.fake.ClearCalls();
    world.gfx.DrawTexture(Context(0, 0, 1024, 768, CRect(1024, 768)), CRect(0, 0, 64, 64), 0xffffffffu, texture,
                          c.repeat);
    const std::vector<DrawnRect> rects = world.Rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].u1, c.u);
    EXPECT_FLOAT_EQ(rects[0].v1, c.v);
    EXPECT_EQ(world.fake.BoundTexture(0), texture);
    EXPECT_EQ(world.fake.StackDepth("Blend"), 0);
    EXPECT_EQ(world.fake.StackDepth("ZbState"), 0);
    const std::vector<FakeRenderer::Call> alpha = world.fake.CallsNamed("SetAlphaTest");
    // The alpha test is switched on with the configured value for the draw and set back to 0 after
    // it, so the next draw does not inherit it.
    ASSERT_EQ(alpha.size(), 2u);
    EXPECT_EQ(alpha[0].args, std::to_string(Cfg().m_alphaTestInterface.GetInt()));
    EXPECT_EQ(alpha[1].args, "0");
  }
  GfxWorld world;
  // Without a texture there is no pixel size to divide by, so the negative repeat is not used.
  world.gfx.DrawTexture(Context(0, 0, 1024, 768, CRect(1024, 768)), CRect(0, 0, 64, 64), 0xffffffffu, -1,
                        CVector2(-64, -64));
  ASSERT_EQ(world.Rects().size(), 1u);
  EXPECT_FLOAT_EQ(world.Rects()[0].u1, 1.0f) << "no texture: the plain colour, once";
}

// ---- The click sound ----

std::string Wav(double seconds) {
  // Mono, 16 bits, so each sample takes two bytes; five seconds give 110250 samples and 220500
  // bytes of data.
  const auto samples = static_cast<uint32_t>(seconds * 22050);
  std::string bytes = "RIFF";
  // Appends the lowest byte first, as the format requires, whatever the byte order of the machine.
  auto put = [&bytes](uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i));
  };
  // The size leaves out the first eight bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data header make 36, then the samples follow.
  put(36 + samples * 2, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  // Bytes per second: the sample rate times two bytes.
  put(22050 * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(samples * 2, 4);
  // A square wave that changes its level every 25 samples, between 8192 and -8192 as signed 16 bit
  // values, so about 441 Hz.
  for (uint32_t i = 0; i < samples; ++i) put((i / 25) % 2 ? 0xE000u : 0x2000u, 2);
  return bytes;
}

TEST(GfxServerSound, PlaySoundRestartsTheClick) {
  // No sound card is needed, whatever the environment says.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CVOKSoundManager::setKernel(g_Kernel);
  LogCapture opening;
  bool ok = false;
  // Declared outside the block below, so the manager outlives the world that plays through it.
  std::unique_ptr<CVOKSoundManager> sound(new CVOKSoundManager(g_Kernel, 22050, 16, 0, ok));
  ASSERT_TRUE(ok) << ::testing::PrintToString(opening.Messages());
  {
    GfxWorld world;
    // After the application, which starts without a sound manager.
    vokSoundManager = sound.get();
    // Five seconds are long enough for the click to be still playing when the second one is asked
    // for.
    const std::string click = world.Write("click.wav", Wav(5.0));
    LogCapture log;
    ASSERT_EQ(world.LoadSchema("soundButton=\"" + click + "\""), 1);
    ASSERT_EQ(world.gfx.PlaySound(0), 1) << ::testing::PrintToString(log.Messages());
    const int32_t first = 1;  // a fresh manager's first handle
    EXPECT_TRUE(sound->GetChannelStatus(first));
    ASSERT_EQ(world.gfx.PlaySound(0), 1);
    // The second click got a new handle, so the first one's status shows that it was stopped and
    // not merely reused.
    EXPECT_FALSE(sound->GetChannelStatus(first)) << "the click still playing is stopped";
    EXPECT_TRUE(sound->GetChannelStatus(first + 1));
    EXPECT_EQ(world.gfx.PlaySound(1), 0) << "only the click slot exists";
    world.gfx.ReleaseSkins();
    EXPECT_EQ(world.gfx.PlaySound(0), 0) << "released skins take the sound slots with them";
    // The UI server is shut down while the sound manager still exists, and the global pointer is
    // cleared next, before the manager it names is destroyed.
    world.gfx.Done();
    vokSoundManager = nullptr;
    EXPECT_EQ(world.gfx.PlaySound(0), 0);
  }
}

}  // namespace
