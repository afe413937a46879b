/*
 * Plays a loaded script into the global input device in one of two ways, which Start picks from
 * the timer's step. Without a fixed step a thread runs Play until the script ends or Stop is
 * called; with one there is no thread, and the caller drives FrameStep or WaitStep. Load belongs
 * before Start, because the thread uses m_script without a lock.
 */
#include "engine/app/InputReplay.h"

#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/Timer.h"
#include "platform/clock/Clock.h"
#include "platform/crash/ThreadSignalStack.h"

namespace {
// How often the player looks for due events.
constexpr uint32_t kTickMs = 5;
}  // namespace

InputReplay::~InputReplay() { Stop(); }

bool InputReplay::Load(const char* fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file.is_open()) {
    VOK_LOG(LOG_INFO, CStr("ERROR! InputReplay::Load -- cannot read ") + fileName);
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const bool clean = m_script.Parse(text.str());
  for (const std::string& error : m_script.Errors()) {
    VOK_LOG(LOG_INFO, CStr("WARNING! InputReplay::Load -- ") + fileName + " " + error.c_str());
  }
  return clean;
}

void InputReplay::Start(const Timer& timer) {
  if (m_started) return;
  m_started = true;
  m_startGameTime = timer.m_time;
  m_followsFrames = timer.FixedStep() != 0;
  if (m_followsFrames) return;
  m_stop = false;
  m_thread = std::thread([this] {
    const plat::ThreadSignalStack crashStack;
    Play();
  });
}

void InputReplay::FrameStep(const Timer& timer) {
  if (!m_followsFrames) return;
  // The script's time is game time since Start plus the waited steps: started at 1000, now at 1500
  // with 40 ms waited, it is 540.
  m_script.Replay(plat::InputDevice::Global(), uint64_t{timer.m_time - m_startGameTime} + m_waitedMs);
}

void InputReplay::WaitStep(const Timer& timer) {
  if (!m_followsFrames) return;
  m_waitedMs += timer.FixedStep();
  FrameStep(timer);
}

void InputReplay::Stop() {
  // The flag must be set before the join, or the join would last until the script's end. A
  // repeated call, such as the destructor's, finds nothing to join.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

void InputReplay::Play() {
  const uint32_t start = plat::TickCount();
  plat::InputDevice& device = plat::InputDevice::Global();
  while (!m_stop && m_script.Replay(device, plat::TickCount() - start)) plat::SleepMs(kTickMs);
}
