// The console's texts kept as a picture: drawn through the real renderer plug-in, the kept
// picture gives the screen the texts give drawn one by one, is drawn again only when they
// change, and survives a device reset.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/ConsoleDrawHost.h"
#include "brantor/TestHooks.h"
#include "support/AppHarness.h"

namespace {

using testing_support::AppHarness;
using testing_support::TestImage;

constexpr uint32_t kBackdrop = 0xFF305030u;
// The panel of the default size (half of 768 rows) ends with the input line, whose cursor
// blinks with the real time: the comparisons stop above it.
constexpr uint32_t kComparedRows = 340;
// Rounding of the picture's eight-bit coverage against the texts' own blending.
constexpr int kTolerance = 3;
// The cursor, with its shadow, comes and goes with the real time.
constexpr int kCursorTriangles = 4;

constexpr const char* kFallbackLine = "WARNING! ConsolePicture -- no render target for the console's picture";

// The test controls of the plug-in the application has loaded; null when it has none.
d3d::TestControl* RendererControl() {
  void* library = dlopen(BRANTEL_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto hooks = reinterpret_cast<BrantelTestHooksFunc>(dlsym(library, "brantelTestHooks"));
  d3d::TestControl* control = hooks && hooks() ? hooks()->control : nullptr;
  dlclose(library);
  return control;
}

size_t CountOf(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// The largest difference of a channel over the compared rows; -1 when the sizes differ.
int LargestDifference(const TestImage& a, const TestImage& b) {
  if (a.width != b.width || a.height != b.height || a.height < kComparedRows) return -1;
  int most = 0;
  for (size_t i = 0; i < static_cast<size_t>(a.width) * kComparedRows; ++i) {
    most = std::max(most, ChannelDifference(a.pixels[i], b.pixels[i]));
  }
  return most;
}

class ConsolePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_app.Started());
    m_console = g_Kernel->GetEngineCfg().m_console;
    ASSERT_NE(m_console, nullptr);
    m_console->Clear();
    for (int i = 0; i < 30; ++i) WriteLine(i);
    ASSERT_TRUE(m_console->Show(true));
    // The first drawing after the panel takes its size lays the lines out for it; the
    // counts below are of the settled panel.
    DrawDirectly();
  }
  void TearDown() override {
    KeepConsolePicture(true);
    if (m_console) m_console->Show(false);
  }

  void WriteLine(int i) {
    m_console->Write(("[" + std::to_string(i) + "] riders seen on the ridge, supplies for three days\n").c_str());
  }
  TestImage Draw() {
    return m_app.DrawScene([&] { m_console->Draw(); }, kBackdrop);
  }
  TestImage DrawDirectly() {
    KeepConsolePicture(false);
    TestImage image = Draw();
    KeepConsolePicture(true);
    return image;
  }
  // Triangles of one console drawing; before it, texture creations fail as many times.
  int Triangles(int failedTextures = 0) {
    int triangles = 0;
    m_app.DrawScene([&] {
      if (d3d::TestControl* control = RendererControl()) control->failTextureCreations = failedTextures;
      m_app.GetRenderer()->StatsNewFrame();
      m_console->Draw();
      triangles = m_app.GetRenderer()->StatsGetPolycount();
    });
    return triangles;
  }

  AppHarness m_app;
  vokConsole* m_console = nullptr;
};

TEST_F(ConsolePictureTest, MatchesTheTextsDrawnDirectlyBeforeAndAfterANewLine) {
  const TestImage direct = DrawDirectly();
  EXPECT_LE(LargestDifference(Draw(), direct), kTolerance) << "painted";
  EXPECT_LE(LargestDifference(Draw(), direct), kTolerance) << "kept";
  WriteLine(30);
  const TestImage changed = DrawDirectly();
  EXPECT_GT(LargestDifference(changed, direct), kTolerance);
  EXPECT_LE(LargestDifference(Draw(), changed), kTolerance) << "painted again";
  EXPECT_LE(LargestDifference(Draw(), changed), kTolerance) << "kept again";
}

TEST_F(ConsolePictureTest, IsPaintedOnlyWhenTheTextsChange) {
  KeepConsolePicture(false);
  const int direct = Triangles();
  KeepConsolePicture(true);
  Draw();
  const uint64_t painted = ConsolePicturePaintings();
  // The panel's two rectangles, a rectangle per tile it reaches and at most the cursor.
  const int kept = Triangles();
  EXPECT_LE(kept, 4 + 2 * 2 + kCursorTriangles);
  EXPECT_GT(direct, 100 * kept);
  EXPECT_EQ(ConsolePicturePaintings(), painted);
  WriteLine(30);
  Draw();
  EXPECT_EQ(ConsolePicturePaintings(), painted + 1);
}

TEST_F(ConsolePictureTest, IsPaintedAgainAfterADeviceReset) {
  Draw();
  const uint64_t painted = ConsolePicturePaintings();
  ASSERT_TRUE(m_app.ForceDeviceFailures("loseDevice=2"));
  for (int i = 0; i < 6; ++i) m_app.RunFrame();
  EXPECT_GT(ConsolePicturePaintings(), painted);
  EXPECT_LE(LargestDifference(Draw(), DrawDirectly()), kTolerance);
}

TEST_F(ConsolePictureTest, WithoutRenderTargetsTheTextsAreDrawnDirectlyWithOneLogLine) {
  d3d::TestControl* control = RendererControl();
  ASSERT_NE(control, nullptr);
  KeepConsolePicture(false);
  const int direct = Triangles();
  KeepConsolePicture(true);
  const uint64_t painted = ConsolePicturePaintings();
  EXPECT_NEAR(Triangles(1), direct, kCursorTriangles);
  EXPECT_EQ(control->failTextureCreations, 0);
  EXPECT_NEAR(Triangles(), direct, kCursorTriangles);
  EXPECT_EQ(ConsolePicturePaintings(), painted);
  EXPECT_EQ(CountOf(testing_support::ReadFile(testing_support::TestLogPath()), kFallbackLine), 1u);
}

}  // namespace
