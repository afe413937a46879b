// The engine's handling of the events taken from the ring, and one frame of the game.

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/IInput.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/vokApplication.h"
#include "engine/video/VideoPlayer.h"
#include "platform/window/Desktop.h"
#include "platform/window/MessagePump.h"

namespace {

// The key left of 1 opens and closes the console.
constexpr uint32_t kScanConsoleKey = 0x29;

uint32_t ScanCode(const AppEvent& event) { return static_cast<uint32_t>(event.data0) >> 24; }

bool IsKeyEvent(int32_t type) { return type == AE_KEYDOWN || type == AE_KEYUP; }

vokConsole* Console() { return g_Kernel->GetEngineCfg().m_console; }

}  // namespace

int vokApplication::OnEvent(const AppEvent& event) {
  const bool videoPlays = m_videoPlayer && m_videoPlayer->IsPlaying();
  switch (event.type) {
    case AE_QUIT:
      // The window's close ends the loop as a click on its close button does.
      if (m_window && GetMainWindow() == m_window.get()) {
        wnd::PostMessage(wnd::Message{wnd::WindowId(*m_window), wnd::MSG_CLOSE, 0});
      } else {
        wnd::PostQuitMessage(0);
      }
      return 1;
    case AE_ACTIVATE:
      OnActivate(event.data0 != 0);
      return 1;
    case AE_KEYDOWN:
      if (videoPlays || m_waitingForKey) {
        m_lastKeyTime = g_Kernel->GetTimer()->GetRealTime();
        return 1;
      }
      if (ScanCode(event) == kScanConsoleKey) return OnConsoleKey();
      break;
    case AE_KEYUP:
      if (videoPlays) m_videoPlayer->Stop();
      if (m_waitingForKey) return EndWaitForKey();
      if (videoPlays) return 1;
      break;
    case AE_LBUTTON:
    case AE_RBUTTON:
    case AE_MBUTTON: {
      const bool stopped = videoPlays && (event.data1 & 0xFFFF) != 0;
      if (stopped) m_videoPlayer->Stop();
      if (m_waitingForKey) return EndWaitForKey();
      if (stopped) return 1;
      break;
    }
    default:
      break;
  }
  return DefaultEventHandling(event);
}

void vokApplication::OnActivate(bool active) {
  m_active = active ? 1 : 0;
  if (m_input) m_input->SetAcquire(m_active);
  if (m_renderer) m_renderer->SetActiveState(m_active);
  g_Kernel->GetTimer()->ResetFrame(m_active);
  wnd::ShowSystemCursor(false);
}

// Opens the console only when the command line allowed it; closing it always works.
int vokApplication::OnConsoleKey() {
  vokConsole* console = Console();
  if (!console) return 1;
  const int32_t state = console->GetState();
  if (state == vokConsole::STATE_NONE || state == vokConsole::STATE_CLOSED) {
    if (m_consoleAllowed) SetEventHandler(console);
  } else {
    SetEventHandler(this);
  }
  return 1;
}

int vokApplication::EndWaitForKey() {
  m_lastKeyTime = g_Kernel->GetTimer()->GetRealTime();
  g_Kernel->GetTimer()->ResetFrame(1);
  m_waitingForKey = 0;
  return 1;
}

int vokApplication::DefaultEventHandling(const AppEvent& event) {
  EventSink* self = this;
  if (IsKeyEvent(event.type) && m_eventHandler && m_eventHandler != self) {
    if (const int result = m_eventHandler->OnEvent(event)) return result;
  }
  vokConsole* console = Console();
  if (event.type == AE_WHEEL && console && m_eventHandler == static_cast<EventSink*>(console)) {
    if (const int result = console->OnEvent(event)) return result;
  }
  return WndStation::HandleEvent(event);
}

int vokApplication::Frame() {
  if (m_videoPlayer && m_videoPlayer->IsPlaying()) {
    m_videoFrameShown = 1;
    return 1;
  }
  m_videoFrameShown = 0;
  if (m_waitingForKey) return 1;
  g_Kernel->GetTimer()->NewFrame();
  if (m_renderer) m_renderer->StatsNewFrame();
  FrameMove();
  if (m_videoPlayer && m_videoPlayer->IsPlaying()) {
    m_videoFrameShown = 1;
    return 1;
  }
  if (m_waitingForKey || !m_renderEnabled || !m_renderer) return 1;
  const int state = m_renderer->CanRender();
  if (state == 0) return 1;
  if (m_renderer->BeginScene()) {
    const unsigned clear = m_renderer->IsStencilingPossible() ? rend::CLEAR_ZBUFFER | rend::CLEAR_STENCIL
                                                              : rend::CLEAR_ZBUFFER;
    m_renderer->ClearViewport(static_cast<rend::ClearFlags>(clear), 0xFFFFFFFFu);
    Profiler* profiler = FindProfiler(m_renderProfiler);
    if (profiler) profiler->Start();
    Render(state == 2 || m_fullRedraw != 0);
    m_fullRedraw = 0;
    if (profiler) profiler->Stop();
    m_renderer->EndScene();
  }
  m_renderer->PresentScene();
  return 1;
}
