/*
 * Feeds generated samples into the mixer's output through its post-mix hook. Open checks the
 * mixer's format and claims the one hook slot, Queue appends samples on the producer's side, and
 * the mixer's thread calls Hook, which passes to Mix to take samples off the front and add them to
 * the output. The mutex guards the queue and the gain, which both threads use.
 */
#include "platform/sound/SoundStream.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace snd {

namespace {

constexpr int kChannels = 2;

// The stream that holds the mixer's post-mix hook, if any.
std::atomic<SoundStream*> g_hooked{nullptr};

}  // namespace

SoundStream::~SoundStream() { Close(); }

bool SoundStream::Open() {
  if (m_open) return true;
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return false;
  if (format != AUDIO_S16SYS || channels != kChannels || rate <= 0) return false;
  SoundStream* expected = nullptr;
  // Succeeds only while no stream holds the slot. It comes after the format checks, so a refused
  // mixer leaves the slot free.
  if (!g_hooked.compare_exchange_strong(expected, this)) return false;
  m_rate = rate;
  m_open = true;
  Mix_SetPostMix(&SoundStream::Hook, this);
  return true;
}

// Unhooking takes the mixer's lock, so the hook is not running on this stream afterwards.
void SoundStream::Close() {
  if (!m_open) return;
  Mix_SetPostMix(nullptr, nullptr);
  // Released only after unhooking; otherwise another stream could hook in between and lose its
  // hook to the call above.
  g_hooked = nullptr;
  m_open = false;
  // Taken only now: the hook locks m_mutex while the mixer's lock is held, so holding it during
  // the unhooking could deadlock.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_samples.clear();
}

void SoundStream::SetGain(float gain) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_gain = std::clamp(gain, 0.0f, 1.0f);
}

float SoundStream::Gain() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_gain;
}

void SoundStream::Queue(const int16_t* samples, size_t frames) {
  if (!m_open || !samples) return;
  const size_t limit = static_cast<size_t>(m_rate) * kChannels * kMaxQueuedSeconds;
  std::lock_guard<std::mutex> lock(m_mutex);
  const size_t room = limit > m_samples.size() ? limit - m_samples.size() : 0;
  // At 44100 frames per second the limit is 44100 * 2 * 4 = 352800 samples. What does not fit is
  // cut from the end of the new block; sound already queued stays.
  const size_t count = std::min(frames * kChannels, room);
  m_samples.insert(m_samples.end(), samples, samples + count);
}

size_t SoundStream::QueuedFrames() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_samples.size() / kChannels;
}

void SoundStream::MixInto(int16_t* out, const int16_t* in, size_t count, float gain) {
  for (size_t i = 0; i < count; ++i) {
    const long mixed = out[i] + std::lround(static_cast<double>(in[i]) * gain);
    // 30000 plus 10000 at gain 0.5 is 35000, stored as 32767 rather than wrapping.
    out[i] = static_cast<int16_t>(std::clamp<long>(mixed, INT16_MIN, INT16_MAX));
  }
}

void SoundStream::Hook(void* self, uint8_t* stream, int bytes) {
  if (!self || !stream || bytes <= 0) return;
  static_cast<SoundStream*>(self)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t));
}

void SoundStream::Mix(int16_t* out, size_t count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // When the queue runs short, the rest of the buffer keeps what the mixer put there.
  const size_t take = std::min(count, m_samples.size());
  if (take == 0) return;
  // MixInto needs contiguous samples, which a deque does not give.
  const std::vector<int16_t> in(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(take));
  m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(take));
  MixInto(out, in.data(), take, m_gain);
}

}  // namespace snd
