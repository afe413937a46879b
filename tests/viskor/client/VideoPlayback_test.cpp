// The client's videos on a player that finishes after a set number of frames: what PlayVideo
// answers, when the completion runs, the intro sequence and the menu music after a menu video.
// A frame here is the application's: while the video plays it shows the video instead of the
// client's update.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClientTest.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "viskor/client/VideoBackend.h"

namespace client_tests {
namespace {

class FakeVideoPlayer final : public VideoBackend {
 public:
  FakeVideoPlayer(int frames, std::vector<std::string>& log) : m_frames(frames), m_log(log) {}

  bool IsPlaying() override { return m_left > 0; }
  bool Play(const CStr& file) override {
    m_log.push_back(std::string("play ") + file.c_str());
    if (m_refused.count(file.c_str())) return false;
    m_left = m_frames;
    return true;
  }
  void ClearScreen() override { m_log.push_back("clear"); }
  // One frame of the video shown.
  void ShowFrame() { --m_left; }
  void Refuse(const std::string& file) { m_refused.insert(file); }

 private:
  int m_frames;
  int m_left = 0;
  std::vector<std::string>& m_log;
  std::set<std::string> m_refused;
};

class VideoPlaybackTest : public ClientTest {
 protected:
  static constexpr int kVideoFrames = 3;

  void SetUp() override {
    auto player = std::make_unique<FakeVideoPlayer>(kVideoFrames, m_log);
    m_player = player.get();
    m_game.SetVideoBackend(std::move(player));
    UseRecordingSound();
    for (CVar* value : Values()) m_saved.push_back(value->GetText());
  }
  void TearDown() override {
    for (std::size_t i = 0; i < Values().size(); ++i) Values()[i]->SetValue(m_saved[i].c_str());
  }
  static std::vector<CVar*> Values() {
    EngineCfg& cfg = g_Kernel->GetEngineCfg();
    return {&cfg.m_autoPlayVideo, &cfg.m_video00, &cfg.m_video01, &cfg.m_video02, &cfg.m_video03, &cfg.m_musEnable};
  }

  void Frame() {
    if (m_player->IsPlaying()) {
      m_player->ShowFrame();
      return;
    }
    m_game.FrameMove();
  }
  // A completion that notes its run and the frame it ran in.
  CVokaris::VideoCompletion Note(const std::string& name) {
    return [this, name] {
      m_log.push_back(name + " at " + std::to_string(m_frame));
      return 1;
    };
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i, ++m_frame) Frame();
  }

  FakeVideoPlayer* m_player = nullptr;
  std::vector<std::string> m_log;
  std::vector<std::string> m_saved;
  int m_frame = 0;
};

struct PlayCase {
  const char* file;
  bool refused;
  int result;
  std::vector<std::string> log;
  bool soundsStopped;
};

TEST_F(VideoPlaybackTest, PlayVideoAnswersAndTheCompletionRunsOnTheFirstFrameAfterTheVideo) {
  const PlayCase cases[] = {
      // The video shows for three frames; frame 3 is the first update after it.
      {"data\\video\\intro.asf", false, 0, {"clear", "play data\\video\\intro.asf", "done at 3"}, true},
      {"data\\video\\gone.asf", true, 2, {"clear", "play data\\video\\gone.asf"}, true},
      // No name: nothing plays, no sound stops, the next frame runs the completion.
      {"", false, 0, {"done at 0"}, false},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.file);
    m_log.clear();
    m_frame = 0;
    m_sound->ClearCalls();
    if (c.refused) m_player->Refuse(c.file);
    EXPECT_EQ(m_game.PlayVideo(CStr(c.file), Note("done")), c.result);
    EXPECT_EQ(m_game.IsVideoCompletionPending(), c.result == 0);
    Frames(kVideoFrames + 2);
    EXPECT_EQ(m_log, c.log);
    EXPECT_EQ(m_sound->CallsOf("StopAllSound").size(), c.soundsStopped ? 1u : 0u);
    EXPECT_FALSE(m_game.IsVideoCompletionPending());
  }
}

TEST_F(VideoPlaybackTest, ASecondVideoWhileOnePlaysChangesNothing) {
  ASSERT_EQ(m_game.PlayVideo(CStr("first.asf"), Note("first")), 0);
  Frames(1);
  EXPECT_EQ(m_game.PlayVideo(CStr("second.asf"), Note("second")), 1);
  Frames(kVideoFrames + 2);
  EXPECT_EQ(m_log, (std::vector<std::string>{"clear", "play first.asf", "first at 3"}));
}

// The update that runs a completion ends there; the one after goes on as usual.
TEST_F(VideoPlaybackTest, ACompletionMayStartTheNextVideo) {
  ASSERT_EQ(m_game.PlayVideo(CStr(""), [this] { return m_game.PlayVideo(CStr("next.asf"), Note("next")); }), 0);
  Frames(1 + kVideoFrames + 1);
  EXPECT_EQ(m_log, (std::vector<std::string>{"clear", "play next.asf", "next at 4"}));
}

TEST_F(VideoPlaybackTest, FourEmptyIntroNamesReachTheMainMenuAfterFourFrames) {
  g_Kernel->GetEngineCfg().m_autoPlayVideo.SetValue("1");
  for (CVar* name : {&g_Kernel->GetEngineCfg().m_video00, &g_Kernel->GetEngineCfg().m_video01,
                     &g_Kernel->GetEngineCfg().m_video02, &g_Kernel->GetEngineCfg().m_video03}) {
    name->SetValue("");
  }
  ASSERT_TRUE(m_game.InitMedia());
  EXPECT_EQ(m_game.GetState().introVideo, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    Frames(1);
    EXPECT_EQ(m_game.Take(), "") << frame;
  }
  Frames(1);
  EXPECT_EQ(m_game.Take(), "5+");
  EXPECT_EQ(m_game.GetState().introVideo, -1);
  EXPECT_EQ(m_log, (std::vector<std::string>{"clear"}));
  Frames(2);
  EXPECT_EQ(m_game.Take(), "");
}

TEST_F(VideoPlaybackTest, TheIntroPlaysItsVideosAndARefusedOneEndsIt) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  cfg.m_autoPlayVideo.SetValue("1");
  cfg.m_video00.SetValue("a.asf");
  cfg.m_video01.SetValue("");
  cfg.m_video02.SetValue("c.asf");
  cfg.m_video03.SetValue("d.asf");
  m_player->Refuse("c.asf");
  ASSERT_TRUE(m_game.InitMedia());
  // a.asf: three frames, then the empty name costs one, then c.asf is refused.
  Frames(kVideoFrames);
  EXPECT_EQ(m_game.Take(), "");
  Frames(1);
  EXPECT_EQ(m_game.Take(), "");
  Frames(1);
  EXPECT_EQ(m_game.Take(), "5+");
  EXPECT_EQ(m_log, (std::vector<std::string>{"clear", "play a.asf", "clear", "play c.asf", "clear"}));
}

TEST_F(VideoPlaybackTest, WithoutAutoPlayThereIsNoIntro) {
  g_Kernel->GetEngineCfg().m_autoPlayVideo.SetValue("0");
  g_Kernel->GetEngineCfg().m_video00.SetValue("a.asf");
  ASSERT_TRUE(m_game.InitMedia());
  EXPECT_FALSE(m_game.IsVideoCompletionPending());
  EXPECT_EQ(m_game.PlayNextIntroVideo(), 1);
  Frames(2);
  EXPECT_TRUE(m_log.empty());
  // The start-up enters the main menu itself.
  EXPECT_EQ(m_game.Take(), "5+");
}

TEST_F(VideoPlaybackTest, TheMenuMusicComesBackAfterAMenuVideo) {
  g_Kernel->GetEngineCfg().m_musEnable.SetValue("1");
  const int32_t track = m_sound->AddSound(CStr("menu.ogg"), false);
  m_game.SetMenuTrack(track);
  const int32_t playing = m_sound->PlayMusic(track, true, 0);
  ASSERT_EQ(m_game.PlayMenuVideo(CStr("credits.wmv")), 0);
  EXPECT_FALSE(m_sound->GetChannelStatus(playing));
  Frames(kVideoFrames);
  EXPECT_TRUE(m_sound->CallsOf("PlayMusic").size() == 1u);
  Frames(1);
  const std::vector<SoundCall> music = m_sound->CallsOf("PlayMusic");
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music.back().sound, track);
  EXPECT_TRUE(m_sound->GetMusicStatus(music.back().handle));
  EXPECT_EQ(m_game.GetState().musicHandle, static_cast<uint32_t>(music.back().handle));
  // A video that cannot play brings the music back at once.
  m_player->Refuse("gone.wmv");
  EXPECT_EQ(m_game.PlayMenuVideo(CStr("gone.wmv")), 2);
  EXPECT_EQ(m_sound->CallsOf("PlayMusic").size(), 3u);
  m_game.SetMenuTrack(-1);
}

}  // namespace
}  // namespace client_tests
