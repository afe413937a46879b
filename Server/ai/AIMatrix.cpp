/*
 * Fills and reads one matrix in a fixed order: states and signals are added by name, BuildCells
 * then sizes the cell table from their counts, and transitions and push flags go into the cells
 * after that. The two name indexes grow in step with their tables and turn names into indexes.
 * Access to a single cell, while loading as well as while reading, passes IsCell, so an index
 * outside the built table, AI_NONE included, is refused.
 */
#include "Server/ai/AIMatrix.h"

#include "core/Log.h"

namespace {

// Appends a copy of the record under its name, which must be new to the table.
template <typename Record>
void AddNamed(std::vector<Record>& table, AINameIndex& index, const Record& record,
              const char* kind) {
  if (FindName(index, record.name.c_str()) != AI_NONE) {
    VOK_LOGF(LOG_INFO, "AI Error: %s already present", kind);
    return;
  }
  // The last index handed out is 0xfffd, so no entry can share a number with AI_STACK_POP or
  // AI_NONE.
  if (table.size() >= AI_MAX_INDEX) {
    VOK_LOGF(LOG_INFO, "AI Error: %s table full, %s is skipped", kind, record.name.c_str());
    return;
  }
  index.emplace(record.name.c_str(), static_cast<uint32_t>(table.size()));
  table.push_back(record);
}

}  // namespace

AIStateRecord::AIStateRecord() {
  for (uint16_t& slot : slots) slot = static_cast<uint16_t>(AI_NONE);
}

AIMatrix::AIMatrix() {
  for (uint32_t& slot : m_slots) slot = AI_NONE;
}

uint32_t AIMatrix::FindState(const char* name) const { return FindName(m_stateIndex, name); }

uint32_t AIMatrix::FindSignal(const char* name) const { return FindName(m_signalIndex, name); }

void AIMatrix::AddState(const AIStateRecord& state) { AddNamed(m_states, m_stateIndex, state, "State"); }

void AIMatrix::AddSignal(const AISignalRecord& signal) { AddNamed(m_signals, m_signalIndex, signal, "Signal"); }

bool AIMatrix::BuildCells() {
  m_cells.clear();
  m_stateCount = static_cast<int32_t>(m_states.size());
  m_signalCount = static_cast<int32_t>(m_signals.size());
  // Multiplied in 64 bits and checked before the resize: 300 states and 300 signals would make
  // 90000 cells, above the limit of 65534, and are refused.
  const uint64_t count = static_cast<uint64_t>(m_states.size()) * m_signals.size();
  if (count > AI_MAX_CELLS) {
    VOK_LOGF(LOG_INFO, "AI Error: %d states and %d signals make more than %u cells", m_stateCount, m_signalCount,
             AI_MAX_CELLS);
    return false;
  }
  m_cells.resize(count);
  return true;
}

bool AIMatrix::IsCell(uint32_t state, uint32_t signal) const {
  const uint64_t count = static_cast<uint64_t>(m_stateCount) * static_cast<uint64_t>(m_signalCount);
  // After a refused BuildCells the counts are set but the table is empty; this test keeps such
  // counts from admitting a cell.
  if (m_cells.empty() || m_cells.size() != count) return false;
  return state < static_cast<uint32_t>(m_stateCount) && signal < static_cast<uint32_t>(m_signalCount);
}

void AIMatrix::AddTransition(uint32_t from, uint32_t signal, uint32_t target, const std::vector<int32_t>& params) {
  if (from == AI_NONE || signal == AI_NONE || target == AI_NONE || target >= m_states.size() ||
      !IsCell(from, signal)) {
    VOK_LOG(LOG_INFO, "AI Error: State or Signal absent");
    return;
  }
  // With 5 states, state 2 and signal 3 meet in cell 2 + 3 × 5 = 17. Repeated calls append, so the
  // first target stays in front, where GetFirstTarget reads it.
  m_cells[from + signal * static_cast<uint32_t>(m_stateCount)].transitions.push_back({target, params});
}

int16_t AIMatrix::SetCellPush(uint32_t state, uint32_t signal) {
  if (!IsCell(state, signal)) return 0;
  AICell& cell = m_cells[state + signal * static_cast<uint32_t>(m_stateCount)];
  cell.flags = static_cast<int16_t>(cell.flags & ~AI_CELL_REPLACE);
  return cell.flags;
}

void AIMatrix::SetSubMatrix(uint32_t state, AIMatrix* matrix) {
  if (state >= m_states.size()) return;
  m_states[state].subMatrix = matrix;
}

const AICell* AIMatrix::GetCell(uint32_t state, uint32_t signal) const {
  if (!IsCell(state, signal)) return nullptr;
  return &m_cells[state + signal * static_cast<uint32_t>(m_stateCount)];
}

uint32_t AIMatrix::GetFirstTarget(uint32_t state, uint32_t signal) const {
  const AICell* cell = GetCell(state, signal);
  if (!cell || cell->transitions.empty()) return AI_NONE;
  return cell->transitions.front().target;
}

uint32_t AIMatrix::GetTransitionCount() const {
  uint32_t count = 0;
  for (const AICell& cell : m_cells) count += static_cast<uint32_t>(cell.transitions.size());
  return count;
}
