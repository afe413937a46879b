// The system lines at the top of the log and the script native that names the computer.

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/vokApplication.h"
#include "platform/sysinfo/SystemInfo.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

constexpr uint32_t kCpuClockSampleMs = 100;

// The name is asked for anew on each script call.
int GetComputerNameNative(funcStack& stack) {
  stack.AddOut().SetString(plat::ComputerName().c_str());
  return 1;
}

}  // namespace

// The result depends on the MMX test alone; everything logged before it is information and cannot
// make the call fail.
bool vokApplication::LogSystemInfo() {
  VOK_LOG(LOG_INFO, CStr("Path: ") + m_startDir);
  VOK_LOG(LOG_INFO, CStr("Exe: ") + m_programPath);
  const plat::OsVersion os = plat::GetOsVersion();
  VOK_LOG(LOG_INFO, CStr::format_("%s version: %u.%u.%u", os.name.c_str(), os.major, os.minor, os.build));
  VOK_LOG(LOG_INFO, CStr("Computer name: ") + plat::ComputerName().c_str());
  VOK_LOG(LOG_INFO, CStr("Cpu: ") + plat::CpuVendor().c_str());
  // The cast makes the argument match %llu whatever integer type the measurement returns.
  VOK_LOG(LOG_INFO, CStr::format_("Cpu clock: ~%llu", static_cast<unsigned long long>(MeasureCpuClock(kCpuClockSampleMs))));
  if (!plat::CpuHasMmx()) {
    VOK_LOG(LOG_INFO, "Processor should support mmx in order to run this program");
    return false;
  }
  VOK_LOG(LOG_INFO, "Processor is mmx able");
  return true;
}

// Without a script server this returns quietly and the native stays unknown to scripts, so the
// server must exist before the call.
void vokApplication::RegisterNatives() {
  vokScriptServer* server = g_Kernel->GetScriptServer();
  if (!server) return;
  server->RegisterNative(GetComputerNameNative, "GetComputerName", "const char*", "",
                         "returns network name for the current computer");
}
