// The cinema panel against a recording sound manager, a frame every 100 ms of game time: how
// long a box lasts with and without its voice and time, the clearing id -1, the skip key's
// stop of the voice, and a dialog without its children.
#include "viskor/ui_game/CinemaPanel.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "StepClock.h"
#include "core/EngineCfg.h"
#include "support/EngineTest.h"
#include "viskor/client/ClientTest.h"

namespace {

using client_tests::ClientTest;
using ui_game_tests::StepClock;

constexpr uint32_t kFrameMs = 100;
constexpr const char* kCinemaDialog = "data/if/dialogs/CinemaPanel.xml";
constexpr const char* kStrings = "data/if/diz/dialogs.xml";

class CinemaPanelTest : public ClientTest {
 protected:
  void SetUp() override {
    UseRecordingSound();
    WriteData(kCinemaDialog, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/" + kCinemaDialog));
    WriteData(kStrings,
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<resource>\n"
              "  <string id=\"1\" value=\"A long speech\" image=\"data\\if\\ico\\mage.tga\" sound=\"long.wav\" time=\"3\"/>\n"
              "  <string id=\"2\" value=\"Words without a time\"/>\n"
              "  <string id=\"3\" value=\"A short line\" sound=\"short.wav\" time=\"4\"/>\n"
              "</resource>\n");
    ASSERT_TRUE(m_strings.Load(CStr(kStrings)));
    m_panel = std::make_unique<CinemaPanel>(CStr(CinemaPanel::kDialogFile), m_game, m_boxes, m_strings);
  }
  void TearDown() override { m_panel.reset(); }

  Wnd* Child(const char* name) const { return m_panel->FindChildByName(CStr(name)); }
  bool Shown(const char* name) const { return Child(name)->HasStyle(WND_VISIBLE); }
  // Frames until the box is gone, at most limit; the box's life in milliseconds.
  uint32_t FramesUntilEnd(uint32_t limitMs = 60000) {
    uint32_t lived = 0;
    while (m_panel->IsBoxShown() && lived < limitMs) {
      m_clock.Advance(kFrameMs);
      lived += kFrameMs;
      m_panel->Step();
    }
    return lived;
  }
  // The voice ends as a sound would that has played to its end.
  void VoiceEnds() { m_sound->StopIDSound(m_panel->GetVoiceChannel()); }

  StepClock m_clock;
  DialogStrings m_strings;
  std::deque<int32_t> m_boxes;
  std::unique_ptr<CinemaPanel> m_panel;
};

TEST_F(CinemaPanelTest, ABoxWhoseVoiceOutlastsItsTimeLastsAsLongAsTheVoice) {
  ASSERT_TRUE(m_panel->Show());
  m_boxes.push_back(1);
  m_panel->Step();
  ASSERT_TRUE(m_panel->IsBoxShown());
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_TRUE(Shown("Portrait") && Shown("PortraitFrame") && Shown("Text"));
  EXPECT_EQ(Child("Text")->GetCaption(), CStrW(u"A long speech"));
  const std::vector<SoundCall> plays = m_sound->CallsOf("PlaySound1");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(m_sound->FileOf(plays[0].sound), "long.wav");
  EXPECT_EQ(plays[0].group, SOUND_GROUP_EFFECTS);
  EXPECT_FALSE(plays[0].flag);
  // The voice speaks for seven seconds; the box's own three are long over by then.
  EXPECT_EQ(FramesUntilEnd(7000), 7000u);
  EXPECT_TRUE(m_panel->IsBoxShown());
  EXPECT_LT(m_panel->GetTimeLeft(), -3900);
  VoiceEnds();
  m_clock.Advance(kFrameMs);
  m_panel->Step();
  EXPECT_FALSE(m_panel->IsBoxShown());
  EXPECT_FALSE(Shown("Portrait") || Shown("PortraitFrame") || Shown("Text"));
  EXPECT_EQ(m_sound->CallsOf("DeleteIdTableSound").size(), 1u);
}

TEST_F(CinemaPanelTest, EachBoxLastsItsTimeOrTheDefault) {
  struct Case {
    int32_t id;
    bool sound;
    uint32_t lastsMs;
  };
  // Box 2 gives no time; box 1 with sound off lasts exactly its own three seconds; box 3 with
  // a voice that ends before its time lasts its time.
  const Case cases[] = {{2, true, 10000}, {1, false, 3000}, {3, true, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    g_Kernel->GetEngineCfg().m_sndEnable.SetValue(c.sound ? "1" : "0");
    m_sound->ClearCalls();
    m_boxes.push_back(c.id);
    m_panel->Step();
    ASSERT_TRUE(m_panel->IsBoxShown());
    EXPECT_EQ(m_panel->GetTimeLeft(), static_cast<int32_t>(c.lastsMs));
    if (m_panel->GetVoiceChannel() != 0) VoiceEnds();
    EXPECT_EQ(FramesUntilEnd(), c.lastsMs);
    if (!c.sound) {
      EXPECT_TRUE(m_sound->CallsOf("AddSound").empty());
    }
  }
}

TEST_F(CinemaPanelTest, IdMinusOneClearsThePanelAndTheNextBoxFollowsOnTheNextFrame) {
  m_boxes = {2, -1, 3};
  m_panel->Step();
  EXPECT_EQ(FramesUntilEnd(), 10000u);
  // The frame that ended box 2 took -1 from the queue: nothing is shown.
  EXPECT_EQ(m_boxes, (std::deque<int32_t>{3}));
  EXPECT_FALSE(Shown("Text"));
  m_panel->Step();
  EXPECT_TRUE(m_panel->IsBoxShown());
  EXPECT_EQ(Child("Text")->GetCaption(), CStrW(u"A short line"));
  EXPECT_TRUE(m_boxes.empty());
}

// The skip key: the voice's channel stops, not only its sound, so the box falls silent.
TEST_F(CinemaPanelTest, StoppingABoxStopsItsVoiceChannel) {
  m_boxes.push_back(3);
  m_panel->Step();
  const int32_t channel = m_panel->GetVoiceChannel();
  const int32_t voice = m_panel->GetVoice();
  ASSERT_NE(channel, 0);
  m_panel->StopBox();
  EXPECT_FALSE(m_panel->IsBoxShown());
  EXPECT_TRUE(m_sound->Playing().empty());
  const std::vector<SoundCall> stops = m_sound->CallsOf("StopIDSound");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].handle, channel);
  ASSERT_EQ(m_sound->CallsOf("DeleteIdTableSound").size(), 1u);
  EXPECT_EQ(m_sound->CallsOf("DeleteIdTableSound")[0].sound, voice);
  EXPECT_EQ(m_panel->GetVoice(), -1);
  EXPECT_EQ(m_panel->GetVoiceChannel(), 0);
}

TEST_F(CinemaPanelTest, ShowAndHideJoinAndLeaveTheStationAtTheBack) {
  Wnd front;
  front.Create(CStrW(), 0, CRect(0.0f, 0.0f, 10.0f, 10.0f), 0);
  m_game.AddChild(&front);
  ASSERT_TRUE(m_panel->Show());
  EXPECT_TRUE(m_game.IsDirectChild(m_panel.get()));
  EXPECT_EQ(m_game.GetFirstChildWnd(), &front);
  EXPECT_EQ(front.GetNextWnd(), m_panel.get());
  m_boxes = {1, 2};
  m_panel->Step();
  EXPECT_TRUE(m_panel->Show()) << "a box on screen stays";
  EXPECT_TRUE(m_panel->IsBoxShown());
  EXPECT_TRUE(m_panel->Hide());
  EXPECT_FALSE(m_game.IsDirectChild(m_panel.get()));
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_FALSE(m_panel->IsBoxShown());
  EXPECT_TRUE(m_sound->Playing().empty());
  m_game.RemoveChild(&front);
}

TEST_F(CinemaPanelTest, ADialogWithoutItsChildrenShowsNothing) {
  WriteData("data/if/dialogs/Bare.xml",
            "<Prefabs><Node name=\"CinemaPanel\" class=\"Wnd\" org=\"0 568 1024 200\">"
            "<Node name=\"Portrait\" class=\"ImageWnd\" org=\"0 0 10 10\"/></Node></Prefabs>");
  CinemaPanel bare(CStr("data\\if\\dialogs\\Bare.xml"), m_game, m_boxes, m_strings);
  EXPECT_FALSE(bare.Show());
  EXPECT_FALSE(bare.ShowBox(2));
  m_boxes.push_back(2);
  bare.Step();
  EXPECT_FALSE(bare.IsBoxShown());
  EXPECT_TRUE(m_boxes.empty());
  bare.Hide();
}

}  // namespace
