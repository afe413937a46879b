// Opening the mixer, and the ok flag when that cannot be done.
#include <stdlib.h>

#include "SoundFixture.h"

namespace sound_tests {
namespace {

using testing_support::LogCapture;

using SoundManagerOpen = SoundFixture;

// The second round can open the mixer only if the first manager released it on leaving the loop
// body.
TEST_F(SoundManagerOpen, OpensOnTheDummyDriverAgainAndAgain) {
  for (int round = 0; round < 2; ++round) {
    auto manager = Open();
    EXPECT_GE(AddWav(*manager, "click.wav", 0.1, true), 0) << "round " << round;
  }
}

TEST_F(SoundManagerOpen, ComesFromTheKernelAllocator) {
  // Static, so that the lambda below can use both without a capture.
  static int allocations;
  static AllocHook forward;
  allocations = 0;
  forward = g_Kernel->m_fnAlloc;
  g_Kernel->m_fnAlloc = [](std::size_t size, const char* file, int line) {
    // The hook sees every kernel allocation, so only those made from the manager's own source file
    // are counted. The file name may be null and is checked first.
    if (file && std::string(file).find("CVOKSoundManager.cpp") != std::string::npos) ++allocations;
    return forward(size, file, line);
  };
  auto manager = Open();
  g_Kernel->m_fnAlloc = forward;
  EXPECT_EQ(allocations, 1);
}

TEST_F(SoundManagerOpen, SecondManagerFailsWhileTheFirstLives) {
  auto first = Open();
  LogCapture log;
  // Starts as true, so that a false afterwards must have been written by the constructor.
  bool ok = true;
  std::unique_ptr<CVOKSoundManager> second(new CVOKSoundManager(g_Kernel, 22050, 16, 16, ok));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.Contains("another sound manager already holds the mixer"));
  // Destroying the refused manager must not close the mixer that the first one holds; the sound
  // started next proves it.
  second.reset();
  EXPECT_GT(first->PlaySound1(AddWav(*first, "click.wav", 1.0, true), false, true, true), 0);
}

struct OpenFailure {
  const char* name;
  const char* driver;
  int32_t sampleRate;
  int32_t bits;
  // A part of the expected log line, not the whole of it.
  const char* logged;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

const OpenFailure kFailures[] = {
    {"UnknownDriver", "no-such-driver", 22050, 16, "ERROR! CVOKSoundManager - no audio"},
    {"ZeroSampleRate", "dummy", 0, 16, "cannot play 16-bit sound at 0 Hz"},
    {"TwelveBits", "dummy", 22050, 12, "cannot play 12-bit sound at 22050 Hz"},
};

class SoundManagerOpenFailure : public SoundFixture, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SoundManagerOpenFailure, ReportsNotOkLogsAndLeavesTheMixerFree) {
  const OpenFailure& c = GetParam();
  setenv("SDL_AUDIODRIVER", c.driver, 1);
  LogCapture log;
  bool ok = true;
  std::unique_ptr<CVOKSoundManager> manager(new CVOKSoundManager(g_Kernel, c.sampleRate, c.bits, 16, ok));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.Contains(c.logged));
  WriteData("data/sounds/click.wav", MakeWav(0.1));
  // The WAV file is a good one, so -1 comes from the state of the manager. A manager that failed
  // to open can still be called, and answers with its failure values.
  EXPECT_EQ(manager->AddSound("data\\sounds\\click.wav", true), -1);
  EXPECT_EQ(manager->PlaySound1(1, false, true, true), 0);
  // The failed manager goes first, so that the opening after it shows the mixer was left free.
  manager.reset();
  Open();
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerOpenFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sound_tests
