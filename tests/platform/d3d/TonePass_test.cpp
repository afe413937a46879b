// The gamma ramp where the display takes none: a window, or a display that refuses ramps.
// The presented image is toned through the ramp; the back buffer stays as drawn.
#include "platform/d3d/TonePass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "LayerFixture.h"

namespace layer_test {
namespace {

// Gives each channel a different curve, red as is, green reversed and blue halved, so that a
// mix-up of channels changes the result.
d3d::GammaRamp Ramp(uint32_t (*entry)(int i)) {
  d3d::GammaRamp ramp;
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = static_cast<uint16_t>(entry(i));
    ramp.green[i] = static_cast<uint16_t>(entry(255 - i));
    ramp.blue[i] = static_cast<uint16_t>(entry(i) / 2);
  }
  return ramp;
}

// The same ramp on all three channels.
d3d::GammaRamp Grey(uint32_t (*entry)(int i)) {
  d3d::GammaRamp ramp;
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(entry(i));
  return ramp;
}

d3d::GammaRamp Identity() {
  // 257 spreads 8 bits over 16: 255 * 257 = 65535.
  return Grey([](int i) { return static_cast<uint32_t>(i) * 257u; });
}

TEST(TonePass, MapsEachChannelThroughItsRampAndKeepsAlpha) {
  d3d::TonePass pass;
  pass.SetRamp(Ramp([](int i) { return static_cast<uint32_t>(i) * 257u; }));
  ASSERT_TRUE(pass.IsActive());
  uint32_t pixels[] = {Argb(0x80, 0x10, 0x20, 0xFE), Argb(0xFF, 0, 0xFF, 0)};
  pass.Tone(pixels, 2);
  // Red 0x10 looks up 0x1010 and keeps 0x10; green 0x20 reads the entry for 223, 0xDFDF, giving
  // 0xDF; blue 0xFE reads 0xFEFE / 2 = 0x7F7F, giving 0x7F.
  EXPECT_EQ(pixels[0], Argb(0x80, 0x10, 0xFF - 0x20, 0x7F));
  EXPECT_EQ(pixels[1], Argb(0xFF, 0, 0, 0));
}

TEST(TonePass, AnIdentityRampNeedsNoPass) {
  d3d::TonePass pass;
  // Makes the pass active first, so that the next check sees a change and not the initial state.
  pass.SetRamp(Ramp([](int) { return 0xFFFFu; }));
  EXPECT_TRUE(pass.IsActive());
  pass.SetRamp(Identity());
  EXPECT_FALSE(pass.IsActive());
  // Entry 255 is 65279 here, not 65535, and the ramp must still count as neutral.
  pass.SetRamp(Grey([](int i) { return static_cast<uint32_t>(i) * 65535u / 256u; }));
  EXPECT_FALSE(pass.IsActive()) << "the neutral setting's ramp";
}

using ToneDevice = LayerTest;

TEST_F(ToneDevice, AWindowPresentsThroughTheToneAndLeavesTheBackBuffer) {
  // Saturates from entry 128 on, where 128 * 514 = 65792 no longer fits 16 bits.
  const d3d::GammaRamp bright = Ramp([](int i) { return std::min(65535u, static_cast<uint32_t>(i) * 514u); });
  m_device->SetGammaRamp(0, 0, bright);
  EXPECT_FALSE(m_device->IsGammaOnDisplay());
  ASSERT_EQ(m_device->Clear(d3d::CLEAR_TARGET, Argb(0xFF, 0x40, 0x40, 0x40), 1.0f, 0), d3d::OK);
  ASSERT_EQ(m_device->Present(), d3d::OK);
  EXPECT_EQ(d3d::Testing().counters.tonePasses, 1u);
  // Red 0x40 would read 0x80 if the tone had reached the back buffer.
  EXPECT_TRUE(ColorNear(Pixel(10, 10), Argb(0xFF, 0x40, 0x40, 0x40), 0)) << "read-backs see the picture as drawn";

  m_device->SetGammaRamp(0, 0, Identity());
  ASSERT_EQ(m_device->Present(), d3d::OK);
  EXPECT_EQ(d3d::Testing().counters.tonePasses, 1u) << "a neutral ramp presents the back buffer itself";
}

}  // namespace
}  // namespace layer_test
