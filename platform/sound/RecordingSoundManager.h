#pragma once
// RecordingSoundManager: a sound manager that plays nothing and writes down every call, for
// tests and headless runs that check what the game asked to hear. It opens no audio device,
// so it never contends for the mixer. Sound ids count up from 1 for every file added, except
// the files named as missing (AddSound gives -1 for them, as for an unreadable file); play
// handles count up from 1, and a handle plays from its start until it is stopped.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/CVOKSoundManager.h"

// One call as the manager saw it. Fields a call does not have stay at their defaults.
struct SoundCall {
  std::string operation;  // the operation's name, "AddSound", "PlaySound1", ...
  std::string file;       // AddSound's file name
  int32_t sound = -1;     // the sound id passed or given out
  int32_t handle = 0;     // the play handle passed or given out
  int32_t group = 0;      // the group named, or the one a sound plays in (2 interface, 3 game)
  int32_t volume = -1;    // SetGroupVolume's volume, or a started sound's effective percent
  bool flag = false;      // AddSound's effect flag, PlaySound1's and PlayMusic's loop, PauseGroup's pause
};

class RecordingSoundManager final : public CVOKSoundManager {
 public:
  explicit RecordingSoundManager(Kernel* kernel = nullptr);

  // AddSound gives -1 for this file name from now on.
  void SetMissing(const std::string& fileName) { m_missing.insert(fileName); }
  const std::vector<SoundCall>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  // The calls of one operation, in order.
  std::vector<SoundCall> CallsOf(const std::string& operation) const;
  // The handles playing now, in the order they started.
  std::vector<int32_t> Playing() const;
  // The file the sound id was added from; empty for an unknown id.
  std::string FileOf(int32_t soundId) const;
  // The sound id a play handle was started with; -1 for an unknown handle.
  int32_t SoundOf(int32_t handle) const;

  int32_t AddSound(const CStr& fileName, bool effect) override;
  bool DeleteIdTableSound(int32_t soundId) override;
  int32_t PlaySound1(int32_t soundId, bool loop, bool interfaceSound, bool mayReplace) override;
  int32_t PlaySound3D(int32_t soundId, const CVector& position, bool loop, bool interfaceSound) override;
  int32_t PlayMusic(int32_t soundId, bool loop, int32_t fade) override;
  void StopIDSound(int32_t handle) override;
  void StopAllSound() override;
  void StopSoundGroup(int32_t group) override;
  void PauseGroup(int32_t group, bool pause) override;
  void SetGroupVolume(int32_t group, int32_t volume) override;
  bool GetChannelStatus(int32_t handle) const override;
  bool GetMusicStatus(int32_t handle) const override;
  int32_t Update(double seconds) override;

 private:
  struct Started {
    int32_t handle;
    int32_t sound;
    int32_t group;  // 1 music, 2 interface, 3 game
    bool playing;
  };

  int32_t Start(const char* operation, int32_t soundId, int32_t group, bool loop);
  Started* Find(int32_t handle);
  const Started* Find(int32_t handle) const;
  int32_t EffectiveVolume(int32_t group) const;
  SoundCall& Record(const char* operation);

  std::vector<SoundCall> m_calls;
  std::set<std::string> m_missing;
  std::vector<std::string> m_files;  // index = sound id - 1; empty once deleted
  std::vector<Started> m_started;
  int32_t m_volume[4] = {100, 100, 100, 100};
};
