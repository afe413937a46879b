// The sample game's sound tables: every event and every warning has its sounds, and every
// file they name ships in data/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "platform/sound/RecordingSoundManager.h"
#include "support/SampleRoot.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"

namespace {

// Runs in the sample game's root, so the relative data paths below reach the shipped files. The
// sound manager is installed after the base has set up and taken away before the base tears down.
class SampleSoundsTest : public testing_support::SampleRootTest {
 protected:
  void SetUp() override {
    SampleRootTest::SetUp();
    vokSoundManager = &m_sound;
  }
  void TearDown() override {
    vokSoundManager = nullptr;
    SampleRootTest::TearDown();
  }

  RecordingSoundManager m_sound{g_Kernel};
};

// The tables live in an inner block and register their sounds as they are built. The recorded
// calls outlast them and are checked afterwards.
TEST_F(SampleSoundsTest, EveryEventAndWarningHasASoundThatShips) {
  {
    EventSound events(CStr("data\\models\\EventSound.xml"));
    PlayerSound player(CStr("data\\models\\PlayerSound.xml"));
    for (int32_t id = 0; id < ES_COUNT; ++id) EXPECT_NE(events.GetSound(id), -1) << EventSound::kNames[id];
    for (int32_t id = 0; id < PS_COUNT; ++id) EXPECT_FALSE(player.GetSounds(id).empty()) << PlayerSound::kNames[id];
  }
  const std::vector<SoundCall> added = m_sound.CallsOf("AddSound");
  // Counts the files of both tables together, so adding or removing a sound in either one changes
  // this number.
  EXPECT_EQ(added.size(), 19u);
  for (const SoundCall& call : added) {
    std::string path = call.file;
    // The tables may name files with backslashes, which are separators only on Windows.
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  }
}

}  // namespace
