#pragma once
// SoundStream: samples the program makes as it goes (a video's sound track), played over
// whatever the mixer plays. One thread queues 16-bit stereo frames at the mixer's rate; the
// mixer's thread adds them, scaled by the stream's gain, to its output. One stream may hold
// the mixer's hook at a time; closing the stream (or deleting it) unhooks it and drops what
// was still queued, so the sound ends at once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace snd {

class SoundStream {
 public:
  // Queued sound beyond this many seconds is dropped: a producer running ahead must not
  // fill the memory.
  static constexpr int kMaxQueuedSeconds = 4;

  SoundStream() = default;
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Hooks the open mixer. false when no mixer is open, it does not mix 16-bit stereo, or
  // another stream holds the hook.
  bool Open();
  void Close();
  bool IsOpen() const { return m_open; }
  // The mixer's rate in frames per second (0 before Open).
  int Rate() const { return m_rate; }

  // 0 (silence) .. 1 (the samples as they are).
  void SetGain(float gain);
  float Gain() const;
  // Interleaved left, right pairs.
  void Queue(const int16_t* samples, size_t frames);
  size_t QueuedFrames() const;

  // Adds count samples of in, times gain, to out, clipping at the 16-bit range.
  static void MixInto(int16_t* out, const int16_t* in, size_t count, float gain);

 private:
  static void Hook(void* self, uint8_t* stream, int bytes);
  void Mix(int16_t* out, size_t count);

  mutable std::mutex m_mutex;
  std::deque<int16_t> m_samples;
  float m_gain = 1.0f;
  int m_rate = 0;
  bool m_open = false;
};

}  // namespace snd
