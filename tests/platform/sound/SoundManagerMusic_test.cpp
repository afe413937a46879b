// Music: one track at a time, handed over with a fade that runs on the game's time steps.
#include <SDL2/SDL_mixer.h>

#include <limits>

#include "SoundFixture.h"
#include "platform/sound/MusicPlayer.h"

namespace sound_tests {
namespace {

using testing_support::LogCapture;

// Checks the music side of the manager: one track sounds at a time, and a track requested with a
// fade waits until the old one has faded out. PlayMusic hands out a handle at once, even for a
// waiting track, and Update moves the fade by the time step it is given. Update returns the
// waiting track's handle on the step that starts it, and 0 otherwise. The tests therefore drive
// fades with chosen steps instead of real time.
class SoundManagerMusic : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    m_manager = Open();
    m_first = AddWav(*m_manager, "first.wav", 3.0, false);
    m_second = AddWav(*m_manager, "second.wav", 3.0, false);
  }
  void TearDown() override {
    m_manager.reset();
    SoundFixture::TearDown();
  }

  std::unique_ptr<CVOKSoundManager> m_manager;
  int32_t m_first = -1;
  int32_t m_second = -1;
};

// Length of one leg: a full handover takes this long to fade out and as long again to fade in.
// Steps are written as fractions of it, so the tests follow a change of the constant.
constexpr double kFade = snd::MusicPlayer::kFadeSeconds;

// Music handles also work with the general calls GetChannelStatus and StopIDSound, so a caller
// need not know which kind of sound it holds.
TEST_F(SoundManagerMusic, PlaysAndStopsByHandle) {
  int32_t handle = m_manager->PlayMusic(m_first, false, 0);
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(m_manager->GetMusicStatus(handle));
  EXPECT_TRUE(m_manager->GetChannelStatus(handle));
  EXPECT_FALSE(m_manager->GetMusicStatus(handle + 1));
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  m_manager->StopIDSound(handle);
  EXPECT_FALSE(m_manager->GetMusicStatus(handle));
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SoundManagerMusic, TrackEndsOnItsOwn) {
  int32_t handle = m_manager->PlayMusic(AddWav(*m_manager, "short.wav", 0.05, false), false, 0);
  ASSERT_NE(handle, 0);
  // The track runs out in the mixer's own time and not through Update, so the test has to poll for
  // the end.
  EXPECT_TRUE(WaitFor([&] { return !m_manager->GetMusicStatus(handle); }));
  EXPECT_EQ(m_manager->Update(0.1), 0);
}

TEST_F(SoundManagerMusic, WithoutFadeReplacesAtOnce) {
  int32_t first = m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 0);
  EXPECT_FALSE(m_manager->GetMusicStatus(first));
  EXPECT_TRUE(m_manager->GetMusicStatus(second));
  EXPECT_EQ(m_manager->Update(0.1), 0);
}

TEST_F(SoundManagerMusic, FadeHandsOverThroughUpdate) {
  int32_t first = m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 1);
  ASSERT_NE(second, 0);
  EXPECT_TRUE(m_manager->GetMusicStatus(first));
  EXPECT_TRUE(m_manager->GetMusicStatus(second));

  // Half of the fade-out leaves half the volume, 64 of 128, with the old track still playing.
  EXPECT_EQ(m_manager->Update(kFade / 2), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  EXPECT_TRUE(m_manager->GetMusicStatus(first));

  // Half a leg was left and a whole one is given. The surplus is not carried into the fade-in, so
  // the new track starts at volume 0.
  EXPECT_EQ(m_manager->Update(kFade), second);
  EXPECT_FALSE(m_manager->GetMusicStatus(first));
  EXPECT_TRUE(m_manager->GetMusicStatus(second));
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);

  EXPECT_EQ(m_manager->Update(kFade / 4), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
  // Three quarters of the leg remained, so this step overshoots and the volume must stop at the
  // maximum.
  m_manager->Update(kFade);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
}

TEST_F(SoundManagerMusic, FadeFollowsTheMusicGroupVolume) {
  m_manager->SetGroupVolume(SOUND_GROUP_MUSIC, 50);
  m_manager->PlayMusic(m_first, true, 0);
  m_manager->PlayMusic(m_second, true, 1);
  m_manager->Update(kFade / 2);
  // The fade scales the group's volume: 50 percent makes 64 the full level, and halfway down that
  // is 32.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
}

// With no old track to fade out, the new one starts inside PlayMusic at volume 0. Update then
// returns 0, because it raises the volume but starts no track.
TEST_F(SoundManagerMusic, FadeWithNothingPlayingFadesInAtOnce) {
  int32_t handle = m_manager->PlayMusic(m_first, true, 1);
  EXPECT_TRUE(m_manager->GetMusicStatus(handle));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(m_manager->Update(kFade), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
}

// Dropping the waiting track does not cancel the fade already under way, so the old track still
// ends in silence, and no handle is reported.
TEST_F(SoundManagerMusic, StoppingTheWaitingTrackLetsTheOldOneFadeAway) {
  int32_t first = m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 1);
  m_manager->StopIDSound(second);
  EXPECT_FALSE(m_manager->GetMusicStatus(second));
  EXPECT_TRUE(m_manager->GetMusicStatus(first));
  EXPECT_EQ(m_manager->Update(kFade * 2), 0);
  EXPECT_FALSE(m_manager->GetMusicStatus(first));
}

TEST_F(SoundManagerMusic, StoppingTheFadingTrackStartsTheWaitingOneOnTheNextUpdate) {
  int32_t first = m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 1);
  m_manager->StopIDSound(first);
  // A zero step is enough here, since no fade-out is left to wait for; while the old track still
  // plays, the same step does nothing.
  EXPECT_EQ(m_manager->Update(0.0), second);
  EXPECT_TRUE(m_manager->GetMusicStatus(second));
}

TEST_F(SoundManagerMusic, StrangeTimeStepsMoveNothing) {
  m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 1);
  // NaN fails every ordered comparison, so it can slip past a check written as step < 0.
  for (double step : {-1.0, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(m_manager->Update(step), 0);
  }
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  // One exact leg finishes the fade-out, which shows that the negative step did not push the fade
  // backwards.
  EXPECT_EQ(m_manager->Update(kFade), second);
}

// Update keeps being called during a pause, but the time given to it is not saved up: the fade
// needs fresh steps after the resume.
TEST_F(SoundManagerMusic, PausedMusicHoldsItsFade) {
  m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 1);
  m_manager->PauseGroup(SOUND_GROUP_MUSIC, true);
  EXPECT_EQ(m_manager->Update(kFade * 2), 0);
  EXPECT_TRUE(m_manager->GetMusicStatus(second));
  m_manager->PauseGroup(SOUND_GROUP_MUSIC, false);
  EXPECT_EQ(m_manager->Update(kFade * 2), second);
}

TEST_F(SoundManagerMusic, DeletingThePlayingTrackStopsIt) {
  int32_t handle = m_manager->PlayMusic(m_first, true, 0);
  EXPECT_TRUE(m_manager->DeleteIdTableSound(m_first));
  EXPECT_FALSE(m_manager->GetMusicStatus(handle));
  // The deleted id is gone for good, so playing it again gives the null handle 0.
  EXPECT_EQ(m_manager->PlayMusic(m_first, true, 0), 0);
}

TEST_F(SoundManagerMusic, DeletingTheWaitingTrackDropsIt) {
  int32_t first = m_manager->PlayMusic(m_first, true, 0);
  int32_t second = m_manager->PlayMusic(m_second, true, 1);
  EXPECT_TRUE(m_manager->DeleteIdTableSound(m_second));
  EXPECT_FALSE(m_manager->GetMusicStatus(second));
  EXPECT_TRUE(m_manager->GetMusicStatus(first));
}

// An id of -1 means that no track is wanted and is refused without a log line, unlike an unknown
// id such as 4711 below.
TEST_F(SoundManagerMusic, NoTrackPlaysNothingQuietly) {
  LogCapture log;
  EXPECT_EQ(m_manager->PlayMusic(-1, false, 1), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundManagerMusic, EffectsAndUnknownIdsAreNotMusic) {
  int32_t effect = AddWav(*m_manager, "click.wav", 0.1, true);
  LogCapture log;
  EXPECT_EQ(m_manager->PlayMusic(effect, false, 1), 0);
  EXPECT_EQ(m_manager->PlayMusic(4711, false, 1), 0);
  // The message quotes the name just as it was given to AddSound, with backslashes.
  std::string refused = "PlayMusic - sound " + std::to_string(effect) + " (\"data\\sounds\\click.wav\")";
  EXPECT_TRUE(log.Contains(refused + " was added as an effect"));
  EXPECT_TRUE(log.Contains("PlayMusic - unknown sound id 4711"));
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

}  // namespace
}  // namespace sound_tests
