// The loading screens drawn headless through the real renderer plug-in at half the virtual
// screen (512 by 384), read back after they presented themselves and compared with reference
// images under tests/data/ (see ReferenceImage.h for how to renew them).
//
// The pictures are the test's own TGA files, loaded uncompressed; the list font the screens
// ask for, "SM_TimesNormal", is the sample font under that name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "AppFixture.h"
#include "support/ReferenceImage.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/GfxServer.h"
#include "support/AppHarness.h"

namespace {

using reference_images::ExpectMatchesReference;
using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;

constexpr int kLoadingTolerance = 8;
constexpr unsigned kUncompressed = 4;
constexpr uint32_t kDotColours[LoadingScreenResources::kDotCount] = {0xFFFF0000u, 0xFFFF8000u, 0xFFFFFF00u, 0xFF80FF00u,
                                                                     0xFF00FF00u, 0xFF00FF80u, 0xFF00FFFFu, 0xFF0080FFu,
                                                                     0xFF0000FFu, 0xFF8000FFu};
// Top left corners of the dots in the 1024 by 768 layout.
constexpr int kDots[LoadingScreenResources::kDotCount][2] = {{498, 239}, {554, 263}, {592, 310}, {588, 370},
                                                             {555, 413}, {505, 432}, {451, 416}, {408, 370},
                                                             {403, 308}, {441, 255}};

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// Red, green and blue within the tolerance.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int difference = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
    if (difference > kLoadingTolerance || difference < -kLoadingTolerance) return false;
  }
  return true;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TestImage Picture(uint32_t width, uint32_t height, uint32_t (*pixel)(uint32_t x, uint32_t y)) {
  TestImage image;
  image.width = width;
  image.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) image.pixels.push_back(pixel(x, y));
  }
  return image;
}

// Opaque inside a disc of the given radius around the centre of a size x size square (with
// a hole of the inner radius), transparent elsewhere.
uint32_t RingPixel(uint32_t x, uint32_t y, uint32_t size, float inner, float outer, uint32_t colour) {
  const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(size) / 2.0f;
  const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(size) / 2.0f;
  const float r2 = dx * dx + dy * dy;
  return r2 >= inner * inner && r2 <= outer * outer ? colour : (colour & 0x00FFFFFFu);
}

class LoadingScreenTest : public ::testing::Test {
 protected:
  LoadingScreenTest() : app(Options()) {}

  static AppHarnessOptions Options() {
    AppHarnessOptions options;
    options.width = 512;
    options.height = 384;
    return options;
  }

  void SetUp() override {
    ASSERT_TRUE(app.Started());
    AddLoadingFont();
    LoadingScreenResources& screen = app.GetLoadingScreen();
    screen.background = Load("background", Picture(16, 16, [](uint32_t, uint32_t y) {
                               return 0xFF000000u | (0x20 + y * 4) << 16 | 0x18u << 8 | (0x50 + y * 6);
                             }));
    screen.levelPicture =
        Load("level",
             Picture(32, 32, [](uint32_t x, uint32_t y) { return ((x / 4 + y / 4) % 2) ? 0xFF2E7D32u : 0xFF80CBC4u; }));
    screen.fallbackLevelPicture =
        Load("fallback", Picture(32, 32, [](uint32_t x, uint32_t) { return 0xFF404040u + (x * 4) * 0x010101u; }));
    screen.progressBar = Load("bar", Picture(64, 8, [](uint32_t x, uint32_t) { return 0xFFFF0000u | (x * 4) << 8; }));
    screen.logo = Load(
        "logo", Picture(32, 32, [](uint32_t x, uint32_t y) { return RingPixel(x, y, 32, 0.0f, 15.0f, 0xFFE0B040u); }));
    screen.dotsRing = Load(
        "ring", Picture(64, 64, [](uint32_t x, uint32_t y) { return RingPixel(x, y, 64, 18.0f, 30.0f, 0xFF6070A0u); }));
    for (int k = 0; k < LoadingScreenResources::kDotCount; ++k) {
      TestImage dot =
          Picture(16, 16, [](uint32_t x, uint32_t y) { return RingPixel(x, y, 16, 0.0f, 7.5f, 0xFFFFFFFFu); });
      for (uint32_t& p : dot.pixels) p &= kDotColours[k];
      screen.dots[k] = Load("dot" + std::to_string(k), dot);
    }
  }

  // The sample list font once more under the name the loading screen asks for.
  void AddLoadingFont() {
    const std::filesystem::path root(app.Root());
    const std::string list = testing_support::ReadFile((root / "data/if/fonts/fonts.xml").string());
    const std::string renamed = std::regex_replace(list, std::regex("name=\"Default\""), "name=\"SM_TimesNormal\"");
    const std::string path = (root / "loading_fonts.xml").string();
    WriteBytes(path, renamed);
    const std::string saved = Cfg().m_pathToFonts.GetText();
    Cfg().m_pathToFonts.SetValue(path.c_str());
    EXPECT_TRUE(GetGfxServer()->GetFontManager()->LoadFontList());
    Cfg().m_pathToFonts.SetValue(saved.c_str());
  }

  rend::TexHandle Load(const std::string& name, const TestImage& image) {
    const std::string path = app.Root() + "/" + name + ".tga";
    WriteBytes(path, testing_support::TgaFile(image, 32));
    const rend::TexHandle texture = app.GetRenderer()->AddTexture(CStr(path.c_str()), kUncompressed);
    EXPECT_GE(texture, 0) << name;
    return texture;
  }

  // The back buffer as the screen left it (the device draws into a buffer of its own, which
  // presenting keeps).
  TestImage Shown() {
    IRenderer* renderer = app.GetRenderer();
    renderer->BeginScene();
    TestImage image = app.ReadBack();
    renderer->EndScene();
    return image;
  }

  // The colour at the centre of dot k, on the half-size screen.
  static uint32_t DotCentre(const TestImage& image, int k) {
    return image.At(static_cast<uint32_t>(kDots[k][0] + 31) / 2, static_cast<uint32_t>(kDots[k][1] + 31) / 2) &
           0x00FFFFFFu;
  }

  AppHarness app;
};

TEST_F(LoadingScreenTest, PictureScreenWithBarTextTitleSubtitleAndHintMatchesItsReference) {
  LoadingScreenResources& screen = app.GetLoadingScreen();
  screen.title = CStrW(u"The Northern Pass");
  screen.subtitle = CStrW(u"Chapter two");
  screen.hint = CStrW(u"Hold the bridge until the second wave has passed, then send the riders around the lake.");
  EXPECT_EQ(app.DrawLoadingScreen(50, u"Loading units"), 1);
  ExpectMatchesReference(Shown(), "loading_screen", kLoadingTolerance);
}

TEST_F(LoadingScreenTest, FullBarFallbackPictureAndLevelFileNameWhenNothingElseIsSet) {
  LoadingScreenResources& screen = app.GetLoadingScreen();
  screen.background = -1;
  screen.logo = -1;
  app.GetRenderer()->ReleaseTexture(screen.levelPicture);
  screen.levelPicture = -1;
  const std::string saved = Cfg().m_levFileName.GetText();
  Cfg().m_levFileName.SetValue("maps\\valley");
  EXPECT_EQ(app.DrawLoadingScreen(100, nullptr), 1);
  Cfg().m_levFileName.SetValue(saved.c_str());
  const TestImage image = Shown();
  ExpectMatchesReference(image, "loading_screen_fallback", kLoadingTolerance);
  EXPECT_EQ(image.At(10, 10) & 0x00FFFFFFu, 0u) << "no background: the cleared black";
  EXPECT_EQ(image.At(379, 350) & 0x00FF0000u, 0x00FF0000u) << "the bar reaches x = 760";
  EXPECT_EQ(image.At(381, 350) & 0x00FFFFFFu, 0u);
}

// When every peer has started, the server's frame shows the picture screen at progress 0 with
// the UI string "PressKey" on the bar, exactly as the screen draws itself, and waits for a key.
TEST_F(LoadingScreenTest, AConfirmedNetworkStartShowsThePressKeyPromptAndWaitsForAKey) {
  app.GetStrings().SetString(CStr("PressKey"), CStrW(u"Press any key to begin"));
  ASSERT_EQ(app.DrawLoadingScreen(0, u"Press any key to begin"), 1);
  const TestImage expected = Shown();
  ASSERT_EQ(app.ClearScreen(), 1);
  ASSERT_NE(Shown().pixels, expected.pixels);

  app_test::FakeNet net;
  net.m_mode = NetStartSync::MODE_SERVER;
  net.m_allStarted = true;
  SetNetManager(&net);
  app.RequestNetworkStart();
  app.RunFrame();
  SetNetManager(nullptr);
  EXPECT_TRUE(app.IsWaitingForKey());
  EXPECT_FALSE(app.IsWaitingForNetworkStart());
  EXPECT_TRUE(Shown().pixels == expected.pixels) << "the frame did not show the prompt screen";
}

TEST_F(LoadingScreenTest, DotsShowTheTenthOfProgressOverTheRing) {
  EXPECT_EQ(app.DrawLoadingDots(37), 1);
  const TestImage image = Shown();
  ExpectMatchesReference(image, "loading_dots", kLoadingTolerance);
  const struct {
    int progress;
    int dot;  // -1: none
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {37, 3}, {99, 9}, {100, -1}, {-5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    app.DrawLoadingDots(c.progress);
    const TestImage shown = Shown();
    for (int k = 0; k < LoadingScreenResources::kDotCount; ++k) {
      const bool lit = Near(DotCentre(shown, k), kDotColours[k]);
      EXPECT_EQ(lit, k == c.dot) << "dot " << k;
    }
  }
}

class LoadingScreenCallsTest : public app_test::AppFixture {};

// Every screen is one scene of its own, cleared once, with the render states it pushes popped
// again and the alpha test switched off, and answers what presenting it gave.
TEST_F(LoadingScreenCallsTest, EachScreenIsOneBalancedSceneThatEndsPresented) {
  const std::function<int()> screens[] = {
      [&] { return m_app.DrawLoadingScreen(40, u"text"); },
      [&] { return m_app.DrawLoadingScreen(0, nullptr); },
      [&] { return m_app.DrawLoadingDots(55); },
  };
  const std::string interfaceAlpha = std::to_string(Cfg().m_alphaTestInterface.GetInt());
  for (std::size_t i = 0; i < std::size(screens); ++i) {
    SCOPED_TRACE(i);
    m_renderer.ClearCalls();
    EXPECT_EQ(screens[i](), 1);
    EXPECT_EQ(m_renderer.Names({"BeginScene", "ClearViewport", "EndScene", "PresentScene"}),
              (std::vector<std::string>{"BeginScene", "ClearViewport", "EndScene", "PresentScene"}));
    EXPECT_EQ(m_renderer.CallsNamed("ClearViewport")[0].args, "1,0") << "the colour target, black";
    EXPECT_EQ(m_renderer.StackDepth("Blend"), 0);
    EXPECT_EQ(m_renderer.StackDepth("ZbState"), 0);
    std::vector<std::string> alphaTests;
    for (const FakeRenderer::Call& call : m_renderer.CallsNamed("SetAlphaTest")) alphaTests.push_back(call.args);
    EXPECT_EQ(alphaTests, (std::vector<std::string>{interfaceAlpha, "0"}));
  }
}

}  // namespace
