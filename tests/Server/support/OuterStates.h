#pragma once
// The outer AI states the army and the troops look for (Defend, Attack, Grab, Retreat), so
// that a test can put an object's AI into one of them without a decision file.

#include <cstdint>

#include "Server/ai/AIMatrix.h"
#include "Server/ai/GAIState.h"

class OuterStates {
 public:
  OuterStates() {
    for (const char* name : {"Defend", "Attack", "Grab", "Retreat"}) {
      AIStateRecord state;
      state.name = name;
      m_matrix.AddState(state);
    }
  }

  // The state's top becomes the named state with the parameter as its first.
  void Put(GAIState& ai, const char* state, const GAIParam& param) const {
    ai.SetMatrix(&m_matrix);
    AIStackElement top;
    top.State = static_cast<int32_t>(m_matrix.FindState(state));
    top.Params.push_back(param);
    ai.m_Stack2 = {top};
  }

 private:
  AIMatrix m_matrix;
};
