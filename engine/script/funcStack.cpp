/*
 * Lets a caller carry on after an argument overrun: each method logs the broken condition and
 * returns the shared spare argument, cleared first so that no earlier value shows through.
 * Exceeding MAX_ARGS also sets m_lost; reading past the end does not.
 */
#include "script/funcStack.h"

#include "engine/script/ScriptCheck.h"

// The slow ways of the inline fast paths: the overrun is logged.
funcArg& funcStack::LoseIn() {
  vok::script::LogFailedCheck("m_numInArgs < MAX_ARGS");
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

funcArg& funcStack::LoseOut() {
  vok::script::LogFailedCheck("m_numOutArgs < MAX_ARGS");
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::PastIn() {
  vok::script::LogFailedCheck("m_curInArg < m_numInArgs");
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::PastOut() {
  vok::script::LogFailedCheck("m_curOutArg < m_numOutArgs");
  m_spare.Clear();
  return m_spare;
}
