#include "script/funcStack.h"

#include "engine/script/ScriptCheck.h"

namespace {

// True when the index lies inside the count; otherwise the overrun is logged.
bool Inside(int32_t index, int32_t count, const char* condition) {
  if (index < count) return true;
  vok::script::LogFailedCheck(condition);
  return false;
}

}  // namespace

funcArg& funcStack::AddIn() {
  if (Inside(m_numInArgs, MAX_ARGS, "m_numInArgs < MAX_ARGS")) return m_in[m_numInArgs++];
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

funcArg& funcStack::AddOut() {
  if (Inside(m_numOutArgs, MAX_ARGS, "m_numOutArgs < MAX_ARGS")) return m_out[m_numOutArgs++];
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::NextIn() {
  if (Inside(m_curInArg, m_numInArgs, "m_curInArg < m_numInArgs")) return m_in[m_curInArg++];
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::NextOut() {
  if (Inside(m_curOutArg, m_numOutArgs, "m_curOutArg < m_numOutArgs")) return m_out[m_curOutArg++];
  m_spare.Clear();
  return m_spare;
}
