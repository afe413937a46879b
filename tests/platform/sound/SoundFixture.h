#pragma once
// Shared set-up of the sound tests: WAV files made on the spot, a data folder that the
// engine's file system sees as the game root, and a manager opened on a chosen SDL audio
// driver ("dummy" plays into nothing, "disk" into a raw file).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/FileSystem.h"
#include "platform/sound/CVOKSoundManager.h"
#include "support/EngineTest.h"

namespace sound_tests {

// Mono 16-bit PCM at 22050 Hz: a square wave of that amplitude lasting that long.
std::string MakeWav(double seconds, int16_t amplitude = 8000);

// Calls done() until it answers true or five seconds pass; its last answer.
bool WaitFor(const std::function<bool()>& done);

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the file below the game root and registers the data folder again.
  void WriteData(const std::string& relativePath, const std::string& bytes);
  // A manager on the named driver; ok must be true for the test to go on.
  std::unique_ptr<CVOKSoundManager> Open(uint8_t maxSounds = 16, const char* driver = "dummy");
  // Registers a generated WAV under data/sounds; the id, or -1.
  int32_t AddWav(CVOKSoundManager& manager, const std::string& name, double seconds, bool effect);

  testing_support::TempDir m_root;
  FileSystem m_fileSystem;

 private:
  FileSystem* m_previousFileSystem = nullptr;
  std::string m_previousDirectory;
};

}  // namespace sound_tests
