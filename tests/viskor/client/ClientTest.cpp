/*
 * Gives the client tests a game root of their own and an application object that writes its calls
 * down as text. The fixture's constructor moves the process into a temporary folder and puts its
 * own file system into the kernel; the destructor undoes this and restores the sound setting.
 * Files written by WriteData become visible through a new scan of the data folder. Recorded
 * actions are read through Take, which also empties the record.
 */
#include "ClientTest.h"

#include <unistd.h>

#include <cstdio>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "viskor/client/ClientGlobals.h"

namespace client_tests {

std::string RecordingVokaris::Take() {
  std::string calls = m_calls;
  m_calls.clear();
  return calls;
}

int RecordingVokaris::Note(int32_t impulse, char state, const int32_t data[2], bool withData) {
  if (!m_calls.empty()) m_calls += ' ';
  m_calls += std::to_string(impulse) + (state ? "+" : "-");
  if (withData) {
    // Two values of eight hex digits with their blanks, brackets and terminator need 21 bytes at
    // most.
    char text[32];
    std::snprintf(text, sizeof text, " (%x %x)", static_cast<unsigned>(data[0]), static_cast<unsigned>(data[1]));
    m_calls += text;
  }
  return 1;
}

ClientTest::ClientTest() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) m_previousDirectory = buffer;
  EXPECT_EQ(chdir(m_root.Path().c_str()), 0);
  m_previousFileSystem = g_Kernel->m_fileSystem;
  g_Kernel->m_fileSystem = &m_fileSystem;
  m_previousSndEnable = g_Kernel->GetEngineCfg().m_sndEnable.GetText();
  GameMode = GS_SUSPENDED;
}

ClientTest::~ClientTest() {
  GameMode = GS_SUSPENDED;
  // The sound tables let go of their sounds while the manager is still there.
  m_game.DoneMedia();
  // The members are destroyed after this body, so the global pointer is cleared before m_sound
  // frees the manager.
  vokSoundManager = nullptr;
  g_Kernel->GetEngineCfg().m_sndEnable.SetValue(m_previousSndEnable.c_str());
  g_Kernel->m_fileSystem = m_previousFileSystem;
  if (!m_previousDirectory.empty()) {
    EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
  }
}

void ClientTest::WriteData(const std::string& relativePath, const std::string& text) {
  m_root.Write(relativePath, text);
  m_fileSystem.Clear();
  m_fileSystem.AddDirectory("data", "*.*");
}

RecordingSoundManager& ClientTest::UseRecordingSound() {
  m_sound = std::make_unique<RecordingSoundManager>(g_Kernel);
  vokSoundManager = m_sound.get();
  g_Kernel->GetEngineCfg().m_sndEnable.SetValue("1");
  return *m_sound;
}

int32_t RecordingVokaris::SelectMusic(int32_t category) {
  musicChosen.push_back(category);
  GetState().musicState = category;
  return 7;
}

void RecordingVokaris::ApplyScenePacket(const SimpleNetPacket* packet, std::size_t size) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
  // The record is a copy, so it stays readable after the caller's packet is gone.
  scenePackets.emplace_back(bytes, bytes + size);
}

}  // namespace client_tests
