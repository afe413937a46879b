#pragma once
// What a game object's orders use of its AI state: the command queue and its open-queue
// switch. The ai library's GAIState derives from it; units and troops hand theirs out through
// GObj::GetAIState.

#include <cstdint>

#include "Server/param/GAIParam.h"

class GAIStateBase {
 public:
  virtual ~GAIStateBase() = default;
  // Appends the command; unless the queue is open, the queue is emptied first.
  virtual void PushCommand(int32_t command, const GAIParam& param1, const GAIParam& param2,
                           const GAIParam& param3) = 0;

  // Set by GObj::StackOpen and cleared by GObj::StackClose.
  bool m_OpenQueue = false;
};
