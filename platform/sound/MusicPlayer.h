#pragma once
// The one music stream. A track asked for with a fade waits while the track before it fades
// out, then fades in itself; the fades run on the game's time steps given to Update, so a
// paused or stalled game does not lose its music change. A track's handle counts as active
// from the moment it is asked for (also while it waits) until it ends or is stopped.

#include <cstdint>

struct _Mix_Music;

namespace snd {

class MusicPlayer {
 public:
  // Seconds of a fade out, and again of the fade in after it.
  static constexpr double kFadeSeconds = 2.0;

  MusicPlayer() = default;
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Without a fade, or with nothing playing, the track starts at once. false when the mixer
  // refuses to start it.
  bool Play(int32_t handle, int32_t soundId, _Mix_Music* music, bool loop, bool fade);
  // Moves the fades on; the handle of a track that started now, else 0.
  int32_t Update(double seconds);
  bool IsActive(int32_t handle) const;
  // false when the handle is not music of this player.
  bool Stop(int32_t handle);
  void StopAll();
  // Stops whatever plays or waits from that sound, before the sound is freed.
  void Forget(int32_t soundId);
  void SetPaused(bool paused);
  // 0..100.
  void SetVolume(int32_t percent);

 private:
  struct Track {
    int32_t handle = 0;
    int32_t soundId = -1;
    _Mix_Music* music = nullptr;
    bool loop = false;
  };

  bool Start(const Track& track, bool fadeIn);
  void Halt();
  void ApplyVolume() const;

  Track m_current;
  Track m_waiting;
  // 0..1: how far the current track is faded in.
  double m_level = 1.0;
  // Change of m_level per second: positive while fading in, negative while fading out.
  double m_fadeRate = 0.0;
  bool m_paused = false;
  int32_t m_volume = 100;
};

}  // namespace snd
