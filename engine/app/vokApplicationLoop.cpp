// The main loop, the input poll that fills the event ring, and the main window's procedure.

#include "core/IInput.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/app/InputReplay.h"
#include "engine/app/vokApplication.h"
#include "platform/window/MessagePump.h"

namespace {

// While the program is inactive no frame runs; the loop sleeps this long at most between
// passes instead of spinning.
constexpr uint32_t kIdleWaitMs = 10;

AppEvent MakeEvent(double time, int32_t type, int32_t data0) { return AppEvent{time, type, data0, 0, 0, 0, 0}; }

}  // namespace

int vokApplication::Run() {
  if (m_modalLoopEnd) return 1;
  if (m_inputReplay) m_inputReplay->Start(*g_Kernel->GetTimer());
  for (;;) {
    wnd::Message message;
    while (wnd::PeekMessage(message)) {
      // Once seen, the quit ends every loop, nested ones included.
      if (message.type == wnd::MSG_QUIT) {
        m_quit = true;
        return 1;
      }
      wnd::DispatchMessage(message);
    }
    if (m_quit) return 1;
    PollInput();
    m_profilers.BeginFrame();
    if (m_active) ResetMotion();
    DispatchEvents();
    if (m_active) {
      Profiler* profiler = FindProfiler(m_oneFrameProfiler);
      if (profiler) profiler->Start();
      Frame();
      if (profiler) profiler->Stop();
    }
    m_profilers.EndFrame();
    if (m_modalLoopEnd) return 1;
    if (!m_active) wnd::WaitMessage(kIdleWaitMs);
  }
}

// Events appended while dispatching are dispatched in the same pass.
void vokApplication::DispatchEvents() {
  AppEvent event;
  while (!m_modalLoopEnd && m_events.Pop(event)) OnEvent(event);
}

Profiler* vokApplication::FindProfiler(uint32_t id) {
  return id == ProfilerStack::kNoProfiler ? nullptr : m_profilers.Get(id);
}

void vokApplication::RunModal() {
  m_modalLoopEnd = 0;
  Run();
  m_modalLoopEnd = 0;
}

void vokApplication::EndModalLoop() { m_modalLoopEnd = 1; }

void vokApplication::PostEvent(int32_t type, int32_t data0, int32_t data1, int32_t data2, int32_t data3) {
  m_events.Push(AppEvent{Now(), type, data0, data1, data2, data3, 0});
}

void vokApplication::PushEvent(const AppEvent& event) { m_events.Push(event); }

// The handler-change events carry no handler: a pointer does not fit a data word, and no
// handler needs to know the other one.
void vokApplication::SetEventHandler(EventSink* handler) {
  if (m_eventHandler) m_eventHandler->OnEvent(MakeEvent(0.0, AE_HANDLER_OFF, 0));
  m_eventHandler = handler;
  if (handler) handler->OnEvent(MakeEvent(0.0, AE_HANDLER_ON, 0));
}

int vokApplication::WaitForKeyPress() {
  if (m_waitingForKey) return 0;
  m_waitingForKey = 1;
  m_events.Clear();
  return m_input ? m_input->FlushEvents() : 0;
}

void vokApplication::PollInput() {
  if (!m_input) return;
  m_inputPoll.Poll(*m_input, m_events, m_renderer ? m_renderer->GetViewport() : rend::Viewport{}, Now());
}

int64_t vokApplication::WindowProc(wnd::Window& window, const wnd::Message& message) {
  switch (message.type) {
    case wnd::MSG_DESTROY:
      wnd::PostQuitMessage(0);
      return 0;
    case wnd::MSG_CLOSE:
      wnd::DestroyWindow(window);
      return 0;
    case wnd::MSG_ACTIVATEAPP:
      if (vokApplication* app = GetApplication()) {
        app->OnEvent(MakeEvent(app->Now(), AE_ACTIVATE, message.wParam != 0 ? 1 : 0));
      }
      return 0;
    default:
      return wnd::DefWindowProc(window, message);
  }
}
