// What reaches the speakers, through SDL's "disk" audio driver, which writes the mixed
// stream (16-bit stereo at 22050 Hz) to a raw file.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "SoundFixture.h"

namespace sound_tests {
namespace {

using testing_support::ReadFile;

struct Loudness {
  double left = 0;
  double right = 0;
};

Loudness Measure(const std::string& raw) {
  Loudness sum;
  for (std::size_t at = 0; at + 4 <= raw.size(); at += 4) {
    auto sample = [&](std::size_t i) {
      return static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
    };
    sum.left += std::abs(sample(at));
    sum.right += std::abs(sample(at + 2));
  }
  return sum;
}

enum class Heard { Balanced, LouderLeft, LouderRight, Silent };

struct OutputCase {
  const char* name;
  bool positional;
  CVector front;
  CVector top;
  CVector source;
  int32_t effectsVolume;
  Heard heard;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// The listener stands at the origin; +x is its right when it looks down +z with +y up.
const CVector kAhead(0, 0, 1);
const CVector kBack(0, 0, -1);
const CVector kUp(0, 1, 0);

const OutputCase kOutputs[] = {
    {"AheadIsBalanced", true, kAhead, kUp, {0, 0, 100}, 100, Heard::Balanced},
    {"RightIsLouderOnTheRight", true, kAhead, kUp, {100, 0, 0}, 100, Heard::LouderRight},
    {"LeftIsLouderOnTheLeft", true, kAhead, kUp, {-100, 0, 0}, 100, Heard::LouderLeft},
    {"TurningAroundSwapsTheSides", true, kBack, kUp, {100, 0, 0}, 100, Heard::LouderLeft},
    {"FarAwayIsSilent", true, kAhead, kUp, {5000, 0, 0}, 100, Heard::Silent},
    {"FlatSoundIgnoresTheListener", false, kBack, kUp, {100, 0, 0}, 100, Heard::Balanced},
    {"SilencedEffectsGroup", false, kAhead, kUp, {}, 0, Heard::Silent},
};

class SoundManagerOutput : public SoundFixture, public ::testing::WithParamInterface<OutputCase> {};

// A positional sound starts out of earshot and is then brought to the row's place by moving
// the sound and then turning the listener, so that both moves must reach the playing sound;
// the silence before the moves cannot blur the result.
TEST_P(SoundManagerOutput, MixesWhatTheListenerHears) {
  const OutputCase& c = GetParam();
  const std::string output = m_root.File("out.raw");
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  auto manager = Open(4, "disk");
  int32_t id = AddWav(*manager, "hum.wav", 1.0, true);
  manager->SetGroupVolume(SOUND_GROUP_EFFECTS, c.effectsVolume);
  int32_t handle = c.positional ? manager->PlaySound3D(id, {0, 0, 1e6f}, true, false)
                                : manager->PlaySound1(id, true, false, true);
  ASSERT_NE(handle, 0);
  manager->SetPosition(handle, c.source);
  manager->SetListenerPosition({}, {}, c.front, c.top);

  auto written = [&] {
    std::error_code error;
    auto size = std::filesystem::file_size(output, error);
    return error ? 0 : size;
  };
  const auto start = written();
  // A quarter of a second of mixed output after the move.
  ASSERT_TRUE(WaitFor([&] { return written() >= start + 22050; }));
  manager->StopIDSound(handle);
  manager.reset();
  unsetenv("SDL_DISKAUDIOFILE");

  Loudness heard = Measure(ReadFile(output));
  switch (c.heard) {
    case Heard::Silent:
      EXPECT_EQ(heard.left + heard.right, 0);
      break;
    case Heard::Balanced:
      EXPECT_GT(heard.left, 0);
      EXPECT_NEAR(heard.left, heard.right, heard.left * 0.05);
      break;
    case Heard::LouderLeft:
      EXPECT_GT(heard.left, heard.right * 3);
      EXPECT_GT(heard.right, 0);
      break;
    case Heard::LouderRight:
      EXPECT_GT(heard.right, heard.left * 3);
      EXPECT_GT(heard.left, 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerOutput, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sound_tests
