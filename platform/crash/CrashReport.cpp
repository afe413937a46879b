/*
 * Turns a caught signal and its saved x86-64 registers into the text of a crash report.
 * RecordFromSignal condenses the fault into a CrashRecord, then WriteCrashReport sends header,
 * stack walk, registers and modules through one CrashText. A fault during the walk is provided
 * for: the signal handler asks CrashWalkInProgress and calls EscapeCrashWalk, which jumps back
 * into WalkStack so that the later sections still get written. The walk's state is shared by the
 * whole process, so only one thread may report at a time.
 */
#include "platform/crash/CrashReport.h"

#include <execinfo.h>
#include <setjmp.h>
#include <time.h>

#include <atomic>
#include <csignal>

#include "platform/crash/CrashText.h"
#include "platform/crash/ExceptionKinds.h"
#include "platform/crash/ModuleTable.h"
#include "platform/crash/SymbolNames.h"

namespace plat {

namespace {

// The date and time are those of compiling this source file, not of linking the program.
constexpr const char* kBuildBanner = "Ostragar release build v1.2 (" __DATE__ " " __TIME__ ")";
constexpr const char* kRule = "-==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==-\n";
constexpr int kMaxFrames = 128;
constexpr unsigned long kModuleNotFound = 126;
// The page-fault error code's bit for a write access.
constexpr uint64_t kPageFaultWrite = 0x2;
// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackReach = 64 * 1024;

std::atomic<unsigned long> g_walkCounter{0};
// Read by a handler that interrupts the walk, hence volatile sig_atomic_t. It is set only after
// sigsetjmp has filled g_walkEscape, so a nonzero value means there is a place to jump to.
volatile sig_atomic_t g_walking = 0;
sigjmp_buf g_walkEscape;
char g_shortName[1024];

uintptr_t Register(const ucontext_t& context, int index) {
  return static_cast<uintptr_t>(context.uc_mcontext.gregs[index]);
}

// "MM/DD/YY HH:MM:SS" in universal time: the local zone cannot be read inside a handler.
void WriteDateTime(CrashText& out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t seconds = now.tv_sec;
  int64_t days = seconds / 86400;
  const int64_t daySeconds = seconds % 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  days += 719468;
  // The shifted count starts at 1 March of year 0, which puts the leap day at the end of a year;
  // an era is 400 years, or 146097 days. For 1970-01-01 the count is 719468, giving era 4 and
  // dayOfEra 135080.
  const int64_t era = days / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // The terms before the division take out the leap days, so that dividing by 365 gives a year
  // from 0 to 399. Day 135080 gives (135080 - 92 + 3 - 0) / 365 = 369, and dayOfYear is then 306.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and 153 is the length of five months in a row from March. Day
  // 306 gives month index 10, which is January, and day 1.
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February still belong to the March-based year before, so they need one more: 369 +
  // 1600 + 1 = 1970.
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const auto two = [&out](int64_t value) {
    const char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    out.Text(digits, 2);
  };
  two(month);
  out.Text("/");
  two(day);
  out.Text("/");
  two(year % 100);
  out.Text(" ");
  two(daySeconds / 3600);
  out.Text(":");
  two(daySeconds / 60 % 60);
  out.Text(":");
  two(daySeconds % 60);
}

void WriteHeader(CrashText& out, const CrashRecord& record) {
  out.Text(kRule).Text("-==\n").Text("-== Log category   : Unhandled exception info\n");
  out.Text("-== Build          : ").Text(kBuildBanner).Text("\n").Text("-==\n");
  // Eight digits is a minimum, so a longer 64-bit address is still printed in full.
  out.Text("-== Exception      : 0x").Hex(record.code, 8).Text(" at address 0x").Hex(record.address, 8).Text("\n");
  out.Text("-== Exception type : ").Text(ExceptionKindText(record.code)).Text(" ");
  // Only an access violation carries parameters: the kind of access first, then the data address,
  // which differs from the instruction address printed above.
  if (record.code == EXC_ACCESS_VIOLATION && record.parameterCount == 2) {
    out.Text(record.parameters[0] == 0 ? " read" : " write").Text(" attempt to address 0x");
    out.Hex(record.parameters[1], 8).Text(" ");
  }
  out.Text("\n");
  out.Text("-== Signal         : ").Text(SignalName(record.signal)).Text(" (").Unsigned(static_cast<unsigned>(record.signal));
  out.Text("), code ").Integer(record.signalCode).Text("\n");
  out.Text("-==\n").Text(kRule).Text("\n");
}

const char* SymbolTypeText(const CrashModule& module) { return module.symbolCount > 0 ? "-exported-" : "-nosymbols-"; }

void WriteModuleLines(CrashText& out, unsigned long counter, uintptr_t pc) {
  const CrashModule* module = ModuleTable::Find(pc);
  if (!module) {
    out.Unsigned(counter).Text(": SymGetModuleInfo): GetLastError = ").Unsigned(kModuleNotFound).Text("\n");
    return;
  }
  out.Unsigned(counter).Text(":     Mod:  ").Text(module->name).Text(", base: ").LowerHex(module->base, 8).Text("h\n");
  // For a module with symbols the base line is enough; the raw address and the file path are added
  // for one that has none.
  if (module->symbolCount > 0) return;
  out.Unsigned(counter).Text(":     Offset: 0x").LowerHex(pc, 8).Text("\n");
  out.Unsigned(counter).Text(":     Sym:  type: ").Text(SymbolTypeText(*module)).Text(", file: ").Text(module->path).Text("\n");
}

// One frame. A return address points after its call: the call itself (pc - 1) names the caller.
void WriteFrame(CrashText& out, unsigned long counter, int index, uintptr_t pc, int detailMode) {
  if (detailMode) out.Text("\n").Unsigned(counter).Text(": ").Unsigned(static_cast<unsigned>(index), 3);
  if (pc == 0) {
    if (detailMode) out.Text("   (-nosymbols- PC == 0)\n");
    else out.Unsigned(counter).Text(": (-nosymbols- PC == 0)\n");
    return;
  }
  // A call that ends its function leaves a return address that may already lie in the next
  // function, so looking up pc itself could name the wrong one. Frame 0 is the faulting
  // instruction, not a return address, and is looked up unchanged.
  const uintptr_t lookup = index > 0 ? pc - 1 : pc;
  const CrashModule* module = ModuleTable::Find(lookup);
  CrashSymbol symbol{};
  const bool named = module && ModuleTable::Name(*module, lookup, symbol);
  if (!detailMode) {
    out.Unsigned(counter).Text(": ").Text(named ? symbol.name : "?").Text(" 0x").LowerHex(pc, 8);
    out.Text(" (").Text(module ? module->name : "?").Text(")\n");
    return;
  }
  if (!named) {
    out.Text("\n");
  } else {
    ShortSymbolName(symbol.name, g_shortName, sizeof g_shortName);
    // Counted from pc, not from lookup: a return address of 0x1005 in a function at 0x1000 is
    // found through 0x1004 but shown as +5.
    const int64_t displacement = static_cast<int64_t>(pc - symbol.address);
    if (g_shortName[0]) out.Text("     ").Text(g_shortName).Text(" ").Signed(displacement).Text(" bytes\n");
    else out.Text("     Sig:  ").Text(symbol.name).Text(" ").Signed(displacement).Text(" bytes\n");
    out.Unsigned(counter).Text(":     Decl: ").Text(symbol.name).Text("\n");
  }
  WriteModuleLines(out, counter, lookup);
}

// The frames from the faulting instruction outwards. backtrace starts inside the handler: the
// frames up to the signal's own (whose address is the context's instruction pointer) are
// skipped. When the unwinder lost that frame, the walk shows the faulting instruction alone.
void WalkStack(CrashText& out, const ucontext_t& context, int detailMode, bool walkReady) {
  const unsigned long counter = ++g_walkCounter;
  if (!walkReady) {
    out.Unsigned(counter).Text(": Stackwalker not initialized (or was not able to initialize)!\n");
    return;
  }
  out.Unsigned(counter).Text(": ");
  WriteDateTime(out);
  out.Text("\n");
  const uintptr_t faultPc = Register(context, REG_RIP);
  // written is read after the siglongjmp, when an automatic variable changed since sigsetjmp would
  // have an indeterminate value. Static storage also keeps the 128 frame pointers off the
  // handler's stack.
  static void* frames[kMaxFrames];
  static int count = 0;
  static int first = 0;
  static int written = 0;
  // Hands the header and date line to the descriptor before the risky part, so they are kept even
  // if the process ends during the walk.
  out.Flush();
  // Returns 0 when the escape point is set and 1 when EscapeCrashWalk jumps back to it. The second
  // argument saves the signal mask, which the jump then restores.
  if (sigsetjmp(g_walkEscape, 1) == 0) {
    g_walking = 1;
    count = backtrace(frames, kMaxFrames);
    first = 0;
    while (first < count && reinterpret_cast<uintptr_t>(frames[first]) != faultPc) ++first;
    // Also true when backtrace returned no frames at all, since both are then 0.
    if (first == count) {
      frames[0] = reinterpret_cast<void*>(faultPc);
      first = 0;
      count = 1;
    }
    // written moves on only after a frame is complete, so a fault while writing frame 3 leaves it
    // at 3 for the message below.
    for (written = 0; first + written < count; ++written) {
      WriteFrame(out, counter, written, reinterpret_cast<uintptr_t>(frames[first + written]), detailMode);
    }
  } else {
    out.Text("\n").Unsigned(counter).Text(": StackWalk(): the stack could not be read past frame ");
    out.Unsigned(static_cast<unsigned>(written)).Text("\n");
  }
  // Both paths must pass here. Once WalkStack returns, g_walkEscape refers to a dead stack frame,
  // and a later fault must not jump to it.
  g_walking = 0;
  out.Text("\n\n");
}

void WriteRegisters(CrashText& out, const ucontext_t& context) {
  // CS in the low 16 bits of the saved segment word, SS in the top 16 bits; DS and ES are not
  // saved in 64-bit mode.
  const uintptr_t segments = Register(context, REG_CSGSFS);
  // A saved word of 0x002B000000000033 gives CS 0x33 and SS 0x2B.
  const uint64_t cs = segments & 0xFFFF;
  const uint64_t ss = (segments >> 48) & 0xFFFF;
  out.Text("Registers:\n");
  out.Text("\tCS:RIP 0x").Hex(cs, 4).Text(":").Hex(Register(context, REG_RIP), 16).Text("\n");
  out.Text("\tSS:RSP 0x").Hex(ss, 4).Text(":").Hex(Register(context, REG_RSP), 16).Text("\n");
  out.Text("\tDS:RDI 0x").Hex(0, 4).Text(":").Hex(Register(context, REG_RDI), 16).Text("\n");
  out.Text("\tES:RSI 0x").Hex(0, 4).Text(":").Hex(Register(context, REG_RSI), 16).Text("\n");
  const struct {
    const char* name;
    int index;
  } general[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RBP", REG_RBP}};
  for (const auto& reg : general) out.Text("\t   ").Text(reg.name).Text("        ").Hex(Register(context, reg.index), 16).Text("\n");
  out.Text("\n");
}

void WriteModules(CrashText& out) {
  out.Text("Modules:\n");
  for (size_t i = 0; i < ModuleTable::Count(); ++i) {
    const CrashModule& module = ModuleTable::At(i);
    out.Text("\t").LowerHex(module.base, 16).Text(" ").LowerHex(module.size, 8).Text(" ").Text(module.path).Text("\n");
  }
  out.Text("\n");
}

}  // namespace

CrashRecord RecordFromSignal(int signal, const siginfo_t& info, const ucontext_t& context) {
  CrashRecord record;
  record.signal = signal;
  record.signalCode = info.si_code;
  record.address = Register(context, REG_RIP);
  const auto faultAddress = reinterpret_cast<uintptr_t>(info.si_addr);
  const uintptr_t stackPointer = Register(context, REG_RSP);
  // The reach is added to each side instead of subtracted, because a small fault address would
  // wrap below zero. With RSP at 0x7FFC00010000, a fault at 0x7FFC0000FFF8 counts as near, while
  // one at 0 does not.
  const bool nearStack = signal == SIGSEGV && faultAddress + kStackReach > stackPointer &&
                         faultAddress < stackPointer + kStackReach;
  record.code = ExceptionCodeFromSignal(signal, info.si_code, nearStack);
  if (record.code == EXC_ACCESS_VIOLATION) {
    record.parameterCount = 2;
    // An error code of 6 has the write bit and gives 1; 4 lacks it and gives 0.
    record.parameters[0] = (Register(context, REG_ERR) & kPageFaultWrite) ? 1 : 0;
    record.parameters[1] = faultAddress;
  }
  return record;
}

void WriteCrashReport(int fd, const CrashRecord& record, const ucontext_t& context, int detailMode, bool walkReady) {
  // Its destructor flushes the last characters on return, so the caller may close fd only after
  // this function is done.
  CrashText out(fd);
  WriteHeader(out, record);
  WalkStack(out, context, detailMode, walkReady);
  WriteRegisters(out, context);
  WriteModules(out);
}

void WriteCrashNotice(int fd, const CrashRecord& record) {
  CrashText out(fd);
  out.Text("*** Unhandled Exception!\n   ExpCode: 0x").Hex(record.code, 8);
  out.Text("\n   ExpFlags: ").Unsigned(record.flags).Text("\n   ExpAddress: 0x").Hex(record.address, 8);
  out.Text("\n   Please report!\n");
}

bool CrashWalkInProgress() { return g_walking != 0; }

// Must run on the thread that set the escape point, since the jump goes back up that thread's own
// stack. OnFatalSignal compares thread ids before it gets here.
void EscapeCrashWalk() { siglongjmp(g_walkEscape, 1); }

}  // namespace plat
