// The application's 2D drawing on the real renderer plug-in, read back from the back buffer.

#include <gtest/gtest.h>

#include "support/AppHarness.h"

namespace {

using testing_support::AppHarness;
using testing_support::TestImage;

// Opaque drawing without texture, blending or depth test.
void PlainState(IRenderer& renderer) {
  renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DIFFUSE);
  renderer.PushBlend(rend::BM_OFF);
  renderer.PushZbState(rend::ZB_OFF);
  renderer.PushCull(rend::CULL_NONE);
}

// Pops in the reverse order of the pushes in PlainState. The texture and stage states set there
// have no stack here and stay as they are.
void PopPlainState(IRenderer& renderer) {
  renderer.PopCull();
  renderer.PopZbState();
  renderer.PopBlend();
}

TEST(ApplicationDrawReadBack, QuadsAndBatchesReachTheBackBuffer) {
  AppHarness app;
  ASSERT_TRUE(app.Started());
  IRenderer& renderer = *app.GetRenderer();
  const TestImage image = app.DrawScene([&] {
    PlainState(renderer);
    app.DrawStripQuad(100.0f, 100.0f, 200.0f, 150.0f, 0xFFFF0000u);
    app.BeginQuads(true);
    ScreenVertex* quad = app.AllocScreenQuad();
    const float corners[4][2] = {{300, 300}, {340, 300}, {340, 340}, {300, 340}};
    // The corners go round the outline, not in strip order, because the batch's indices join 0, 1,
    // 2 and 0, 2, 3.
    for (int i = 0; i < 4; ++i) quad[i] = ScreenVertex{corners[i][0], corners[i][1], 0.5f, 1.0f, 0xFF00FF00u, 0, 0};
    app.FlushQuads();
    PopPlainState(renderer);
    // Four glyphs at four triangles each, two for the shadow and two for the glyph, give 16. The
    // plain states are popped first, so the text doesn't run under them.
    EXPECT_EQ(app.DrawText(600.0f, 400.0f, 0xFFFFFFFFu, CStrW(u"HHHH"), 0, -1), 16) << "the UI's current font";
  });
  ASSERT_EQ(image.width, 1024u);
  ASSERT_EQ(image.height, 768u);
  EXPECT_EQ(image.At(150, 125) & 0x00FFFFFFu, 0xFF0000u) << "inside the strip quad";
  EXPECT_EQ(image.At(320, 320) & 0x00FFFFFFu, 0x00FF00u) << "inside the batched quad";
  EXPECT_EQ(image.At(50, 50) & 0x00FFFFFFu, 0u) << "the cleared background";
  EXPECT_EQ(image.At(250, 125) & 0x00FFFFFFu, 0u);
  int lit = 0;
  for (uint32_t y = 395; y < 430; ++y) {
    // Tests the low byte, which is blue. The red and green quads have none, so they can't add to
    // the count.
    for (uint32_t x = 595; x < 680; ++x) lit += (image.At(x, y) & 0xFFu) > 0x80u ? 1 : 0;
  }
  EXPECT_GT(lit, 20) << "the glyphs show white";
}

}  // namespace
