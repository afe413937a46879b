// The stream of made samples over the mixer: mixing with a gain, the one hook, the queue
// drained by the mixer and dropped on close.

#include "platform/sound/SoundStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "SoundFixture.h"

namespace sound_tests {
namespace {

// Each input is scaled by the gain and added to what is already there: -200 + 1000 * 0.1 gives
// -100. Sums outside 16 bits stop at the limit, so 30000 + 10000 gives 32767 instead of wrapping
// to a negative sample.
TEST(SoundStreamMix, AddsScaledSamplesAndClips) {
  struct Case {
    int16_t out, in;
    float gain;
    int16_t want;
  };
  const Case cases[] = {{0, 1000, 1.0f, 1000},      {100, 1000, 0.5f, 600},       {0, 1000, 0.0f, 0},
                        {30000, 10000, 1.0f, 32767}, {-30000, -10000, 1.0f, -32768}, {-200, 1000, 0.1f, -100}};
  for (const Case& c : cases) {
    int16_t out = c.out;
    snd::SoundStream::MixInto(&out, &c.in, 1, c.gain);
    EXPECT_EQ(out, c.want) << c.out << " + " << c.in << " * " << c.gain;
  }
}

class SoundStreamTest : public SoundFixture {};

TEST_F(SoundStreamTest, NeedsAnOpenMixer) {
  snd::SoundStream stream;
  EXPECT_FALSE(stream.Open());
  const std::vector<int16_t> samples(200, 1000);
  // A stream that is not open drops what it is given. The 200 samples are 100 frames of left and
  // right.
  stream.Queue(samples.data(), 100);
  EXPECT_EQ(stream.QueuedFrames(), 0u);
}

TEST_F(SoundStreamTest, TheMixerDrainsTheQueueAndCloseDropsTheRest) {
  auto manager = Open();
  snd::SoundStream stream;
  ASSERT_TRUE(stream.Open());
  EXPECT_EQ(stream.Rate(), 22050);
  snd::SoundStream second;
  EXPECT_FALSE(second.Open()) << "one stream holds the hook";
  // Gains above 1 are clamped to 1.
  stream.SetGain(2.0f);
  EXPECT_EQ(stream.Gain(), 1.0f);
  stream.SetGain(0.25f);
  EXPECT_EQ(stream.Gain(), 0.25f);

  // 2205 frames at 22050 Hz last a tenth of a second, with two samples to a frame.
  const std::vector<int16_t> tenth(2 * 2205, 4000);
  stream.Queue(tenth.data(), 2205);
  EXPECT_GT(stream.QueuedFrames(), 0u);
  EXPECT_TRUE(WaitFor([&] { return stream.QueuedFrames() == 0; })) << "the mixer takes the samples";

  const std::vector<int16_t> lots(2 * 22050, 4000);
  // Each pass offers one second, three more in all than the queue may hold. The mixer drains it
  // meanwhile, so the check is an upper bound and not an exact count.
  for (int i = 0; i < snd::SoundStream::kMaxQueuedSeconds + 3; ++i) stream.Queue(lots.data(), 22050);
  EXPECT_LE(stream.QueuedFrames(), static_cast<size_t>(22050 * snd::SoundStream::kMaxQueuedSeconds));
  stream.Close();
  EXPECT_EQ(stream.QueuedFrames(), 0u);
  EXPECT_TRUE(second.Open()) << "closing frees the hook";
}

TEST_F(SoundStreamTest, DeletingTheManagerFirstLeavesTheStreamHarmless) {
  auto manager = Open();
  auto stream = std::make_unique<snd::SoundStream>();
  ASSERT_TRUE(stream->Open());
  const std::vector<int16_t> samples(2 * 2205, 4000);
  stream->Queue(samples.data(), 2205);
  // Closes the mixer under a stream that is still open and may hold samples; the stream's
  // destructor then has to cope with a mixer that is gone.
  manager.reset();
  stream.reset();
}

}  // namespace
}  // namespace sound_tests
