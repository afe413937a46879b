/*
 * Turns SDL events into queued messages and calls a window's procedure for each one dispatched.
 * The program's loop pulls with PeekMessage, which prefers posted messages to new SDL events,
 * passes the result to DispatchMessage, and can sleep in WaitMessage. Keyboard and mouse events
 * skip the queue and change the global input device directly. The queue, the window list and the
 * mouse mode have no lock and belong to one thread; the signal handler touches only its flag.
 */
#include "platform/window/MessagePump.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <csignal>
#include <deque>
#include <vector>

#include "platform/input/InputDevice.h"
#include "platform/input/ScanCodes.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

namespace wnd {

namespace {

// The window is not owned: it must be detached before it is deleted, or a later dispatch would use
// a dangling pointer.
struct Attached {
  uint32_t id;
  Window* window;
  WindowProc proc;
};

std::vector<Attached> g_windows;
std::deque<Message> g_posted;
// The mode last asked of SDL, so that it is called only on a change.
bool g_relativeMouse = false;
// Set by SIGINT or SIGTERM; the pump turns it into a close request.
volatile std::sig_atomic_t g_quitSignal = 0;

// Only stores a flag, since a signal handler may not touch the queue or call SDL.
extern "C" void OnQuitSignal(int) { g_quitSignal = 1; }

SDL_Window* Sdl(const Window& window) { return static_cast<SDL_Window*>(window.Native()); }

// The pointer leads into g_windows and holds only until a window is attached or detached.
Attached* Find(uint32_t id) {
  for (Attached& entry : g_windows) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// 0 stands for no input window; SDL numbers its windows from 1.
uint32_t InputWindowId() {
  const auto* window = static_cast<const Window*>(plat::InputDevice::Global().Window());
  return window ? WindowId(*window) : 0;
}

// SDL counts left 1, middle 2, right 3, while the device's order is left, right, middle; X1 is 4
// in SDL and becomes 3.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return sdlButton - 1;  // X1 and X2 follow as 3 and 4
  }
}

void Post(uint32_t window, uint32_t type, int64_t wParam) { g_posted.push_back(Message{window, type, wParam}); }

void OnFocus(uint32_t window, bool focused) {
  if (!Find(window)) return;
  // The device changes at once while the message waits in the queue, so a procedure handling
  // MSG_ACTIVATEAPP finds the input state already switched.
  if (window == InputWindowId()) plat::InputDevice::Global().Focus(focused);
  Post(window, MSG_ACTIVATEAPP, focused ? 1 : 0);
}

void OnWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Post(event.windowID, MSG_CLOSE, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      OnFocus(event.windowID, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      OnFocus(event.windowID, false);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      // Without a window manager nobody hands out the focus: a shown window has it.
      if (!HasWindowManager()) OnFocus(event.windowID, true);
      break;
    default:
      break;
  }
}

// Keyboard and mouse go to the input device while they belong to its window.
void OnInputEvent(const SDL_Event& event) {
  plat::InputDevice& device = plat::InputDevice::Global();
  const uint32_t inputWindow = InputWindowId();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats of a held key are dropped, so one press gives a single KeyDown.
      if (event.key.windowID != inputWindow || event.key.repeat) return;
      const uint8_t scan = plat::ScanCodeFromSdl(event.key.keysym.scancode);
      // 0 means the key has no scan code here.
      if (scan == 0) return;
      if (event.type == SDL_KEYDOWN) {
        device.KeyDown(scan);
      } else {
        device.KeyUp(scan);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.windowID == inputWindow) device.MouseMotion(event.motion.xrel, event.motion.yrel);
      return;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.windowID != inputWindow) return;
      // With a flipped (natural) wheel SDL reports the opposite sign; a y of -1 then counts as 1
      // step.
      const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      device.Wheel(steps);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID == inputWindow) device.Button(ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      return;
    default:
      return;
  }
}

void Translate(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    // Post only appends to g_posted, so the window list stays unchanged during the loop.
    for (const Attached& entry : g_windows) Post(entry.id, MSG_CLOSE, 0);
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    OnWindowEvent(event.window);
    return;
  }
  OnInputEvent(event);
}

// An acquired input device reads relative motion, so the pointer is held in the window.
void SyncRelativeMouse() {
  const bool wanted = plat::InputDevice::Global().IsAcquired();
  if (wanted == g_relativeMouse) return;
  g_relativeMouse = wanted;
  SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
}

// A quit signal closes every attached window, as the system's quit event does; it waits for
// the first window when it came during start-up.
void TakeQuitSignal() {
  if (!g_quitSignal || g_windows.empty()) return;
  g_quitSignal = 0;
  for (const Attached& entry : g_windows) Post(entry.id, MSG_CLOSE, 0);
}

bool TakePosted(Message& message) {
  if (g_posted.empty()) return false;
  message = g_posted.front();
  g_posted.pop_front();
  return true;
}

}  // namespace

uint32_t WindowId(const Window& window) { return SDL_GetWindowID(Sdl(window)); }

void AttachWindow(Window& window, WindowProc proc) {
  const uint32_t id = WindowId(window);
  if (id == 0 || !proc) return;
  if (Attached* entry = Find(id)) {
    // Attaching again swaps the procedure and keeps a single entry for each id.
    entry->proc = proc;
    return;
  }
  g_windows.push_back(Attached{id, &window, proc});
  plat::InputDevice& device = plat::InputDevice::Global();
  if (!device.Window()) device.SetWindow(&window);
}

void DetachWindow(Window& window) {
  const uint32_t id = WindowId(window);
  // Messages already queued for the window stay there; DispatchMessage drops them when it no
  // longer finds the id.
  std::erase_if(g_windows, [id](const Attached& entry) { return entry.id == id; });
  plat::InputDevice& device = plat::InputDevice::Global();
  if (device.Window() == &window) device.SetWindow(nullptr);
}

void QuitOnSignals() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // A second signal ends the process at once, should the orderly quit hang.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool PeekMessage(Message& message) {
  TakeQuitSignal();
  if (TakePosted(message)) return true;
  // Posted messages work before SDL's events are started; polling does not.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  SyncRelativeMouse();
  SDL_Event event;
  // Many events, such as input, make no message, so polling goes on until one does. If an event
  // makes several, as a quit with three windows does, the first is returned and the next calls
  // take the others before polling again.
  while (SDL_PollEvent(&event)) {
    Translate(event);
    if (TakePosted(message)) return true;
  }
  // Reached only when SDL has no more events, after all pulled input has been fed to the device.
  plat::InputDevice::Global().Pumped();
  return false;
}

bool WaitMessage(uint32_t timeoutMs) {
  if (!g_posted.empty() || g_quitSignal) return true;
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  // With a null event SDL leaves the event in its queue, for PeekMessage to translate.
  return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

int64_t DispatchMessage(const Message& message) {
  Attached* entry = Find(message.window);
  if (!entry) return 0;
  // The procedure may destroy its window, which removes the entry, so entry must not be used after
  // this call.
  return entry->proc(*entry->window, message);
}

void PostMessage(const Message& message) { g_posted.push_back(message); }

// Window 0 matches no attached window; the loop itself has to recognise the message.
void PostQuitMessage(int32_t exitCode) { Post(0, MSG_QUIT, exitCode); }

int64_t DefWindowProc(Window& window, const Message& message) {
  if (message.type == MSG_CLOSE) DestroyWindow(window);
  return 0;
}

void DestroyWindow(Window& window) {
  Attached* entry = Find(WindowId(window));
  if (!entry) return;
  // Copied because DetachWindow removes the entry. Detaching comes before the call, so a procedure
  // that destroys the window again finds no entry and MSG_DESTROY is sent only once. The SDL
  // window still exists, so WindowId still works.
  const WindowProc proc = entry->proc;
  SDL_HideWindow(Sdl(window));
  DetachWindow(window);
  proc(window, Message{WindowId(window), MSG_DESTROY, 0});
}

}  // namespace wnd
