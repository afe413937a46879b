/*
 * Runs the mixer's single music stream as one current track and at most one waiting track. Play
 * either starts a track at once or parks it and turns the current level downward; Update then
 * moves the level and starts the parked track when the old one is silent or has ended by itself.
 * Starts and stops go through Start and Halt, which keep the level, fade rate and current track in
 * step.
 */
#include "platform/sound/MusicPlayer.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace snd {

MusicPlayer::~MusicPlayer() {
  if (m_current.handle) Halt();
}

bool MusicPlayer::Play(int32_t handle, int32_t soundId, _Mix_Music* music, bool loop, bool fade) {
  Track track{handle, soundId, music, loop};
  if (fade && m_current.handle && Mix_PlayingMusic()) {
    m_waiting = track;
    // The level is not reset, so a track only half faded in, at 0.5, falls by 0.5 per second and
    // is silent after one second.
    m_fadeRate = -1.0 / kFadeSeconds;
    return true;
  }
  m_waiting = {};
  Halt();
  return Start(track, fade);
}

int32_t MusicPlayer::Update(double seconds) {
  if (m_paused) return 0;
  if (m_waiting.handle && !(m_current.handle && Mix_PlayingMusic())) {
    Track next = m_waiting;
    m_waiting = {};
    Halt();
    return Start(next, true) ? next.handle : 0;
  }
  if (!(seconds > 0.0) || m_fadeRate == 0.0) return 0;
  m_level = std::clamp(m_level + m_fadeRate * seconds, 0.0, 1.0);
  if (m_fadeRate > 0.0 && m_level >= 1.0) m_fadeRate = 0.0;
  if (m_fadeRate < 0.0 && m_level <= 0.0) {
    // Faded out: let the waiting track in on this same step.
    Halt();
    // Halt has cleared the current track and the fade rate, so this second call can only start the
    // waiting track or return 0.
    return Update(0.0);
  }
  ApplyVolume();
  return 0;
}

bool MusicPlayer::IsActive(int32_t handle) const {
  if (handle == 0) return false;
  return handle == m_waiting.handle || (handle == m_current.handle && Mix_PlayingMusic());
}

bool MusicPlayer::Stop(int32_t handle) {
  if (handle == 0) return false;
  if (handle == m_waiting.handle) {
    m_waiting = {};
    return true;
  }
  if (handle != m_current.handle) return false;
  Halt();
  return true;
}

void MusicPlayer::StopAll() {
  m_waiting = {};
  Halt();
}

void MusicPlayer::Forget(int32_t soundId) {
  if (m_waiting.soundId == soundId) m_waiting = {};
  if (m_current.soundId == soundId) Halt();
}

void MusicPlayer::SetPaused(bool paused) {
  m_paused = paused;
  if (paused) {
    Mix_PauseMusic();
  } else {
    Mix_ResumeMusic();
  }
}

void MusicPlayer::SetVolume(int32_t percent) {
  m_volume = std::clamp(percent, 0, 100);
  ApplyVolume();
}

bool MusicPlayer::Start(const Track& track, bool fadeIn) {
  m_level = fadeIn ? 0.0 : 1.0;
  m_fadeRate = fadeIn ? 1.0 / kFadeSeconds : 0.0;
  // The stream takes the level it starts with from the music volume.
  ApplyVolume();
  if (Mix_PlayMusic(track.music, track.loop ? -1 : 0) != 0) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::PlayMusic - cannot start sound %d: %s", track.soundId,
             Mix_GetError());
    m_level = 1.0;
    m_fadeRate = 0.0;
    return false;
  }
  m_current = track;
  // Starting music sets the stream running, so a pause in force must be applied again.
  if (m_paused) Mix_PauseMusic();
  return true;
}

void MusicPlayer::Halt() {
  Mix_HaltMusic();
  m_current = {};
  m_level = 1.0;
  m_fadeRate = 0.0;
}

void MusicPlayer::ApplyVolume() const {
  // At volume 50 and level 0.5 the mixer gets 128 * 0.5 * 0.5 = 32.
  Mix_VolumeMusic(static_cast<int>(std::lround(MIX_MAX_VOLUME * (m_volume / 100.0) * m_level)));
}

}  // namespace snd
