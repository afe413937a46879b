// The event and player sound tables against a recording sound manager: what they register,
// what plays and what each play cuts off.
#include <gtest/gtest.h>

#include "ClientTest.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "viskor/client/EventSound.h"
#include "viskor/client/PlayerSound.h"

namespace client_tests {
namespace {

constexpr const char* kEvents = "data/models/EventSound.xml";
constexpr const char* kPlayer = "data/models/PlayerSound.xml";

// Gives each test the same two small tables, which hold the odd cases on purpose: repeated ids, a
// name in the wrong case, an empty file name, a gap in the numbering and files that cannot load.
class SoundsTest : public ClientTest {
 protected:
  void SetUp() override {
    // The recording manager must be in place before a test builds a table, because the tables
    // register their sounds while they are constructed.
    UseRecordingSound();
    WriteData(kEvents,
              "<?xml version=\"1.0\" ?>\n<EventSound>\n"
              "  <Item id=\"OPEN_MAP\" file=\"map.wav\"/>\n"
              "  <Item id=\"OPEN_LOG\" file=\"log.wav\"/>\n"
              "  <Item id=\"open_log\" file=\"lower.wav\"/>\n"
              "  <Item id=\"LEARN_SPELL\" file=\"missing.wav\"/>\n"
              "  <Item id=\"BUY_PERK\" file=\"perk1.wav\"/>\n"
              "  <Item id=\"BUY_PERK\" file=\"perk2.wav\"/>\n"
              "  <Item id=\"FAIL_QUEST\" file=\"\"/>\n"
              "</EventSound>\n");
    WriteData(kPlayer,
              "<?xml version=\"1.0\" ?>\n<PlayerSound>\n"
              "  <Item id=\"LOW_GOLD\" file0=\"gold0.wav\" file2=\"gold2.wav\"/>\n"
              "  <Item id=\"UNDER_ATTACK\" file0=\"attack0.wav\" file1=\"gone.wav\" file2=\"attack2.wav\"/>\n"
              "  <Item id=\"UNDER_ATTACK\" file0=\"attack3.wav\"/>\n"
              "</PlayerSound>\n");
    // These two are refused by the manager when a table tries to add them, although the attempt is
    // still recorded.
    m_sound->SetMissing("missing.wav");
    m_sound->SetMissing("gone.wav");
  }

  // Goes from a playing instance to the sound it plays and from there to the file that sound was
  // added with.
  std::string PlayingFile(int32_t handle) const { return m_sound->FileOf(m_sound->SoundOf(handle)); }
};

// Playing an event again replaces its own running instance but leaves the other events alone.
// After map, map and log, the second map and the log are still sounding.
TEST_F(SoundsTest, EachEventHasOneInstanceAndEventsSoundTogether) {
  EventSound events(kEvents);
  ASSERT_TRUE(events.Play(ES_OPEN_MAP));
  const int32_t first = events.GetPlaying(ES_OPEN_MAP);
  ASSERT_TRUE(events.Play(ES_OPEN_MAP));
  const int32_t second = events.GetPlaying(ES_OPEN_MAP);
  ASSERT_TRUE(events.Play(ES_OPEN_LOG));
  EXPECT_EQ(m_sound->Playing(), (std::vector<int32_t>{second, events.GetPlaying(ES_OPEN_LOG)}));
  EXPECT_NE(first, second);
  EXPECT_EQ(PlayingFile(second), "map.wav");
  EXPECT_EQ(PlayingFile(events.GetPlaying(ES_OPEN_LOG)), "log.wav");
  // Interface sounds: played in the effects group, never held by a game pause.
  for (const SoundCall& call : m_sound->CallsOf("PlaySound1")) {
    EXPECT_EQ(call.group, SOUND_GROUP_EFFECTS);
    EXPECT_FALSE(call.flag);
  }
  events.StopAll();
  EXPECT_TRUE(m_sound->Playing().empty());
  // 0 is the handle of an event that has nothing playing.
  EXPECT_EQ(events.GetPlaying(ES_OPEN_MAP), 0);
}

// Ids are compared with their case, and of two items with the same id the later one wins.
TEST_F(SoundsTest, TheEventFileKeepsExactNamesAndTheLastSoundOfAnId) {
  testing_support::LogCapture log;
  EventSound events(kEvents);
  std::vector<std::string> added;
  for (const SoundCall& call : m_sound->CallsOf("AddSound")) {
    added.push_back(call.file);
    EXPECT_TRUE(call.flag);
  }
  // lower.wav is absent because open_log is no known id, and the item with the empty file name
  // never reaches the manager. missing.wav is tried and refused.
  EXPECT_EQ(added, (std::vector<std::string>{"map.wav", "log.wav", "missing.wav", "perk1.wav", "perk2.wav"}));
  // The second BUY_PERK releases the first one's sound.
  const std::vector<SoundCall> deleted = m_sound->CallsOf("DeleteIdTableSound");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(m_sound->FileOf(events.GetSound(ES_BUY_PERK)), "perk2.wav");
  // A sound that could not be added leaves its event at -1, and playing that event returns false
  // just as for an event without any file.
  EXPECT_EQ(events.GetSound(ES_LEARN_SPELL), -1);
  EXPECT_FALSE(events.Play(ES_LEARN_SPELL));
  EXPECT_FALSE(events.Play(ES_FAIL_QUEST));
  EXPECT_FALSE(log.Contains("cannot load"));
}

TEST_F(SoundsTest, IdsOutOfRangePlayNothingAndChangeNothing) {
  EventSound events(kEvents);
  PlayerSound player(kPlayer);
  // Drops the calls made while the tables were built, so the check at the end sees only what the
  // plays did.
  m_sound->ClearCalls();
  // The count itself is the first number past the table, the nearest wrong id above. The braces
  // give the list a single type.
  for (int32_t id : {-1, int32_t{ES_COUNT}, 1000}) EXPECT_FALSE(events.Play(id)) << id;
  for (int32_t id : {-1, int32_t{PS_COUNT}, 1000}) EXPECT_FALSE(player.Play(id)) << id;
  EXPECT_TRUE(m_sound->Calls().empty());
}

// Warnings differ from events in two ways. Items with the same id add up instead of replacing each
// other, and any warning cuts off the one before it.
TEST_F(SoundsTest, WarningsShareOneInstanceAndPickTheirAlternativeThroughTheGamesGenerator) {
  PlayerSound player(kPlayer);
  // file0 and file2 without file1: only file0 counts. A sound that cannot load is no choice,
  // and the files after it still are.
  ASSERT_EQ(player.GetSounds(PS_LOW_GOLD).size(), 1u);
  // attack0 and attack2 from the first item, with gone.wav left out, and attack3 from the second.
  ASSERT_EQ(player.GetSounds(PS_UNDER_ATTACK).size(), 3u);
  EXPECT_EQ(m_sound->FileOf(player.GetSounds(PS_UNDER_ATTACK)[2]), "attack3.wav");
  EXPECT_TRUE(player.GetSounds(PS_LOW_LP).empty());
  EXPECT_FALSE(player.Play(PS_LOW_LP));

  ASSERT_TRUE(player.Play(PS_LOW_GOLD));
  const int32_t gold = player.GetPlaying();
  EXPECT_EQ(PlayingFile(gold), "gold0.wav");
  const char* const attacks[] = {"attack0.wav", "attack2.wav", "attack3.wav"};
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    Random::Process().Seed(seed);
    // A second generator with the same seed predicts the draw. If its first number is 7, then 7 %
    // 3 is 1 and attack2.wav must play. The test holds only as long as a play takes its choice
    // from the first draw after seeding.
    Random expected(seed);
    ASSERT_TRUE(player.Play(PS_UNDER_ATTACK));
    const std::string file = PlayingFile(player.GetPlaying());
    EXPECT_EQ(file, attacks[expected.Next() % 3]) << seed;
    // Exactly one warning sounds after each play, however many went before.
    EXPECT_EQ(m_sound->Playing(), (std::vector<int32_t>{player.GetPlaying()}));
  }
  // The gold warning was cut off by the first attack, though it belongs to another id.
  EXPECT_FALSE(m_sound->GetChannelStatus(gold));
  player.StopAll();
  EXPECT_TRUE(m_sound->Playing().empty());
}

// The switch is looked at when a sound is to start. Turning it off refuses new plays but does not
// stop the two sounds already running.
TEST_F(SoundsTest, WithSoundDisabledNothingPlaysAndWhatPlaysGoesOn) {
  EventSound events(kEvents);
  PlayerSound player(kPlayer);
  ASSERT_TRUE(events.Play(ES_OPEN_MAP));
  ASSERT_TRUE(player.Play(PS_LOW_GOLD));
  const std::vector<int32_t> playing = m_sound->Playing();
  g_Kernel->GetEngineCfg().m_sndEnable.SetValue("0");
  EXPECT_FALSE(events.Play(ES_OPEN_MAP));
  EXPECT_FALSE(player.Play(PS_UNDER_ATTACK));
  EXPECT_EQ(m_sound->Playing(), playing);
}

TEST_F(SoundsTest, TheTablesReleaseTheirSoundsWhenTheyGo) {
  {
    EventSound events(kEvents);
    PlayerSound player(kPlayer);
    // Cleared after both tables are built, so perk1's release during loading is not counted with
    // those of the destructors.
    m_sound->ClearCalls();
  }
  // Three event sounds (perk1 went when perk2 came, missing.wav never came) and four
  // warning sounds.
  EXPECT_EQ(m_sound->CallsOf("DeleteIdTableSound").size(), 7u);
}

// Each table must survive a file it cannot open: it logs the path as it was given and then refuses
// every play.
TEST_F(SoundsTest, AMissingFileIsLoggedAndLeavesTheTablesSilent) {
  testing_support::LogCapture log;
  EventSound events(CStr("data\\models\\none.xml"));
  PlayerSound player(CStr("data\\models\\none.xml"));
  EXPECT_TRUE(log.Contains("cannot load data\\models\\none.xml err: ReadXmlFile: Cannot open file data\\models\\none.xml"));
  EXPECT_FALSE(events.Play(ES_OPEN_MAP));
  EXPECT_FALSE(player.Play(PS_LOW_GOLD));
}

// The tables must cope with no manager at all. Loading, unloading and playing return false, and
// the recording manager, which still exists but is no longer installed, hears nothing.
TEST_F(SoundsTest, WithoutASoundManagerTheTablesStayEmpty) {
  vokSoundManager = nullptr;
  EventSound events(kEvents);
  PlayerSound player(kPlayer);
  EXPECT_FALSE(events.Load());
  EXPECT_FALSE(player.Unload());
  EXPECT_FALSE(events.Play(ES_OPEN_MAP));
  EXPECT_TRUE(m_sound->Calls().empty());
}

}  // namespace
}  // namespace client_tests
