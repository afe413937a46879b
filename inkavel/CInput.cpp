/*
 * Keyboard and mouse input behind one reference-counted object that shares its state with a
 * polling thread. New allocates the object together with its event ring, Create ties it to the
 * platform's input device and starts the thread, and the destructor stops and joins that thread.
 * The other input calls read or change the shared state, so no key event arrives until Create has
 * succeeded.
 */
#include "inkavel/CInput.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/Assert.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "inkavel/PollThread.h"
#include "platform/crash/ThreadSignalStack.h"

namespace {

constexpr int kMinRepeatMs = 100;
constexpr int kMaxRepeatMs = 1000;
constexpr std::chrono::milliseconds kStopWait{3000};

// The window the devices belong to. The engine configuration's main window will name it; until
// the window layer hands that over, the platform's input device knows its window.
const void* MainWindow() { return plat::InputDevice::Global().Window(); }

}  // namespace

void* CInput::operator new(std::size_t size) noexcept { return vok::Alloc(size, nullptr, 0); }

void CInput::operator delete(void* block) noexcept { vok::Free(block); }

CInput* CInput::New() {
  // The class's operator new is noexcept, so a failed allocation makes this expression null
  // without running the constructor.
  CInput* input = new CInput;
  if (!input) return nullptr;
  if (!input->m_shared.m_events.Allocate()) {
    delete input;
    return nullptr;
  }
  return input;
}

CInput::~CInput() { StopThread(); }

void CInput::DecRef() {
  // The count starts at 0, not 1: after two IncRef calls the first DecRef leaves 1 and returns,
  // while an object never IncRef'd goes at its first DecRef.
  if (--m_refCount > 0) return;
  delete this;
}

void CInput::IncRef() { ++m_refCount; }

void* CInput::QueryIface(const char*) { return nullptr; }

int CInput::Create(Kernel* kernel, InputLogFn log) {
  g_Kernel = kernel;
  const void* window = MainWindow();
  plat::InputDevice& device = plat::InputDevice::Global();
  if (!device.IsWindow(window)) {
    vok::AssertFailed("IsWindow( kernel->GetEngineCfg().m_mainWnd )", __FILE__, __LINE__);
    return 0;
  }
  VOK_ASSERT(!m_thread.joinable());
  // Assigning to a std::thread that is still joinable would terminate the process, so a second
  // Create is refused.
  if (m_thread.joinable()) return 0;
  m_window = window;
  m_log = log;
  m_device = &device;
  try {
    m_thread = std::thread([this] {
      const plat::ThreadSignalStack crashStack;
      PollThread(m_shared, *m_device).Run();
      // Lets StopThread wait with a time limit, which join cannot do.
      m_threadEnded.set_value();
    });
  } catch (const std::system_error&) {
    vok::AssertFailed("eventShutdown && threadH", __FILE__, __LINE__);
    return 0;
  }
  return 1;
}

// Every wait of the thread wakes on WAKE_SHUTDOWN, so it ends at once; should it not, that is
// reported, and the object still waits for it rather than free memory the thread uses.
void CInput::StopThread() {
  // Without a started thread m_device may still be null, so this test must come before the Raise.
  if (!m_thread.joinable()) return;
  m_device->Waits().Raise(m_shared.m_notify, WAKE_SHUTDOWN);
  if (m_threadEnded.get_future().wait_for(kStopWait) != std::future_status::ready) {
    g_Kernel->ReportAssert(CStr(""), CStr("input thread did not stop within 3000 ms"));
  }
  m_thread.join();
}

void CInput::UpdateMouse() { m_shared.m_mouse.Update(); }

int CInput::SetKeyRepeat(int intervalMs) {
  // 50 becomes 100 and 5000 becomes 1000; the caller gets back the value in force.
  const int interval = std::clamp(intervalMs, kMinRepeatMs, kMaxRepeatMs);
  m_shared.m_repeatInterval = interval;
  return interval;
}

int CInput::FlushEvents() {
  m_shared.m_events.Flush();
  return 0;
}

bool CInput::GetEvent(uint16_t& code, uint8_t& scan, bool& pressed, double& time, bool remove) {
  return m_shared.m_events.Get(code, scan, pressed, time, remove);
}

int CInput::GetMouseDX() { return m_shared.m_mouse.Delta(MouseState::AXIS_X); }

int CInput::GetMouseDY() { return m_shared.m_mouse.Delta(MouseState::AXIS_Y); }

int CInput::GetMouseDZ() { return m_shared.m_mouse.Delta(MouseState::AXIS_WHEEL); }

int CInput::IsMouseButtonDown(int index) { return m_shared.m_mouse.IsButtonDown(index); }

int CInput::SetAcquire(int acquire) {
  m_shared.m_acquireWanted = acquire;
  // The wish is stored before the wake-up, so the woken thread can find it; before Create there is
  // no device to wake.
  if (m_device) m_device->Waits().Raise(m_shared.m_notify, WAKE_ACTIVATION);
  return 1;
}

void CInput::ToggleKeyTables() { m_shared.m_events.ToggleKeyTables(); }

int CInput::SetKeyTables(const uint8_t* normal, const uint8_t* shifted) {
  return m_shared.m_events.SetKeyTables(normal, shifted) ? 1 : 0;
}
