// The AI step of many objects with trivial handlers, against a plain version of the same
// algorithm in the same run.
//   AIStep/<n>: GAIState::AIAction on n objects whose matrix's default state has a function
//     that answers 0 and no inner matrix: each step calls the state's function through the AI
//     manager, finds no command and no message, and advances nothing. Time per object step.
//   PlainStep/<n>: the same steps over the same fields in the same kind of objects, written
//     straight down without the checks that saved and loaded data need.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Server/ai/AIManager.h"
#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObj.h"

namespace {

constexpr float kStep = 0.033f;

GAIParam Trivial(GObj*) { return GAIParam(0); }

const char* const kMatrix = "SIGNAL Go = S1; STATE Idle = Trivial; Busy = Trivial; default = Idle(); DECISION Idle, Go, Busy;";

class AIObject : public GObj {
 public:
  GAIStateBase* GetAIState() override { return &AI; }
  GAIState AI;
};

struct InstalledManager {
  InstalledManager() {
    manager.RegisterFunction("Trivial", Trivial);
    manager.AddMatrix("bench.txt", manager.ParseMatrixText("bench.txt", kMatrix));
    AIManager::SetInstance(&manager);
  }
  ~InstalledManager() { AIManager::SetInstance(nullptr); }
  AIManager manager;
};

void AIStep(benchmark::State& state) {
  InstalledManager installed;
  const uint32_t matrix = installed.manager.FindMatrix("bench.txt");
  std::vector<std::unique_ptr<AIObject>> objects;
  for (int64_t i = 0; i < state.range(0); ++i) {
    objects.push_back(std::make_unique<AIObject>());
    objects.back()->AI.SetMatrix(matrix);
  }
  for (auto _ : state) {
    for (const auto& object : objects) object->AI.AIAction(kStep, 2, object.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The plain step keeps the same fields in the same kind of object and runs the same
// algorithm written straight down, without the checks of outside data.
struct PlainAI {
  const AIMatrix* Matrix = nullptr;
  std::vector<AIStackElement> Stack2;
  std::vector<AIStackElement> Stack1;
  bool Changed = false;
  std::vector<AICommand> Messages2;
  std::vector<AICommand> Messages1;
  std::vector<AICommand> Commands;
  int32_t Current = 0;
  bool Processed = false;
};

class PlainObject : public GObj {
 public:
  PlainAI AI;
};

void PlainAction(PlainAI& ai, float dt, int32_t mode, GObj* object) {
  if (!ai.Matrix) return;
  g_AIManager->m_TimeStep = dt;
  g_AIManager->m_UpdateMode = mode;
  const AIMatrix& matrix = *ai.Matrix;
  if (ai.Stack2.empty()) {
    ai.Stack2.push_back({static_cast<int32_t>(matrix.m_defaultState), {}});
    ai.Changed = true;
  }
  uint32_t signal = AI_NONE;
  if (!ai.Processed) {
    if (ai.Current < 0 || static_cast<std::size_t>(ai.Current) >= ai.Commands.size()) {
      ai.Commands.clear();
      ai.Current = 0;
    } else {
      signal = matrix.m_slots[ai.Commands[static_cast<std::size_t>(ai.Current)].ID];
      ai.Processed = signal != AI_NONE;
    }
  }
  if (signal == AI_NONE) {
    const AIStateRecord& top = matrix.GetState(static_cast<uint32_t>(ai.Stack2.back().State));
    GAIParam result;
    g_AIManager->CallFunction(result, static_cast<int>(top.function), object);
    const int32_t r = result.GetInt();
    if (r != 0) signal = top.slots[r];
    for (auto it = ai.Messages2.rbegin(); it != ai.Messages2.rend(); ++it) signal = matrix.m_slots[it->ID];
    ai.Messages2.clear();
  }
  if (signal != AI_NONE) ai.Stack2.push_back({static_cast<int32_t>(signal), {}});
  if (ai.Changed) {
    ai.Stack1.clear();
    ai.Changed = false;
  }
  if (!matrix.GetState(static_cast<uint32_t>(ai.Stack2.back().State)).subMatrix) ai.Processed = false;
  if (!ai.Processed) ++ai.Current;
}

void PlainStep(benchmark::State& state) {
  InstalledManager installed;
  const AIMatrix* matrix = installed.manager.GetMatrix(installed.manager.FindMatrix("bench.txt"));
  std::vector<std::unique_ptr<PlainObject>> objects;
  for (int64_t i = 0; i < state.range(0); ++i) {
    objects.push_back(std::make_unique<PlainObject>());
    objects.back()->AI.Matrix = matrix;
  }
  for (auto _ : state) {
    for (const auto& object : objects) PlainAction(object->AI, kStep, 2, object.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(AIStep)->Arg(2000)->Arg(10000);
BENCHMARK(PlainStep)->Arg(2000)->Arg(10000);
BENCHMARK_MAIN();
