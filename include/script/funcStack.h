#pragma once
// funcStack: the inputs and outputs of one native call of the stack form, or of one script
// function called from engine code. It lives on the stack of the code that fills it.
//
// A stack is made for every script call, so making and dropping one must cost little next
// to the call: an argument slot is constructed only when a value is written into it, and
// only the counted ones (m_numInArgs inputs, m_numOutArgs outputs) are destroyed. Every
// writer appends through AddIn and AddOut, which construct and count; code that converts
// straight into the next free slot constructs it with FreshIn or FreshOut first and counts
// it once the value is there.

#include <cstdint>
#include <new>

#include "script/funcArg.h"

class funcStack {
 public:
  static constexpr int32_t MAX_ARGS = 16;

  funcStack() {}
  ~funcStack();
  funcStack(const funcStack&) = delete;
  funcStack& operator=(const funcStack&) = delete;

  // The next free input or output slot. With all MAX_ARGS in use (a script passed or returned
  // more) the overrun is logged and a spare slot that nobody reads is returned, so a caller
  // never writes out of bounds. Inline: every script call passes through these four.
  funcArg& AddIn() { return m_numInArgs < MAX_ARGS ? *new (&m_in[m_numInArgs++]) funcArg : LoseIn(); }
  funcArg& AddOut() { return m_numOutArgs < MAX_ARGS ? *new (&m_out[m_numOutArgs++]) funcArg : LoseOut(); }

  // The next free slot, constructed empty but not counted; the caller makes sure there is one.
  funcArg& FreshIn() { return *new (&m_in[m_numInArgs]) funcArg; }
  funcArg& FreshOut() { return *new (&m_out[m_numOutArgs]) funcArg; }

  // The next value in order; past the last one (a script passed or returned fewer) the
  // overrun is logged and an empty argument is returned.
  const funcArg& NextIn() { return m_curInArg < m_numInArgs ? m_in[m_curInArg++] : PastIn(); }
  const funcArg& NextOut() { return m_curOutArg < m_numOutArgs ? m_out[m_curOutArg++] : PastOut(); }

  bool IsInFull() const { return m_numInArgs >= MAX_ARGS; }
  bool IsOutFull() const { return m_numOutArgs >= MAX_ARGS; }
  // Something was added to a full side and went to the spare slot.
  bool HasLostValues() const { return m_lost; }

  // In unions so that their lifetime is the stack's own business (see above).
  union {
    funcArg m_in[MAX_ARGS];
  };
  union {
    funcArg m_out[MAX_ARGS];
  };
  int32_t m_numInArgs = 0;
  int32_t m_numOutArgs = 0;
  int32_t m_curInArg = 0;
  int32_t m_curOutArg = 0;

 private:
  // The logged overruns of the four above, each giving the emptied spare slot.
  funcArg& LoseIn();
  funcArg& LoseOut();
  const funcArg& PastIn();
  const funcArg& PastOut();
  // The counted arguments of each side, within the arrays.
  int32_t UsedIn() const { return m_numInArgs < 0 ? 0 : (m_numInArgs < MAX_ARGS ? m_numInArgs : MAX_ARGS); }
  int32_t UsedOut() const { return m_numOutArgs < 0 ? 0 : (m_numOutArgs < MAX_ARGS ? m_numOutArgs : MAX_ARGS); }

  funcArg m_spare;
  bool m_lost = false;
};

inline funcStack::~funcStack() {
  for (int32_t i = 0, n = UsedOut(); i < n; ++i) m_out[i].~funcArg();
  for (int32_t i = 0, n = UsedIn(); i < n; ++i) m_in[i].~funcArg();
}
