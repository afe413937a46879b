#include "platform/crash/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/crash/CrashReport.h"
#include "platform/crash/CrashText.h"
#include "platform/crash/ModuleTable.h"
#include "platform/crash/ThreadSignalStack.h"

namespace plat {

namespace {

constexpr size_t kPathCapacity = 4096;
constexpr unsigned kMaxReportNumber = 9999;
constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr size_t kSignalCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];
// The installing thread's handler stack; threads the program starts make their own.
constexpr size_t kAltStackBytes = ThreadSignalStack::kBytes;
// How long a second faulting thread waits for the first to end the process.
constexpr int kWaitForReporterMs = 10000;

char g_programPath[kPathCapacity] = "\\error";
char g_reportFolder[kPathCapacity] = "exceptions";
char g_programName[kPathCapacity] = "exceptions.log";
char g_reportPath[kPathCapacity] = "\\exceptions.log";
unsigned g_reportNumber = 0;
int g_detailMode = 1;
bool g_loaded = false;
bool g_filterInstalled = false;
struct sigaction g_previous[kSignalCount];
stack_t g_previousStack;
alignas(16) char g_altStack[kAltStackBytes];
std::atomic<pid_t> g_reportingThread{0};
std::atomic<CrashReporter::HandlerProbe> g_probe{nullptr};

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The report path for number n. Safe inside the handler.
void FormReportPath(unsigned number) {
  char digits[16];
  CrashText::FormatNumber(number, 4, digits, sizeof digits);
  const char* pieces[] = {g_reportFolder, "/", g_programName, digits, ".log"};
  JoinText(g_reportPath, sizeof g_reportPath, pieces, 5);
}

bool FileExists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

// The folder and the name of the program: the report goes into "exceptions" in that folder.
void ReadProgramPath() {
  const ssize_t length = readlink("/proc/self/exe", g_programPath, sizeof g_programPath - 1);
  if (length <= 0) {
    std::strcpy(g_programPath, "\\error");
    return;
  }
  g_programPath[length] = '\0';
  const char* slash = std::strrchr(g_programPath, '/');
  if (!slash) return;
  const size_t folderLength = static_cast<size_t>(slash - g_programPath);
  char folder[kPathCapacity];
  std::memcpy(folder, g_programPath, folderLength);
  folder[folderLength] = '\0';
  const char* pieces[] = {folder, "/exceptions"};
  JoinText(g_reportFolder, sizeof g_reportFolder, pieces, 2);
  std::snprintf(g_programName, sizeof g_programName, "%s", slash + 1);
}

void ChooseReportPath() {
  for (g_reportNumber = 0; g_reportNumber < kMaxReportNumber; ++g_reportNumber) {
    FormReportPath(g_reportNumber);
    if (!FileExists(g_reportPath)) return;
  }
}

// The report file, made anew: a number another process took since installation moves the
// report to the next free one. Standard output when no file can be made.
int OpenReport() {
  mkdir(g_reportFolder, 0755);
  for (; g_reportNumber <= kMaxReportNumber; ++g_reportNumber) {
    FormReportPath(g_reportNumber);
    const int fd = open(g_reportPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  return STDOUT_FILENO;
}

void WaitForOtherReporter() {
  const timespec step{0, 10 * 1000 * 1000};
  for (int waited = 0; waited < kWaitForReporterMs; waited += 10) nanosleep(&step, nullptr);
  _exit(CrashReporter::kNestedCrashStatus);
}

size_t SignalIndex(int signal) {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (kCaughtSignals[i] == signal) return i;
  }
  return 0;
}

// A fault raised by the processor runs its instruction again once the handler returns, which
// now meets the previous handler; a signal sent by a call (abort, raise) is sent again.
void PassOn(int signal, const siginfo_t& info) {
  sigaction(signal, &g_previous[SignalIndex(signal)], nullptr);
  const bool fromProcessor = info.si_code > 0 && signal != SIGTRAP && signal != SIGABRT;
  if (!fromProcessor) raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* rawContext) {
  const pid_t self = ThreadId();
  pid_t reporting = 0;
  if (!g_reportingThread.compare_exchange_strong(reporting, self)) {
    if (reporting != self) WaitForOtherReporter();
    if (CrashWalkInProgress()) EscapeCrashWalk();
    _exit(CrashReporter::kNestedCrashStatus);
  }
  const ucontext_t& context = *static_cast<const ucontext_t*>(rawContext);
  const CrashRecord record = RecordFromSignal(signal, *info, context);
  if (CrashReporter::HandlerProbe probe = g_probe.load()) probe();
  const int fd = OpenReport();
  WriteCrashReport(fd, record, context, g_detailMode, g_loaded);
  if (fd != STDOUT_FILENO) close(fd);
  WriteCrashNotice(STDERR_FILENO, record);
  PassOn(signal, *info);
}

void InstallHandlers() {
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  sigaltstack(&stack, &g_previousStack);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  // SA_NODEFER: a fault inside the handler reaches it again and ends the process at once,
  // instead of the kernel's silent kill of a blocked fault.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kCaughtSignals[i], &action, &g_previous[i]);
}

void RemoveHandlers() {
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kCaughtSignals[i], &g_previous[i], nullptr);
  sigaltstack(&g_previousStack, nullptr);
}

}  // namespace

int32_t CrashReporter::Install(int32_t detailMode, bool installFilter, int32_t) {
  ReadProgramPath();
  ChooseReportPath();
  if (installFilter && !g_filterInstalled) {
    InstallHandlers();
    g_filterInstalled = true;
  }
  if (g_loaded) return 2;
  g_detailMode = detailMode;
  return LoadDbgHelp();
}

int32_t CrashReporter::Uninstall() {
  g_loaded = false;
  if (g_filterInstalled) {
    RemoveHandlers();
    g_filterInstalled = false;
  }
  return 0;
}

// The unwinder lives in a library that backtrace loads at its first call, which allocates:
// that call is made here, never first in the handler.
int32_t CrashReporter::LoadDbgHelp() {
  if (g_loaded) return 0;
  void* frames[4];
  if (backtrace(frames, 4) <= 0) {
    std::printf("backtrace(): the stack unwinder could not be loaded.\n");
    return 1;
  }
  ModuleTable::Refresh();
  g_loaded = true;
  return 0;
}

void CrashReporter::RefreshModules() {
  if (g_loaded) ModuleTable::Refresh();
}

const char* CrashReporter::ReportPath() { return g_reportPath; }

void CrashReporter::SetHandlerProbe(HandlerProbe probe) { g_probe.store(probe); }

}  // namespace plat
