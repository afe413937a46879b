// Full-screen videos with what follows them: one video at a time, its completion run by the
// first frame update after it, the intro sequence at start-up and the menu music after a
// video the menus played.
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/VideoBackend.h"

namespace {

constexpr int32_t kIntroVideoCount = 4;
constexpr int32_t kMainMenuAction = 5;

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

CStr IntroVideoName(int32_t index) {
  CVar* const names[kIntroVideoCount] = {&Cfg().m_video00, &Cfg().m_video01, &Cfg().m_video02, &Cfg().m_video03};
  return CStr(names[index]->GetText());
}

}  // namespace

VideoBackend& CVokaris::GetVideoBackend() {
  if (!m_videoBackend) m_videoBackend = std::make_unique<AppVideoBackend>(*this);
  return *m_videoBackend;
}

void CVokaris::SetVideoBackend(std::unique_ptr<VideoBackend> backend) { m_videoBackend = std::move(backend); }

int CVokaris::PlayVideo(const CStr& file, VideoCompletion completion) {
  if (vokSoundManager && !file.empty()) vokSoundManager->StopAllSound();
  VideoBackend& backend = GetVideoBackend();
  if (backend.IsPlaying()) return 1;
  if (!file.empty()) {
    backend.ClearScreen();
    if (!backend.Play(file)) return 2;
  }
  m_videoCompletion = std::move(completion);
  m_state.videoActive = true;
  return 0;
}

bool CVokaris::RunVideoCompletion() {
  if (!m_state.videoActive || GetVideoBackend().IsPlaying()) return false;
  m_state.videoActive = false;
  // The completion may start the next video and leave its own completion in the slot.
  VideoCompletion completion = std::move(m_videoCompletion);
  m_videoCompletion = nullptr;
  if (completion) completion();
  return true;
}

int CVokaris::ReturnToMainMenu() {
  const int32_t data[2] = {0, 0};
  OnModeAction(kMainMenuAction, 1, data);
  return 1;
}

bool CVokaris::StartIntroVideos() {
  if (Cfg().m_autoPlayVideo.GetInt() == 0 || HasArg("-connect") || HasArg("-host")) return false;
  m_state.introVideo = 0;
  return PlayVideo(IntroVideoName(0), [this] { return PlayNextIntroVideo(); }) == 0;
}

int CVokaris::PlayNextIntroVideo() {
  if (Cfg().m_autoPlayVideo.GetInt() == 0 || m_state.introVideo == -1) return 1;
  ++m_state.introVideo;
  if (m_state.introVideo < kIntroVideoCount &&
      PlayVideo(IntroVideoName(m_state.introVideo), [this] { return PlayNextIntroVideo(); }) == 0) {
    return 0;
  }
  m_state.introVideo = -1;
  GetVideoBackend().ClearScreen();
  return ReturnToMainMenu();
}

// Every video stops all sounds; the menu's own track starts again when the video is over.
int CVokaris::ResumeMenuMusic() {
  if (!vokSoundManager || Cfg().m_musEnable.GetInt() == 0 || GetMenuTrack() < 0) return 1;
  m_state.musicHandle = static_cast<uint32_t>(vokSoundManager->PlayMusic(GetMenuTrack(), true, 0));
  return 1;
}

int CVokaris::PlayMenuVideo(const CStr& file) {
  const int result = PlayVideo(file, [this] { return ResumeMenuMusic(); });
  if (result == 2) ResumeMenuMusic();
  return result;
}
