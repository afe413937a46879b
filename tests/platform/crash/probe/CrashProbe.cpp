// crash_probe: a program that installs the crash reporter and then dies on purpose, for the
// reporter's tests. Its faulting functions are exported, so that the report can name them.
//
//   crash_probe null | write | divide | abort | trap | nested | taken | thread-overflow

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/crash/CrashReporter.h"
#include "platform/crash/ThreadSignalStack.h"

namespace probe {

__attribute__((noinline)) int NullDereference(volatile int* pointer) { return *pointer; }

}  // namespace probe

extern "C" {

// Under the address sanitizer: no signal stacks of its own on the threads, so that a thread
// has only the handler stack the program gives it.
__attribute__((used)) const char* __asan_default_options() { return "use_sigaltstack=0"; }

__attribute__((noinline)) void CrashProbeWrite(volatile int* pointer) { pointer[4] = 1; }

__attribute__((noinline)) int CrashProbeDivide(const volatile int* dividend, const volatile int* divisor) {
  return *dividend / *divisor;
}

__attribute__((noinline)) void CrashProbeAbort() { std::abort(); }

__attribute__((noinline)) void CrashProbeTrap() { __builtin_trap(); }

// Far deeper than any thread's stack.
volatile int g_probeDepth = 1 << 30;

// Recurses until the stack runs out; the volatile buffer keeps every frame.
__attribute__((noinline)) int CrashProbeRecurse(int depth) {
  volatile char frame[256];
  frame[depth % 256] = static_cast<char>(depth);
  if (depth >= g_probeDepth) return frame[0];
  return CrashProbeRecurse(depth + 1) + frame[(depth + 1) % 256];
}

}  // extern "C"

namespace {

// A thread started as the program starts its own: its stack overflows.
void OverflowOnThread() {
  std::thread thread([] {
    const plat::ThreadSignalStack crashStack;
    CrashProbeRecurse(0);
  });
  thread.join();
}

volatile int* g_null = nullptr;

void FaultInHandler() { probe::NullDereference(g_null); }

// Another process takes the number chosen at installation before this one crashes.
void TakeReportNumber() {
  std::filesystem::create_directories(std::filesystem::path(plat::CrashReporter::ReportPath()).parent_path());
  if (FILE* file = std::fopen(plat::CrashReporter::ReportPath(), "w")) std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* mode = argv[1];
  if (plat::CrashReporter::Install(1, true, 0) != 0) return 3;
  if (std::strcmp(mode, "nested") == 0) plat::CrashReporter::SetHandlerProbe(FaultInHandler);
  if (std::strcmp(mode, "taken") == 0) TakeReportNumber();
  if (std::strcmp(mode, "write") == 0) CrashProbeWrite(g_null);
  const volatile int zero = argc - 2;
  if (std::strcmp(mode, "divide") == 0) return CrashProbeDivide(&argc, &zero);
  if (std::strcmp(mode, "abort") == 0) CrashProbeAbort();
  if (std::strcmp(mode, "trap") == 0) CrashProbeTrap();
  if (std::strcmp(mode, "thread-overflow") == 0) OverflowOnThread();
  return probe::NullDereference(g_null);
}
