#pragma once
// The input object behind IInput: the state shared with its polling thread, and the thread.
// Built by createIInput in memory from the Kernel; the thread starts in Create and is joined
// before the object goes, so it never runs on freed memory.

#include <cstddef>
#include <cstdint>
#include <future>
#include <thread>

#include "core/IInput.h"
#include "inkavel/InputShared.h"
#include "platform/input/InputDevice.h"

class CInput final : public IInput {
 public:
  // Null when memory runs out.
  static CInput* New();

  void DecRef() override;
  void IncRef() override;
  void* QueryIface(const char* name) override;
  int Create(Kernel* kernel, InputLogFn log) override;
  void UpdateMouse() override;
  int SetKeyRepeat(int intervalMs) override;
  int FlushEvents() override;
  bool GetEvent(uint16_t& code, uint8_t& scan, bool& pressed, double& time, bool remove) override;
  int GetMouseDX() override;
  int GetMouseDY() override;
  int GetMouseDZ() override;
  int IsMouseButtonDown(int index) override;
  int SetAcquire(int acquire) override;
  void ToggleKeyTables() override;
  int SetKeyTables(const uint8_t* normal, const uint8_t* shifted) override;

  // The object and everything it holds come from the Kernel's allocator.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

 private:
  CInput() = default;
  ~CInput();
  void StopThread();

  int32_t m_refCount = 0;
  const void* m_window = nullptr;
  InputLogFn m_log = nullptr;  // kept for the host; nothing is written through it
  plat::InputDevice* m_device = nullptr;
  InputShared m_shared;
  std::thread m_thread;
  std::promise<void> m_threadEnded;
};
