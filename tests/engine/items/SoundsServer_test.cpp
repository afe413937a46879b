/*
 * Drives SoundsServer against a fake sound library that records its calls as text, covering
 * two-phase loading, failures, the sound switch and playback for scene nodes. Load adds some
 * samples at once, by folder or because their names were requested, and keeps entries in a
 * deferred list. The second EndLoading goes through that list and adds what has been requested
 * since. The request set and the sound setting are shared outside the server, so the fixture
 * resets them around each test.
 */
#include "engine/items/SoundsServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/items/RequestedSounds.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/NodeSoundSource.h"
#include "support/EngineTest.h"
#include "tests/engine/items/FakeSoundLibrary.h"
#include "tests/engine/items/ItemTestHost.h"

namespace {

using testing_support::LogCapture;

class SoundsServerTest : public ::testing::Test {
 protected:
  // Sound is on whatever an earlier test's configuration left.
  void SetUp() override {
    GetRequestedSounds().Clear();
    // The setting is kept as text so that TearDown can put back exactly what was there, even when
    // a test turns sound off.
    m_soundSetting = g_Kernel->GetEngineCfg().m_sndEnable.GetText();
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue("1");
  }
  void TearDown() override {
    GetRequestedSounds().Clear();
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue(m_soundSetting.c_str());
  }

  std::string m_soundSetting;

  // Builds the list that Load takes, putting the file protocol before each path. A pair of spark
  // and a.wav becomes the name spark with file:a.wav.
  static std::vector<DataServerPendingItem> Entries(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<DataServerPendingItem> entries;
    for (const auto& [name, path] : list) {
      entries.push_back(DataServerPendingItem{CStr(name.c_str()), CStr(("file:" + path).c_str()), 0});
    }
    return entries;
  }
  std::vector<std::string> Added() const {
    std::vector<std::string> added;
    for (const std::string& call : m_library.m_calls) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // that drops Play, Move, Delete and other calls.
      if (call.rfind("AddSound", 0) == 0) added.push_back(call);
    }
    return added;
  }

  // Declaration order matters: the host and the library exist before the server is constructed and
  // are destroyed after it.
  ItemTestHost m_host;
  FakeSoundLibrary m_library;
  SoundsServer m_server;
};

TEST_F(SoundsServerTest, EffectSoundsLoadAtOnceUnitSoundsAtTheSecondEndLoading) {
  // Requested before the load, hum is added at once although it lies in the units folder, unlike
  // yes and never.
  GetRequestedSounds().Insert("hum");
  std::vector<DataServerPendingItem> empty;
  m_server.Load(empty);
  std::vector<DataServerPendingItem> entries = Entries({{"spark", "data\\sounds\\effects\\spark.wav"},
                                                        {"bird", "data\\sounds\\places\\bird.wav"},
                                                        {"hum", "data\\sounds\\units\\hum.wav"},
                                                        {"yes", "data\\sounds\\units\\yes.wav"},
                                                        {"never", "data\\sounds\\units\\never.wav"}});
  m_server.Load(entries);
  EXPECT_EQ(Added(), (std::vector<std::string>{"AddSound data\\sounds\\effects\\spark.wav effect",
                                               "AddSound data\\sounds\\places\\bird.wav effect",
                                               "AddSound data\\sounds\\units\\hum.wav effect"}));
  // Load uses up the requests, so names meant for the second phase have to be inserted after it.
  EXPECT_TRUE(GetRequestedSounds().Empty());
  EXPECT_EQ(m_server.GetCountdown(), 2);
  // The level's animated models ask for their sounds between the two calls.
  m_server.EndLoading();
  // The first call adds nothing; the three samples are those from Load.
  EXPECT_EQ(m_server.GetItemCount(), 3);
  GetRequestedSounds().Insert("yes");
  // Asking again for hum, which is already loaded, must not add it twice: only yes brings the
  // count from 3 to 4.
  GetRequestedSounds().Insert("hum");
  m_server.EndLoading();
  EXPECT_EQ(m_server.GetItemCount(), 4);
  EXPECT_EQ(Added().size(), 4u);
  EXPECT_EQ(Added().back(), "AddSound data\\sounds\\units\\yes.wav effect");
  EXPECT_TRUE(m_server.GetDeferred().empty());
  EXPECT_TRUE(GetRequestedSounds().Empty());
  // Further calls only count down.
  GetRequestedSounds().Insert("never");
  // The deferred list was emptied by the second call, so a request for never now finds no entry to
  // load.
  m_server.EndLoading();
  EXPECT_EQ(Added().size(), 4u);
  EXPECT_STREQ(m_server.GetItemName(m_server.GetItemByName("YES")).c_str(), "yes");
}

TEST_F(SoundsServerTest, WithoutTheSecondEndLoadingDeferredSoundsStayUnloaded) {
  std::vector<DataServerPendingItem> entries = Entries({{"yes", "units\\yes.wav"}});
  m_server.Load(entries);
  GetRequestedSounds().Insert("yes");
  m_server.EndLoading();
  EXPECT_TRUE(Added().empty());
  EXPECT_EQ(m_server.GetDeferred().size(), 1u);
}

TEST_F(SoundsServerTest, ALoadForgetsEverySampleAndBothListsShareTheDeferredList) {
  std::vector<DataServerPendingItem> first = Entries({{"spark", "fx\\effects\\spark.wav"}, {"yes", "u\\yes.wav"}});
  m_server.Load(first);
  std::vector<DataServerPendingItem> empty;
  m_server.Load(empty);
  EXPECT_EQ(m_server.GetItemCount(), 0);
  // Call 0 added spark, for which the fake gave handle 10. The next Load, even with an empty list,
  // deletes that sample first.
  EXPECT_EQ(m_library.m_calls[1], "Delete 10");
  std::vector<DataServerPendingItem> second = Entries({{"no", "u\\no.wav"}});
  m_server.Load(second);
  // Three entries were passed over all the loads: spark, yes and no. A Load therefore appends to
  // the deferred list and does not clear it.
  EXPECT_EQ(m_server.GetDeferred().size(), 3u);
}

TEST_F(SoundsServerTest, FailuresAreLoggedAndLoadingGoesOn) {
  LogCapture log;
  std::vector<DataServerPendingItem> entries = Entries({{"bad", "x\\effects\\broken.wav"}, {"good", "x\\effects\\ok.wav"}});
  m_server.Load(entries);
  EXPECT_TRUE(log.Contains("SoundServer: cannot add sound x\\effects\\broken.wav"));
  // One broken file gives two messages, one about the sound and one naming the list entry with its
  // id.
  EXPECT_TRUE(log.Contains("DataServer: cannot read file:x\\effects\\broken.wav id = bad"));
  EXPECT_EQ(m_server.GetItemCount(), 1);
  EXPECT_EQ(m_server.AddItem("sound:x", "other"), -1);
  EXPECT_TRUE(log.Contains("protocol is not supported 0"));
}

TEST_F(SoundsServerTest, SoundOffAddsNothingAndNeverCallsTheLibrary) {
  g_Kernel->GetEngineCfg().m_sndEnable.SetValue("0");
  // With sound off the result is 0, not the -1 of a refused item, yet no item exists, as the count
  // below shows.
  EXPECT_EQ(m_server.AddItem("file:x\\effects\\a.wav", "a"), 0);
  std::vector<DataServerPendingItem> entries = Entries({{"a", "x\\effects\\a.wav"}});
  m_server.Load(entries);
  EXPECT_EQ(m_server.GetItemCount(), 0);
  EXPECT_TRUE(Added().empty());
}

TEST_F(SoundsServerTest, NodesPlayOnceFollowWhenLoopedAndStopOnDetach) {
  ASSERT_EQ(m_server.AddItem("file:x\\effects\\a.wav", "a"), 0);
  NodeSoundSource positional;
  positional.m_worldPos = CVector(5.0f, 0.0f, 0.0f);
  positional.m_looped = 1;
  NodeSoundSource flat;
  // The flat flag selects the plain Play1 call in place of the positioned Play3D.
  flat.m_flat = 1;
  SoundRenderRecord at{&positional};
  SoundRenderRecord plain{&flat};
  // In the first pass both nodes start, the positional one at x = 5. In the second, the looped
  // node is moved to x = 7, while the flat one has already played and causes no call.
  for (int frame = 0; frame < 2; ++frame) {
    m_server.RenderItem(0, &at);
    positional.m_worldPos.x = 7.0f;
    m_server.RenderItem(0, &plain);
  }
  m_server.RenderItem(DS_END_BATCH, nullptr);
  EXPECT_EQ(positional.m_playing, 100);
  EXPECT_EQ(flat.m_playing, 101);
  // Detaching stops the sound the node still holds, 100; the flat node's 101 is left alone.
  m_server.DetachNode(&positional);
  const std::vector<std::string> expected = {"AddSound x\\effects\\a.wav effect", "Play3D 10 5 10", "Play1 10 001",
                                             "Move 100 7", "Listener", "Stop 100"};
  EXPECT_EQ(m_library.m_calls, expected);
}

}  // namespace
