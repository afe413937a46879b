// Render-state stacks and the state cache: what reaches the device layer, and how often.

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "RendererFixture.h"
#include "core/Kernel.h"

namespace renderer_test {
namespace {

// Render states are 32-bit words, so a float is compared by its bit pattern; 1.0f gives
// 0x3F800000, not 1. Copying with memcpy avoids the undefined behaviour of reading a float through
// an integer pointer.
uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

class RendererStates : public RendererTest {
 protected:
  // A draw sends what the cache holds; the rectangle is off to the side and tiny.
  void Flush() { DrawRect(0, 0, 1, 1, Argb(255, 1, 2, 3)); }
  // Render states the layer received during one flush after the given change.
  template <typename Change>
  uint64_t RenderStatesSentBy(Change change) {
    // The first flush sends everything still pending, device setup included. The difference
    // therefore counts only what the change left in the cache plus whatever the second draw sends
    // by itself.
    Flush();
    const uint64_t before = Control().counters.renderStates;
    change();
    Flush();
    return Control().counters.renderStates - before;
  }
};

// Reading the factors after the pop shows that the pop restores the enable switch alone. The
// source and destination factors stay as BM_ALPHA left them until another mode writes them.
TEST_F(RendererStates, PushBlendTurnsBlendingOnAndPopTurnsOnlyTheSwitchOff) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->PushBlend(rend::BM_ALPHA);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(DeviceRenderState(d3d::RS_SRCBLEND), d3d::BLEND_SRCALPHA);
  EXPECT_EQ(DeviceRenderState(d3d::RS_DESTBLEND), d3d::BLEND_INVSRCALPHA);
  m_renderer->PopBlend();
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(DeviceRenderState(d3d::RS_SRCBLEND), d3d::BLEND_SRCALPHA);
  EXPECT_EQ(DeviceRenderState(d3d::RS_DESTBLEND), d3d::BLEND_INVSRCALPHA);
}

struct BlendCase {
  const char* name;
  rend::BlendMode mode;
  uint32_t source;
  uint32_t destination;
};

class RendererBlendModes : public RendererStates, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RendererBlendModes, NameTheirFactors) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->SetBlend(GetParam().mode, false);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_SRCBLEND), GetParam().source);
  EXPECT_EQ(DeviceRenderState(d3d::RS_DESTBLEND), GetParam().destination);
}

// The numbered modes are cast to the enum, so these cases pin the factors for values passed as
// plain numbers: 4 gives ZERO and ONE, 14 the reverse, and 123 the same factor on both sides.
INSTANTIATE_TEST_SUITE_P(Cases, RendererBlendModes,
                         ::testing::Values(BlendCase{"Add", rend::BM_ADD, d3d::BLEND_ONE, d3d::BLEND_ONE},
                                           BlendCase{"Mode3", rend::BlendMode(3), d3d::BLEND_ZERO, d3d::BLEND_ZERO},
                                           BlendCase{"Mode4", rend::BlendMode(4), d3d::BLEND_ZERO, d3d::BLEND_ONE},
                                           BlendCase{"Mode14", rend::BlendMode(14), d3d::BLEND_ONE, d3d::BLEND_ZERO},
                                           BlendCase{"Mode123", rend::BlendMode(123), d3d::BLEND_SRCALPHASAT,
                                                     d3d::BLEND_SRCALPHASAT}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// PushZFunc and PushZbState both end in RS_ZFUNC, and the later call wins. Popping the Zb state
// writes the function that belongs to the state below it, LESSEQUAL; the GREATER pushed first does
// not come back, although it was never popped.
TEST_F(RendererStates, ZbStateWritesTheDepthFunctionItself) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->PushZFunc(rend::CMP_GREATER);
  m_renderer->PushZbState(rend::ZB_ALWAYS);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZFUNC), d3d::CMP_ALWAYS);
  m_renderer->PopZbState();
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZFUNC), d3d::CMP_LESSEQUAL);
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZWRITEENABLE), 1u);
  m_renderer->SetZbState(rend::ZB_READONLY, false);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZWRITEENABLE), 0u);
  // There is no flush between these two calls, so the device is checked only for the result of the
  // last one: depth testing is off.
  m_renderer->SetZbState(rend::ZbState(4), false);
  m_renderer->SetZbState(rend::ZB_OFF, false);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_ZENABLE), 0u);
}

// One call passes true and the other false, and after a flush both cull modes have reached the
// device in the same way.
TEST_F(RendererStates, SetIgnoresItsSecondArgument) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->SetCull(rend::CULL_CW, true);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_CULLMODE), d3d::CULL_CW);
  m_renderer->SetCull(rend::CULL_CCW, false);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_CULLMODE), d3d::CULL_CCW);
}

TEST_F(RendererStates, PushOfTheCurrentValueRecordsButSendsNothing) {
  ASSERT_TRUE(MakeDevice());
  // Zero is already the fog start in force on a fresh device, so the cache sees no difference to
  // send. The push still has to be matched by the pop below.
  EXPECT_EQ(RenderStatesSentBy([&] { m_renderer->PushFogStart(0.0f); }), 0u);
  m_renderer->PopFogStart();
  EXPECT_EQ(DeviceRenderState(d3d::RS_FOGSTART), Bits(0.0f));
}

TEST_F(RendererStates, EachChangeIsSentOnce) {
  ASSERT_TRUE(MakeDevice());
  // The push makes the cached ambient differ from what the layer holds, and the flush sends that
  // single difference. The pop further down is again one difference, back to the earlier colour.
  EXPECT_EQ(RenderStatesSentBy([&] { m_renderer->PushAmbient(0x00123456u); }), 1u);
  EXPECT_EQ(DeviceRenderState(d3d::RS_AMBIENT), 0x00123456u);
  // An empty change measures the flush itself. A count of 0 proves that the helper's own rectangle
  // sends no render states, so the counts of 1 around it belong to the push and the pop.
  EXPECT_EQ(RenderStatesSentBy([] {}), 0u);
  EXPECT_EQ(RenderStatesSentBy([&] { m_renderer->PopAmbient(); }), 1u);
}

TEST_F(RendererStates, AChangeUndoneBeforeTheDrawSendsNothing) {
  ASSERT_TRUE(MakeDevice());
  // Both calls fall between two flushes, so the cache ends with the value the layer already has.
  // If the push went out at once, the count would not stay at 0.
  EXPECT_EQ(RenderStatesSentBy([&] {
              m_renderer->PushLighting(true);
              m_renderer->PopLighting();
            }),
            0u);
}

TEST_F(RendererStates, ADrawWithNothingNewMakesNoOpenGlStateCalls) {
  ASSERT_TRUE(MakeDevice());
  Flush();
  // Counted after one flush, so that state calls left over from making the device are not charged
  // to the second, unchanged draw.
  const uint64_t before = Control().counters.glStateCalls;
  Flush();
  EXPECT_EQ(Control().counters.glStateCalls, before);
  m_renderer->PushTFactor(0xFF00FF00u);
  Flush();
  // The old count is still a valid baseline, because the check above proved that the second flush
  // added nothing to it.
  EXPECT_GT(Control().counters.glStateCalls, before);
}

// The device must receive the representation, not a converted integer: 3.0f arrives as 0x40400000
// rather than 3, and 250.5f as 0x437A8000 rather than 250.
TEST_F(RendererStates, FloatStatesTravelAsTheirBits) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->PushFogEnd(250.5f);
  m_renderer->PushPointSize(3.0f);
  Flush();
  EXPECT_EQ(DeviceRenderState(d3d::RS_FOGEND), Bits(250.5f));
  EXPECT_EQ(DeviceRenderState(d3d::RS_POINTSIZE), Bits(3.0f));
}

// An integer bias goes in and the bits of a float come out. Only sign and size are fixed: a bias
// of 2 must land between -0.001 and 0, so the scale may change within that range.
TEST_F(RendererStates, ZBiasBecomesARealBiasTowardsTheViewer) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->PushZBias(2);
  Flush();
  float bias = 0.0f;
  // The word has to be turned back into a float before it is compared. Read as an unsigned
  // integer, a negative float would be a large positive number.
  const uint32_t bits = DeviceRenderState(d3d::RS_DEPTHBIAS);
  std::memcpy(&bias, &bits, sizeof bias);
  EXPECT_LT(bias, 0.0f);
  EXPECT_GT(bias, -0.001f);
}

TEST_F(RendererStates, NPatchLevelGoesToTheDeviceAtOnce) {
  ASSERT_TRUE(MakeDevice());
  const uint64_t before = Control().counters.npatchModes;
  // No flush follows, on purpose: the counter must rise within the call itself, unlike the states
  // that wait in the cache for a draw.
  m_renderer->SetNPatchLevel(2.0f, false);
  EXPECT_EQ(Control().counters.npatchModes, before + 1);
}

TEST_F(RendererStates, AlphaTestGoesThroughTheCache) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->SetAlphaTest(32);
  // Before the draw the device still has the test switched off, which shows that SetAlphaTest
  // changed only the cache.
  EXPECT_EQ(DeviceRenderState(d3d::RS_ALPHATESTENABLE), 0u);
  Flush();
  // One call sets three states. With a reference of 32 and GREATEREQUAL, an alpha of 32 passes and
  // 31 does not.
  EXPECT_EQ(DeviceRenderState(d3d::RS_ALPHATESTENABLE), 1u);
  EXPECT_EQ(DeviceRenderState(d3d::RS_ALPHAREF), 32u);
  EXPECT_EQ(DeviceRenderState(d3d::RS_ALPHAFUNC), d3d::CMP_GREATEREQUAL);
}

TEST_F(RendererStates, NeutralGammaIsTheIdentityRamp) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->SetGamma(0.5f, 0.5f, 0.5f);
  const d3d::GammaRamp& ramp = Control().gammaRamp;
  // Entry i is 65535 * i / 256 rounded down: 1 gives 255, 128 gives 32767 and 255 gives 65279.
  // Dividing by 256 keeps the last entry short of 65535.
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(ramp.red[i], static_cast<uint16_t>(65535u * static_cast<unsigned>(i) / 256u)) << i;
    EXPECT_EQ(ramp.blue[i], ramp.red[i]);
  }
  EXPECT_EQ(ramp.red[255], 65279);
}

struct BadGammaCase {
  const char* name;
  float gamma, brightness, contrast;
};

class RendererBadGamma : public RendererStates, public ::testing::WithParamInterface<BadGammaCase> {};

TEST_P(RendererBadGamma, KeepsTheRampAndSaysSo) {
  ASSERT_TRUE(MakeDevice());
  // A valid call first puts a known ramp in place, so the rejected call has something to leave
  // untouched.
  m_renderer->SetGamma(0.5f, 0.5f, 0.5f);
  // This must be a copy. A reference, as the neutral ramp test uses, would compare the ramp with
  // itself and always match.
  const d3d::GammaRamp before = Control().gammaRamp;
  ClearLog();
  m_renderer->SetGamma(GetParam().gamma, GetParam().brightness, GetParam().contrast);
  EXPECT_EQ(std::memcmp(&Control().gammaRamp, &before, sizeof before), 0);
  // The log was cleared after the valid call, so this single line comes from the rejected one.
  ASSERT_EQ(LoggedLines().size(), 1u);
  EXPECT_EQ(LoggedLines()[0].rfind("SetGamma: ", 0), 0u) << LoggedLines()[0];
}

// NaN fails every ordered comparison, so a range check written as x < low or x > high lets it
// through.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each case spoils one argument and keeps the other two finite, so a check missing for one
// argument cannot hide behind the check for another.
INSTANTIATE_TEST_SUITE_P(Cases, RendererBadGamma,
                         ::testing::Values(BadGammaCase{"GammaNan", kNan, 0.5f, 0.5f},
                                           BadGammaCase{"GammaInfinite", kInf, 0.5f, 0.5f},
                                           BadGammaCase{"GammaMinusInfinite", -kInf, 0.5f, 0.5f},
                                           BadGammaCase{"BrightnessNan", 0.5f, kNan, 0.5f},
                                           BadGammaCase{"BrightnessMinusInfinite", 0.0f, -kInf, 0.5f},
                                           BadGammaCase{"ContrastNan", 0.5f, 0.5f, kNan},
                                           BadGammaCase{"ContrastInfinite", 0.5f, 0.5f, kInf}),
                         [](const ::testing::TestParamInfo<BadGammaCase>& info) {
                           return std::string(info.param.name);
                         });

// Finite values far outside the usual 0 to 1 still make a ramp, clamped at its ends.
TEST_F(RendererStates, HugeGammaValuesStillMakeARamp) {
  ASSERT_TRUE(MakeDevice());
  // Both signs go into all three arguments at once. Either end of the ramp is accepted, but
  // nothing between them, and neither value may be treated like NaN or infinity.
  for (float value : {1e30f, -1e30f}) {
    m_renderer->SetGamma(value, value, value);
    for (int i : {0, 128, 255}) {
      EXPECT_TRUE(Control().gammaRamp.red[i] == 0 || Control().gammaRamp.red[i] == 65535) << value << " " << i;
    }
  }
}

// A window takes no display ramp, nor does a display that refuses ramps: the tone pass stands
// in, and the log says so once.
struct ToneCase {
  const char* name;
  int32_t fullScreen;
  int32_t refuse;
};

class RendererTone : public RendererStates, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(RendererTone, GammaWithoutADisplayRampGoesThroughTheTonePass) {
  // Both settings are in place before the device is made, so its creation already sees the mode
  // and the refusal.
  Config().m_vidFullScreen.SetInt(GetParam().fullScreen);
  Control().refuseDisplayGamma = GetParam().refuse;
  ASSERT_TRUE(MakeDevice());
  ClearLog();
  m_renderer->SetGamma(0.8f, 0.6f, 0.5f);
  // A second, different gamma after the log was cleared: the notice must not be repeated for it.
  m_renderer->SetGamma(0.9f, 0.6f, 0.5f);
  const std::string line = "SetGamma: the display takes no gamma ramp here; each picture is toned as it is presented";
  EXPECT_EQ(std::count(LoggedLines().begin(), LoggedLines().end(), line), 1);
  const uint64_t before = Control().counters.tonePasses;
  EXPECT_EQ(m_renderer->PresentScene(), 1);
  EXPECT_EQ(Control().counters.tonePasses, before + 1);
  // Back at neutral values the present still succeeds but adds no pass, so the counter stays where
  // the first present left it.
  m_renderer->SetGamma(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(m_renderer->PresentScene(), 1);
  EXPECT_EQ(Control().counters.tonePasses, before + 1) << "the neutral ramp needs no pass";
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererTone,
                         ::testing::Values(ToneCase{"Window", 0, 0}, ToneCase{"RefusingDisplay", 1, 1}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST_F(RendererStates, GammaBeforeTheDeviceChangesNothing) {
  // The renderer is created without MakeDevice, so there is no device to take a ramp and the
  // layer's counter must stay at zero.
  m_renderer = Plugin().create(g_Kernel);
  ASSERT_NE(m_renderer, nullptr);
  m_renderer->SetGamma(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(Control().counters.gammaRamps, 0u);
}

}  // namespace
}  // namespace renderer_test
