#pragma once
// AIParseContext: the state of one decision file's parse, and the parser's own states.

#include <cstdint>
#include <vector>

#include "Server/ai/AIMatrix.h"
#include "Server/ai/AINameIndex.h"
#include "core/stringvok.h"

// The parser matrix's states, in the order in which it is built.
enum AIParserState : int32_t {
  PS_START,
  PS_VAR,
  PS_NEWPARAM,
  PS_NEWPARAM_EQUALITY,
  PS_NEWPARAM_FUNCNAME,
  PS_ENDPARAM,
  PS_SIGNAL,
  PS_NEWSIGNAL,
  PS_NEWSIGNAL_EQUALITY,
  PS_NEWSIGNAL_FUNCNAME,
  PS_NEWSIGNAL_SCHEME,
  PS_NEWSIGNAL_COMMA,
  PS_ENDSIGNAL,
  PS_STATE,
  PS_NEWSTATE,
  PS_PARAMSPACE_START,
  PS_PARAMSPACE_ADD,
  PS_PARAMSPACE_COMMA,
  PS_PARAMSPACE_END,
  PS_NEWSTATE_EQUALITY,
  PS_NEWSTATE_FUNCNAME,
  PS_NEWSTATE_COMMA,
  PS_SCHEME_NAME,
  PS_SCHEME_EQUALITY,
  PS_SCHEME_VALUE,
  PS_SCHEME_STACKPOP,
  PS_ENDSTATE,
  PS_DEFAULT,
  PS_DEFAULT_EQUALITY,
  PS_DEFAULT_STATENAME,
  PS_DEFAULT_PARAMLISTEND,
  PS_ENDDEFAULT,
  PS_EXIT,
  PS_EXIT_EQUALITY,
  PS_EXIT_STATENAME,
  PS_ENDEXIT,
  PS_DECISION,
  PS_STATENAME,
  PS_DECISION_COMMA1,
  PS_DECISION_COMMA2,
  PS_DECISION_PARAMLISTEND,
  PS_SIGNALNAME,
  PS_PASS_STATENAME,
  PS_PASS_STACKPUSH,
  PS_PASS_AWAIT,
  PS_PARAMLIST_START,
  PS_PARAMLIST_ADD,
  PS_PARAMLIST_COMMA,
  PS_PARAMLIST_END,
  PS_PASS_ADD,
  PS_ENDDECISION,
  PS_SUBMATRIX,
  PS_SUBMATRIX_STATENAME,
  PS_SUBMATRIX_EQUALITY,
  PS_FILENAME,
  PS_ENDSUBMATRIX,
  PS_COUNT
};

struct AIVarRecord {
  CStr name;
  int32_t function = 0;
};

struct AIParseContext {
  std::vector<AIVarRecord> vars;
  // VAR names are new words when declared, hence unique within the list.
  AINameIndex varIndex;
  int32_t parserState = PS_START;
  int32_t tokenValue = 0;
  AISignalRecord signal;
  // Reused for every STATE entry: an entry keeps the function and result slots of the one
  // before it unless it sets them itself.
  AIStateRecord state;
  std::vector<int32_t> parseStack;
  int32_t fromState = 0;
  int32_t decisionSignal = 0;
  int32_t targetState = 0;
  std::vector<int32_t> params;
  CStr fileName;
  CStr varName;
  int32_t varFunction = 0;
  int32_t pendingSlot = static_cast<int32_t>(AI_NONE);
};

// The name of a parser state as the parser matrix holds it; "?" outside the table.
const char* AIParserStateName(int32_t state);
