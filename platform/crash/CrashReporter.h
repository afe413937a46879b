#pragma once
// CrashReporter: when the program dies of a fault that nothing handles (a bad memory access,
// a division by zero, an illegal instruction, a breakpoint, abort), a handler on a stack of
// its own writes a numbered report into the folder "exceptions" beside the program: the
// exception code and address and its kind in words, a walk of the faulting thread's stack
// with function and module names, the registers and the loaded modules. It then writes a
// short notice to the standard error stream and lets the process die of its signal (through
// the handler that was there before, when there was one).
//
// The handler allocates nothing and takes no lock: the report is put together in fixed
// buffers and written with write(2); the module table and the symbol tables are read at
// installation (and again by RefreshModules), not in the handler. A fault inside the handler
// ends the process at once with kNestedCrashStatus, except during the stack walk, where it
// only cuts the walk short.

#include <cstdint>

namespace plat {

class CrashReporter {
 public:
  // The exit status of a process whose handler faulted while reporting.
  static constexpr int kNestedCrashStatus = 125;

  // Chooses the report path (the first number without a file), installs the handler when
  // installFilter is set, and prepares the stack walk. detailMode 1 writes several lines per
  // frame, 0 one. The third value is not used. Returns 0 when the stack walk was prepared now,
  // 1 when it cannot be, 2 when it was ready already.
  static int32_t Install(int32_t detailMode, bool installFilter, int32_t unused);
  // Puts back the handlers that were there before. Returns 0.
  static int32_t Uninstall();
  // Prepares the stack walk (loads the unwinder and reads the module table): 0 done, 1 failed.
  static int32_t LoadDbgHelp();
  // Reads the module table again: for modules loaded after installation (the plug-ins).
  static void RefreshModules();

  // The file the next report goes to.
  static const char* ReportPath();

  // Called by the handler before it writes the report; tests fault inside it.
  using HandlerProbe = void (*)();
  static void SetHandlerProbe(HandlerProbe probe);
};

}  // namespace plat
