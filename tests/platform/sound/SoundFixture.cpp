/*
 * Builds what the sound tests share: square-wave WAV files made in memory, a polling wait, and a
 * fixture that runs each test inside a temporary folder. SetUp makes that folder the current
 * directory and puts the fixture's own FileSystem into g_Kernel; TearDown puts both back, as they
 * belong to the whole process.
 */
#include "SoundFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/Kernel.h"

namespace sound_tests {

namespace {

constexpr int kRate = 22050;
// Samples per half period: a tone of about 440 Hz.
constexpr int kHalfPeriod = 25;

// Low byte first whatever the host's order: 22050 is 0x5622, so a width of 2 writes 0x22 and then
// 0x56.
void PutLE(std::string& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string MakeWav(double seconds, int16_t amplitude) {
  uint32_t samples = static_cast<uint32_t>(seconds * kRate);
  std::string bytes = "RIFF";
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, together 36, plus two bytes a sample.
  PutLE(bytes, 36 + samples * 2, 4);
  bytes += "WAVEfmt ";
  PutLE(bytes, 16, 4);
  PutLE(bytes, 1, 2);  // PCM
  PutLE(bytes, 1, 2);  // mono
  PutLE(bytes, kRate, 4);
  PutLE(bytes, kRate * 2, 4);
  PutLE(bytes, 2, 2);
  PutLE(bytes, 16, 2);
  bytes += "data";
  PutLE(bytes, samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i) {
    int16_t value = (i / kHalfPeriod) % 2 ? static_cast<int16_t>(-amplitude) : amplitude;
    PutLE(bytes, static_cast<uint16_t>(value), 2);
  }
  return bytes;
}

bool WaitFor(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // Asked once more, in case the answer turned true during the last sleep.
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void SoundFixture::SetUp() {
  char buffer[4096];
  if (getcwd(buffer, sizeof(buffer))) m_previousDirectory = buffer;
  ASSERT_EQ(chdir(m_root.Path().c_str()), 0);
  m_previousFileSystem = g_Kernel->m_fileSystem;
  g_Kernel->m_fileSystem = &m_fileSystem;
  CVOKSoundManager::setKernel(g_Kernel);
}

void SoundFixture::TearDown() {
  g_Kernel->m_fileSystem = m_previousFileSystem;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!m_previousDirectory.empty()) {
    EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
  }
}

void SoundFixture::WriteData(const std::string& relativePath, const std::string& bytes) {
  m_root.Write(relativePath, bytes);
  // Comes after the write, so the folder already holds the new file when it is registered.
  m_fileSystem.AddDirectory("data", "*.*");
}

std::unique_ptr<CVOKSoundManager> SoundFixture::Open(uint8_t maxSounds, const char* driver) {
  // SDL reads the variable when audio starts, so it has to be set before the manager is
  // constructed.
  setenv("SDL_AUDIODRIVER", driver, 1);
  bool ok = false;
  std::unique_ptr<CVOKSoundManager> manager(new CVOKSoundManager(g_Kernel, 22050, 16, maxSounds, ok));
  EXPECT_TRUE(ok) << "no audio on the " << driver << " driver";
  return manager;
}

int32_t SoundFixture::AddWav(CVOKSoundManager& manager, const std::string& name, double seconds, bool effect) {
  WriteData("data/sounds/" + name, MakeWav(seconds));
  return manager.AddSound(("data\\sounds\\" + name).c_str(), effect);
}

}  // namespace sound_tests
