// Costs of crossing between Lua and native code: a global native taking three numbers, an
// exported method called through the call context, and a script function called from C++.
// The two script-side figures run 1000 calls inside a Lua loop; EmptyLoop is that loop alone.

#include <benchmark/benchmark.h>

#include "core/Kernel.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

constexpr int kCallsPerLoop = 1000;

int SumOfThree(funcStack& stack) {
  const float sum = stack.NextIn().GetFloat() + stack.NextIn().GetFloat() + stack.NextIn().GetFloat();
  stack.AddOut().SetFloat(sum);
  return 1;
}

int Scaled(ScriptContext& context) {
  context.GetObject(0, "Object");
  return context.PushFloat(context.GetFloat(1) * 2.0f);
}

const ExportRow kBenchExports[] = {
    ExportMethod("Scaled", Scaled, "float", "float", "twice the number"),
    ExportEnd(),
};

class BenchTarget : public Object {
  RT_DECLARE_CLASS(BenchTarget)
};
RT_IMPLEMENT_CLASS(BenchTarget, Object, kBenchExports)

// One initialised server for the whole run, with a published object to call methods on.
vokScriptServer* Server() {
  static vokScriptServer* server = [] {
    for (rtClass* record : {vokScriptServer::GetClassRecord(), BenchTarget::GetClassRecord()}) {
      if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
    }
    auto* created = static_cast<vokScriptServer*>(g_Kernel->New("vokScriptServer"));
    created->AddRef();
    created->init();
    created->RegisterNative(SumOfThree, "SumOfThree", "float", "float, float, float", "");
    Object* target = g_Kernel->New("BenchTarget");
    target->AddRef();
    g_Kernel->RegisterObject(target, "bench target");
    created->RunString(
        "target = GET_GLOBAL_OBJECT('bench target')\n"
        "function EmptyLoop(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
        "function NativeLoop(n) local s = 0 for i = 1, n do s = s + SumOfThree(1, 2, i) end return s end\n"
        "function MethodLoop(n) local s = 0 for i = 1, n do s = s + target:Scaled(i) end return s end\n"
        "function Add(a, b) return a + b end\n",
        "bench");
    return created;
  }();
  return server;
}

void RunLoop(benchmark::State& state, const char* function) {
  vokScriptServer* server = Server();
  for (auto _ : state) {
    funcStack stack;
    stack.AddIn().SetInt(kCallsPerLoop);
    if (server->CallFunction(function, stack, 1) != SCRIPT_SUCCESS) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(stack.m_out[0]);
  }
  // Seconds per call, shown with an SI prefix (n for nanoseconds).
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerLoop,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EmptyLoop(benchmark::State& state) { RunLoop(state, "EmptyLoop"); }
void GlobalNativeThreeNumbers(benchmark::State& state) { RunLoop(state, "NativeLoop"); }
void MethodThroughCallContext(benchmark::State& state) { RunLoop(state, "MethodLoop"); }

void CallFunctionTwoArgumentsOneResult(benchmark::State& state) {
  vokScriptServer* server = Server();
  for (auto _ : state) {
    funcStack stack;
    stack.AddIn().SetFloat(1.0f);
    stack.AddIn().SetFloat(2.0f);
    if (server->CallFunction("Add", stack, 1) != SCRIPT_SUCCESS) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(stack.m_out[0]);
  }
}

}  // namespace

BENCHMARK(EmptyLoop);
BENCHMARK(GlobalNativeThreeNumbers);
BENCHMARK(MethodThroughCallContext);
BENCHMARK(CallFunctionTwoArgumentsOneResult);

BENCHMARK_MAIN();
