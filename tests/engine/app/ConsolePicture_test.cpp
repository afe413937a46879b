// The console's texts kept as a picture: drawn through the real renderer plug-in, the kept
// picture gives the screen the texts give drawn one by one, is drawn again only when they
// change, and survives a device reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/ConsoleDrawHost.h"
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
  // Triangles of one console drawing.
  int Triangles() {
    int triangles = 0;
    m_app.DrawScene([&] {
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
  // The panel's two rectangles, a rectangle per strip and at most the cursor.
  const int kept = Triangles();
  EXPECT_LE(kept, 12);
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

}  // namespace
