#pragma once
// The game's sound and music: registered sound files, up to a fixed number of sounds
// playing at once, positional sounds heard from a listener, one music track, and groups
// that pause, stop and set the volume of many sounds at once.
//
// Sound ids (from AddSound) name a registered file; -1 means none. Play handles name one
// playing instance; 0 means nothing plays. Ids are never given out twice, and a handle not
// again for some two billion plays, so a handle kept after its sound ended or was replaced
// stops nothing and reports nothing playing.
//
// Groups: 1 is the music; 2 every effect; 3 the game's effects within group 2 (everything
// not played as an interface sound), which the game pauses when it pauses. An effect's
// volume is that of group 2, times that of group 3 for game effects. Volumes are percent,
// 0..100; a sound paused through either of its groups stays paused until both let it go.
//
// Only one manager may hold the mixer at a time; a second one reports failure. The operations
// are virtual so that a backend without a device (RecordingSoundManager) can stand in.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/CVector.h"
#include "core/stringvok.h"
#include "platform/sound/MusicPlayer.h"
#include "platform/sound/SoundListener.h"

class Kernel;

namespace snd {
class SoundSample;
}

enum SoundGroup : int32_t {
  SOUND_GROUP_MUSIC = 1,
  SOUND_GROUP_EFFECTS = 2,
  SOUND_GROUP_GAME = 3,
};

class CVOKSoundManager {
 public:
  // The Kernel whose allocator holds the manager and whose file system gives the sound
  // files. Set before the first manager is made.
  static void setKernel(Kernel* kernel);

  // ok is false when no audio device opens with 8- or 16-bit samples at that rate, or when
  // another manager holds the mixer; the manager can then only be deleted. maxSounds 0
  // takes the game's default of 16.
  CVOKSoundManager(Kernel* kernel, int32_t sampleRate, int32_t bitsPerSample, uint8_t maxSounds, bool& ok);
  virtual ~CVOKSoundManager();
  CVOKSoundManager(const CVOKSoundManager&) = delete;
  CVOKSoundManager& operator=(const CVOKSoundManager&) = delete;

  static void* operator new(std::size_t size);
  static void operator delete(void* ptr);

  // effect true: a sound effect, decoded at once; false: a music track for PlayMusic.
  // -1 (and an error line in the log) when the file cannot be read or decoded.
  virtual int32_t AddSound(const CStr& fileName, bool effect);
  // Stops what plays of the sound and forgets it; false for an unknown id.
  virtual bool DeleteIdTableSound(int32_t soundId);

  // interfaceSound: played in group 2 only, so a game pause does not hold it. mayReplace:
  // when every channel is busy, the sound that has played longest makes room.
  virtual int32_t PlaySound1(int32_t soundId, bool loop, bool interfaceSound, bool mayReplace);
  // Heard from the listener (see SoundListener); never replaces another sound.
  virtual int32_t PlaySound3D(int32_t soundId, const CVector& position, bool loop, bool interfaceSound);
  // fade non-zero: the playing track fades out first and this one fades in (see MusicPlayer).
  virtual int32_t PlayMusic(int32_t soundId, bool loop, int32_t fade);

  virtual void StopIDSound(int32_t handle);
  virtual void StopAllSound();
  virtual void StopSoundGroup(int32_t group);
  virtual void PauseGroup(int32_t group, bool pause);
  virtual void SetGroupVolume(int32_t group, int32_t volume);
  // The volume a group has now, after clamping; -1 for an unknown group.
  int32_t GetGroupVolume(int32_t group) const;
  // The music's volume: the same level as group 1's.
  void SetMusicVolume(int32_t volume) { SetGroupVolume(SOUND_GROUP_MUSIC, volume); }

  // Moves a positional sound that is playing; anything else is left alone.
  void SetPosition(int32_t handle, const CVector& position);
  // velocity is taken for the callers' sake: there is no Doppler shift.
  void SetListenerPosition(const CVector& position, const CVector& velocity, const CVector& front,
                           const CVector& top);

  // True while the instance plays (also while paused), sound or music.
  virtual bool GetChannelStatus(int32_t handle) const;
  // True while the music track plays or waits for the one before it to fade out.
  virtual bool GetMusicStatus(int32_t handle) const;
  // Once per frame with the game's time step in seconds: the handle of a music track that
  // started now, else 0.
  virtual int32_t Update(double seconds);

 protected:
  // A manager that opens no audio device, for backends that play nothing (a recording one);
  // they override every operation that would reach the mixer.
  explicit CVOKSoundManager(Kernel* kernel);

 private:
  // What a mixer channel plays; handle 0 when the channel was never used.
  struct Voice {
    int32_t handle = 0;
    int32_t soundId = -1;
    bool interfaceSound = false;
    bool positional = false;
    CVector position;
    uint64_t startOrder = 0;
  };

  bool OpenAudio(int32_t sampleRate, int32_t bitsPerSample, uint8_t maxSounds);
  snd::SoundSample* FindSample(int32_t soundId, const char* operation) const;
  int32_t StartVoice(int32_t soundId, bool loop, bool interfaceSound, bool mayReplace, const CVector* position);
  int PickChannel(bool mayReplace) const;
  int FindChannel(int32_t handle) const;
  int32_t NextHandle();
  bool IsPlaying(int channel) const;
  bool IsKnownGroup(int32_t group, const char* operation) const;
  bool InGroup(const Voice& voice, int32_t group) const;
  void ApplyVolume(int channel) const;
  void ApplyPause(int channel) const;
  void ApplyPlacement(int channel) const;

  Kernel* m_kernel;
  bool m_ownsMixer = false;
  std::map<int32_t, std::unique_ptr<snd::SoundSample>> m_samples;
  int32_t m_nextSoundId = 1;
  int32_t m_nextHandle = 1;
  uint64_t m_startCount = 0;
  std::vector<Voice> m_voices;
  snd::MusicPlayer m_music;
  snd::SoundListener m_listener;
  // Indexed by group number; slot 0 is unused.
  int32_t m_groupVolume[4] = {100, 100, 100, 100};
  bool m_groupPaused[4] = {false, false, false, false};
};

// The one manager, or null when there is none; set and cleared by its owner.
extern CVOKSoundManager* vokSoundManager;
