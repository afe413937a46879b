// The engine's handling of the events taken from the ring: quitting, activation, display
// modes, the screenshot key, Alt+Enter, the keyboard-layout switch, the console key, skipping
// a video and ending a wait for a key. What is left goes to the current event handler and the
// window station.

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/IInput.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/GameServices.h"
#include "engine/app/vokApplication.h"
#include "engine/video/VideoPlayer.h"
#include "platform/window/Desktop.h"
#include "platform/window/MessagePump.h"

namespace {

// The key left of 1 opens and closes the console.
constexpr uint32_t kScanConsoleKey = 0x29;
constexpr uint32_t kKeyF12 = 20;
constexpr uint32_t kKeyEnter = 4;
constexpr uint32_t kLeftCtrl = 0x8000;
constexpr uint32_t kLeftShift = 0x2000;
constexpr uint32_t kLeftAlt = 0x800;

uint32_t ScanCode(const AppEvent& event) { return static_cast<uint32_t>(event.data0) >> 24; }

// The key code with its modifier flags.
uint32_t KeyWithModifiers(const AppEvent& event) { return static_cast<uint32_t>(event.data0) & 0xFFFF; }

bool IsKeyEvent(int32_t type) { return type == AE_KEYDOWN || type == AE_KEYUP; }

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

vokConsole* Console() { return Cfg().m_console; }

}  // namespace

int vokApplication::OnEvent(const AppEvent& event) {
  switch (event.type) {
    case AE_QUIT:
      OnQuit();
      return 1;
    case AE_ACTIVATE:
      SetAppActive(event.data0 != 0);
      return 1;
    case AE_SETMODE:
      SwitchDisplayMode(GetMainWindow(), event.data0, event.data1, event.data2);
      return 1;
    case AE_MODECHANGED:
      OnModeChanged();
      break;
    case AE_KEYDOWN:
      if (OnKeyDown(event)) return 1;
      break;
    case AE_KEYUP:
      if (OnKeyUp(event)) return 1;
      break;
    case AE_LBUTTON:
    case AE_RBUTTON:
    case AE_MBUTTON:
      if (OnButton(event)) return 1;
      break;
    default:
      break;
  }
  return DefaultEventHandling(event);
}

// The window's close ends the loop as a click on its close button does. Unless the game keeps
// the live detail settings, the remembered ones go back into the configuration first, so that
// the shutdown saves them.
void vokApplication::OnQuit() {
  if (GameStartQuit* server = GetGameServer()) server->SendQuitGame();
  if (!m_keepLiveSettings) m_settings.Save();
  if (m_window && GetMainWindow() == m_window.get()) {
    wnd::PostMessage(wnd::Message{wnd::WindowId(*m_window), wnd::MSG_CLOSE, 0});
  } else {
    wnd::PostQuitMessage(0);
  }
}

// The process priority stays as it is: an unprivileged process on this system may lower its
// priority but never raise it back, so an inactive program would stay slow for good.
void vokApplication::SetAppActive(bool active) {
  m_active = active ? 1 : 0;
  if (m_input) m_input->SetAcquire(m_active);
  if (m_renderer) m_renderer->SetActiveState(m_active);
  g_Kernel->GetTimer()->ResetFrame(m_active);
  wnd::ShowSystemCursor(false);
}

void vokApplication::OnModeChanged() {
  if (vokConsole* console = Console(); console && m_renderer) {
    const rend::Viewport viewport = m_renderer->GetViewport();
    console->Resize(static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height));
  }
  m_fullRedraw = 1;
}

// Nonzero when the press was taken here.
int vokApplication::OnKeyDown(const AppEvent& event) {
  const uint32_t code = KeyWithModifiers(event);
  bool handled = false;
  if ((code & 0xFF) == kKeyF12) {
    m_screenshotRequest = 1;
    handled = true;
  } else if ((m_videoPlayer && m_videoPlayer->IsPlaying()) || m_waitingForKey) {
    m_lastKeyTime = g_Kernel->GetTimer()->GetRealTime();
    handled = true;
  }
  if (code == (kLeftAlt | kKeyEnter)) {
    if (!m_altEnterLatch) {
      m_altEnterLatch = true;
      ToggleFullScreen();
    }
    handled = true;
  }
  if ((code & kLeftCtrl) && (code & kLeftShift)) {
    if (!m_layoutLatch) {
      m_layoutLatch = true;
      if (m_input) m_input->ToggleKeyTables();
    }
    return 1;
  }
  if (handled) return 1;
  if (ScanCode(event) == kScanConsoleKey) return OnConsoleKey();
  return 0;
}

// The same mode with the other window state, as if typed on the console.
void vokApplication::ToggleFullScreen() {
  vokConsole* console = Console();
  if (!console) return;
  const int32_t fullScreen = Cfg().m_vidFullScreen.GetInt() == 0 ? 1 : 0;
  console->ExecuteLine(CStr::format_("/videomode %d %d %d", Cfg().m_vidWidth.GetInt(), Cfg().m_vidHeight.GetInt(),
                                     fullScreen));
}

// Nonzero when the release was taken here. Releasing Alt or Enter re-arms Alt+Enter;
// releasing either Ctrl or Shift re-arms the layout switch.
int vokApplication::OnKeyUp(const AppEvent& event) {
  const uint32_t code = KeyWithModifiers(event);
  bool handled = false;
  if (m_videoPlayer && m_videoPlayer->IsPlaying()) {
    m_videoPlayer->Stop();
    handled = true;
  }
  if (m_waitingForKey) {
    EndWaitForKey();
    handled = true;
  }
  if (m_altEnterLatch && (code == kKeyEnter || code == kLeftAlt || code == (kLeftAlt | kKeyEnter))) {
    m_altEnterLatch = false;
    handled = true;
  }
  if (m_layoutLatch && (code & (kLeftCtrl | kLeftShift))) {
    m_layoutLatch = false;
    return 1;
  }
  return handled ? 1 : 0;
}

// A button that goes down stops a playing video; any change of a button ends a wait.
int vokApplication::OnButton(const AppEvent& event) {
  bool handled = false;
  if ((event.data1 & 0xFFFF) != 0 && m_videoPlayer && m_videoPlayer->IsPlaying()) {
    m_videoPlayer->Stop();
    handled = true;
  }
  if (m_waitingForKey) return EndWaitForKey();
  return handled ? 1 : 0;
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
