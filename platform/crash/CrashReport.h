#pragma once
// The text of a crash report, written from inside the signal handler (see CrashReporter.h).

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

namespace plat {

// What the handler learnt of the fault, in the terms of the report.
struct CrashRecord {
  int signal = 0;
  int signalCode = 0;
  uint32_t code = 0;
  uint32_t flags = 0;
  uintptr_t address = 0;  // the faulting instruction
  int parameterCount = 0;
  uintptr_t parameters[2] = {};  // access violation: 0 read or 1 write, then the address
};

// The record of a caught signal.
CrashRecord RecordFromSignal(int signal, const siginfo_t& info, const ucontext_t& context);

// Header, stack walk, registers and module list, to fd. walkReady: the unwinder and the module
// table were prepared at installation.
void WriteCrashReport(int fd, const CrashRecord& record, const ucontext_t& context, int detailMode, bool walkReady);

// The notice the process ends with, to fd.
void WriteCrashNotice(int fd, const CrashRecord& record);

// True while the report walks the stack: a fault then may only end the walk.
bool CrashWalkInProgress();
// Leaves the walk for the rest of the report. Only while CrashWalkInProgress.
[[noreturn]] void EscapeCrashWalk();

}  // namespace plat
