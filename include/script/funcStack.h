#pragma once
// funcStack: the inputs and outputs of one native call of the stack form, or of one script
// function called from engine code. It lives on the stack of the code that fills it.

#include <cstdint>

#include "script/funcArg.h"

class funcStack {
 public:
  static constexpr int32_t MAX_ARGS = 16;

  funcStack() = default;
  funcStack(const funcStack&) = delete;
  funcStack& operator=(const funcStack&) = delete;

  // The next free input or output slot. With all MAX_ARGS in use (a script passed or returned
  // more) the overrun is logged and a spare slot that nobody reads is returned, so a caller
  // never writes out of bounds.
  funcArg& AddIn();
  funcArg& AddOut();

  // The next value in order; past the last one (a script passed or returned fewer) the
  // overrun is logged and an empty argument is returned.
  const funcArg& NextIn();
  const funcArg& NextOut();

  bool IsInFull() const { return m_numInArgs >= MAX_ARGS; }
  bool IsOutFull() const { return m_numOutArgs >= MAX_ARGS; }
  // Something was added to a full side and went to the spare slot.
  bool HasLostValues() const { return m_lost; }

  funcArg m_in[MAX_ARGS];
  funcArg m_out[MAX_ARGS];
  int32_t m_numInArgs = 0;
  int32_t m_numOutArgs = 0;
  int32_t m_curInArg = 0;
  int32_t m_curOutArg = 0;

 private:
  funcArg m_spare;
  bool m_lost = false;
};
