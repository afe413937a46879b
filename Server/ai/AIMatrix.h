#pragma once
// AIMatrix: one decision matrix read from a decision file. States and signals are tables
// addressed by index; the cell of (state s, signal g) lies at s + g × state count, one row
// of cells per signal. The AI manager owns every matrix; a state's sub-matrix is a plain
// reference to another matrix of the manager's list, which frees none before it dies.

#include <cstdint>
#include <vector>

#include "Server/ai/AINameIndex.h"

#include "core/stringvok.h"

// 0xffff means "none" for every state, signal, function, slot and matrix index; 0xfffe in a
// state's result slot pops the state. Real indexes therefore stay below 0xfffe.
constexpr uint32_t AI_NONE = 0xFFFF;
constexpr uint16_t AI_STACK_POP = 0xFFFE;
constexpr uint32_t AI_MAX_INDEX = 0xFFFE;
// A cell index must stay below the sentinels too, which also bounds what a file can make
// the loader allocate.
constexpr uint32_t AI_MAX_CELLS = 0xFFFE;
constexpr int AI_SCHEME_SLOTS = 16;

class AIMatrix;

struct AITransition {
  uint32_t target = AI_NONE;
  // Function indexes whose results become the target state's parameters, in order.
  std::vector<int32_t> params;
};

// Bit 0 of the flags: replace mode (the cell's targets replace the stack); STACK_PUSH
// clears it, and the targets are pushed onto the stack instead.
constexpr int16_t AI_CELL_REPLACE = 0x0001;

struct AICell {
  std::vector<AITransition> transitions;
  int16_t flags = AI_CELL_REPLACE;
};

struct AIStateRecord {
  AIStateRecord();

  CStr name;
  AIMatrix* subMatrix = nullptr;
  uint32_t function = 0;
  // Per function result 0 to 15: a signal index, AI_STACK_POP or AI_NONE.
  uint16_t slots[AI_SCHEME_SLOTS];
};

struct AISignalRecord {
  CStr name;
  uint32_t function = AI_NONE;
};

class AIMatrix {
 public:
  AIMatrix();

  uint32_t FindState(const char* name) const;
  uint32_t FindSignal(const char* name) const;
  // A duplicate name, or a table already holding AI_MAX_INDEX entries, is logged and skipped.
  void AddState(const AIStateRecord& state);
  void AddSignal(const AISignalRecord& signal);
  // Sizes the cells to state count × signal count, all empty and in replace mode. false,
  // with a log line and no cells, when that would pass AI_MAX_CELLS.
  bool BuildCells();
  void AddTransition(uint32_t from, uint32_t signal, uint32_t target, const std::vector<int32_t>& params);
  // Puts the cell into push mode; answers its flags (0 for a cell that does not exist).
  int16_t SetCellPush(uint32_t state, uint32_t signal);
  void SetSubMatrix(uint32_t state, AIMatrix* matrix);
  // Null for a cell outside the built table.
  const AICell* GetCell(uint32_t state, uint32_t signal) const;
  uint32_t GetFirstTarget(uint32_t state, uint32_t signal) const;

  uint32_t GetStateCount() const { return static_cast<uint32_t>(m_states.size()); }
  uint32_t GetSignalCount() const { return static_cast<uint32_t>(m_signals.size()); }
  const AIStateRecord& GetState(uint32_t index) const { return m_states[index]; }
  const AISignalRecord& GetSignal(uint32_t index) const { return m_signals[index]; }
  bool HasCells() const { return !m_cells.empty(); }
  uint32_t GetTransitionCount() const;

  // Built by BuildCells; until then 0.
  int32_t m_stateCount = 0;
  int32_t m_signalCount = 0;
  // The signal each command or message id 0 to 15 raises, AI_NONE when none.
  uint32_t m_slots[AI_SCHEME_SLOTS];
  uint32_t m_defaultState = AI_NONE;
  std::vector<int32_t> m_defaultParams;
  uint32_t m_exitState = AI_NONE;

 private:
  bool IsCell(uint32_t state, uint32_t signal) const;

  std::vector<AIStateRecord> m_states;
  std::vector<AISignalRecord> m_signals;
  std::vector<AICell> m_cells;
  AINameIndex m_stateIndex;
  AINameIndex m_signalIndex;
};
