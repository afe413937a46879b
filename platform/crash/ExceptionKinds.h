#pragma once
// The exception codes of a crash report, the words that name them, and the codes that Linux
// signals stand for.

#include <cstdint>

namespace plat {

enum ExceptionCode : uint32_t {
  EXC_DBG_CONTROL_C = 0x40010005,
  EXC_FATAL_APP_EXIT = 0x40000015,  // abort(): a code of its own, outside the named kinds
  EXC_DATATYPE_MISALIGNMENT = 0x80000002,
  EXC_BREAKPOINT = 0x80000003,
  EXC_SINGLE_STEP = 0x80000004,
  EXC_ACCESS_VIOLATION = 0xC0000005,
  EXC_IN_PAGE_ERROR = 0xC0000006,
  EXC_ILLEGAL_INSTRUCTION = 0xC000001D,
  EXC_FLT_DENORMAL_OPERAND = 0xC000008D,
  EXC_FLT_DIVIDE_BY_ZERO = 0xC000008E,
  EXC_FLT_INEXACT_RESULT = 0xC000008F,
  EXC_FLT_INVALID_OPERATION = 0xC0000090,
  EXC_FLT_OVERFLOW = 0xC0000091,
  EXC_FLT_UNDERFLOW = 0xC0000093,
  EXC_INT_DIVIDE_BY_ZERO = 0xC0000094,
  EXC_INT_OVERFLOW = 0xC0000095,
  EXC_PRIV_INSTRUCTION = 0xC0000096,
  EXC_STACK_OVERFLOW = 0xC00000FD,
};

// The report's words for code; "<unkown exception>" for codes it does not name.
const char* ExceptionKindText(uint32_t code);

// The code a signal with its si_code stands for. faultNearStack: a SIGSEGV whose address
// lies just around the stack pointer (a stack overflow).
uint32_t ExceptionCodeFromSignal(int signal, int signalCode, bool faultNearStack);

// "SIGSEGV" and the like; "signal" for one the reporter does not catch.
const char* SignalName(int signal);

}  // namespace plat
