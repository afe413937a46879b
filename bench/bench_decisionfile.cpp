// Decision files: a parse of a generated file of 200 states and 60 signals with 2000 decision
// lines, against a plain split of the same text at blanks (the least any reader does); and the
// name lookup the parser makes for every token, through the matrix's index against a plain
// first-match walk over the states.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "Server/ai/AIManager.h"

namespace {

// The generated text and the manager that parses it live in one shared fixture, built on first use
// and reused by the benchmarks. The two parsing runs time whole passes over that text, and the two
// lookup runs parse it once before their loops and then search for the same list of names.
constexpr int kStates = 200;
constexpr int kSignals = 60;
constexpr int kDecisions = 2000;

GAIParam Nothing(GObj*) { return GAIParam(); }

std::string GenerateFile() {
  std::string text = "VAR P = AIGetCmdParam1;\nSIGNAL\n";
  // The first 16 signals are bound to S0 to S15 and the others stand alone: 3 gives "Sig3 = S3;"
  // and 20 gives "Sig20;".
  for (int g = 0; g < kSignals; ++g) text += "  Sig" + std::to_string(g) + (g < 16 ? " = S" + std::to_string(g) : "") + ";\n";
  text += "STATE\n";
  for (int s = 0; s < kStates; ++s) text += "  State" + std::to_string(s) + "(P) = Handler, S1 = Sig1, S2 = STACK_POP;\n";
  text += "  default = State0(P);\nDECISION\n";
  for (int d = 0; d < kDecisions; ++d) {
    text += "  State" + std::to_string(d % kStates) + ", Sig" + std::to_string(d % kSignals) + ", State" +
            std::to_string((d * 7) % kStates) + "(P) -> State" + std::to_string((d * 13) % kStates) + ";\n";
  }
  return text;
}

struct Fixture {
  // The text names both functions, so they are registered here, before any benchmark can parse it.
  Fixture() : text(GenerateFile()) {
    manager.RegisterFunction("AIGetCmdParam1", Nothing);
    manager.RegisterFunction("Handler", Nothing);
  }
  AIManager manager;
  std::string text;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ParseDecisionFile(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    std::unique_ptr<AIMatrix> matrix = f.manager.ParseMatrixText("bench.txt", f.text.c_str());
    // Each decision line must yield two transitions, 4000 in all, so repeated lines count too. The
    // null test comes first because the count is read through the pointer.
    if (!matrix || matrix->GetTransitionCount() != 2 * kDecisions) state.SkipWithError("the file did not parse");
    benchmark::DoNotOptimize(matrix.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_ParseDecisionFile)->Unit(benchmark::kMicrosecond);

void BM_PlainSplitAtBlanks(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // Copying the text into the stream is part of the measured time. Words end only at white
    // space, so punctuation stays attached, as in "State5,".
    std::istringstream in(f.text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    benchmark::DoNotOptimize(words.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_PlainSplitAtBlanks)->Unit(benchmark::kMicrosecond);

std::vector<std::string> LookupNames() {
  std::vector<std::string> names;
  // 37 and 200 share no factor, so each run of 200 names holds every state once in scattered order
  // (0, 37, 74 and so on). The 1000 names make five such runs, and none of them is a miss.
  for (int i = 0; i < 1000; ++i) names.push_back("State" + std::to_string((i * 37) % kStates));
  return names;
}

void BM_FindStateByIndex(benchmark::State& state) {
  Fixture& f = Shared();
  std::unique_ptr<AIMatrix> matrix = f.manager.ParseMatrixText("bench.txt", f.text.c_str());
  const std::vector<std::string> names = LookupNames();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& name : names) sum += matrix->FindState(name.c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_FindStateByIndex)->Unit(benchmark::kMicrosecond);

void BM_PlainFindStateFirstMatch(benchmark::State& state) {
  Fixture& f = Shared();
  std::unique_ptr<AIMatrix> matrix = f.manager.ParseMatrixText("bench.txt", f.text.c_str());
  const std::vector<std::string> names = LookupNames();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& name : names) {
      // The walk stops at the first match, so a lookup costs more the later its state is stored.
      for (uint32_t s = 0; s < matrix->GetStateCount(); ++s) {
        if (CStr::my_strcmp(matrix->GetState(s).name.c_str(), name.c_str()) == 0) {
          sum += s;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_PlainFindStateFirstMatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
