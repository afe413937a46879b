// Costs of crossing between Lua and native code: a global native taking three numbers, an
// exported method called through the call context, and a script function called from C++.
// The script-side figures run 1000 calls inside a Lua loop; EmptyLoop is that loop alone.
//
// Each engine figure has its raw Lua counterpart in the same run, in a plain lua_State with
// no engine around it: RawCFunctionThreeNumbers is a lua_CFunction doing the same sum in the
// same loop, RawPcallTwoArgumentsOneResult is lua_getglobal, two numbers and lua_pcall. The
// engine's cost of a crossing is its figure divided by the raw one. A global native is a
// tagged userdata handle that scripts call through its "__call" event, which Lua reaches by
// another way than a plain C function: RawHandleThreeNumbers is that way alone, the same sum
// behind a userdata with a "__call" metatable, and bounds what the engine's figure can reach.
// CallFunction records where a failing script stopped, so its call runs under an error
// handler: RawPcallUnderHandler is RawPcallTwoArgumentsOneResult with a handler taken from
// the registry.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "core/Kernel.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

constexpr int kCallsPerLoop = 1000;

constexpr const char* kLoops =
    "function EmptyLoop(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
    "function NativeLoop(n) local s = 0 for i = 1, n do s = s + SumOfThree(1, 2, i) end return s end\n"
    "function Add(a, b) return a + b end\n";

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
    created->RunString(kLoops, "bench");
    created->RunString(
        "target = GET_GLOBAL_OBJECT('bench target')\n"
        "function MethodLoop(n) local s = 0 for i = 1, n do s = s + target:Scaled(i) end return s end\n",
        "bench");
    return created;
  }();
  return server;
}

// Seconds per call, shown with an SI prefix (n for nanoseconds).
void CountLoopCalls(benchmark::State& state) {
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerLoop,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunLoop(benchmark::State& state, const char* function) {
  vokScriptServer* server = Server();
  for (auto _ : state) {
    funcStack stack;
    stack.AddIn().SetInt(kCallsPerLoop);
    if (server->CallFunction(function, stack, 1) != SCRIPT_SUCCESS) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(stack.m_out[0]);
  }
  CountLoopCalls(state);
}

// The baselines' side: Lua alone.
int RawSumOfThree(lua_State* L) {
  const auto sum = static_cast<float>(luaL_checknumber(L, 1) + luaL_checknumber(L, 2) + luaL_checknumber(L, 3));
  lua_pushnumber(L, sum);
  return 1;
}

lua_State* RawState() {
  static lua_State* state = [] {
    lua_State* L = luaL_newstate();
    lua_register(L, "SumOfThree", RawSumOfThree);
    if (luaL_dostring(L, kLoops) != 0) lua_pop(L, 1);
    return L;
  }();
  return state;
}

// The "__call" event gets the handle first, then the call's arguments.
int RawHandleSumOfThree(lua_State* L) {
  const auto sum = static_cast<float>(luaL_checknumber(L, 2) + luaL_checknumber(L, 3) + luaL_checknumber(L, 4));
  lua_pushnumber(L, sum);
  return 1;
}

lua_State* RawHandleState() {
  static lua_State* state = [] {
    lua_State* L = luaL_newstate();
    *static_cast<lua_CFunction*>(lua_newuserdata(L, sizeof(lua_CFunction))) = RawHandleSumOfThree;
    lua_newtable(L);
    lua_pushcfunction(L, RawHandleSumOfThree);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "SumOfThree");
    if (luaL_dostring(L, kLoops) != 0) lua_pop(L, 1);
    return L;
  }();
  return state;
}

void RunRawLoop(benchmark::State& state, lua_State* L) {
  for (auto _ : state) {
    lua_getglobal(L, "NativeLoop");
    lua_pushnumber(L, kCallsPerLoop);
    if (lua_pcall(L, 1, 1, 0) != 0) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  CountLoopCalls(state);
}

void RawCFunctionThreeNumbers(benchmark::State& state) { RunRawLoop(state, RawState()); }
void RawHandleThreeNumbers(benchmark::State& state) { RunRawLoop(state, RawHandleState()); }

void RawPcallTwoArgumentsOneResult(benchmark::State& state) {
  lua_State* L = RawState();
  for (auto _ : state) {
    lua_getglobal(L, "Add");
    lua_pushnumber(L, 1.0);
    lua_pushnumber(L, 2.0);
    if (lua_pcall(L, 2, 1, 0) != 0) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(static_cast<float>(lua_tonumber(L, -1)));
    lua_pop(L, 1);
  }
}

int RawErrorHandler(lua_State*) { return 1; }

void RawPcallUnderHandler(benchmark::State& state) {
  lua_State* L = RawState();
  lua_pushcfunction(L, RawErrorHandler);
  const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
    lua_getglobal(L, "Add");
    lua_pushnumber(L, 1.0);
    lua_pushnumber(L, 2.0);
    if (lua_pcall(L, 2, 1, -4) != 0) state.SkipWithError("script failed");
    benchmark::DoNotOptimize(static_cast<float>(lua_tonumber(L, -1)));
    lua_pop(L, 2);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, handler);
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
BENCHMARK(RawCFunctionThreeNumbers);
BENCHMARK(RawHandleThreeNumbers);
BENCHMARK(MethodThroughCallContext);
BENCHMARK(CallFunctionTwoArgumentsOneResult);
BENCHMARK(RawPcallTwoArgumentsOneResult);
BENCHMARK(RawPcallUnderHandler);

BENCHMARK_MAIN();
