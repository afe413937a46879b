#include "engine/app/vokApplication.h"

#include <cmath>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/core/CpuClock.h"
#include "engine/video/VideoPlayer.h"
#include "platform/debug/Debug.h"
#include "platform/dynlib/DynLib.h"
#include "engine/app/InputReplay.h"
#include "engine/app/ApplicationClasses.h"
#include "platform/sound/CVOKSoundManager.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/window/Window.h"

namespace {

vokApplication* g_application = nullptr;

constexpr uint32_t kProfilerPeriod = 30;

// While the application lives, the Kernel's assertion reports go to it.
void ReportToApplication(const CStr& where, const CStr& expression) {
  if (vokApplication* app = GetApplication()) app->ReportAssert(where, expression);
}

bool IsTokenByte(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

}  // namespace

vokApplication* GetApplication() { return g_application; }

// The script server comes first: its class takes the index after the console's, before the
// application's classes, and the natives are registered with it.
vokApplication::vokApplication() {
  m_settings.Load();
  g_application = this;
  m_previousAssertHandler = g_Kernel->SetAssertHandler(ReportToApplication);
  m_mainThread = std::this_thread::get_id();
  m_eventHandler = this;
  m_startDir = plat::CurrentDirectory().c_str();
  m_programPath = plat::ProgramPath().c_str();
  vokSoundManager = nullptr;
  StartScripting();
  RegisterApplicationClasses();
  m_oneFrameProfiler = m_profilers.AddProfiler(CStr("OneFrame"), kProfilerPeriod);
  m_renderProfiler = m_profilers.AddProfiler(CStr("Render"), kProfilerPeriod);
  RegisterNatives();
}

vokApplication::~vokApplication() {
  // Without a renderer the picture went with the device.
  if (m_renderer && m_loadingScreen.levelPicture >= 0) m_renderer->ReleaseTexture(m_loadingScreen.levelPicture);
  StopScripting();
  if (g_application == this) {
    g_Kernel->SetAssertHandler(m_previousAssertHandler);
    g_application = nullptr;
  }
}

// From another thread (the input plug-in's poll) the input could only be stopped by waiting
// for that very thread, and the device belongs to the main thread: the report goes on without
// freeing them.
void vokApplication::ReportAssert(const CStr& where, const CStr& expression) {
  if (std::this_thread::get_id() == m_mainThread) {
    ReleaseInput();
    ReleaseRenderer();
  }
  VOK_LOG(LOG_INFO, CStr("Assertion failed at ") + where + "\nexpression " + expression);
  plat::FailAssertion(expression.c_str(), where.c_str(), 0);
}

const char* vokApplication::BuildBanner() { return "Ostragar release build v1.2 (" __DATE__ " " __TIME__ ")"; }

std::vector<CStr> vokApplication::SplitCommandLine(const CStr& commandLine) {
  std::vector<CStr> tokens;
  const char* text = commandLine.c_str();
  for (const char* p = text; *p;) {
    if (!IsTokenByte(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    const char* start = p;
    while (*p && IsTokenByte(static_cast<unsigned char>(*p))) ++p;
    tokens.push_back(commandLine.substr(static_cast<int>(start - text), static_cast<int>(p - start)));
  }
  return tokens;
}

bool vokApplication::HasArg(const char* token) const {
  if (!token) return false;
  for (const CStr& arg : m_args) {
    if (arg == token) return true;
  }
  return false;
}

CStr vokApplication::ArgAfter(const char* token) const {
  for (std::size_t i = 0; i + 1 < m_args.size(); ++i) {
    if (m_args[i] == token) return m_args[i + 1];
  }
  return CStr();
}

wnd::Window* vokApplication::GetMainWindow() const {
  return static_cast<wnd::Window*>(g_Kernel->GetEngineCfg().m_mainWnd);
}

void vokApplication::SetMousePos(float x, float y) {
  m_inputPoll.SetMousePos(static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y)));
}

double vokApplication::Now() const { return g_Kernel->GetTimer()->GetTime() * 0.001; }

uint64_t vokApplication::MeasureCpuClock(uint32_t ms) { return ::MeasureCpuClock(ms); }

void vokApplication::RendererLogCallback(const CStr& text) { VOK_LOG(LOG_INFO, CStr("d3d: ") + text); }

void vokApplication::InputLogCallback(const CStr& text) { VOK_LOG(LOG_INFO, CStr("input: ") + text); }
