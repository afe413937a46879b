#pragma once
// VideoDecoder: a video file (ASF, or any container and codec FFmpeg reads) decoded on a
// thread of its own. Each frame is converted to 32-bit pixels, bytes B, G, R, A (ARGB words
// in memory), top row first, and handed to a VideoFrameSink at its presentation time,
// counted from the start of decoding. Audio streams are not played.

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

// Frames larger than this on either side are refused: a broken file must not ask for
// gigabytes of pixels.
inline constexpr int kMaxVideoSide = 4096;

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // What failed, for the caller's log line.
  enum OpenStep { OPEN_OK, OPEN_FILE, OPEN_DECODER };

  // Opens the file and readies a decoder for its first video stream. On failure the step
  // that failed and FFmpeg's error code (negative) are kept.
  bool Open(const std::string& path);
  OpenStep FailedStep() const { return m_failedStep; }
  int ErrorCode() const { return m_errorCode; }
  int Width() const;
  int Height() const;

  // Starts the decoding thread; false when it cannot be started.
  bool Start(VideoFrameSink& sink);
  // Ends the thread (waiting at most one frame's hand-over) and closes the file.
  void Stop();
  // Every frame has been handed over, or decoding could not go on.
  bool IsComplete() const;

 private:
  struct State;

  std::unique_ptr<State> m_state;
  OpenStep m_failedStep = OPEN_OK;
  int m_errorCode = 0;
};

}  // namespace plat
