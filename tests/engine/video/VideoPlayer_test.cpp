// The sample video played by the application on the real renderer: to its end, cut short by
// a key, one frame drawn full-screen against its reference, and files that do not play.

#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "core/AppEvent.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "platform/sound/SoundStream.h"
#include "engine/video/TextureRenderer.h"
#include "support/AppHarness.h"
#include "support/ReferenceImage.h"

namespace {

using testing_support::AppHarness;
using testing_support::LogCapture;
using testing_support::TestImage;

// The path is relative, so the tests depend on the data folder being reachable from where the
// harness runs.
constexpr const char* kSample = "data\\video\\intro.asf";
// Real time allowed for each wait on the player, so that a decoder which never delivers or never
// ends fails the test instead of hanging it.
constexpr auto kPlayBound = std::chrono::seconds(60);

// Each pair is a picture side and the texture side wanted for it. 640 goes up to 1024, the next
// power of two; 2 is already one and stays; 1025 just misses 1024 and takes 2048; 0 and 1 are
// lifted to the minimum of 2.
TEST(TextureRenderer, TexturesArePowersOfTwoFromTwoUp) {
  const int cases[][2] = {{640, 1024}, {480, 512}, {320, 512}, {240, 256}, {2, 2}, {1, 2}, {0, 2}, {1025, 2048}};
  for (const auto& c : cases) EXPECT_EQ(TextureRenderer::TextureSide(c[0]), c[1]) << c[0];
}

// GoogleTest builds a new fixture object for each test, so every test here gets its own
// application, and no playback state carries over through m_app.
class VideoPlayerTest : public ::testing::Test {
 protected:
  VideoPlayer& Player() { return *m_app.GetVideoPlayer(); }

  AppHarness m_app;
};

TEST_F(VideoPlayerTest, TheSampleVideoPlaysToItsEnd) {
  ASSERT_TRUE(m_app.Started());
  ASSERT_EQ(Player().Play(kSample), 1);
  const auto deadline = std::chrono::steady_clock::now() + kPlayBound;
  int shown = 0;
  while (Player().IsPlaying() && std::chrono::steady_clock::now() < deadline) {
    m_app.RunFrame();
    // Counts the application frames that showed the video, not the frames decoded, so the total
    // varies with the speed of the machine and is only held above a low floor.
    shown += m_app.IsVideoFrameShown() ? 1 : 0;
  }
  EXPECT_FALSE(Player().IsPlaying()) << "the video ended within the bound";
  EXPECT_GT(shown, 5);
  m_app.RunFrame();
  EXPECT_FALSE(m_app.IsVideoFrameShown()) << "the frame after the end draws the game again";
}

TEST_F(VideoPlayerTest, AKeyEndsTheVideoEarly) {
  ASSERT_TRUE(m_app.Started());
  ASSERT_EQ(Player().Play(kSample), 1);
  const auto start = std::chrono::steady_clock::now();
  // The video must be on screen before the key is sent, or the test would not show that a running
  // picture is cut short.
  for (int i = 0; i < 3; ++i) m_app.RunFrame();
  EXPECT_TRUE(m_app.IsVideoFrameShown());
  // Down and up carry the same key code. The pair is split by a check because only the release may
  // end the video.
  m_app.OnEvent(AppEvent{0.0, AE_KEYDOWN, 0x20, 0, 0, 0, 0});
  EXPECT_TRUE(Player().IsPlaying()) << "a key going down only waits for its release";
  m_app.OnEvent(AppEvent{0.0, AE_KEYUP, 0x20, 0, 0, 0, 0});
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "before the video's own end";
  m_app.RunFrame();
  EXPECT_FALSE(m_app.IsVideoFrameShown());
}

TEST_F(VideoPlayerTest, AFrameFillsTheScreen) {
  ASSERT_TRUE(m_app.Started());
  ASSERT_EQ(Player().Play(kSample), 1);
  // TakeFrame can come back without a frame while the decoder has none ready, so it is asked again
  // until it has one or the deadline passes.
  bool taken = false;
  const auto deadline = std::chrono::steady_clock::now() + kPlayBound;
  while (!taken && std::chrono::steady_clock::now() < deadline) taken = Player().TakeFrame(TextureRenderer::kHandOverMs);
  ASSERT_TRUE(taken);
  // The player draws inside the callback so that its picture lands in the captured scene.
  // FrameDrawn follows once the drawing is over, and the image is held by value, so the player can
  // be stopped before the comparison.
  const TestImage image = m_app.DrawScene([&] { Player().DrawFrame(); });
  Player().FrameDrawn();
  Player().Stop();
  // The first frame of the dawn: 320 by 240 pixels stretched over 1024 by 768.
  reference_images::ExpectMatchesReference(image, "engine/video/intro_first_frame", 6, {}, 2000);
}

TEST_F(VideoPlayerTest, FilesThatDoNotPlayAreLoggedAndTheGameGoesOn) {
  ASSERT_TRUE(m_app.Started());
  // The capture has to exist before Play, which writes the message while it fails.
  LogCapture log;
  EXPECT_EQ(Player().Play("data\\video\\missing.asf"), 0);
  EXPECT_TRUE(log.Contains("Could not load specified video file: data\\video\\missing.asf (hr = fffffffe)"))
      << testing::PrintToString(log.Messages());
  EXPECT_FALSE(Player().IsPlaying());
  testing_support::TempDir folder;
  // This file exists and can be opened, unlike the missing one, but 3000 equal bytes are no video,
  // so the failure comes from the content.
  folder.Write("broken.asf", std::string(3000, '\x11'));
  EXPECT_EQ(Player().Play(folder.File("broken.asf").c_str()), 0);
  EXPECT_FALSE(Player().IsPlaying());
  m_app.RunFrame();
  EXPECT_FALSE(m_app.IsVideoFrameShown());
}

// A volume v with sound enabled gives (v - 100) * 100, so 18 gives -8200 and 100 gives 0. Sound
// switched off, or volume 0, gives -10000 whatever the other setting says. The settings belong to
// the shared kernel, so they are saved first and put back after the loop; EXPECT rather than
// ASSERT in the loop lets a failed case still reach that.
TEST(VideoVolume, FollowsTheSoundSettings) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  const int enable = cfg.m_sndEnable.GetInt();
  const int volume = cfg.m_sndVolume.GetInt();
  struct Case {
    int enable;
    int volume;
    int32_t want;
  };
  const Case cases[] = {{1, 18, -8200}, {0, 18, -10000}, {1, 100, 0}, {1, 0, -10000}, {0, 100, -10000}};
  for (const Case& c : cases) {
    cfg.m_sndEnable.SetInt(c.enable);
    cfg.m_sndVolume.SetInt(c.volume);
    EXPECT_EQ(VideoPlayer::VideoVolume(), c.want) << c.enable << " " << c.volume;
  }
  cfg.m_sndEnable.SetInt(enable);
  cfg.m_sndVolume.SetInt(volume);

  // The gain is 10 to the power of volume / 2000: -2000 gives 0.1 and -600 gives about 0.501. From
  // -10000 down it is exactly 0, where the formula alone would leave 0.00001.
  EXPECT_EQ(VideoPlayer::VolumeGain(-10000), 0.0f);
  EXPECT_EQ(VideoPlayer::VolumeGain(-20000), 0.0f);
  EXPECT_EQ(VideoPlayer::VolumeGain(0), 1.0f);
  EXPECT_NEAR(VideoPlayer::VolumeGain(-2000), 0.1f, 1e-6f);
  EXPECT_NEAR(VideoPlayer::VolumeGain(-600), 0.501f, 1e-3f);
}

// The sample's sound reaches the mixer at the settings' volume and ends with the video.
TEST_F(VideoPlayerTest, TheSoundPlaysAtTheVideoVolumeAndStopsWithTheVideo) {
  ASSERT_TRUE(m_app.Started());
  std::unique_ptr<CVOKSoundManager> own;
  // A manager is built only if the application has none. SDL reads the driver name from the
  // environment, so it is set before the constructor runs; the dummy driver needs no sound
  // hardware. The local owner is destroyed before the fixture's application.
  if (!vokSoundManager) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CVOKSoundManager::setKernel(g_Kernel);
    bool ok = false;
    own.reset(new CVOKSoundManager(g_Kernel, 22050, 16, 0, ok));
    ASSERT_TRUE(ok);
  }
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  const int enable = cfg.m_sndEnable.GetInt();
  const int volume = cfg.m_sndVolume.GetInt();
  cfg.m_sndEnable.SetInt(1);
  // Volume 80 gives (80 - 100) * 100 = -2000, the value the gain is compared with below. Both
  // settings are in place before Play.
  cfg.m_sndVolume.SetInt(80);
  ASSERT_EQ(Player().Play(kSample), 1);
  EXPECT_TRUE(Player().PlaysSound());
  EXPECT_NEAR(Player().SoundGain(), VideoPlayer::VolumeGain(-2000), 1e-6f);
  // Sound arrives only once the decoder has worked for a while, so frames are run until some is
  // queued or the bound is reached.
  const auto deadline = std::chrono::steady_clock::now() + kPlayBound;
  while (Player().QueuedSoundFrames() == 0 && std::chrono::steady_clock::now() < deadline) m_app.RunFrame();
  EXPECT_GT(Player().QueuedSoundFrames(), 0u) << "the decoder hands its sound to the mixer";
  Player().Stop();
  EXPECT_FALSE(Player().PlaysSound());
  EXPECT_EQ(Player().QueuedSoundFrames(), 0u);
  snd::SoundStream after;
  EXPECT_TRUE(after.Open()) << "the stopped video let go of the mixer";
  after.Close();
  cfg.m_sndEnable.SetInt(enable);
  cfg.m_sndVolume.SetInt(volume);
}

TEST_F(VideoPlayerTest, WithoutAMixerTheVideoPlaysSilently) {
  ASSERT_TRUE(m_app.Started());
  // The silent case exists only while there is no global sound manager, so the test is skipped
  // otherwise.
  if (vokSoundManager) GTEST_SKIP() << "the application holds a mixer";
  ASSERT_EQ(Player().Play(kSample), 1);
  EXPECT_FALSE(Player().PlaysSound());
  EXPECT_TRUE(Player().IsPlaying());
  Player().Stop();
}

}  // namespace
