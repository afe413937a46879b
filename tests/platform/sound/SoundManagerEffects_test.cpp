// Registering sound files and playing effects by id and handle.
#include "SoundFixture.h"

namespace sound_tests {
namespace {

using testing_support::LogCapture;

using SoundManagerEffects = SoundFixture;

TEST_F(SoundManagerEffects, EngineNamesFindFilesInAnyCaseAndSlashes) {
  auto manager = Open();
  WriteData("data/sounds/events/Click.wav", MakeWav(0.1));
  // The name differs from the file on disk in the case of folder and file and in its slashes, and
  // still has to find it.
  EXPECT_GE(manager->AddSound("data\\Sounds\\events\\CLICK.wav", true), 0);
  EXPECT_GE(manager->AddSound("data/sounds/events/click.wav", true), 0);
}

TEST_F(SoundManagerEffects, EachRegistrationGetsItsOwnId) {
  auto manager = Open();
  int32_t first = AddWav(*manager, "click.wav", 0.1, true);
  int32_t second = manager->AddSound("data\\sounds\\click.wav", true);
  int32_t track = AddWav(*manager, "theme.wav", 0.1, false);
  EXPECT_GE(first, 0);
  // Both ids name the same file, yet the second registration gets a new one. Music takes its id
  // from the same numbering, so a track does not collide with an effect.
  EXPECT_NE(first, second);
  EXPECT_NE(second, track);
  EXPECT_NE(first, track);
}

// A file that cannot become a sound: what is put on disk, the name asked for, and a part of the
// log line expected.
struct BadFile {
  const char* name;
  const char* written;  // null: nothing on disk
  std::string bytes;
  const char* asked;
  bool effect;
  const char* logged;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// "Missing" cannot be opened, while "Empty" opens and is refused for its size. The truncated WAV
// keeps 30 bytes of a 44-byte header, so it ends inside the format chunk, before any sample.
const BadFile kBadFiles[] = {
    {"Missing", nullptr, "", "data\\sounds\\none.wav", true, "cannot open sound file \"data\\sounds\\none.wav\""},
    {"NoName", nullptr, "", "", true, "no sound file named"},
    {"Empty", "data/sounds/empty.wav", "", "data\\sounds\\empty.wav", true, "has an unusable size (0 bytes)"},
    {"TruncatedWav", "data/sounds/cut.wav", MakeWav(0.1).substr(0, 30), "data\\sounds\\cut.wav", true,
     "cannot decode sound file \"data\\sounds\\cut.wav\""},
    {"TextAsEffect", "data/sounds/note.wav", "this is not a sound\n", "data\\sounds\\note.wav", true,
     "cannot decode sound file \"data\\sounds\\note.wav\""},
    {"TextAsMusic", "data/music/note.ogg", "this is not a sound either\n", "data\\music\\note.ogg", false,
     "cannot decode sound file \"data\\music\\note.ogg\""},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one SoundFixture already has.
class SoundManagerBadFile : public SoundFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SoundManagerBadFile, GivesNoIdAndAnErrorLine) {
  const BadFile& c = GetParam();
  auto manager = Open();
  if (c.written) WriteData(c.written, c.bytes);
  // Capturing starts after the manager is open and the file written, so the lines come from the
  // calls below.
  LogCapture log;
  int32_t id = manager->AddSound(c.asked, c.effect);
  EXPECT_EQ(id, -1);
  EXPECT_TRUE(log.Contains("ERROR! CVOKSoundManager::AddSound")) << "log lacks the error";
  EXPECT_TRUE(log.Contains(c.logged)) << "log lacks: " << c.logged;
  // The -1 may be handed straight on to the play calls, which answer with handle 0.
  EXPECT_EQ(manager->PlaySound1(id, false, true, true), 0);
  EXPECT_EQ(manager->PlayMusic(id, false, 1), 0);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerEffects, PlaysAndStopsByHandle) {
  auto manager = Open();
  // Three seconds are far longer than the checks take, so the sounds do not end before the test
  // stops one.
  int32_t id = AddWav(*manager, "click.wav", 3.0, true);
  int32_t first = manager->PlaySound1(id, false, true, true);
  // The same sound plays twice at once under two handles, and stopping the first must leave the
  // second alone.
  int32_t second = manager->PlaySound3D(id, {0, 0, 100}, false, false);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_TRUE(manager->GetChannelStatus(first));
  EXPECT_TRUE(manager->GetChannelStatus(second));
  manager->StopIDSound(first);
  EXPECT_FALSE(manager->GetChannelStatus(first));
  EXPECT_TRUE(manager->GetChannelStatus(second));
  // The handle is playing, but as an effect, so the question about music is answered no.
  EXPECT_FALSE(manager->GetMusicStatus(second));
}

TEST_F(SoundManagerEffects, SoundEndsOnItsOwn) {
  auto manager = Open();
  int32_t handle = manager->PlaySound1(AddWav(*manager, "tick.wav", 0.05, true), false, true, true);
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(WaitFor([&] { return !manager->GetChannelStatus(handle); }));
}

TEST_F(SoundManagerEffects, LoopedSoundKeepsPlaying) {
  auto manager = Open();
  int32_t id = AddWav(*manager, "tick.wav", 0.05, true);
  int32_t looped = manager->PlaySound1(id, true, true, true);
  // Serves as the clock of this test: both sounds have the same length and the looped one started
  // first, so once this one has ended the other plays on only because it loops.
  int32_t once = manager->PlaySound1(id, false, true, true);
  ASSERT_TRUE(WaitFor([&] { return !manager->GetChannelStatus(once); }));
  EXPECT_TRUE(manager->GetChannelStatus(looped));
}

// Two of these ids exist only after a manager is open, so the table of cases holds the kind and
// MakeId() makes the id inside the test.
enum class IdKind { None, Unknown, Deleted, MusicTrack };

struct NothingToPlay {
  const char* name;
  IdKind kind;
  const char* logged;  // null: nothing is logged
};

void PrintTo(const NothingToPlay& c, std::ostream* os) { *os << c.name; }

// -1 is what a failed AddSound returns, and that failure has logged its own error, so playing it
// stays silent. The other ids each give a line.
const NothingToPlay kNothing[] = {
    {"NoSound", IdKind::None, nullptr},
    {"UnknownId", IdKind::Unknown, "unknown sound id 4711"},
    {"DeletedId", IdKind::Deleted, "unknown sound id"},
    {"MusicTrack", IdKind::MusicTrack, "was added as music"},
};

class SoundManagerNothingToPlay : public SoundFixture, public ::testing::WithParamInterface<NothingToPlay> {
 protected:
  int32_t MakeId(CVOKSoundManager& manager, IdKind kind) {
    switch (kind) {
      case IdKind::None:
        return -1;
      case IdKind::Unknown:
        return 4711;
      case IdKind::Deleted: {
        int32_t id = AddWav(manager, "click.wav", 0.1, true);
        // The id was good until now; deleting it must succeed for the case to mean anything.
        EXPECT_TRUE(manager.DeleteIdTableSound(id));
        return id;
      }
      case IdKind::MusicTrack:
        return AddWav(manager, "theme.wav", 0.1, false);
    }
    return -1;
  }
};

TEST_P(SoundManagerNothingToPlay, GivesHandleZero) {
  const NothingToPlay& c = GetParam();
  auto manager = Open();
  int32_t id = MakeId(*manager, c.kind);
  // Begun after MakeId(), so that lines logged while adding or deleting a sound are not taken for
  // those of the play calls.
  LogCapture log;
  EXPECT_EQ(manager->PlaySound1(id, false, true, true), 0);
  EXPECT_EQ(manager->PlaySound3D(id, {}, true, false), 0);
  if (c.logged) {
    EXPECT_TRUE(log.Contains(c.logged));
  } else {
    EXPECT_TRUE(log.Lines().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundManagerNothingToPlay, ::testing::ValuesIn(kNothing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerEffects, HandleZeroAndUnknownHandlesAreHarmless) {
  auto manager = Open();
  // Looped, so it is still playing at the end unless one of the calls below stops it by mistake.
  int32_t playing = manager->PlaySound1(AddWav(*manager, "click.wav", 3.0, true), true, true, true);
  // 0 is also the answer of a play call that failed, so a caller may pass it on without checking.
  for (int32_t handle : {0, -1, 99999}) {
    EXPECT_FALSE(manager->GetChannelStatus(handle));
    EXPECT_FALSE(manager->GetMusicStatus(handle));
    manager->StopIDSound(handle);
    manager->SetPosition(handle, {1, 2, 3});
  }
  EXPECT_TRUE(manager->GetChannelStatus(playing));
}

TEST_F(SoundManagerEffects, FullChannelsRefuseOrMakeRoomFromTheOldest) {
  auto manager = Open(2);
  int32_t id = AddWav(*manager, "hum.wav", 3.0, true);
  int32_t oldest = manager->PlaySound1(id, true, true, true);
  int32_t younger = manager->PlaySound3D(id, {}, true, false);
  ASSERT_NE(younger, 0);
  // Both channels are taken. PlaySound3D and PlaySound1 with its last two arguments false are
  // refused with 0 and stop nothing.
  EXPECT_EQ(manager->PlaySound3D(id, {}, true, false), 0);
  EXPECT_EQ(manager->PlaySound1(id, true, false, false), 0);
  // With its last two arguments true, PlaySound1 ends the sound that started first and takes its
  // channel; the younger one plays on.
  int32_t replacing = manager->PlaySound1(id, true, true, true);
  ASSERT_NE(replacing, 0);
  EXPECT_FALSE(manager->GetChannelStatus(oldest));
  EXPECT_TRUE(manager->GetChannelStatus(younger));
  EXPECT_TRUE(manager->GetChannelStatus(replacing));
  // The old handle names nothing any more, although its channel plays again.
  manager->StopIDSound(oldest);
  EXPECT_TRUE(manager->GetChannelStatus(replacing));
}

TEST_F(SoundManagerEffects, MaxSoundsZeroTakesTheDefaultOfSixteen) {
  auto manager = Open(0);
  int32_t id = AddWav(*manager, "hum.wav", 3.0, true);
  // PlaySound3D does not make room for itself, so the seventeenth call shows the limit by failing.
  // PlaySound1 with its last arguments true would replace the oldest and hide it.
  for (int i = 0; i < 16; ++i) EXPECT_NE(manager->PlaySound3D(id, {}, true, false), 0) << "sound " << i;
  EXPECT_EQ(manager->PlaySound3D(id, {}, true, false), 0);
}

TEST_F(SoundManagerEffects, DeletingASoundStopsItAndForgetsIt) {
  auto manager = Open();
  int32_t id = AddWav(*manager, "hum.wav", 3.0, true);
  // A second sound under another id, there to show that the deletion stops only the channels of
  // the deleted one.
  int32_t other = manager->PlaySound1(AddWav(*manager, "other.wav", 3.0, true), true, true, true);
  int32_t handle = manager->PlaySound1(id, true, true, true);
  ASSERT_TRUE(manager->GetChannelStatus(handle));
  EXPECT_TRUE(manager->DeleteIdTableSound(id));
  EXPECT_FALSE(manager->GetChannelStatus(handle));
  EXPECT_TRUE(manager->GetChannelStatus(other));
  // The id is gone after the first deletion, so a second one answers false, as does one for -1.
  EXPECT_FALSE(manager->DeleteIdTableSound(id));
  EXPECT_FALSE(manager->DeleteIdTableSound(-1));
  EXPECT_EQ(manager->PlaySound1(id, false, true, true), 0);
}

TEST_F(SoundManagerEffects, DeletingTheManagerWhilePlayingIsClean) {
  auto manager = Open();
  manager->PlaySound1(AddWav(*manager, "hum.wav", 3.0, true), true, true, true);
  manager->PlayMusic(AddWav(*manager, "theme.wav", 3.0, false), true, 0);
  // Destroys the manager while a looped effect and a music track are both playing.
  manager.reset();
  // Opening again checks that the audio device was given back: Open() itself expects the new
  // manager to succeed. The result is a temporary and is destroyed at once.
  Open();
}

}  // namespace
}  // namespace sound_tests
