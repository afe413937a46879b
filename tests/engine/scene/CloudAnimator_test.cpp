// The cloud animator on the recording renderer: its noise, the cross-fade weights, when each
// octave is refilled, the sliding quads and the composition into the cloud texture.
#include "engine/scene/CloudAnimator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/FakeRenderer.h"
#include "support/NullApplication.h"

namespace {

using Strings = std::vector<std::string>;

class CloudAnimatorTest : public ::testing::Test {
 protected:
  CloudAnimatorTest() { app.UseRenderer(&fake); }

  // The colours of the screen quads drawn since the last ClearVbWrites, one per quad.
  std::vector<uint32_t> QuadColours() const {
    std::vector<uint32_t> colours;
    for (const FakeRenderer::VbWrite& write : fake.VbWrites()) {
      if (write.vb != app.GetStreamVb(vokApplication::STREAM_SCREEN)) continue;
      uint32_t colour = 0;
      std::memcpy(&colour, write.bytes.data() + 16, sizeof colour);
      colours.push_back(colour);
    }
    return colours;
  }

  Strings Args(const char* name) const {
    Strings args;
    for (const FakeRenderer::Call& call : fake.CallsNamed(name)) args.push_back(call.args);
    return args;
  }

  FakeRenderer fake;
  testing_support::NullApplication app;
};

TEST_F(CloudAnimatorTest, NoiseOfSeedZeroBeginsAsDrawnAndRowsRunOnOneCounter) {
  EXPECT_EQ(CloudAnimator::NoiseTexel(0), 91);
  EXPECT_EQ(CloudAnimator::NoiseTexel(1), 99);
  EXPECT_EQ(CloudAnimator::NoiseTexel(2), 165);

  CloudAnimator clouds(&app);
  clouds.Init();
  clouds.FillNoise(0, 0);
  const FakeRenderer::Texture* noise = fake.FindTexture(clouds.GetNoiseA(0));
  ASSERT_NE(noise, nullptr);
  ASSERT_EQ(noise->pixels.size(), 64u * 64u);
  EXPECT_EQ(Args("UploadTexImage").back(), std::to_string(clouds.GetNoiseA(0)) + ",64,64,2,0");
  EXPECT_EQ(noise->pixels[0], 91);
  EXPECT_EQ(noise->pixels[1], 99);
  EXPECT_EQ(noise->pixels[2], 165);
  // Row r starts at seed x 131 + r x 57: row 1 begins where row 0 stood at texel 57.
  EXPECT_EQ(noise->pixels[64], noise->pixels[57]);
  // Seed 1 starts at 131.
  clouds.FillNoise(1, 0);
  EXPECT_EQ(fake.FindTexture(clouds.GetNoiseA(0))->pixels[0], CloudAnimator::NoiseTexel(131));
  // The values spread over the whole byte range.
  int low = 255, high = 0;
  for (uint8_t texel : noise->pixels) {
    low = std::min<int>(low, texel);
    high = std::max<int>(high, texel);
  }
  EXPECT_LT(low, 8);
  EXPECT_GT(high, 247);
}

TEST_F(CloudAnimatorTest, InitMakesElevenTexturesAndReleaseGivesThemAllBack) {
  CloudAnimator clouds(&app);
  EXPECT_EQ(clouds.GetCloudTexture(), rend::INVALID_HANDLE);
  const int before = fake.LiveTextureCount();
  EXPECT_EQ(clouds.Init(), 1);
  EXPECT_EQ(Args("AddDynamicTexture"), (Strings{"64,64,2", "64,64,2", "64,64,0", "128,128,2", "128,128,2", "128,128,0",
                                                "256,256,2", "256,256,2", "256,256,0", "256,256,0"}));
  EXPECT_EQ(fake.LiveTextureCount(), before + 10);
  // The six noise textures start with noise: seed 0 fading in, seed -1 fading out.
  ASSERT_EQ(fake.Count("UploadTexImage"), 6);
  EXPECT_EQ(fake.FindTexture(clouds.GetNoiseA(1))->pixels.at(0), CloudAnimator::NoiseTexel(0));
  EXPECT_EQ(fake.FindTexture(clouds.GetNoiseB(2))->pixels.at(0), CloudAnimator::NoiseTexel(-131));
  EXPECT_NE(clouds.GetCloudTexture(), rend::INVALID_HANDLE);
  EXPECT_EQ(Args("AddVb").back(), "4,72,512");

  clouds.Release();
  EXPECT_EQ(fake.LiveTextureCount(), before);
  EXPECT_EQ(fake.Count("ReleaseTexture"), 10);
  EXPECT_EQ(fake.Count("ReleaseVb"), 1);
  EXPECT_EQ(clouds.GetCloudTexture(), rend::INVALID_HANDLE);
  for (int k = 0; k < CloudAnimator::kOctaves; ++k) EXPECT_EQ(clouds.GetOctaveTarget(k), rend::INVALID_HANDLE);
}

// Octave 0 halfway through its 7000 ms: the fading-out noise weighs 128, the fading-in 127.
TEST_F(CloudAnimatorTest, CrossFadeWeightsFollowTheElapsedShareOfThePeriod) {
  CloudAnimator clouds(&app);
  clouds.Init();
  clouds.Update(3500);
  fake.ClearCalls();
  fake.ClearVbWrites();
  clouds.Update(16);
  const std::vector<uint32_t> colours = QuadColours();
  ASSERT_EQ(colours.size(), 6u);
  // Octave 0 (3500 of 7000), octave 1 (3500 of 5000: a = 178), octave 2 (3500 of 4500: a = 198).
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x80808080u, 0x7F7F7F7Fu, 0x4D4D4D4Du, 0xB2B2B2B2u, 0x39393939u,
                                            0xC6C6C6C6u}));
  // Each octave target gets the fading-out noise plain, then the fading-in one added.
  const std::string target0 = std::to_string(clouds.GetOctaveTarget(0));
  EXPECT_EQ(Args("RenderToTexStart").front(), target0 + ",0");
  EXPECT_EQ(Args("SetBlend").at(0), "0,0");
  EXPECT_EQ(Args("SetBlend").at(1), "15,0");
  EXPECT_EQ(Args("SetTexture").at(0), "0," + std::to_string(clouds.GetNoiseB(0)) + ",-1");
  EXPECT_EQ(Args("SetTexture").at(1), "0," + std::to_string(clouds.GetNoiseA(0)) + ",-1");
}

struct RefillCase {
  const char* name;
  int32_t dt;
  int updates;
  // Octaves refilled by the update after those updates.
  std::vector<int> refilled;
};

class CloudRefills : public CloudAnimatorTest, public ::testing::WithParamInterface<RefillCase> {};

// Elapsed time is added after the octaves are checked: a frame that reaches the period
// refills at the next update.
TEST_P(CloudRefills, ComeAtTheUpdateAfterThePeriodIsReached) {
  const RefillCase& c = GetParam();
  CloudAnimator clouds(&app);
  clouds.Init();
  fake.ClearCalls();
  for (int i = 0; i < c.updates; ++i) clouds.Update(c.dt);
  EXPECT_EQ(fake.Count("UploadTexImage"), 0);
  rend::TexHandle before[CloudAnimator::kOctaves];
  for (int k = 0; k < CloudAnimator::kOctaves; ++k) before[k] = clouds.GetNoiseA(k);
  clouds.Update(0);
  Strings expected;
  for (int k : c.refilled) {
    // The texture that was fading in now fades out towards fresh noise.
    EXPECT_EQ(clouds.GetNoiseB(k), before[k]);
    EXPECT_EQ(clouds.GetElapsed(k), 0);
    const int side = CloudAnimator::OctaveSide(k);
    expected.push_back(std::to_string(clouds.GetNoiseA(k)) + "," + std::to_string(side) + "," + std::to_string(side) +
                       ",2,0");
  }
  EXPECT_EQ(Args("UploadTexImage"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudRefills,
                         ::testing::Values(RefillCase{"ExactlyOctave2", 4500, 1, {2}},
                                           RefillCase{"JustShortOfOctave2", 4499, 1, {}},
                                           RefillCase{"ExactlyOctave1", 2500, 2, {1, 2}},
                                           RefillCase{"AllThree", 7000, 1, {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });

TEST_F(CloudAnimatorTest, TheFineOctavesSlideOppositeWaysWhateverTheFrameTimes) {
  CloudAnimator clouds(&app);
  clouds.Init();
  for (int i = 0; i < 1000; ++i) clouds.Update(i % 3 == 0 ? 40 : 7);
  const float expectedV[CloudAnimator::kQuadVertices] = {0, 1, 1, 0, 0, 1};
  for (int i = 0; i < CloudAnimator::kQuadVertices; ++i) {
    EXPECT_EQ(clouds.GetQuad(0)[i].v, expectedV[i]);
    EXPECT_NEAR(clouds.GetQuad(1)[i].v, expectedV[i] - 1.0f, 1e-3f);
    EXPECT_NEAR(clouds.GetQuad(2)[i].v, expectedV[i] + 1.0f, 1e-3f);
  }
  EXPECT_EQ(clouds.GetRunningTime(), 334 * 40 + 666 * 7);
}

// The finest octave goes down plain, then the middle and the coarse one each multiply what is
// there and add themselves (one, source colour), from the quads streamed this frame.
TEST_F(CloudAnimatorTest, ComposeLaysTheOctavesFromFineToCoarse) {
  CloudAnimator clouds(&app);
  clouds.Init();
  clouds.Update(16);
  fake.ClearCalls();
  fake.ClearVbWrites();
  clouds.Update(16);
  ASSERT_FALSE(fake.VbWrites().empty());
  const FakeRenderer::VbWrite& quads = fake.VbWrites().front();
  ASSERT_EQ(quads.count, 18);
  ASSERT_EQ(quads.bytes.size(), 504u);
  CloudAnimator::QuadVertex first;
  std::memcpy(&first, quads.bytes.data() + 28, sizeof first);
  EXPECT_EQ(first.x, 256.0f);
  EXPECT_EQ(first.colour, 0xFFBEBEBEu);
  const unsigned start = static_cast<unsigned>(quads.start);

  const std::vector<FakeRenderer::Call>& calls = fake.Calls();
  size_t compose = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "RenderToTexStart" && calls[i].args == std::to_string(clouds.GetCloudTexture()) + ",0") {
      compose = i;
    }
  }
  ASSERT_GT(compose, 0u);
  Strings drawn;
  for (size_t i = compose; i < calls.size(); ++i) {
    const std::string& name = calls[i].name;
    if (name == "SetTexture" || name == "DrawPrimitive" || name == "SetBlend" || name == "PushBlend" ||
        name == "PopBlend" || name == "RenderToTexFinish") {
      drawn.push_back(name + " " + calls[i].args);
    }
  }
  auto target = [&](int k) { return "SetTexture 0," + std::to_string(clouds.GetOctaveTarget(k)) + ",-1"; };
  auto draw = [&](unsigned first) { return "DrawPrimitive 3," + std::to_string(start + first) + ",2"; };
  EXPECT_EQ(drawn, (Strings{"PushBlend 0", target(2), draw(12), "SetBlend 16,0", target(1), draw(6), target(0), draw(0),
                            "PopBlend ", "RenderToTexFinish "}));
  EXPECT_EQ(fake.StackDepth("Blend"), 0);
}

TEST(CloudAnimatorAlone, WithoutAnApplicationNothingIsDrawn) {
  CloudAnimator clouds(nullptr);
  EXPECT_EQ(clouds.Init(), 1);
  clouds.Update(5000);
  clouds.Update(5000);
  clouds.Release();
  EXPECT_EQ(clouds.GetCloudTexture(), rend::INVALID_HANDLE);
  EXPECT_NEAR(clouds.GetQuad(1)[0].v, -0.002f, 1e-6f);
}

}  // namespace
