// The decoder on the sample video as the tool encodes it, and on files that are not videos.

#include "platform/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/AutoResetEvent.h"
#include "support/EngineTest.h"
#include "tools/videogen/AsfEncoder.h"
#include "tools/videogen/VideoArt.h"

namespace {

using testing_support::TempDir;

// Far longer than the sample's three seconds (45 frames at 15 a second), so a stuck decoder fails
// the test instead of hanging it.
constexpr auto kPlayBound = std::chrono::seconds(60);

// Keeps the first frame and counts the rest.
class RecordingSink final : public plat::VideoFrameSink {
 public:
  void DeliverFrame(const uint8_t* pixels, int width, int height, int rowBytes) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames++ == 0) {
      // Copies whole rows, padding included. The size is computed as size_t, so the product cannot
      // overflow an int.
      m_first.assign(pixels, pixels + static_cast<size_t>(rowBytes) * height);
      m_width = width;
      m_height = height;
    }
  }
  void EndOfStream() override { ++m_ends; }

  std::mutex m_mutex;
  int m_frames = 0;
  std::atomic<int> m_ends{0};
  std::vector<uint8_t> m_first;
  int m_width = 0;
  int m_height = 0;
};

class VideoDecoderTest : public ::testing::Test {
 protected:
  // Encoded once and shared by all the tests of the suite, which only read it.
  static void SetUpTestSuite() { s_video = videogen::EncodeSampleVideo(); }

  // The path is the same on every call, so a test works with one video file at a time.
  std::string WriteVideo(const std::string& bytes) const {
    m_folder.Write("video.asf", bytes);
    return m_folder.File("video.asf");
  }

  // Polls until the decoder reports completion, and returns false at the deadline. The steady
  // clock keeps the bound right when the system time is changed.
  static bool WaitUntilComplete(const plat::VideoDecoder& decoder) {
    const auto deadline = std::chrono::steady_clock::now() + kPlayBound;
    while (!decoder.IsComplete()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  static std::string s_video;
  TempDir m_folder;
};

std::string VideoDecoderTest::s_video;

TEST_F(VideoDecoderTest, PlaysEveryFrameOfTheSampleAtItsPace) {
  ASSERT_FALSE(s_video.empty());
  plat::VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(WriteVideo(s_video)));
  EXPECT_EQ(decoder.Width(), videogen::kWidth);
  EXPECT_EQ(decoder.Height(), videogen::kHeight);
  RecordingSink sink;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(decoder.Start(sink));
  ASSERT_TRUE(WaitUntilComplete(decoder));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(sink.m_frames, videogen::kFrameCount);
  // The end of the stream is reported once, after the last frame.
  EXPECT_EQ(sink.m_ends, 1);
  // The last frame is due (45 - 1) / 15 s after the first.
  EXPECT_GE(elapsed, std::chrono::milliseconds(2900));

  // The first frame as drawn, within what the encoder loses: bytes B, G, R, A, top row first.
  ASSERT_EQ(sink.m_width, videogen::kWidth);
  // The drawn picture has three bytes a pixel in the order R, G, B, while the delivered one has
  // four in the order B, G, R, A. That is why the factors differ and red is compared as got[2]
  // with want[0].
  const std::vector<uint8_t> drawn = videogen::DrawFrame(0);
  int far = 0;
  for (int y = 4; y < videogen::kHeight; y += 16) {
    for (int x = 4; x < videogen::kWidth; x += 16) {
      const uint8_t* got = &sink.m_first[(static_cast<size_t>(y) * videogen::kWidth + x) * 4];
      const uint8_t* want = &drawn[(static_cast<size_t>(y) * videogen::kWidth + x) * 3];
      EXPECT_EQ(got[3], 255);
      const int error = std::abs(got[2] - want[0]) + std::abs(got[1] - want[1]) + std::abs(got[0] - want[2]);
      // The error is the sum over three colours, so 48 allows an average of 16 for each. A few
      // pixels may exceed it, as lossy coding smears sharp edges.
      far += error > 48 ? 1 : 0;
    }
  }
  EXPECT_LE(far, 10) << "of 300 sampled pixels";
}

TEST_F(VideoDecoderTest, StopEndsThePlaybackAtOnce) {
  plat::VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(WriteVideo(s_video)));
  RecordingSink sink;
  ASSERT_TRUE(decoder.Start(sink));
  // At 15 frames a second only a few of the 45 frames are due by now, so the stop lands in the
  // middle of playback.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  decoder.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(decoder.IsComplete());
  EXPECT_LT(sink.m_frames, videogen::kFrameCount);
  // A stop completes the decoder without an end-of-stream call, so a sink can tell it from a video
  // that ran out.
  EXPECT_EQ(sink.m_ends, 0);
}

TEST_F(VideoDecoderTest, FilesThatAreNotVideosAreRefused) {
  // One decoder is used for all the attempts, so a failed Open must leave it fit for the next one.
  plat::VideoDecoder decoder;
  EXPECT_FALSE(decoder.Open(m_folder.File("missing.asf")));
  EXPECT_EQ(decoder.FailedStep(), plat::VideoDecoder::OPEN_FILE);
  EXPECT_LT(decoder.ErrorCode(), 0);
  // This file exists but holds one repeated byte, so the test asks just for some failed step and
  // does not name which.
  EXPECT_FALSE(decoder.Open(WriteVideo(std::string(5000, '\x5A'))));
  EXPECT_NE(decoder.FailedStep(), plat::VideoDecoder::OPEN_OK);
  EXPECT_FALSE(decoder.Open(WriteVideo("")));
  RecordingSink sink;
  // After the refusals nothing is open, and Start must say so instead of running.
  EXPECT_FALSE(decoder.Start(sink));
}

// A video name opens a file and nothing else: the sample itself through FFmpeg's other
// protocols is refused.
TEST_F(VideoDecoderTest, NamesOpenOnlyFiles) {
  const std::string path = WriteVideo(s_video);
  plat::VideoDecoder decoder;
  EXPECT_TRUE(decoder.Open(path));
  // The explicit file prefix names the same protocol as a plain path and is accepted.
  EXPECT_TRUE(decoder.Open("file:" + path));
  // The first four names wrap the valid sample that has just opened, so their refusal comes from
  // the protocol and not from the content.
  const std::string refused[] = {"concat:" + path + "|" + path, "subfile,,start,0,end,0,,:" + path,
                                 "async:file:" + path, "crypto:" + path, "http://127.0.0.1:9/video.asf"};
  for (const std::string& name : refused) {
    EXPECT_FALSE(decoder.Open(name)) << name;
    EXPECT_EQ(decoder.FailedStep(), plat::VideoDecoder::OPEN_FILE) << name;
  }
}

// The expected delay is (pts - firstPts) * timeBase, held between 0 and kMaxVideoSeconds: (1500 -
// 500) * 0.001 is 1 second.
struct DelayCase {
  int64_t pts, firstPts;
  double timeBase, seconds;
};

// Timestamps from a file are bounded before they become clock times.
TEST(VideoFrameDelayTest, StaysWithinZeroAndTheLongestVideo) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min() + 1;
  // The rows with kMax and kMin have a difference that does not fit in 64 bits, so a plain
  // subtraction would overflow. A frame before the first one, a negative time base and NaN all
  // give 0, while an infinite delay gives the upper bound.
  const DelayCase cases[] = {
      {1500, 500, 0.001, 1.0},
      {500, 1500, 0.001, 0.0},
      {kMax, kMin, 0.001, plat::kMaxVideoSeconds},
      {kMin, kMax, 0.001, 0.0},
      {100, 0, std::numeric_limits<double>::infinity(), plat::kMaxVideoSeconds},
      {100, 0, std::nan(""), 0.0},
      {100, 0, -1.0, 0.0},
  };
  for (const DelayCase& c : cases) {
    EXPECT_DOUBLE_EQ(plat::VideoFrameDelay(c.pts, c.firstPts, c.timeBase), c.seconds) << c.pts << " " << c.firstPts;
  }
}

TEST_F(VideoDecoderTest, ACutFileShowsTheFramesItHolds) {
  plat::VideoDecoder decoder;
  // Half a file may be refused or opened, and both are accepted. A refusal must name its step, and
  // an opened file must show some frames but not all of them.
  if (!decoder.Open(WriteVideo(s_video.substr(0, s_video.size() / 2)))) {
    EXPECT_NE(decoder.FailedStep(), plat::VideoDecoder::OPEN_OK);
    return;
  }
  RecordingSink sink;
  ASSERT_TRUE(decoder.Start(sink));
  ASSERT_TRUE(WaitUntilComplete(decoder));
  EXPECT_GT(sink.m_frames, 0);
  EXPECT_LT(sink.m_frames, videogen::kFrameCount);
}

// Counts the sound frames and keeps the loudest sample and whether left and right agree.
class RecordingSound final : public plat::VideoSoundSink {
 public:
  // Samples come interleaved, left then right, so frame i sits at 2 * i and 2 * i + 1. They are
  // widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
  void DeliverSound(const int16_t* samples, int frames) override {
    m_frames += frames;
    for (int i = 0; i < frames; ++i) {
      m_peak = std::max(m_peak, std::abs(static_cast<int>(samples[2 * i])));
      m_sidesDiffer = m_sidesDiffer || samples[2 * i] != samples[2 * i + 1];
    }
  }

  std::atomic<int64_t> m_frames{0};
  int m_peak = 0;
  bool m_sidesDiffer = false;
};

TEST_F(VideoDecoderTest, TheSoundTrackIsDecodedAtTheAskedRate) {
  // The loudest sample of the source is measured first, as the yardstick for the decoded sound.
  // The check that it exceeds 3000 keeps the comparison from passing on near silence.
  int sourcePeak = 0;
  for (int i = 0; i < videogen::kFrameCount; ++i) {
    for (const int16_t sample : videogen::SoundChunk(i)) sourcePeak = std::max(sourcePeak, std::abs(static_cast<int>(sample)));
  }
  ASSERT_GT(sourcePeak, 3000);
  for (const int rate : {22050, 44100}) {
    plat::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(WriteVideo(s_video)));
    ASSERT_TRUE(decoder.HasSound());
    RecordingSound sound;
    ASSERT_TRUE(decoder.SetSoundSink(sound, rate));
    RecordingSink sink;
    ASSERT_TRUE(decoder.Start(sink));
    ASSERT_TRUE(WaitUntilComplete(decoder));
    // The recorder's peak and side flag are plain fields, so they are read after the decoder has
    // been stopped.
    decoder.Stop();
    EXPECT_EQ(sink.m_frames, videogen::kFrameCount);
    // The source length converted to the asked rate; a three-second track gives 66150 frames at
    // 22050 Hz. It multiplies in 64 bits before dividing, so nothing overflows or is rounded
    // early.
    const int64_t want = static_cast<int64_t>(videogen::kFrameCount) * videogen::kSamplesPerFrame * rate / videogen::kSampleRate;
    EXPECT_NEAR(static_cast<double>(sound.m_frames), static_cast<double>(want), want * 0.02) << rate;
    EXPECT_FALSE(sound.m_sidesDiffer) << "a mono track plays on both sides";
    // Above half the source peak the signal has plainly survived; the 64 on the next check leaves
    // room for overshoot from coding and resampling.
    EXPECT_GT(sound.m_peak, sourcePeak / 2) << rate;
    EXPECT_LE(sound.m_peak, sourcePeak + 64) << rate;
  }
}

TEST_F(VideoDecoderTest, AVideoWithoutSoundPlaysSilently) {
  plat::VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(WriteVideo(videogen::EncodeSampleVideo(false))));
  EXPECT_FALSE(decoder.HasSound());
  RecordingSound sound;
  // With no sound track the sink is refused, but that does not spoil the decoder: the picture
  // still plays to the end.
  EXPECT_FALSE(decoder.SetSoundSink(sound, 22050));
  RecordingSink sink;
  ASSERT_TRUE(decoder.Start(sink));
  ASSERT_TRUE(WaitUntilComplete(decoder));
  EXPECT_EQ(sink.m_frames, videogen::kFrameCount);
  EXPECT_EQ(sound.m_frames, 0);
}

// The sink has to be set between Open and Start, with a positive rate. Each of the three calls
// breaks one of these conditions, so no sink is ever attached and no sound arrives.
TEST_F(VideoDecoderTest, TheSoundSinkIsRefusedOnceDecodingRuns) {
  plat::VideoDecoder decoder;
  RecordingSound sound;
  EXPECT_FALSE(decoder.SetSoundSink(sound, 22050)) << "nothing open";
  ASSERT_TRUE(decoder.Open(WriteVideo(s_video)));
  EXPECT_FALSE(decoder.SetSoundSink(sound, 0));
  RecordingSink sink;
  ASSERT_TRUE(decoder.Start(sink));
  EXPECT_FALSE(decoder.SetSoundSink(sound, 22050));
  decoder.Stop();
  EXPECT_EQ(sound.m_frames, 0);
}

TEST(AutoResetEvent, EachSetLetsOneWaitThrough) {
  // Created already set, so the first wait passes at once and uses the signal up; the second one
  // times out.
  plat::AutoResetEvent event(true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(10));
  std::thread setter([&event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
  });
  // Returns as soon as the other thread calls Set; the five seconds are just an upper limit.
  EXPECT_TRUE(event.Wait(5000));
  setter.join();
  // The wait above consumed the signal, so one Set does not let a second wait through.
  EXPECT_FALSE(event.Wait(0));
}

}  // namespace
