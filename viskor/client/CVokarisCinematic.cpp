// Cinematic mode: entering with its fades, the path and the cinema boxes, the automatic or
// manual end, skipping, the exit and the emergency exit; the message boxes the server asks
// for; the input reset around modal dialogs.
#include <algorithm>
#include <memory>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/ui/MessageBoxDlg.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

// Both are impulse numbers of mode requests, as CinematicModeAction and OnModeAction receive them.
constexpr int32_t kModeCinematic = 1;
constexpr int32_t kModeGame = 3;
// The first data word of the exit fade's own mode request.
constexpr int32_t kExitFadeRequest = 1;
// Bits of cinematicFlags, tested separately, so a value of 3 asks for both the fade in and the
// automatic exit.
constexpr int32_t kFlagFadeIn = 1;
constexpr int32_t kFlagAutoExit = 2;
constexpr int32_t kMusicEvent = 3;
constexpr int32_t kBoxButtons = 9;
constexpr int32_t kBoxCommand = 65636;
constexpr int32_t kBoxTextWidth = 800;
constexpr int32_t kLocalGame = 0;
// CreateBoxDlg sends these ids to the win and loss window, whatever the cinematic stage.
constexpr int32_t kWinLossIds[] = {9900, 9901, 9902, 9907, 9908, 9920, 9921};

CClientPacket CinematicCommand(uint8_t command, int32_t cinematicId) {
  CClientPacket packet;
  packet.hdr.ObjID = cinematicId;
  packet.hdr.Command = command;
  return packet;
}

}  // namespace

MessageBoxEntry::MessageBoxEntry(int32_t id, std::unique_ptr<ImageMessageDlg> dlg)
    : messageId(id), dialog(std::move(dlg)) {}
// Defaulted in this file, where ImageMessageDlg is a complete type, as destroying the owned dialog
// requires.
MessageBoxEntry::~MessageBoxEntry() = default;
MessageBoxEntry::MessageBoxEntry(MessageBoxEntry&&) noexcept = default;
MessageBoxEntry& MessageBoxEntry::operator=(MessageBoxEntry&&) noexcept = default;

// Milliseconds for timing the fades. A clock set in m_realClock takes precedence over the kernel
// timer, and without either the result is 0.
uint32_t CVokaris::RealNow() const {
  if (m_realClock) return m_realClock();
  Timer* timer = g_Kernel->GetTimer();
  return timer ? timer->GetFrameRealTime() : 0;
}

// Returns true when the request is fully dealt with here. During a cinematic, a mode request first
// starts the exit fade; repeats are swallowed so they do not restart its timer. When the fade
// ends, StepCinematicFade sends the request again with data[0] = 1, which finishes the exit and
// returns false. GameMode is not changed on that path here.
bool CVokaris::CinematicModeAction(int32_t impulse, const int32_t data[2]) {
  if (impulse == kModeCinematic) {
    StartCinematic();
    return true;
  }
  const int32_t stage = m_state.cinematicStage;
  if (GameMode != GS_CINEMATIC || stage == CIN_IDLE) return false;
  if (data[0] == kExitFadeRequest) {
    FinishCinematicExit();
    return false;
  }
  if (stage != CIN_EXIT_FADE && stage != CIN_EXIT_CLEAR) BeginCinematicExit();
  return true;
}

// Open message boxes come first: the start is put off until UpdateCinematic finds them gone. If
// the previous cinematic is waiting at its end, play resumes at once without a new entry.
int CVokaris::StartCinematic() {
  if (!m_cinema.messageBoxes.empty()) {
    m_state.cinematicStage = CIN_WAIT_BOXES;
    return 1;
  }
  if (m_state.cinematicStage == CIN_WAIT_END) {
    m_state.cinematicStage = CIN_PLAYING;
    m_windows->HideFade();
    return 1;
  }
  EnterCinematicMode();
  // With the fade-in bit, StepCinematicFade calls InitCinematic once the screen fade has run;
  // without it, setup happens immediately.
  if (!(m_state.cinematicFlags & kFlagFadeIn)) InitCinematic();
  return 1;
}

bool CVokaris::EnterCinematicMode() {
  bool ok = true;
  if (!m_cinema.messageBoxes.empty()) {
    m_cinema.messageBoxes.clear();
    VOK_LOG(LOG_INFO, "Not all boxes have played before enter into cinematic mode");
    ok = false;
  }
  ResetImpulses();
  SetCapture(this);
  m_showCursor = 0;
  m_state.selecting = false;
  m_windows->StopDirection();
  // Stored signed but cast back to unsigned when elapsed time is computed, so the bits survive.
  m_state.cinematicStageStart = static_cast<int32_t>(RealNow());
  GameMode = GS_CINEMATIC;
  m_state.cinematicStage = CIN_ENTER_FADE;
  m_state.cinematicCameraRun = false;
  m_windows->ShowFade();
  m_state.interfaceHidden = false;
  if (!ok) VOK_LOG(LOG_INFO, "Cinematic mode starts to init with errors");
  return ok;
}

// Swaps the game windows for the cinema panel behind the fade, then restarts the stage clock for
// the clearing fade. A failing window call is logged but does not stop the entry.
bool CVokaris::InitCinematic() {
  bool ok = m_windows->HideGameWindows();
  m_windows->ResetGameMenu();
  CloseAllModals();
  // Makes the next fade step raise the overlay once, after the panel has been shown.
  m_cinema.raiseOverlay = true;
  m_CameraPacketFlag = 0;
  if (!m_windows->ShowCinemaPanel()) ok = false;
  m_state.cinematicStageStart = static_cast<int32_t>(RealNow());
  m_state.cinematicStage = CIN_ENTER_CLEAR;
  m_state.cinematicCameraRun = true;
  if (!ok) VOK_LOG(LOG_INFO, "Cinematic mode is inited with errors");
  return ok;
}

// Returns 0 only when idle. The path advances before the end test, so EndOfPlaying sees this
// frame's elapsed time, and it is reached only once the box queue is empty.
int CVokaris::UpdateCinematic(float dt) {
  const int32_t stage = m_state.cinematicStage;
  if (stage == CIN_IDLE) return 0;
  if (stage == CIN_WAIT_BOXES) {
    if (m_cinema.messageBoxes.empty()) EnterCinematicMode();
    return 1;
  }
  if (m_state.cinematicCameraRun) m_cinematic.Update(g_viewCamera, dt);
  if (stage == CIN_PLAYING) {
    if (m_cinema.cinemaBoxes.empty()) EndOfPlaying();
    return 1;
  }
  if (stage != CIN_WAIT_END) StepCinematicFade();
  return 1;
}

void CVokaris::EndOfPlaying() {
  const bool playing = m_cinematic.IsPlaying();
  const bool showsBox = m_windows->CinemaPanelShowsBox();
  if (m_state.cinematicFlags & kFlagAutoExit) {
    // The automatic exit starts early enough for the fade to cover the tail. With a period of 2
    // seconds, 1.5 left on the path and 1 on the box, the larger value 1.5 is within 2 and the
    // exit begins. A finished path counts as -1 and an absent box as 0.
    const double pathLeft = playing ? m_cinematic.GetPlayTime() - m_cinematic.GetElapsed() : -1.0;
    const double boxLeft = showsBox ? m_windows->CinemaBoxTimeLeft() : 0.0;
    if (std::max(pathLeft, boxLeft) <= m_config.cinematicFadePeriod.GetFloat()) BeginCinematicExit();
    return;
  }
  if (playing || showsBox) return;
  // Without the automatic exit, the end is reported once, because the stage then moves to
  // CIN_WAIT_END, where only StartCinematic or a mode request carries on.
  PostCommand(CinematicCommand(CNT_CMD_END_CINEMATIC, m_cinematic.GetId()));
  m_state.cinematicStage = CIN_WAIT_END;
}

int CVokaris::StepCinematicFade() {
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms. The
  // period is set in seconds, hence the factor of 1000.
  const uint32_t elapsed = RealNow() - static_cast<uint32_t>(m_state.cinematicStageStart);
  const float period = m_config.cinematicFadePeriod.GetFloat() * 1000.0f;
  if (static_cast<float>(elapsed) < period) {
    if (m_cinema.raiseOverlay) m_windows->RaiseFade();
    m_cinema.raiseOverlay = false;
    return 1;
  }
  switch (m_state.cinematicStage) {
    case CIN_ENTER_FADE: InitCinematic(); break;
    case CIN_ENTER_CLEAR:
      m_state.cinematicStage = CIN_PLAYING;
      m_windows->HideFade();
      break;
    case CIN_EXIT_FADE: {
      // Leaving goes through the ordinary mode action, and this first word tells
      // CinematicModeAction that the fade is over.
      const int32_t data[2] = {kExitFadeRequest, 0};
      OnModeAction(kModeGame, 1, data);
      break;
    }
    case CIN_EXIT_CLEAR:
      m_state.cinematicStage = CIN_IDLE;
      m_windows->HideFade();
      m_showCursor = 1;
      break;
    default: break;
  }
  return 1;
}

// Moving to CIN_EXIT_FADE also makes CreateBoxDlg open ordinary dialogs again instead of queueing
// for the cinematic.
bool CVokaris::BeginCinematicExit() {
  bool ok = true;
  if (!m_cinema.cinemaBoxes.empty()) {
    VOK_LOG(LOG_INFO, "Messages unplayed have remained after cinematic mode");
    ok = false;
    m_cinema.cinemaBoxes.clear();
  }
  m_state.cinematicStageStart = static_cast<int32_t>(RealNow());
  m_state.cinematicStage = CIN_EXIT_FADE;
  m_windows->ShowFade();
  if (!ok) VOK_LOG(LOG_INFO, "Cinematic mode starts to exit with errors");
  return ok;
}

void CVokaris::RestoreAfterCinematic() {
  g_Kernel->GetEngineCfg().m_FogOfWar.SetValue("1");
  m_state.fogFrame = 0;
  // Moving the packet out empties the member, so a held camera packet is sent at most once;
  // without a net manager it is dropped.
  if (std::unique_ptr<CClientPacket> camera = std::move(m_cinema.pendingCamera)) {
    if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &camera->hdr, -1);
  }
  // Music restarts only if it is enabled, the state is still kMusicEvent and a track was saved,
  // with -1 meaning none.
  if (vokSoundManager && g_Kernel->GetEngineCfg().m_musEnable.GetInt() != 0 && m_state.musicState == kMusicEvent &&
      m_cinema.savedMusicTrack != -1) {
    m_state.musicHandle = static_cast<uint32_t>(vokSoundManager->PlayMusic(m_cinema.savedMusicTrack, false, 1));
  }
}

bool CVokaris::FinishCinematicExit() {
  m_cinematic.Stop();
  bool ok = m_windows->HideCinemaPanel();
  // The call stands left of && so that the game windows are shown even if hiding the panel failed.
  ok = m_windows->ShowGameWindows() && ok;
  m_state.cinematicStageStart = static_cast<int32_t>(RealNow());
  m_state.cinematicStage = CIN_EXIT_CLEAR;
  m_state.cinematicCameraRun = false;
  RestoreAfterCinematic();
  // The automatic exit reports its end here, since EndOfPlaying posts nothing in that case.
  if (m_state.cinematicFlags & kFlagAutoExit) {
    PostCommand(CinematicCommand(CNT_CMD_END_CINEMATIC, m_cinematic.GetId()));
  }
  if (!ok) VOK_LOG(LOG_INFO, "Cinematic mode exited with errors");
  return ok;
}

// Goes straight to idle without the exit fades and posts no end command. Fade, cursor and flags
// are reset by hand because the stages that normally do so are skipped.
bool CVokaris::AbortCinematic() {
  if (m_state.cinematicStage == CIN_IDLE) return true;
  m_cinematic.Stop();
  bool ok = m_windows->HideCinemaPanel();
  m_windows->HideFade();
  ok = m_windows->ShowGameWindows() && ok;
  m_showCursor = 1;
  m_state.cinematicCameraRun = false;
  RestoreAfterCinematic();
  m_state.cinematicFlags = 0;
  m_state.cinematicStage = CIN_IDLE;
  return ok;
}

// Acts on release, not on press. It empties the queue before stopping the current box, and leaves
// the stage alone: the command only tells the server.
int CVokaris::OnSkipCinematicAction(int32_t, char state, const int32_t*) {
  if (state) return 1;
  m_cinema.cinemaBoxes.clear();
  m_windows->StopCinemaBox();
  PostCommand(CinematicCommand(CNT_CMD_SKIP_CINEMATIC, m_cinematic.GetId()));
  return 1;
}

bool CVokaris::CreateBoxDlg(int32_t messageId) {
  if (std::find(std::begin(kWinLossIds), std::end(kWinLossIds), messageId) != std::end(kWinLossIds)) {
    VOK_LOGF(LOG_INFO, "WL CreateBoxDlg() ... m_wndWinLossDlg->SetUp, id==%d", messageId);
    m_windows->SetUpWinLoss(messageId);
    return true;
  }
  const int32_t stage = m_state.cinematicStage;
  // CIN_WAIT_BOXES counts as cinematic too, so a message arriving while the start is held back is
  // queued for the cinematic and does not prolong the wait.
  if (stage != CIN_EXIT_FADE && stage != CIN_EXIT_CLEAR && stage != CIN_IDLE) {
    m_cinema.cinemaBoxes.push_back(messageId);
    return true;
  }
  const DialogString* found = m_dialogStrings.Find(messageId);
  // An unknown id still opens a dialog, built from an empty record.
  const DialogString record = found ? *found : DialogString{};
  auto dialog = std::make_unique<ImageMessageDlg>();
  if (!dialog->Create(GetString(CStr("GameDialogCaption")), record.text, record.image, record.sound, CRect(),
                      kBoxButtons, kBoxCommand, kBoxTextWidth)) {
    return false;
  }
  m_cinema.messageBoxes.emplace_back(messageId, std::move(dialog));
  return true;
}

// Only a local game is paused, and only when forced, but input is reset in every case.
void CVokaris::PauseForDialog(bool force) {
  if (m_state.netMode == kLocalGame && force) PauseGame();
  ResetInputState();
}

void CVokaris::ResumeAfterDialog() {
  if (m_state.netMode == kLocalGame) ResumeGame();
}

void CVokaris::ResetInputState() {
  ResetImpulses();
  // A key released while the dialog has the input might otherwise still count as held afterwards.
  m_bindings.ForgetHeldKeys();
  m_windows->StopDirection();
  ResetMotion();
  m_state.selecting = false;
}
