#pragma once
// VideoDecoder: a video file (ASF, or any container and codec FFmpeg reads) decoded on a
// thread of its own. Each frame is converted to 32-bit pixels, bytes B, G, R, A (ARGB words
// in memory), top row first, and handed to a VideoFrameSink at its presentation time,
// counted from the start of decoding. The first audio stream, when a sound sink is given,
// is decoded alongside into 16-bit stereo samples at the sink's rate; a file without sound,
// or with a sound track no decoder reads, plays silently.

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class VideoFrameSink {
 public:
  virtual ~VideoFrameSink() = default;
  // On the decoding thread: a frame of the size Open found, rows rowBytes apart.
  virtual void DeliverFrame(const uint8_t* pixels, int width, int height, int rowBytes) = 0;
  // On the decoding thread, after the last frame.
  virtual void EndOfStream() = 0;
};

class VideoSoundSink {
 public:
  virtual ~VideoSoundSink() = default;
  // On the decoding thread: frames of interleaved left, right samples, in the order they play.
  virtual void DeliverSound(const int16_t* samples, int frames) = 0;
};

// Frames larger than this on either side are refused: a broken file must not ask for
// gigabytes of pixels.
inline constexpr int kMaxVideoSide = 4096;
// A frame is never due later than this after the first: a broken file's timestamps must
// neither overflow the clock nor hold the player.
inline constexpr double kMaxVideoSeconds = 24.0 * 60.0 * 60.0;

// The seconds after the first frame at which the frame of pts is due, in the stream's time
// base; within 0 and kMaxVideoSeconds whatever the numbers (0 when they make no time).
double VideoFrameDelay(int64_t pts, int64_t firstPts, double timeBase);

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // What failed, for the caller's log line.
  enum OpenStep { OPEN_OK, OPEN_FILE, OPEN_DECODER };

  // Opens the file and readies a decoder for its first video stream. The path names a file:
  // FFmpeg's other protocols (network, concatenation, pieces of files) are refused, also
  // inside the file. On failure the step that failed and FFmpeg's error code (negative) are
  // kept.
  bool Open(const std::string& path);
  OpenStep FailedStep() const { return m_failedStep; }
  int ErrorCode() const { return m_errorCode; }
  int Width() const;
  int Height() const;

  // The file has a sound track its decoder can read.
  bool HasSound() const;
  // After Open, before Start: the sound goes to sink, resampled to rate frames a second.
  // false (and no sound) without a sound track or when it cannot be converted.
  bool SetSoundSink(VideoSoundSink& sink, int rate);

  // Starts the decoding thread; false when it cannot be started.
  bool Start(VideoFrameSink& sink);
  // Ends the thread (waiting at most one frame's hand-over) and closes the file.
  void Stop();
  // Every frame has been handed over, or decoding could not go on.
  bool IsComplete() const;

 private:
  struct State;

  void OpenSound();

  std::unique_ptr<State> m_state;
  OpenStep m_failedStep = OPEN_OK;
  int m_errorCode = 0;
};

}  // namespace plat
