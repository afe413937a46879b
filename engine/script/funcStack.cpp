#include "script/funcStack.h"

#include "core/Assert.h"

// The assertions name the conditions the inline fast paths tested.
funcArg& funcStack::LoseIn() {
  VOK_ASSERT(m_numInArgs < MAX_ARGS);
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

funcArg& funcStack::LoseOut() {
  VOK_ASSERT(m_numOutArgs < MAX_ARGS);
  m_lost = true;
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::PastIn() {
  VOK_ASSERT(m_curInArg < m_numInArgs);
  m_spare.Clear();
  return m_spare;
}

const funcArg& funcStack::PastOut() {
  VOK_ASSERT(m_curOutArg < m_numOutArgs);
  m_spare.Clear();
  return m_spare;
}
