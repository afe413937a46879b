/*
 * Translates Linux signals into Windows-style exception codes and the words printed for them.
 * ExceptionCodeFromSignal chooses a code from the signal and its si_code, and ExceptionKindText
 * finds the words for it by searching a constant table. Nothing here allocates or changes state,
 * which suits calls from inside a signal handler.
 */
#include "platform/crash/ExceptionKinds.h"

#include <csignal>

namespace plat {

namespace {

struct Kind {
  uint32_t code;
  const char* text;
};

// Matched by exact value, so an entry must equal the EXC_ constant it describes, or the lookup
// ends in the fallback text.
const Kind kKinds[] = {
    {0x40010005, "DBG CONTROL C "},
    {0x80000002, "DATATYPE MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE STEP"},
    {0xC0000005, "ACCESS VIOLATION"},
    {0xC0000006, "IN PAGE ERROR"},
    {0xC000001D, "ILLEGAL INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE EXCEPTION"},
    {0xC0000026, "INVALID DISPOSITION"},
    {0xC000008C, "ARRAY BOUNDS EXCEEDED"},
    {0xC000008D, "FLT DENORMAL OPERAND"},
    {0xC000008E, "FLT DIVIDE BY ZERO"},
    {0xC000008F, "FLT INEXACT RESULT"},
    {0xC0000090, "FLT INVALID OPERATION"},
    {0xC0000091, "FLT OVERFLOW"},
    {0xC0000092, "FLT STACK CHECK"},
    {0xC0000093, "FLT UNDERFLOW"},
    {0xC0000094, "INT DIVIDE BY ZERO"},
    {0xC0000095, "INT OVERFLOW"},
    {0xC0000096, "PRIV INSTRUCTION"},
    {0xC00000FD, "STACK OVERFLOW"},
};

uint32_t FloatingPointCode(int signalCode) {
  switch (signalCode) {
    // SIGFPE covers integer faults as well, despite its name: an integer division by zero arrives
    // as FPE_INTDIV.
    case FPE_INTDIV: return EXC_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return EXC_INT_OVERFLOW;
    case FPE_FLTDIV: return EXC_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return EXC_FLT_OVERFLOW;
    case FPE_FLTUND: return EXC_FLT_UNDERFLOW;
    case FPE_FLTRES: return EXC_FLT_INEXACT_RESULT;
    case FPE_FLTSUB: return EXC_FLT_DENORMAL_OPERAND;
    default: return EXC_FLT_INVALID_OPERATION;
  }
}

}  // namespace

const char* ExceptionKindText(uint32_t code) {
  for (const Kind& kind : kKinds) {
    if (kind.code == code) return kind.text;
  }
  return "<unkown exception>";
}

// The number in signalCode has a meaning only together with its signal: 2 is BUS_ADRERR for SIGBUS
// but TRAP_TRACE for SIGTRAP. Each constant is therefore tested only inside its own signal's case.
uint32_t ExceptionCodeFromSignal(int signal, int signalCode, bool faultNearStack) {
  switch (signal) {
    case SIGSEGV: return faultNearStack ? EXC_STACK_OVERFLOW : EXC_ACCESS_VIOLATION;
    case SIGBUS: return signalCode == BUS_ADRALN ? EXC_DATATYPE_MISALIGNMENT : EXC_IN_PAGE_ERROR;
    case SIGFPE: return FloatingPointCode(signalCode);
    case SIGILL: return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? EXC_PRIV_INSTRUCTION
                                                                             : EXC_ILLEGAL_INSTRUCTION;
    case SIGTRAP: return signalCode == TRAP_TRACE ? EXC_SINGLE_STEP : EXC_BREAKPOINT;
    case SIGABRT: return EXC_FATAL_APP_EXIT;
    default: return 0;
  }
}

// Never returns null; for other signals the number that the report prints beside the name tells
// them apart.
const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

}  // namespace plat
