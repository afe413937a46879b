// The AI step: one pass through the command list, the outer and the inner level.

#include "Server/ai/AIManager.h"
#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "core/Log.h"

namespace {

// The record of the stack's top state, null for an empty stack or an index outside the matrix.
const AIStateRecord* TopState(const std::vector<AIStackElement>& stack, const AIMatrix& matrix) {
  if (stack.empty()) return nullptr;
  const int32_t state = stack.back().State;
  if (state < 0 || static_cast<uint32_t>(state) >= matrix.GetStateCount()) return nullptr;
  return &matrix.GetState(static_cast<uint32_t>(state));
}

// The signal a state's function result selects; results outside 1 to 15 select none.
uint32_t ResultSlot(const AIStateRecord& state, int32_t result) {
  // A result of 0 means no change, so slots[0] is not selected here. A selected slot may hold
  // AI_STACK_POP, which the transitions treat as a pop.
  if (result <= 0 || result >= AI_SCHEME_SLOTS) return AI_NONE;
  return state.slots[result];
}

// The signal bound to slot id of the matrix, none for an id outside 0 to 15.
uint32_t SlotSignal(const AIMatrix& matrix, int32_t id) {
  if (id < 0 || id >= AI_SCHEME_SLOTS) return AI_NONE;
  return matrix.m_slots[id];
}

// The function of the signal, none for a signal outside the matrix.
uint32_t SignalFunction(const AIMatrix& matrix, uint32_t signal) {
  if (signal >= matrix.GetSignalCount()) return AI_NONE;
  return matrix.GetSignal(signal).function;
}

}  // namespace

std::vector<GAIParam> GAIState::Evaluate(const std::vector<int32_t>& functions, GObj* object) {
  std::vector<GAIParam> values(functions.size());
  if (!g_AIManager) return values;
  for (std::size_t i = 0; i < functions.size(); ++i) g_AIManager->CallFunction(values[i], functions[i], object);
  return values;
}

int32_t GAIState::CallForInt(uint32_t function, GObj* object) {
  if (!g_AIManager || function == AI_NONE) return 0;
  GAIParam result;
  g_AIManager->CallFunction(result, static_cast<int>(function), object);
  return result.GetInt();
}

void GAIState::ApplyCell(const AICell& cell, std::vector<AIStackElement>& stack, GObj* object) {
  const auto& transitions = cell.transitions;
  if ((cell.flags & AI_CELL_REPLACE) == 0) {
    // Checked for all targets together, so a push is not left half done: 63 elements and 2 targets
    // would make 65, and the stack stays as it is.
    if (stack.size() + transitions.size() > kMaxStackDepth) {
      WarnStackFull(object);
      return;
    }
    // Pushed from last to first: targets A, B go on as B, then A, and A is the top state that
    // runs.
    for (auto it = transitions.rbegin(); it != transitions.rend(); ++it) {
      stack.push_back({static_cast<int32_t>(it->target), Evaluate(it->params, object)});
    }
    return;
  }
  std::vector<AIStackElement> fresh;
  fresh.reserve(transitions.size());
  for (auto it = transitions.rbegin(); it != transitions.rend(); ++it) {
    fresh.push_back({static_cast<int32_t>(it->target), Evaluate(it->params, object)});
  }
  stack.swap(fresh);
}

CStr GAIState::Describe(GObj* object) {
  if (!object) return CStr(" ");
  CStr model;
  const GObjContainer* container = GObjContainer::Instance();
  if (container && object->m_ModelNum >= 0) model = container->m_Models.GetModelName(static_cast<uint32_t>(object->m_ModelNum));
  return object->m_Name + " " + model;
}

void GAIState::WarnUnsupported(int32_t id, GObj* object) const {
  VOK_LOGF(LOG_INFO, "warning: unsupported command S%d in AIAction for %s", id, Describe(object).c_str());
}

void GAIState::WarnStackFull(GObj* object) {
  if (m_StackFullWarned) return;
  m_StackFullWarned = true;
  VOK_LOGF(LOG_INFO, "warning: the AI stack of %s holds %zu states; STACK_PUSH is refused", Describe(object).c_str(),
           kMaxStackDepth);
}

bool GAIState::IsCurrentInList() const {
  return m_CurCommand >= 0 && static_cast<std::size_t>(m_CurCommand) < m_Commands.size();
}

// Raises the current command once. m_CommandProcessed then stays true while the command runs,
// which keeps AIAction from raising it again; a step part that clears the flag ends the command,
// and AdvanceCommand moves on at the end of that step.
uint32_t GAIState::RaiseCommand(GObj* object) {
  if (!IsCurrentInList()) {
    m_Commands.clear();
    m_CurCommand = 0;
    return AI_NONE;
  }
  if (m_Commands[static_cast<std::size_t>(m_CurCommand)].ID == AI_COMMAND_LOOP) {
    // In A, B, loop the index goes from 2 to 0 and A is raised in this same step. A loop at the
    // very front would only reach itself again, so the list is emptied.
    m_CurCommand = 0;
    if (m_Commands.front().ID == AI_COMMAND_LOOP) {
      m_Commands.clear();
      return AI_NONE;
    }
  }
  const int32_t id = m_Commands[static_cast<std::size_t>(m_CurCommand)].ID;
  const uint32_t signal = SlotSignal(*m_Matrix, id);
  m_CommandProcessed = true;
  if (signal == AI_NONE) {
    WarnUnsupported(id, object);
    m_CommandProcessed = false;
    return AI_NONE;
  }
  // A nonzero answer finishes the command at once, yet its signal is still returned and can move
  // the outer stack.
  if (CallForInt(SignalFunction(*m_Matrix, signal), object) != 0) m_CommandProcessed = false;
  return signal;
}

uint32_t GAIState::AskOuterState(GObj* object) {
  const AIStateRecord* top = TopState(m_Stack2, *m_Matrix);
  if (!top) return AI_NONE;
  const int32_t result = CallForInt(top->function, object);
  if (result == 0) return AI_NONE;
  const uint32_t signal = ResultSlot(*top, result);
  // A nonzero result with no signal in its slot ends the command and leaves the stack alone; with
  // 0 the state simply goes on.
  if (signal == AI_NONE) m_CommandProcessed = false;
  return signal;
}

uint32_t GAIState::DrainMessages(std::vector<AICommand>& queue, const AIMatrix& matrix, GObj* object) {
  uint32_t signal = AI_NONE;
  // A signal function may queue further messages: the ones present now are drained, newest
  // first, and those that arrive meanwhile wait for the next step.
  std::vector<AICommand> drained;
  drained.swap(queue);
  for (auto it = drained.rbegin(); it != drained.rend(); ++it) {
    if (it->ID < 0 || it->ID >= AI_MESSAGE_IDS) continue;
    // Each message overwrites the signal before it, so the oldest one with an id in range decides
    // the answer: ids 2 and 5 queued in that order run the function of S5, then that of S2, and
    // S2's signal is returned.
    signal = SlotSignal(matrix, it->ID);
    if (signal != AI_NONE) CallForInt(SignalFunction(matrix, signal), object);
  }
  return signal;
}

void GAIState::OuterTransition(uint32_t signal, GObj* object) {
  if (signal == AI_STACK_POP) {
    if (!m_Stack2.empty()) m_Stack2.pop_back();
    m_StateStack2Changed = true;
    return;
  }
  const AICell* cell = m_Stack2.empty() ? nullptr : m_Matrix->GetCell(static_cast<uint32_t>(m_Stack2.back().State), signal);
  if (!cell || cell->transitions.empty()) {
    m_CommandProcessed = false;
    return;
  }
  ApplyCell(*cell, m_Stack2, object);
  m_StateStack2Changed = true;
}

void GAIState::InnerTransition(const AIMatrix& subMatrix, uint32_t signal, GObj* object) {
  if (signal == AI_STACK_POP) {
    if (!m_Stack1.empty()) m_Stack1.pop_back();
    return;
  }
  const AICell* cell = m_Stack1.empty() ? nullptr : subMatrix.GetCell(static_cast<uint32_t>(m_Stack1.back().State), signal);
  if (!cell || cell->transitions.empty()) return;
  // In replace mode the inner stack is already empty while ApplyCell evaluates the parameters; in
  // push mode those functions still find the old states.
  if (cell->flags & AI_CELL_REPLACE) m_Stack1.clear();
  ApplyCell(*cell, m_Stack1, object);
  if (object) {
    // The time-out started under the old state must not run on into the new one. A pop returns
    // earlier and leaves it alone.
    object->m_TimeOut = -1.0f;
    object->m_Flags &= ~static_cast<uint32_t>(GOBJ_TIMEOUT_RUNNING);
  }
}

void GAIState::InnerLevel(GObj* object) {
  if (m_Stack2.empty()) return;
  const AIStateRecord* outer = TopState(m_Stack2, *m_Matrix);
  const AIMatrix* subMatrix = outer ? outer->subMatrix : nullptr;
  if (!subMatrix) {
    m_CommandProcessed = false;
    return;
  }
  if (m_Stack1.empty()) {
    if (subMatrix->m_defaultState >= subMatrix->GetStateCount()) return;
    m_Stack1.push_back({static_cast<int32_t>(subMatrix->m_defaultState), Evaluate(subMatrix->m_defaultParams, object)});
  }
  // This record lies in the matrix, not in the stack, so the pointer stays valid when the function
  // pushes or pops states.
  const AIStateRecord* inner = TopState(m_Stack1, *subMatrix);
  if (!inner) return;
  int32_t result = CallForInt(inner->function, object);
  // When the exit state is on top after the function has run, the outer state is popped and the
  // command ends. The result becomes 0 so that no slot is followed, and the changed flag makes the
  // next step clear the inner stack.
  if (!m_Stack1.empty() && static_cast<uint32_t>(m_Stack1.back().State) == subMatrix->m_exitState) {
    if (!m_Stack2.empty()) m_Stack2.pop_back();
    m_StateStack2Changed = true;
    result = 0;
    m_CommandProcessed = false;
  }
  // The function may have changed the stack: the slot is read from the state that ran.
  uint32_t signal = ResultSlot(*inner, result);
  if (signal == AI_NONE) signal = DrainMessages(m_Messages1, *subMatrix, object);
  if (signal != AI_NONE) InnerTransition(*subMatrix, signal, object);
}

void GAIState::AdvanceCommand() {
  if (m_CommandProcessed) return;
  if (!IsCurrentInList()) {
    ++m_CurCommand;
    return;
  }
  const auto current = m_Commands.begin() + m_CurCommand;
  if (current->Remove == 1) {
    // The index stays, and the entry behind the erased one slides under it.
    m_Commands.erase(current);
    return;
  }
  // Stepping past the last command is allowed: the next RaiseCommand finds the index outside the
  // list and empties it.
  ++m_CurCommand;
}

// Runs one step in a fixed order: a new command's signal first, else the outer state's own, else a
// queued message's; then the outer move, the inner level and the command list. The list comes last
// because the parts before it may clear m_CommandProcessed.
void GAIState::AIAction(float dt, int32_t updateMode, GObj* object) {
  if (!m_Matrix) return;
  if (g_AIManager) {
    g_AIManager->m_TimeStep = dt;
    g_AIManager->m_UpdateMode = updateMode;
  }
  if (m_Stack2.empty()) {
    // Without a default state the matrix has nothing to run.
    if (m_Matrix->m_defaultState >= m_Matrix->GetStateCount()) return;
    m_Stack2.push_back({static_cast<int32_t>(m_Matrix->m_defaultState), Evaluate(m_Matrix->m_defaultParams, object)});
    m_StateStack2Changed = true;
  }
  uint32_t signal = AI_NONE;
  if (!m_CommandProcessed) signal = RaiseCommand(object);
  if (signal == AI_NONE) {
    signal = AskOuterState(object);
    if (signal == AI_NONE && !m_Messages2.empty()) signal = DrainMessages(m_Messages2, *m_Matrix, object);
  }
  if (signal != AI_NONE) OuterTransition(signal, object);
  if (m_StateStack2Changed) {
    // Inner indexes belong to the sub-matrix of the outer state just left. With the stack cleared
    // here, InnerLevel starts the new sub-matrix from its default state.
    m_Stack1.clear();
    m_StateStack2Changed = false;
  }
  InnerLevel(object);
  AdvanceCommand();
}
