// The sample skins drawn through the real renderer, read back and compared with a reference
// picture, tests/data/engine/ui/skin_panes.png (see support/ReferenceImage.h for how to make it anew).
#include <gtest/gtest.h>

#include <string>

#include "support/ReferenceImage.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/GfxServer.h"
#include "support/AppHarness.h"
#include "support/ImageFiles.h"

namespace {

using testing_support::AppHarness;
using testing_support::AppHarnessOptions;
using testing_support::TestImage;
using reference_images::Crop;
using reference_images::ExpectMatchesReference;

constexpr uint32_t kCropWidth = 128;
constexpr uint32_t kCropHeight = 96;
// Per channel; the rasteriser may round a filtered texel differently.
constexpr int kSkinTolerance = 10;
// Pixels allowed beyond the tolerance (edges of filtered pieces).
constexpr int kSkinOutliers = 12;

void DrawPane(GfxServer& gfx, const CRect& rect, const char* pane, int32_t flags, int32_t variant) {
  const CRect screen(1024.0f, 768.0f);
  gfx.DrawFrame(DrawContext::Of(nullptr, screen, screen), rect, 0xFFFFFFFFu, flags, pane, variant);
}

TEST(SkinReadBack, SamplePanesMatchTheReferencePicture) {
  AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  testing_support::LogCapture log;
  AppHarness app(options);
  ASSERT_TRUE(app.Started());
  // The sample skins, schema and cursor load without complaint.
  EXPECT_FALSE(log.Messages().empty());
  for (const std::string& line : log.Messages()) {
    const bool complaint = line.find("cannot") != std::string::npos || line.find("Cannot") != std::string::npos;
    EXPECT_FALSE(complaint && (line.find("frames") != std::string::npos || line.find("cursor") != std::string::npos ||
                               line.find("SetSchema") != std::string::npos || line.find(".tga") != std::string::npos))
        << line;
  }
  GfxServer* gfx = GetGfxServer();
  ASSERT_NE(gfx, nullptr);
  ASSERT_NE(gfx->FindPane("defaultWnd"), nullptr) << "the sample frames.xml did not load";
  // The station's default cursor comes from the sample script.
  Cursor cursor;
  app.GetCurrentCursor(cursor);
  EXPECT_GE(cursor.texture, 0);
  EXPECT_EQ(cursor.sizeX, 32.0f);
  EXPECT_EQ(cursor.spotX, 1.0f);

  const TestImage screen = app.DrawScene(
      [gfx] {
        DrawPane(*gfx, CRect(4, 4, 76, 60), "defaultWnd", 7, 0);
        DrawPane(*gfx, CRect(80, 4, 124, 24), "defaultBtn", 7, 0);
        DrawPane(*gfx, CRect(80, 28, 124, 48), "defaultBtn", 7, 1);
        DrawPane(*gfx, CRect(80, 52, 124, 72), "defaultBtn", 7, 2);
        DrawPane(*gfx, CRect(80, 76, 96, 92), "defaultCheck", 1, 0);
        DrawPane(*gfx, CRect(100, 76, 116, 92), "defaultCheck", 1, 1);
        DrawPane(*gfx, CRect(4, 68, 76, 72), "line3", 1, 0);
        DrawPane(*gfx, CRect(4, 76, 76, 92), "wnd3", 7, 0);
      },
      0xFF303030u);
  ASSERT_GE(screen.width, kCropWidth);
  ASSERT_GE(screen.height, kCropHeight);
  const TestImage crop = Crop(screen, 0, 0, kCropWidth, kCropHeight);

  ExpectMatchesReference(crop, "engine/ui/skin_panes", kSkinTolerance, {}, kSkinOutliers);
  // The skins are not empty: the window's rim and the background differ from the clear colour.
  EXPECT_NE(crop.At(4, 30), 0xFF303030u);
  EXPECT_NE(crop.At(40, 30), 0xFF303030u);
}

}  // namespace
