// GAIState: the command list, the state parameters and the texts of the debug display.

#include "Server/ai/GAIState.h"

#include "Server/ai/AIManager.h"
#include "Server/gameserver/GObj.h"

namespace {

std::vector<GAIParam> DefinedParams(const GAIParam& param1, const GAIParam& param2, const GAIParam& param3) {
  std::vector<GAIParam> params;
  for (const GAIParam* param : {&param1, &param2, &param3}) {
    if (param->GetKind() != GAIPARAM_UNDEFINE) params.push_back(*param);
  }
  return params;
}

bool SameParams(const std::vector<GAIParam>& a, const std::vector<GAIParam>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// Writes parameter n of the top element only; an empty stack or a negative n is ignored. Writing n
// = 3 to a state with one parameter grows the list to four, with default-made values at 1 and 2.
void SetParam(std::vector<AIStackElement>& stack, int32_t n, const GAIParam& value) {
  if (stack.empty() || n < 0) return;
  std::vector<GAIParam>& params = stack.back().Params;
  if (params.size() <= static_cast<std::size_t>(n)) params.resize(static_cast<std::size_t>(n) + 1);
  params[static_cast<std::size_t>(n)] = value;
}

CStr ParamsText(const std::vector<GAIParam>& params) {
  CStr text;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) text += ",";
    text += params[i].ToString();
  }
  return text;
}

// The sign is tested before the cast, which would turn -1 into a huge number. A null matrix counts
// as having no states, so callers need no test of their own.
bool IsState(const AIMatrix* matrix, int32_t state) {
  return matrix && state >= 0 && static_cast<uint32_t>(state) < matrix->GetStateCount();
}

// Every element from the top down: its state's name and parameters.
CStr StackText(const std::vector<AIStackElement>& stack, const AIMatrix& matrix) {
  CStr text;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!IsState(&matrix, it->State)) {
      text += CStr::format_("Warning: bad index %d", it->State);
      continue;
    }
    text += matrix.GetState(static_cast<uint32_t>(it->State)).name + "(" + ParamsText(it->Params) + ") | ";
  }
  return text;
}

}  // namespace

GAIState* GAIState::Of(GObj* object) {
  // dynamic_cast turns both a null AI state and one of another class into null.
  return object ? dynamic_cast<GAIState*>(object->GetAIState()) : nullptr;
}

// Only the pointer changes: elements already on the stacks keep their indexes, which from then on
// are read against the new matrix.
void GAIState::SetMatrix(uint32_t matrixIndex) {
  m_Matrix = g_AIManager ? g_AIManager->GetMatrix(matrixIndex) : nullptr;
}

// A closed list is replaced by the one command and an open one is extended; in both cases the
// index returns to the first entry. Clearing m_CommandProcessed makes AIAction raise a command
// again instead of waiting for the running one.
void GAIState::PushCommand(int32_t id, const GAIParam& param1, const GAIParam& param2, const GAIParam& param3) {
  if (!m_OpenQueue) m_Commands.clear();
  m_CurCommand = 0;
  m_CommandProcessed = false;
  m_Commands.push_back({id, 0, DefinedParams(param1, param2, param3)});
}

// With commands A and B and B current at index 1, inserting C gives A, C, B, and index 1 now names
// C. When C finishes, AdvanceCommand erases it and index 1 names B again.
void GAIState::InsertCommand(int32_t id, const GAIParam& param1, const GAIParam& param2, const GAIParam& param3) {
  m_CommandProcessed = false;
  AICommand command{id, 1, DefinedParams(param1, param2, param3)};
  if (IsCurrentInList()) {
    const AICommand& current = m_Commands[static_cast<std::size_t>(m_CurCommand)];
    if (current.ID == id && SameParams(current.Params, command.Params)) return;
  }
  if (m_CurCommand < 0) m_CurCommand = 0;
  if (static_cast<std::size_t>(m_CurCommand) < m_Commands.size()) {
    m_Commands.insert(m_Commands.begin() + m_CurCommand, std::move(command));
    return;
  }
  // The current index lay past the end, so there is nothing to interrupt; the new last entry
  // becomes the current one.
  m_Commands.push_back(std::move(command));
  m_CurCommand = static_cast<int32_t>(m_Commands.size()) - 1;
}

void GAIState::SetState2Param(int32_t n, const GAIParam& value) { SetParam(m_Stack2, n, value); }

void GAIState::SetState1Param(int32_t n, const GAIParam& value) { SetParam(m_Stack1, n, value); }

const AIMatrix* GAIState::GetSubMatrix() const {
  if (m_Stack2.empty() || !IsState(m_Matrix, m_Stack2.back().State)) return nullptr;
  return m_Matrix->GetState(static_cast<uint32_t>(m_Stack2.back().State)).subMatrix;
}

CStr GAIState::GetState2Name() const {
  if (m_Stack2.empty() || !IsState(m_Matrix, m_Stack2.back().State)) return "Undefined";
  return m_Matrix->GetState(static_cast<uint32_t>(m_Stack2.back().State)).name;
}

CStr GAIState::GetState1Name() const {
  // An inner index has a meaning only in the sub-matrix of the outer top state, so without that
  // one the name is undefined too.
  const AIMatrix* subMatrix = GetSubMatrix();
  if (m_Stack1.empty() || !IsState(subMatrix, m_Stack1.back().State)) return "Undefined";
  return subMatrix->GetState(static_cast<uint32_t>(m_Stack1.back().State)).name;
}

CStr GAIState::GetDebugText() const {
  CStr text;
  if (!m_CommandProcessed) text += "NCP ";
  if (!m_Commands.empty()) text += "Command=";
  for (std::size_t i = 0; i < m_Commands.size(); ++i) {
    const AICommand& command = m_Commands[i];
    const bool current = static_cast<int32_t>(i) == m_CurCommand;
    if (current) text += "[";
    if (command.ID == AI_COMMAND_LOOP) {
      text += "loop";
    } else if (command.ID >= 0 && command.ID < AI_SCHEME_SLOTS) {
      const uint32_t signal = m_Matrix ? m_Matrix->m_slots[command.ID] : AI_NONE;
      // The signal count cannot pass 0xfffe, so this one comparison also turns away AI_NONE and
      // AI_STACK_POP.
      if (m_Matrix && signal < m_Matrix->GetSignalCount()) {
        text += m_Matrix->GetSignal(signal).name;
        if (!command.Params.empty()) text += "(" + ParamsText(command.Params) + ")";
      } else {
        text += CStr::format_("S%d range out", command.ID);
      }
    } else {
      text += CStr::format_("UNKNOWN S%d", command.ID);
    }
    if (current) text += "]";
    text += " | ";
  }
  if (m_Stack2.empty()) return text;
  if (m_Matrix) text += "State2=" + StackText(m_Stack2, *m_Matrix);
  if (m_Stack1.empty()) return text;
  if (const AIMatrix* subMatrix = GetSubMatrix()) return text + " State1=" + StackText(m_Stack1, *subMatrix);
  // No sub-matrix can name these states, so their bare indexes are printed.
  text += "Warning: ";
  for (auto it = m_Stack1.rbegin(); it != m_Stack1.rend(); ++it) {
    text += CStr::format_("%d(", it->State) + ParamsText(it->Params) + ") | ";
  }
  return text;
}

// m_StackFullWarned is left as it is, so an object that has logged a full stack does not log it
// again after a reset.
void GAIState::Reset() {
  m_Stack2.clear();
  m_Stack1.clear();
  m_Messages2.clear();
  m_Messages1.clear();
  m_Commands.clear();
  m_CurCommand = 0;
  m_StateStack2Changed = false;
  m_CommandProcessed = false;
  m_OpenQueue = false;
}
