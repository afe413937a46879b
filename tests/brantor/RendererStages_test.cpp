// Texture-stage colour and alpha operations, checked on the pixels they produce: stage 0
// shows one texture, stage 1 combines a second one with it by the operation under test.

#include <algorithm>
#include <array>
#include <string>

#include "RendererFixture.h"

namespace renderer_test {
namespace {

using Channels = std::array<float, 4>;  // red, green, blue, alpha in 0..1

// Alpha sits in the top byte of the colour but comes last in the array, so the first three entries
// can be looped over as colour.
Channels Unpack(uint32_t argb) {
  auto c = [&](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
  return {c(16), c(8), c(0), c(24)};
}

uint32_t Pack(const Channels& c) {
  auto b = [&](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return Argb(b(c[3]), b(c[0]), b(c[1]), b(c[2]));
}

// Stage 0's texture is "current" for stage 1; stage 1's own texture is "texture".
constexpr uint32_t kCurrent = Argb(0x66, 0x66, 0x99, 0x33);
// Arguments run alpha, red, green, blue. In red the four inputs are about 0.5 for texture, 0.4 for
// current, 0.3 for diffuse and 0.8 for factor, so an operation that reads the wrong input gives a
// visibly different result.
constexpr uint32_t kTexture = Argb(0xBF, 0x80, 0x40, 0xBF);
constexpr uint32_t kDiffuse = Argb(0x33, 0x4D, 0x80, 0xB3);
constexpr uint32_t kFactor = Argb(0xCC, 0xCC, 0x4D, 0x99);

// The operation under test with a formula for its result, applied to one channel at a time. The
// formula is a plain function pointer, so the lambdas in the table cannot capture anything.
struct StageCase {
  const char* name;
  rend::TextureState op;
  // One channel of the result from that channel of texture, current, diffuse and factor.
  float (*result)(float t, float c, float d, float f);
};

// The formulas are left unclamped; Pack limits the result. SubtractTexture in red is 0.4 - 0.5,
// which becomes 0, while AddSigned is 0.5 + 0.3 - 0.5 = 0.3. Disable expects current, because a
// disabled stage 1 passes on what stage 0 made.
const StageCase kCases[] = {
    {"Disable", rend::TS_DISABLE, [](float, float c, float, float) { return c; }},
    {"Texture", rend::TS_TEXTURE, [](float t, float, float, float) { return t; }},
    {"Diffuse", rend::TS_DIFFUSE, [](float, float, float d, float) { return d; }},
    {"Modulate", rend::TS_MODULATE, [](float t, float, float d, float) { return t * d; }},
    {"Modulate2x", rend::TS_MODULATE2X, [](float t, float, float d, float) { return 2 * t * d; }},
    {"AddSigned", rend::TS_ADDSIGNED, [](float t, float, float d, float) { return t + d - 0.5f; }},
    {"AddSignedInvTexture", rend::TS_ADDSIGNED_INVTEXTURE,
     [](float t, float, float d, float) { return 1 - t + d - 0.5f; }},
    {"Add", rend::TS_ADD, [](float t, float, float d, float) { return t + d; }},
    {"Current", rend::TS_CURRENT, [](float, float c, float, float) { return c; }},
    {"InvCurrent", rend::TS_INVCURRENT, [](float, float c, float, float) { return 1 - c; }},
    {"AddSignedDiffuseInvCurrent", rend::TS_ADDSIGNED_DIFFUSE_INVCURRENT,
     [](float, float c, float d, float) { return d + 1 - c - 0.5f; }},
    {"AddDiffuseInvCurrent", rend::TS_ADD_DIFFUSE_INVCURRENT, [](float, float c, float d, float) { return d + 1 - c; }},
    {"AddCurrent", rend::TS_ADD_CURRENT, [](float t, float c, float, float) { return t + c; }},
    {"AddSmoothCurrent", rend::TS_ADDSMOOTH_CURRENT, [](float t, float c, float, float) { return t + c - t * c; }},
    {"ModulateCurrent", rend::TS_MODULATE_CURRENT, [](float t, float c, float, float) { return t * c; }},
    {"Modulate2xCurrent", rend::TS_MODULATE2X_CURRENT, [](float t, float c, float, float) { return 2 * t * c; }},
    {"AddSignedCurrent", rend::TS_ADDSIGNED_CURRENT, [](float t, float c, float, float) { return t + c - 0.5f; }},
    {"ModulateDiffuseCurrent", rend::TS_MODULATE_DIFFUSE_CURRENT, [](float, float c, float d, float) { return d * c; }},
    {"AddDiffuseCurrent", rend::TS_ADD_DIFFUSE_CURRENT, [](float, float c, float d, float) { return d + c; }},
    {"AddSmoothDiffuseCurrent", rend::TS_ADDSMOOTH_DIFFUSE_CURRENT,
     [](float, float c, float d, float) { return d + c - d * c; }},
    {"LerpByFactor", rend::TS_LERP_TFACTOR, [](float t, float c, float, float f) { return f * t + (1 - f) * c; }},
    {"SubtractTexture", rend::TS_SUBTRACT_TEXTURE, [](float t, float c, float, float) { return c - t; }},
    {"AddSmoothFactor", rend::TS_ADDSMOOTH_TFACTOR, [](float, float c, float, float f) { return f + c - f * c; }},
    {"ModulateFactor", rend::TS_MODULATE_TFACTOR, [](float t, float, float, float f) { return t * f; }},
};

// Draws a rectangle through both stages and returns its middle pixel. The textures are of one
// colour, so neither the texture coordinates nor the filter can change the result.
class RendererStageOps : public RendererTest, public ::testing::WithParamInterface<StageCase> {
 protected:
  rend::TexHandle Solid(uint32_t argb) {
    const rend::TexHandle texture = m_renderer->AddDynamicTexture(2, 2, 2);
    EXPECT_GE(texture, 0);
    uint32_t texels[4] = {argb, argb, argb, argb};
    EXPECT_EQ(m_renderer->UploadTexImage(texture, 2, 2, reinterpret_cast<unsigned char*>(texels), rend::TDF_ARGB, 0),
              1);
    return texture;
  }
  // Stage 0 puts its texture in "current"; the rectangle's colour is the diffuse colour.
  uint32_t Draw(uint32_t current, rend::BlendMode channel, rend::TextureState op) {
    ClearTo(Argb(255, 0, 0, 0));
    m_renderer->SetTexture(0, Solid(current), 0.0);
    m_renderer->SetTexture(1, Solid(kTexture), 0.0);
    m_renderer->SetTFactor(kFactor, false);
    m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
    m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
    // Stage 1's colour passes stage 0's through unless the next line replaces it. The order
    // matters: in the colour test the second call must win, and in the alpha test it sets the
    // other channel and leaves the colour as stage 0 made it.
    m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_CURRENT);
    m_renderer->SetStageState(1, channel, op);
    DrawRect(0, 0, kSize, kSize, kDiffuse);
    return Pixel(kSize / 2, kSize / 2);
  }
};

TEST_P(RendererStageOps, CombineTheColourAsTheOperationSays) {
  ASSERT_TRUE(MakeDevice());
  const Channels t = Unpack(kTexture), c = Unpack(kCurrent), d = Unpack(kDiffuse), f = Unpack(kFactor);
  Channels expected{};
  // For Modulate the red channel is 128/255 * 77/255, about 0.152, which Pack turns into 39.
  for (int i = 0; i < 3; ++i) expected[i] = GetParam().result(t[i], c[i], d[i], f[i]);
  expected[3] = 1.0f;
  EXPECT_TRUE(ColorNear(Draw(kCurrent, rend::BM_COLOR_CHANNEL, GetParam().op), Pack(expected), 3));
}

// A white picture blended over black shows its alpha as its grey level.
TEST_P(RendererStageOps, CombineTheAlphaAsTheOperationSays) {
  ASSERT_TRUE(MakeDevice());
  // The colour is forced to white and the alpha of 0.4 is kept. Blending white over black then
  // gives alpha * 1 + (1 - alpha) * 0 in each colour channel, so the grey read back is the alpha
  // itself: for Modulate 0.75 * 0.2 = 0.15, a grey of 38.
  const uint32_t whiteCurrent = kCurrent | 0x00FFFFFFu;
  const float alpha =
      GetParam().result(Unpack(kTexture)[3], Unpack(whiteCurrent)[3], Unpack(kDiffuse)[3], Unpack(kFactor)[3]);
  m_renderer->SetBlend(rend::BM_ALPHA, false);
  EXPECT_TRUE(ColorNear(Draw(whiteCurrent, rend::BM_ALPHA_CHANNEL, GetParam().op), Pack({alpha, alpha, alpha, 1}), 3));
}

INSTANTIATE_TEST_SUITE_P(Table, RendererStageOps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

// Borrows Solid and Draw for tests that run once. These have no parameter, so they must not call
// GetParam.
class RendererStages : public RendererStageOps {};

// The dot product of texture and factor, around grey, in every channel.
TEST_F(RendererStages, DotProductOfTextureAndFactorFillsTheColour) {
  ASSERT_TRUE(MakeDevice());
  const Channels t = Unpack(kTexture), f = Unpack(kFactor);
  float dot = 0.0f;
  for (int i = 0; i < 3; ++i) dot += (t[i] - 0.5f) * (f[i] - 0.5f);
  // The factor 4 comes from doubling both centred inputs, so that 0..1 stands for -1..1. Here the
  // sum is about 0.075, giving 0.3, a grey of 76.
  const float v = 4.0f * dot;
  EXPECT_TRUE(ColorNear(Draw(kCurrent, rend::BM_COLOR_CHANNEL, rend::TS_DOT3_TFACTOR), Pack({v, v, v, 1}), 3));
}

// Stage 1 is first set to show the diffuse colour, and the three calls after it must be ignored.
// Stage 0 shows its texture, so the diffuse colour in the result proves that stage 1 still has its
// first setting.
TEST_F(RendererStages, OperationsPastTheTableAndStagesPastTheSecondChangeNothing) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TextureState(25));
  m_renderer->SetStageState(2, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  m_renderer->SetStageState(-1, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  ClearTo(Argb(255, 0, 0, 0));
  m_renderer->SetTexture(0, Solid(kCurrent), 0.0);
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_TEXTURE);
  DrawRect(0, 0, kSize, kSize, kDiffuse);
  // The rectangle's own alpha is replaced by full alpha in the expected colour, as the comparison
  // is with an opaque pixel.
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2, kSize / 2), kDiffuse | 0xFF000000u, 3));
}

// A texture is bound but must not show. Disabling stage 0 leaves no earlier result to pass on, so
// the diffuse colour comes through, unlike at stage 1, where disabling keeps current.
TEST_F(RendererStages, ADisabledFirstStageShowsTheDiffuseColour) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  ClearTo(Argb(255, 0, 0, 0));
  m_renderer->SetTexture(0, Solid(kCurrent), 0.0);
  DrawRect(0, 0, kSize, kSize, kDiffuse);
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2, kSize / 2), kDiffuse | 0xFF000000u, 3));
}

}  // namespace
}  // namespace renderer_test
