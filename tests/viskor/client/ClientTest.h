#pragma once
// What the client's tests share: the application object with its game actions written down
// instead of carried out, on a game root of the test's own (a temporary folder the engine's
// file system sees), with a recording sound manager when the test asks for sound.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "platform/sound/RecordingSoundManager.h"
#include "support/EngineTest.h"
#include "viskor/client/CVokaris.h"

namespace client_tests {

// One handler call as "<impulse>+" (pressed) or "<impulse>-", with " (data1 data2)" in hex
// for the mouse's handlers, whose data the bindings fill.
class RecordingVokaris : public CVokaris {
 public:
  int OnModeAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnMouseMoveAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, true); }
  int OnZoomAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, true); }
  int OnMouseLookAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnPickAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, true); }
  int OnClickAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, true); }
  int OnQuickSpellAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnQuickChargeAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnNextTroopAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnKeyAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnInterfaceAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnChatAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnSkipCinematicAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnSelectGroupAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnStoreGroupAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }
  int OnDebugKeyAction(int32_t i, char s, const int32_t d[2]) override { return Note(i, s, d, false); }

  // The music category chosen becomes current; its track is 7.
  int32_t SelectMusic(int32_t category) override;
  // The scene's records are kept as they arrived.
  void ApplyScenePacket(const SimpleNetPacket* packet, std::size_t size) override;

  // The calls since the last Take, separated by blanks.
  std::string Take();
  std::vector<std::vector<uint8_t>> scenePackets;
  std::vector<int32_t> musicChosen;

 private:
  int Note(int32_t impulse, char state, const int32_t data[2], bool withData);

  std::string m_calls;
};

class ClientTest : public ::testing::Test {
 protected:
  ClientTest();
  ~ClientTest() override;

  // Writes the file below the game root and lets the file system see it.
  void WriteData(const std::string& relativePath, const std::string& text);
  // A recording sound manager as the process's one, with sound enabled.
  RecordingSoundManager& UseRecordingSound();

  testing_support::TempDir m_root;
  FileSystem m_fileSystem;
  std::unique_ptr<RecordingSoundManager> m_sound;
  RecordingVokaris m_game;

 private:
  FileSystem* m_previousFileSystem = nullptr;
  std::string m_previousDirectory;
  std::string m_previousSndEnable;
};

}  // namespace client_tests
