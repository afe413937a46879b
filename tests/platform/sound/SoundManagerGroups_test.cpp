// Sound groups: 1 the music, 2 every effect, 3 the game's effects. What the mixer is told
// (paused channels, channel and music volumes) is read back from SDL_mixer itself.
#include <SDL2/SDL_mixer.h>

#include "SoundFixture.h"

namespace sound_tests {
namespace {

using testing_support::LogCapture;

// Checks that pausing, stopping and volume work by group, on real playback. Each test opens a
// manager with one effect and one music track, starts sounds through the two helpers, and then
// compares the manager's own status calls with what SDL_mixer reports. An interface sound belongs
// to the effects group alone, while a game sound answers to both the effects and the game group,
// and most expected counts below follow from that overlap.
class SoundManagerGroups : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    m_manager = Open();
    m_effect = AddWav(*m_manager, "hum.wav", 3.0, true);
    m_track = AddWav(*m_manager, "theme.wav", 3.0, false);
  }
  void TearDown() override {
    // The manager goes while the fixture's set-up still stands; left to the member's destructor,
    // it would outlive SoundFixture::TearDown.
    m_manager.reset();
    SoundFixture::TearDown();
  }
  // The third argument decides the group: true keeps the sound out of the game group, as the
  // volume cases below show by passing false there.
  int32_t PlayInterface() { return m_manager->PlaySound1(m_effect, true, true, true); }
  int32_t PlayGame() { return m_manager->PlaySound3D(m_effect, {}, true, false); }

  std::unique_ptr<CVOKSoundManager> m_manager;
  int32_t m_effect = -1;
  int32_t m_track = -1;
};

// Mix_Paused(-1) counts the paused channels, so 1 means that the game sound is held and the
// interface sound runs on. A paused sound still counts as live in GetChannelStatus.
TEST_F(SoundManagerGroups, GamePauseHoldsGameSoundsOnly) {
  int32_t ui = PlayInterface();
  int32_t game = PlayGame();
  m_manager->PauseGroup(SOUND_GROUP_GAME, true);
  EXPECT_EQ(Mix_Paused(-1), 1);
  EXPECT_TRUE(m_manager->GetChannelStatus(ui));
  EXPECT_TRUE(m_manager->GetChannelStatus(game));
  m_manager->PauseGroup(SOUND_GROUP_GAME, false);
  EXPECT_EQ(Mix_Paused(-1), 0);
}

// The effects group holds both sounds, so the count goes from 1 to 2. Releasing the game group
// must leave it at 2, since the effects group still holds the game sound.
TEST_F(SoundManagerGroups, PausedByEitherGroupStaysPausedUntilBothRelease) {
  PlayInterface();
  PlayGame();
  m_manager->PauseGroup(SOUND_GROUP_GAME, true);
  m_manager->PauseGroup(SOUND_GROUP_EFFECTS, true);
  EXPECT_EQ(Mix_Paused(-1), 2);
  m_manager->PauseGroup(SOUND_GROUP_GAME, false);
  EXPECT_EQ(Mix_Paused(-1), 2);
  m_manager->PauseGroup(SOUND_GROUP_EFFECTS, false);
  EXPECT_EQ(Mix_Paused(-1), 0);
}

// The pause belongs to the group and not just to the channels that were busy when it was set. A
// game sound started later gets a live handle but waits, while the interface sound starts at once.
TEST_F(SoundManagerGroups, GameSoundStartedDuringAPauseWaitsForTheResume) {
  m_manager->PauseGroup(SOUND_GROUP_GAME, true);
  int32_t game = PlayGame();
  PlayInterface();
  EXPECT_TRUE(m_manager->GetChannelStatus(game));
  EXPECT_EQ(Mix_Paused(-1), 1);
  m_manager->PauseGroup(SOUND_GROUP_GAME, false);
  EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST_F(SoundManagerGroups, MusicGroupPausesTheMusicOnly) {
  int32_t music = m_manager->PlayMusic(m_track, true, 0);
  PlayGame();
  m_manager->PauseGroup(SOUND_GROUP_MUSIC, true);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  // Mix_Paused does not count the music stream, so 0 here shows that the game sound was left
  // running.
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_TRUE(m_manager->GetMusicStatus(music));
  m_manager->PauseGroup(SOUND_GROUP_MUSIC, false);
  EXPECT_EQ(Mix_PausedMusic(), 0);
}

struct StopCase {
  const char* name;
  // The three flags after this name what must fall silent; the test negates them to get the
  // expected status.
  int32_t group;  // 0: StopAllSound
  bool interfaceStops;
  bool gameStops;
  bool musicStops;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStops[] = {
    {"GameGroup", SOUND_GROUP_GAME, false, true, false},
    {"EffectsGroup", SOUND_GROUP_EFFECTS, true, true, false},
    {"MusicGroup", SOUND_GROUP_MUSIC, false, false, true},
    {"Everything", 0, true, true, true},
};

class SoundManagerStop : public SoundManagerGroups, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SoundManagerStop, StopsWhatTheGroupHolds) {
  const StopCase& c = GetParam();
  int32_t ui = PlayInterface();
  int32_t game = PlayGame();
  int32_t music = m_manager->PlayMusic(m_track, true, 0);
  // Zero has to take the other call, because StopSoundGroup refuses 0 as an unknown group.
  if (c.group) {
    m_manager->StopSoundGroup(c.group);
  } else {
    m_manager->StopAllSound();
  }
  EXPECT_EQ(m_manager->GetChannelStatus(ui), !c.interfaceStops);
  EXPECT_EQ(m_manager->GetChannelStatus(game), !c.gameStops);
  EXPECT_EQ(m_manager->GetMusicStatus(music), !c.musicStops);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerStop, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument of 1 asks for a fade, so the second track waits behind the first. Had it
// survived the stop, the long Update step would start it and return its handle instead of 0.
TEST_F(SoundManagerGroups, StoppingTheMusicGroupAlsoDropsAWaitingTrack) {
  m_manager->PlayMusic(m_track, true, 0);
  int32_t waiting = m_manager->PlayMusic(m_track, true, 1);
  ASSERT_TRUE(m_manager->GetMusicStatus(waiting));
  m_manager->StopSoundGroup(SOUND_GROUP_MUSIC);
  EXPECT_FALSE(m_manager->GetMusicStatus(waiting));
  EXPECT_EQ(m_manager->Update(10.0), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// Group volumes run from 0 to 100 and are clamped when set. An interface sound gets 128 * effects
// / 100, and a game sound is scaled once more by its own group: 50 and 50 give 64 and then 32.
struct VolumeCase {
  const char* name;
  int32_t effects;
  int32_t game;
  int32_t storedEffects;
  int interfaceMixer;  // SDL_mixer's 0..128
  int gameMixer;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

const VolumeCase kVolumes[] = {
    {"Full", 100, 100, 100, 128, 128},
    {"Half", 50, 100, 50, 64, 64},
    {"GameHalfOfHalf", 50, 50, 50, 64, 32},
    {"AboveHundredClamps", 150, 100, 100, 128, 128},
    {"NegativeClampsToSilence", -20, 100, 0, 0, 0},
    {"GameSilenced", 100, 0, 100, 128, 0},
};

class SoundManagerVolume : public SoundFixture, public ::testing::WithParamInterface<VolumeCase> {};

// One channel, so SDL_mixer's channel 0 is the sound just started.
TEST_P(SoundManagerVolume, ScalesEffectsByTheirGroups) {
  const VolumeCase& c = GetParam();
  auto manager = Open(1);
  int32_t id = AddWav(*manager, "hum.wav", 3.0, true);
  manager->SetGroupVolume(SOUND_GROUP_EFFECTS, c.effects);
  manager->SetGroupVolume(SOUND_GROUP_GAME, c.game);
  EXPECT_EQ(manager->GetGroupVolume(SOUND_GROUP_EFFECTS), c.storedEffects);
  manager->PlaySound1(id, true, true, true);
  // A volume of -1 asks SDL_mixer for the current value without changing it.
  EXPECT_EQ(Mix_Volume(0, -1), c.interfaceMixer);
  // The only channel is still busy, so this sound takes it over and channel 0 now shows the game
  // volume.
  manager->PlaySound1(id, true, false, true);
  EXPECT_EQ(Mix_Volume(0, -1), c.gameMixer);
}

// Here the volumes are set after the sound has started, so they must be pushed to the busy channel
// and not just used at the next start.
TEST_P(SoundManagerVolume, ChangesReachSoundsAlreadyPlaying) {
  const VolumeCase& c = GetParam();
  auto manager = Open(1);
  manager->PlaySound1(AddWav(*manager, "hum.wav", 3.0, true), true, false, true);
  manager->SetGroupVolume(SOUND_GROUP_EFFECTS, c.effects);
  manager->SetGroupVolume(SOUND_GROUP_GAME, c.game);
  EXPECT_EQ(Mix_Volume(0, -1), c.gameMixer);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerVolume, ::testing::ValuesIn(kVolumes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerGroups, MusicVolumeIsTheMusicGroupsVolume) {
  m_manager->PlayMusic(m_track, true, 0);
  m_manager->SetGroupVolume(SOUND_GROUP_MUSIC, 40);
  // 128 * 40 / 100 is 51.2, which is cut to 51.
  EXPECT_EQ(Mix_VolumeMusic(-1), 51);
  // Both setters write the same stored value, and 250 is clamped to 100 on this path too.
  m_manager->SetMusicVolume(250);
  EXPECT_EQ(m_manager->GetGroupVolume(SOUND_GROUP_MUSIC), 100);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
}

TEST_F(SoundManagerGroups, UnknownGroupIsLoggedAndChangesNothing) {
  int32_t ui = PlayInterface();
  LogCapture log;
  m_manager->PauseGroup(7, true);
  m_manager->StopSoundGroup(0);
  m_manager->SetGroupVolume(-1, 10);
  EXPECT_TRUE(log.Contains("PauseGroup - unknown sound group 7"));
  EXPECT_TRUE(log.Contains("StopSoundGroup - unknown sound group 0"));
  EXPECT_TRUE(log.Contains("SetGroupVolume - unknown sound group -1"));
  // For an unknown group -1 is the answer, a value that no clamped volume can have.
  EXPECT_EQ(m_manager->GetGroupVolume(7), -1);
  EXPECT_TRUE(m_manager->GetChannelStatus(ui));
  EXPECT_EQ(Mix_Paused(-1), 0);
}

}  // namespace
}  // namespace sound_tests
