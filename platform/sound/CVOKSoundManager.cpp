/*
 * Plays effects on SDL_mixer channels and music through m_music, both addressed by handles from
 * one counter. AddSound loads a file and returns a sound id; PlaySound1 and PlaySound3D pass that
 * id to StartVoice, which claims a channel and records it in m_voices, while PlayMusic hands it to
 * m_music. Volume and pause are kept per group and applied both to running channels and to sounds
 * started later. OpenAudio must have succeeded before AddSound accepts anything.
 */
#include "platform/sound/CVOKSoundManager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "core/Kernel.h"
#include "core/Log.h"
#include "platform/sound/SoundSample.h"

CVOKSoundManager* vokSoundManager = nullptr;

namespace {

Kernel* s_kernel = nullptr;
// SDL_mixer has one global mixer; this says a manager has it.
bool s_mixerHeld = false;

constexpr int kDefaultMaxSounds = 16;
// Frames mixed per pass: about 46 ms at 22050 Hz, short enough for a click to feel instant.
constexpr int kChunkFrames = 1024;

// Memory for a manager is requested before its constructor runs, so the kernel has to be found
// without an object.
Kernel* OwningKernel() { return s_kernel ? s_kernel : Kernel::Instance(); }

}  // namespace

// Call it before creating a manager and leave it alone while one lives: operator delete looks the
// kernel up again, and a different one would be asked to free memory it did not allocate.
void CVOKSoundManager::setKernel(Kernel* kernel) { s_kernel = kernel; }

void* CVOKSoundManager::operator new(std::size_t size) {
  void* p = OwningKernel()->m_fnAlloc(size, __FILE__, __LINE__);
  // An ordinary operator new may not return null, as the constructor would then run on it; hence
  // the exception.
  if (!p) throw std::bad_alloc();
  return p;
}

void CVOKSoundManager::operator delete(void* ptr) {
  if (ptr) OwningKernel()->m_fnFree(ptr);
}

// Failure to open the audio is reported through ok, not by an exception. The object still exists
// then, but AddSound refuses every file.
CVOKSoundManager::CVOKSoundManager(Kernel* kernel, int32_t sampleRate, int32_t bitsPerSample, uint8_t maxSounds,
                                   bool& ok)
    : m_kernel(kernel ? kernel : OwningKernel()) {
  ok = OpenAudio(sampleRate, bitsPerSample, maxSounds);
}

CVOKSoundManager::CVOKSoundManager(Kernel* kernel) : m_kernel(kernel ? kernel : OwningKernel()) {}

CVOKSoundManager::~CVOKSoundManager() {
  // A manager that never got the mixer must not close it for the one that did.
  if (!m_ownsMixer) return;
  // Playback stops before the samples go, since the mixer reads their data while playing. The
  // samples go before the mixer closes, and the flag is cleared last so that another manager can
  // open it.
  m_music.StopAll();
  Mix_HaltChannel(-1);
  m_samples.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s_mixerHeld = false;
}

// Each failing step undoes what the earlier ones started, and the two flags are set only at the
// end, so the destructor has nothing to undo after a failure.
bool CVOKSoundManager::OpenAudio(int32_t sampleRate, int32_t bitsPerSample, uint8_t maxSounds) {
  if (s_mixerHeld) {
    VOK_LOG(LOG_INFO, "ERROR! CVOKSoundManager - another sound manager already holds the mixer");
    return false;
  }
  if (sampleRate <= 0 || (bitsPerSample != 8 && bitsPerSample != 16)) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager - cannot play %d-bit sound at %d Hz", bitsPerSample, sampleRate);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager - no audio: %s", SDL_GetError());
    return false;
  }
  // Formats that fail to load here only make their own files fail; WAV needs nothing.
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  // 8-bit sound is unsigned, 16-bit signed in the machine's byte order. The output below has two
  // channels, which panning needs.
  Uint16 format = bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  if (Mix_OpenAudio(sampleRate, format, 2, kChunkFrames) != 0) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager - cannot open the audio device: %s", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int channels = maxSounds ? maxSounds : kDefaultMaxSounds;
  Mix_AllocateChannels(channels);
  // An index into m_voices is also the mixer's channel number, so both must have the same count. A
  // maxSounds of 0 gives 16.
  m_voices.assign(static_cast<std::size_t>(channels), Voice{});
  s_mixerHeld = true;
  m_ownsMixer = true;
  VOK_LOGF(LOG_INFO, "NOTE! CVOKSoundManager - %d Hz, %d bits, %d sounds at once, audio driver %s", sampleRate,
           bitsPerSample, channels, SDL_GetCurrentAudioDriver());
  return true;
}

int32_t CVOKSoundManager::AddSound(const CStr& fileName, bool effect) {
  if (!m_ownsMixer) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - no audio device for \"%s\"", fileName.c_str());
    return -1;
  }
  // Ids are not reused after a deletion, so an old id cannot come to mean another sound. The
  // counter stops at INT_MAX rather than overflow; a failed load uses up no id.
  if (m_nextSoundId == INT_MAX) {
    VOK_LOG(LOG_INFO, "ERROR! CVOKSoundManager::AddSound - no sound ids left");
    return -1;
  }
  auto kind = effect ? snd::SoundSample::Kind::Effect : snd::SoundSample::Kind::Music;
  std::unique_ptr<snd::SoundSample> sample = snd::SoundSample::Load(m_kernel->GetFileSystem(), fileName, kind);
  if (!sample) return -1;
  int32_t id = m_nextSoundId++;
  m_samples.emplace(id, std::move(sample));
  return id;
}

bool CVOKSoundManager::DeleteIdTableSound(int32_t soundId) {
  auto found = m_samples.find(soundId);
  if (found == m_samples.end()) return false;
  // One sound may be on several channels, and a finished voice still carries its id, so all of
  // them are checked. Channels and music let go of the sample before it is erased, because they
  // play from its data.
  for (std::size_t channel = 0; channel < m_voices.size(); ++channel) {
    if (m_voices[channel].soundId != soundId) continue;
    Mix_HaltChannel(static_cast<int>(channel));
    m_voices[channel].soundId = -1;
  }
  m_music.Forget(soundId);
  m_samples.erase(found);
  return true;
}

int32_t CVOKSoundManager::PlaySound1(int32_t soundId, bool loop, bool interfaceSound, bool mayReplace) {
  return StartVoice(soundId, loop, interfaceSound, mayReplace, nullptr);
}

// Never takes over a busy channel: with all of them playing it returns 0.
int32_t CVOKSoundManager::PlaySound3D(int32_t soundId, const CVector& position, bool loop, bool interfaceSound) {
  return StartVoice(soundId, loop, interfaceSound, false, &position);
}

int32_t CVOKSoundManager::PlayMusic(int32_t soundId, bool loop, int32_t fade) {
  snd::SoundSample* sample = FindSample(soundId, "PlayMusic");
  if (!sample) return 0;
  if (sample->GetKind() != snd::SoundSample::Kind::Music) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::PlayMusic - sound %d (\"%s\") was added as an effect", soundId,
             sample->Name().c_str());
    return 0;
  }
  // The handle is drawn before the music starts, so a failed start skips a number, which does no
  // harm. Of fade only zero or non-zero matters.
  int32_t handle = NextHandle();
  return m_music.Play(handle, soundId, sample->Music(), loop, fade != 0) ? handle : 0;
}

void CVOKSoundManager::StopIDSound(int32_t handle) {
  int channel = FindChannel(handle);
  // A handle found on no channel may belong to the music, as both kinds share one counter.
  if (channel < 0) {
    m_music.Stop(handle);
    return;
  }
  Mix_HaltChannel(channel);
}

void CVOKSoundManager::StopAllSound() {
  Mix_HaltChannel(-1);
  m_music.StopAll();
}

void CVOKSoundManager::StopSoundGroup(int32_t group) {
  if (!IsKnownGroup(group, "StopSoundGroup")) return;
  if (group == SOUND_GROUP_MUSIC) {
    m_music.StopAll();
    return;
  }
  for (std::size_t channel = 0; channel < m_voices.size(); ++channel) {
    if (InGroup(m_voices[channel], group)) Mix_HaltChannel(static_cast<int>(channel));
  }
}

void CVOKSoundManager::PauseGroup(int32_t group, bool pause) {
  if (!IsKnownGroup(group, "PauseGroup")) return;
  // Remembered as well as applied, so that a sound started while its group is paused begins
  // paused.
  m_groupPaused[group] = pause;
  if (group == SOUND_GROUP_MUSIC) {
    m_music.SetPaused(pause);
    return;
  }
  for (std::size_t channel = 0; channel < m_voices.size(); ++channel) {
    // Mix_Playing counts a paused channel as playing, which is why resuming reaches the paused
    // ones too.
    if (IsPlaying(static_cast<int>(channel))) ApplyPause(static_cast<int>(channel));
  }
}

void CVOKSoundManager::SetGroupVolume(int32_t group, int32_t volume) {
  if (!IsKnownGroup(group, "SetGroupVolume")) return;
  // Out-of-range volumes are clamped, so 130 is stored as 100. Idle channels are updated below as
  // well; StartVoice sets their volume again anyway.
  m_groupVolume[group] = std::clamp(volume, 0, 100);
  if (group == SOUND_GROUP_MUSIC) {
    m_music.SetVolume(m_groupVolume[group]);
    return;
  }
  for (std::size_t channel = 0; channel < m_voices.size(); ++channel) ApplyVolume(static_cast<int>(channel));
}

int32_t CVOKSoundManager::GetGroupVolume(int32_t group) const {
  return group >= SOUND_GROUP_MUSIC && group <= SOUND_GROUP_GAME ? m_groupVolume[group] : -1;
}

void CVOKSoundManager::SetPosition(int32_t handle, const CVector& position) {
  int channel = FindChannel(handle);
  // A voice keeps its handle after its sound has ended, so a late call can still find the channel;
  // it is ignored, as is one for a sound started without a position.
  if (channel < 0 || !m_voices[channel].positional || !IsPlaying(channel)) return;
  m_voices[channel].position = position;
  ApplyPlacement(channel);
}

void CVOKSoundManager::SetListenerPosition(const CVector& position, const CVector& /*velocity*/, const CVector& front,
                                           const CVector& top) {
  // The listener has to be updated first, because the loop computes each channel's gains from it.
  m_listener.Place(position, front, top);
  for (std::size_t channel = 0; channel < m_voices.size(); ++channel) {
    int index = static_cast<int>(channel);
    if (m_voices[channel].positional && IsPlaying(index)) ApplyPlacement(index);
  }
}

// A voice that has ended but not been replaced still matches its handle, so the mixer is asked
// whether the channel plays.
bool CVOKSoundManager::GetChannelStatus(int32_t handle) const {
  int channel = FindChannel(handle);
  return channel >= 0 ? IsPlaying(channel) : m_music.IsActive(handle);
}

bool CVOKSoundManager::GetMusicStatus(int32_t handle) const { return m_music.IsActive(handle); }

int32_t CVOKSoundManager::Update(double seconds) { return m_music.Update(seconds); }

// -1 is the callers' "no sound": it plays nothing without a complaint.
snd::SoundSample* CVOKSoundManager::FindSample(int32_t soundId, const char* operation) const {
  auto found = m_samples.find(soundId);
  if (found != m_samples.end()) return found->second.get();
  if (soundId != -1) VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::%s - unknown sound id %d", operation, soundId);
  return nullptr;
}

// Returns the new voice's handle, or 0 when the sound is unknown, is music, finds no channel or
// cannot start. A non-null position makes it a positional sound and is copied into the voice.
int32_t CVOKSoundManager::StartVoice(int32_t soundId, bool loop, bool interfaceSound, bool mayReplace,
                                     const CVector* position) {
  const char* operation = position ? "PlaySound3D" : "PlaySound1";
  snd::SoundSample* sample = FindSample(soundId, operation);
  if (!sample) return 0;
  if (sample->GetKind() != snd::SoundSample::Kind::Effect) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::%s - sound %d (\"%s\") was added as music", operation, soundId,
             sample->Name().c_str());
    return 0;
  }
  int channel = PickChannel(mayReplace);
  if (channel < 0) return 0;
  // Halting first also drops the panning of whatever played here before.
  Mix_HaltChannel(channel);
  Voice& voice = m_voices[channel];
  // Overwriting the voice retires the previous handle, so its holder can no longer stop or move
  // the sound that took the channel.
  voice = Voice{NextHandle(), soundId, interfaceSound, position != nullptr, position ? *position : CVector(),
                ++m_startCount};
  // Volume and placement are set before the start so that the first mixed frames already have
  // them.
  ApplyVolume(channel);
  ApplyPlacement(channel);
  if (Mix_PlayChannel(channel, sample->Chunk(), loop ? -1 : 0) < 0) {
    VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::%s - cannot start \"%s\": %s", operation, sample->Name().c_str(),
             Mix_GetError());
    // Handle 0 marks the voice as empty again, so no lookup finds it.
    voice = Voice{};
    return 0;
  }
  // Has to follow the start: Mix_Pause affects only an active channel, and starting one clears its
  // paused state.
  ApplyPause(channel);
  return voice.handle;
}

// Takes the first idle channel; a paused one counts as busy. If none is idle and mayReplace is
// set, the lowest startOrder loses its place: with orders 7, 5 and 9 that is channel 1.
int CVOKSoundManager::PickChannel(bool mayReplace) const {
  int oldest = -1;
  for (int channel = 0; channel < static_cast<int>(m_voices.size()); ++channel) {
    if (!IsPlaying(channel)) return channel;
    if (oldest < 0 || m_voices[channel].startOrder < m_voices[oldest].startOrder) oldest = channel;
  }
  return mayReplace ? oldest : -1;
}

int CVOKSoundManager::FindChannel(int32_t handle) const {
  // Empty voices hold handle 0, so searching for it would return an unused channel.
  if (handle == 0) return -1;
  for (int channel = 0; channel < static_cast<int>(m_voices.size()); ++channel) {
    if (m_voices[channel].handle == handle) return channel;
  }
  return -1;
}

int32_t CVOKSoundManager::NextHandle() {
  int32_t handle = m_nextHandle;
  // After INT_MAX the count restarts at 1, skipping 0, which means "not started".
  m_nextHandle = m_nextHandle == INT_MAX ? 1 : m_nextHandle + 1;
  return handle;
}

bool CVOKSoundManager::IsPlaying(int channel) const { return Mix_Playing(channel) != 0; }

// The group is used as an array index by the callers, so they must return when this is false.
bool CVOKSoundManager::IsKnownGroup(int32_t group, const char* operation) const {
  if (group >= SOUND_GROUP_MUSIC && group <= SOUND_GROUP_GAME) return true;
  VOK_LOGF(LOG_INFO, "ERROR! CVOKSoundManager::%s - unknown sound group %d", operation, group);
  return false;
}

bool CVOKSoundManager::InGroup(const Voice& voice, int32_t group) const {
  if (voice.handle == 0) return false;
  // The effects group covers every started voice, the game group only those that are not interface
  // sounds.
  return group == SOUND_GROUP_EFFECTS || (group == SOUND_GROUP_GAME && !voice.interfaceSound);
}

void CVOKSoundManager::ApplyVolume(int channel) const {
  const Voice& voice = m_voices[channel];
  // The two group volumes multiply: with both at 50 a game sound gets 0.25 of MIX_MAX_VOLUME
  // (128), which is 32, while an interface sound gets 64.
  double level = m_groupVolume[SOUND_GROUP_EFFECTS] / 100.0;
  if (!voice.interfaceSound) level *= m_groupVolume[SOUND_GROUP_GAME] / 100.0;
  Mix_Volume(channel, static_cast<int>(std::lround(MIX_MAX_VOLUME * level)));
}

void CVOKSoundManager::ApplyPause(int channel) const {
  const Voice& voice = m_voices[channel];
  // Either group can hold a game sound, so resuming the game group leaves it paused while the
  // effects group still is.
  bool paused = m_groupPaused[SOUND_GROUP_EFFECTS] || (!voice.interfaceSound && m_groupPaused[SOUND_GROUP_GAME]);
  if (paused) {
    Mix_Pause(channel);
  } else {
    Mix_Resume(channel);
  }
}

// Full level on both sides is no panning at all: SDL_mixer then drops the effect.
void CVOKSoundManager::ApplyPlacement(int channel) const {
  const Voice& voice = m_voices[channel];
  // The gains hold only for the present positions, so SetPosition and SetListenerPosition call
  // this again after a move.
  snd::StereoGains gains = voice.positional ? m_listener.GainsFor(voice.position) : snd::StereoGains{255, 255};
  Mix_SetPanning(channel, gains.left, gains.right);
}
