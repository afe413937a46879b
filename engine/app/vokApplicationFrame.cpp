// One frame of the game, the start of a network game, the switch between display modes and
// the screen helpers around them.

#include <cmath>

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/app/Codepage.h"
#include "engine/app/GameServices.h"
#include "engine/app/InputReplay.h"
#include "engine/app/vokApplication.h"
#include "engine/video/VideoPlayer.h"
#include "platform/window/MessagePump.h"
#include "platform/window/Window.h"

namespace {

// A fallback may itself fall back once; deeper than that the switch gives up at once.
constexpr int32_t kMaxModeSwitchDepth = 2;
// While the device is lost nothing is drawn; the loop waits this long per frame instead of
// spinning until the device comes back.
constexpr uint32_t kLostDeviceWaitMs = 10;
constexpr uint32_t kDepthClearValue = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kStatsColour = 0xFFFFFFFFu;
constexpr float kStatsX = 0.5f;
constexpr float kStatsTop = 30.0f;
constexpr float kStatsLineStep = 15.0f;
constexpr float kStatsFontSize = 11.0f;
constexpr int32_t kStatsFontFlags = 1;
// The UI string of the network start's prompt to press a key.
const char* const kPressKeyString = "PressKey";

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

vokConsole* Console() { return Cfg().m_console; }

}  // namespace

int vokApplication::Frame() {
  if (ShowVideoFrame()) return 1;
  m_videoFrameShown = 0;
  RunNetworkStart();
  if (m_waitingForKey && m_inputReplay) m_inputReplay->WaitStep(*g_Kernel->GetTimer());
  if (m_waitingForKey || m_waitingForNetStart) return 1;
  StartLocalGame();
  g_Kernel->GetTimer()->NewFrame();
  if (m_inputReplay) m_inputReplay->FrameStep(*g_Kernel->GetTimer());
  if (m_renderer) m_renderer->StatsNewFrame();
  FrameMove();
  if (ShowVideoFrame()) return 1;
  if (m_waitingForKey || !m_renderEnabled || !m_renderer) return 1;
  DrawFrame();
  UpdateStatusLine();
  return 1;
}

// While a video plays the frame draws it and nothing else.
bool vokApplication::ShowVideoFrame() {
  if (!m_videoPlayer || !m_videoPlayer->IsPlaying()) return false;
  m_videoFrameShown = 1;
  m_videoPlayer->Render();
  return true;
}

// Once per frame: asks the network manager whether every peer is ready, and when the start
// is settled either lets the client draw or shows the server the key prompt.
void vokApplication::RunNetworkStart() {
  NetStartSync* net = GetNetManager();
  if (!net || net->GetMode() == NetStartSync::MODE_LOCAL) m_waitingForNetStart = 0;
  if (!net || m_gameStarted || !m_waitingForNetStart || !net->IsStartRequested()) return;
  if (!net->IsWaitingForPeers()) {
    FinishNetworkStart(*net);
    return;
  }
  if (net->CheckAllStarted()) FinishNetworkStart(*net);
  if (net->FindBrokenPeer() >= 0) {
    m_renderEnabled = 1;
    m_waitingForKey = 0;
    m_waitingForNetStart = 0;
  }
}

// The client draws at once; every other side shows the loading screen with its key prompt and
// waits for a key before the game runs.
void vokApplication::FinishNetworkStart(NetStartSync& net) {
  if (net.GetMode() == NetStartSync::MODE_CLIENT) {
    m_renderEnabled = 1;
    m_waitingForKey = 0;
  } else {
    DrawLoadingScreen(0, GetString(CStr(kPressKeyString)).c_str());
    if (!m_waitingForKey) WaitForKeyPress();
  }
  m_waitingForNetStart = 0;
}

void vokApplication::StartLocalGame() {
  NetStartSync* net = GetNetManager();
  GameStartQuit* server = GetGameServer();
  if (m_gameStarted || !net || net->GetMode() == NetStartSync::MODE_CLIENT || !server) return;
  server->StartGame();
  m_gameStarted = 1;
}

// A lost device draws and presents nothing; the frame after it is back redraws in full,
// since everything the device held is gone. A requested screenshot waits for that frame.
void vokApplication::DrawFrame() {
  const int state = m_renderer->CanRender();
  if (state == 0) {
    m_fullRedraw = 1;
    wnd::WaitMessage(kLostDeviceWaitMs);
    return;
  }
  if (m_renderer->BeginScene()) {
    DrawScene(state == 2);
    m_renderer->EndScene();
  }
  if (m_screenshotRequest) TakeScreenshot();
  m_renderer->PresentScene();
}

// The colour target is not cleared: the game's view covers the screen.
void vokApplication::DrawScene(bool modeWasSetAgain) {
  const unsigned clear =
      m_renderer->IsStencilingPossible() ? rend::CLEAR_ZBUFFER | rend::CLEAR_STENCIL : rend::CLEAR_ZBUFFER;
  m_renderer->ClearViewport(static_cast<rend::ClearFlags>(clear), kDepthClearValue);
  Profiler* profiler = FindProfiler(m_renderProfiler);
  if (profiler) profiler->Start();
  Render(modeWasSetAgain || m_fullRedraw != 0);
  m_fullRedraw = 0;
  if (profiler) profiler->Stop();
  DrawAll();
  if (m_showStats) DrawStats();
  if (vokConsole* console = Console()) console->Draw();
}

// One line per profiler: its name and average milliseconds per frame.
void vokApplication::DrawStats() {
  SelectGdiFont(CStr("Lucida Console"), kStatsFontSize, kStatsFontFlags, 0);
  for (uint32_t i = 0; i < m_profilers.m_numProfilers; ++i) {
    const Profiler* profiler = m_profilers.m_profilers[i];
    const CStr line = CStr::format_("%s: %.04f", profiler->m_name.c_str(), profiler->m_average);
    CStrW text;
    text.FromCStr(line, GetEngineCodepage());
    DrawText(kStatsX, kStatsTop + kStatsLineStep * static_cast<float>(i), kStatsColour, text, 0, -1);
  }
}

void vokApplication::TakeScreenshot() {
  m_renderer->ScreenShot(nullptr, -1, -1);
  m_screenshotRequest = 0;
  if (vokConsole* console = Console()) console->Print(CStr("Screenshot saved\n"));
  VOK_LOG(LOG_INFO, "Screen shot");
}

void vokApplication::UpdateStatusLine() {
  const Timer* timer = g_Kernel->GetTimer();
  const rend::Viewport viewport = m_renderer->GetViewport();
  const char* format = m_renderer->GetCurBppStr(nullptr);
  m_statusLine = CStr::format_("%.3f fps (%dx%dx%s)", static_cast<double>(timer->m_fps * timer->m_speed),
                               static_cast<int>(viewport.Width), static_cast<int>(viewport.Height),
                               format ? format : "");
}

int vokApplication::SwitchDisplayMode(wnd::Window* window, int32_t width, int32_t height, int32_t fullScreen) {
  if (m_modeSwitchDepth >= kMaxModeSwitchDepth) return 0;
  EngineCfg& cfg = Cfg();
  if (width == cfg.m_vidWidth.GetInt() && height == cfg.m_vidHeight.GetInt() &&
      fullScreen == cfg.m_vidFullScreen.GetInt()) {
    return 1;
  }
  ++m_modeSwitchDepth;
  const int32_t previousWidth = cfg.m_vidWidth.GetInt();
  const int32_t previousHeight = cfg.m_vidHeight.GetInt();
  const int32_t previousFullScreen = cfg.m_vidFullScreen.GetInt();
  cfg.m_vidFullScreen.SetInt(fullScreen);
  cfg.m_vidWidth.SetInt(width);
  cfg.m_vidHeight.SetInt(height);
  int result = 1;
  if (!m_renderer || !m_renderer->SwitchDisplayModes(window, width, height, fullScreen)) {
    VOK_LOG(LOG_INFO, "trying to fallback to previous mode");
    if (!SwitchDisplayMode(GetMainWindow(), previousWidth, previousHeight, previousFullScreen)) {
      VOK_LOG(LOG_INFO, "ERROR! vokApplication::SwitchDisplayMode() failed to recover");
      PostEvent(AE_QUIT, 0, 0, 0, 0);
      result = 0;
    }
  }
  --m_modeSwitchDepth;
  PlaceWindowForMode();
  OnEvent(AppEvent{Now(), AE_MODECHANGED, 0, 0, 0, 0, 0});
  return result;
}

// Full screen is the device's business; a window gets the mode's size back at the corner.
void vokApplication::PlaceWindowForMode() {
  wnd::Window* window = GetMainWindow();
  if (!window || Cfg().m_vidFullScreen.GetInt() != 0) return;
  const int32_t width = Cfg().m_vidWidth.GetInt();
  const int32_t height = Cfg().m_vidHeight.GetInt();
  window->SetSize(width, height);
  wnd::ShowWindowAt(*window, wnd::WindowRect{0, 0, width, height});
}

int vokApplication::ClearScreen() {
  if (!GetMainWindow() || !m_renderer) return 0;
  const bool inScene = m_renderer->InScene() != 0;
  const bool began = !inScene && m_renderer->BeginScene() != 0;
  if (inScene || began) {
    m_renderer->ClearViewport(static_cast<rend::ClearFlags>(rend::CLEAR_TARGET | rend::CLEAR_ZBUFFER), kOpaqueBlack);
    if (began) m_renderer->EndScene();
  }
  return m_renderer->PresentScene();
}

// Both points are relative to the eye, as Project expects.
float vokApplication::WorldToScreen(const CVector& point, float size) {
  if (!m_renderer) return 0.0f;
  const CVector eye = m_renderer->MatGetOrgInv();
  const float distance = (point - eye).length();
  CVector x;
  CVector y;
  CVector z;
  m_renderer->MatGetBasis(x, y, z);
  const CVector a = m_renderer->Project(z * distance);
  const CVector b = m_renderer->Project(z * distance + x * size);
  return std::fabs(b.x - a.x);
}
