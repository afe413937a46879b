#pragma once
// The program's message queue: what happens to its windows arrives as messages, handed one
// by one to each window's procedure, and a quit message ends the loop that pulls them.
//
// System events are translated as they are pulled. A close request (the window's close
// button, or the process being asked to end by SIGINT or SIGTERM) becomes MSG_CLOSE for the
// window, whose default handling destroys it. Focus changes become
// MSG_ACTIVATEAPP. Keyboard and mouse events of the input device's window feed
// plat::InputDevice and make no message: the input plug-in reads them from there.
//
// Messages name their window by id, resolved when dispatched: a message for a window that is
// gone is dropped. Main thread only.

#include <cstdint>

namespace wnd {

class Window;

enum MessageType : uint32_t {
  MSG_QUIT = 1,         // ends the message loop; never dispatched; wParam: exit code
  MSG_CLOSE = 2,        // asks the window to close
  MSG_DESTROY = 3,      // the window is being destroyed; sent, not queued
  MSG_ACTIVATEAPP = 4,  // wParam non-zero: the program became the active one
};

struct Message {
  uint32_t window = 0;  // window id; 0 for the thread's own messages
  uint32_t type = 0;
  int64_t wParam = 0;
};

using WindowProc = int64_t (*)(Window& window, const Message& message);

// From now on SIGINT and SIGTERM close the attached windows through the message queue, also
// when they come before the first window exists (then they close it once it is attached); a
// second one ends the process at once. Without it SDL's own handlers, installed when the
// video system starts, do the same from then on only.
void QuitOnSignals();

// The window receives its messages through proc from now on. The first window attached
// while the input device has none becomes the input device's window.
void AttachWindow(Window& window, WindowProc proc);
// No more messages for the window; it stops being the input device's window.
void DetachWindow(Window& window);
uint32_t WindowId(const Window& window);

// The next message: those posted first, in order, then the system's events. False when
// nothing waits.
bool PeekMessage(Message& message);
// Sleeps until a message or a system event waits, at most timeoutMs; true when one waits.
bool WaitMessage(uint32_t timeoutMs);
// The result of the window's procedure; 0 when no attached window has the id.
int64_t DispatchMessage(const Message& message);
void PostMessage(const Message& message);
void PostQuitMessage(int32_t exitCode);
// The handling a procedure leaves to the system: MSG_CLOSE destroys the window.
int64_t DefWindowProc(Window& window, const Message& message);
// Sends MSG_DESTROY to the window's procedure, hides the window and detaches it. The Window
// object itself stays for its owner to delete, after whatever still draws into it is gone.
void DestroyWindow(Window& window);

}  // namespace wnd
