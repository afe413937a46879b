#include "script/funcStack.h"

#include "core/Assert.h"

funcArg& funcStack::AddIn() {
  VOK_ASSERT(m_numInArgs < MAX_ARGS);
  if (m_numInArgs < MAX_ARGS) return m_in[m_numInArgs++];
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

funcArg& funcStack::AddOut() {
  VOK_ASSERT(m_numOutArgs < MAX_ARGS);
  if (m_numOutArgs < MAX_ARGS) return m_out[m_numOutArgs++];
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::NextIn() {
  VOK_ASSERT(m_curInArg < m_numInArgs);
  if (m_curInArg < m_numInArgs) return m_in[m_curInArg++];
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::NextOut() {
  VOK_ASSERT(m_curOutArg < m_numOutArgs);
  if (m_curOutArg < m_numOutArgs) return m_out[m_curOutArg++];
  m_spare.Clear();
  return m_spare;
}
