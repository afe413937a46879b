// Decision files: the input is parsed from memory as the file "f.txt", with the function names
// the game server registers. Its SUBMATRIX entries find, in a pack served once from memory, a
// valid file, a file that names the input again, and nothing else. Whatever it holds, every
// matrix that comes back has every index inside its tables.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "Server/ai/AIManager.h"
#include "core/Kernel.h"

namespace {

const char* const kFunctions[] = {"AIGetCmdParam1",   "AIGetState2Param1", "UnitAIOnDefend", "UnitAIOnWalk",
                                  "UnitAIOnPathFind", "TroopAIOnIdle",     "TroopAIOnWalk",  "TroopAIGetCurPos"};

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

GAIParam Nothing(GObj*) { return GAIParam(); }

void ServeSubFiles() {
  gdp::GdpWriter files;
  files.Add("data/gamedata/sub.txt",
            std::string("SIGNAL Go = S1; STATE Idle = UnitAIOnDefend, S1 = Go; default = Idle(); exit = Idle; "
                        "DECISION Idle, Go, Idle;"),
            gdp::Storage::Plain);
  files.Add("data/gamedata/loop.txt",
            std::string("SIGNAL Go; STATE Idle = UnitAIOnDefend; DECISION SUBMATRIX Idle = f.txt;"),
            gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
}

bool ValidSlot(uint32_t signal, const AIMatrix& matrix) { return signal == AI_NONE || signal < matrix.GetSignalCount(); }

bool ValidParams(const std::vector<int32_t>& params, const AIManager& manager) {
  for (int32_t function : params) {
    if (function < 0 || static_cast<uint32_t>(function) >= manager.GetFunctionCount()) return false;
  }
  return true;
}

bool ValidCells(const AIMatrix& matrix, const AIManager& manager) {
  for (uint32_t state = 0; state < matrix.GetStateCount(); ++state) {
    for (uint32_t signal = 0; signal < matrix.GetSignalCount(); ++signal) {
      const AICell* cell = matrix.GetCell(state, signal);
      if (!cell) continue;
      for (const AITransition& t : cell->transitions) {
        if (t.target >= matrix.GetStateCount() || !ValidParams(t.params, manager)) return false;
      }
    }
  }
  return true;
}

bool Valid(const AIMatrix& matrix, const AIManager& manager) {
  if (static_cast<uint64_t>(matrix.GetStateCount()) * matrix.GetSignalCount() > AI_MAX_CELLS) return false;
  for (uint32_t slot : matrix.m_slots) {
    if (!ValidSlot(slot, matrix)) return false;
  }
  for (uint32_t s = 0; s < matrix.GetStateCount(); ++s) {
    const AIStateRecord& state = matrix.GetState(s);
    if (state.function >= manager.GetFunctionCount()) return false;
    for (uint16_t slot : state.slots) {
      if (slot != AI_STACK_POP && !ValidSlot(slot, matrix)) return false;
    }
  }
  const bool states = (matrix.m_defaultState == AI_NONE || matrix.m_defaultState < matrix.GetStateCount()) &&
                      (matrix.m_exitState == AI_NONE || matrix.m_exitState < matrix.GetStateCount());
  return states && ValidParams(matrix.m_defaultParams, manager) && ValidCells(matrix, manager);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool served = [] {
    Kernel::Instance()->SetAssertHandler(Trap);
    ServeSubFiles();
    return true;
  }();
  (void)served;
  // The manager (and its parser matrix) lives on between runs; the SUBMATRIX names that
  // runs add to its list are dropped with it now and then.
  static std::unique_ptr<AIManager> kept;
  if (!kept || kept->GetMatrixCount() > 64) {
    kept = std::make_unique<AIManager>();
    for (const char* name : kFunctions) kept->RegisterFunction(name, Nothing);
  }
  AIManager& manager = *kept;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<AIMatrix> matrix = manager.ParseMatrixText("f.txt", text.c_str());
  if (matrix && !Valid(*matrix, manager)) __builtin_trap();
  for (uint32_t i = 0; i < manager.GetMatrixCount(); ++i) {
    const AIMatrix* sub = manager.GetMatrix(i);
    if (sub && !Valid(*sub, manager)) __builtin_trap();
  }
  return 0;
}
