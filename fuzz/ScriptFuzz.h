#pragma once
// The sandbox of the script fuzz targets: a fresh script server whose runs are bounded by an
// instruction budget and a memory ceiling, with the functions that reach the outside (io and
// 4.0's file and system functions, dofile, loadfile, print) removed, and an ECHO native.

#include <cstddef>
#include <cstdint>

#include "core/Kernel.h"
#include "engine/script/ScriptState.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace script_fuzz {

// The hook runs every kHookPeriod instructions of any coroutine; after kHookBudget runs it
// fires on every instruction, so that a pcall loop cannot swallow the error for ever.
constexpr int kHookPeriod = 1000;
constexpr int kHookBudget = 200;
constexpr int64_t kMemoryCeiling = int64_t{64} << 20;

inline lua_Alloc s_engineAlloc = nullptr;
inline void* s_engineAllocData = nullptr;
inline int64_t s_luaBytes = 0;
inline int s_hookRuns = 0;

// The engine's allocator with a ceiling, so that a script cannot take the fuzzer's memory.
inline void* LimitedAlloc(void* data, void* ptr, std::size_t oldSize, std::size_t newSize) {
  const int64_t held = ptr ? static_cast<int64_t>(oldSize) : 0;
  const int64_t wanted = static_cast<int64_t>(newSize);
  if (wanted > held && s_luaBytes - held + wanted > kMemoryCeiling) return nullptr;
  void* result = s_engineAlloc(data, ptr, oldSize, newSize);
  if (result || newSize == 0) s_luaBytes += wanted - held;
  return result;
}

inline void SpendBudget(lua_State* L, lua_Debug*) {
  if (++s_hookRuns < kHookBudget) return;
  lua_sethook(L, SpendBudget, LUA_MASKCOUNT, 1);
  luaL_error(L, "instruction budget spent");
}

// A script reaches no engine assertion: in the program one would end it.
inline void Trap(const CStr&, const CStr&) { __builtin_trap(); }

inline int Echo(funcStack& stack) {
  while (stack.m_curInArg < stack.m_numInArgs) stack.AddOut() = stack.NextIn();
  return 1;
}

inline vokScriptServer* NewServer() {
  rtClass* record = vokScriptServer::GetClassRecord();
  if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  auto* server = static_cast<vokScriptServer*>(g_Kernel->CreateObject(record));
  server->AddRef();
  return server;
}

inline bool Start(vokScriptServer* server) {
  if (server->init() != SCRIPT_SUCCESS) return false;
  lua_State* L = vok::script::State();
  s_engineAlloc = lua_getallocf(L, &s_engineAllocData);
  s_luaBytes = int64_t{lua_gc(L, LUA_GCCOUNT, 0)} * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
  lua_setallocf(L, LimitedAlloc, s_engineAllocData);
  server->RegisterNative(Echo, "ECHO", "...", "...", "its arguments back");
  server->RunString(
      "io = nil dofile = nil loadfile = nil print = nil "
      "openfile = nil closefile = nil readfrom = nil writeto = nil appendto = nil read = nil write = nil "
      "seek = nil flush = nil remove = nil rename = nil tmpname = nil _INPUT = nil _OUTPUT = nil "
      "_STDIN = nil _STDOUT = nil _STDERR = nil",
      "fuzz_setup");
  s_hookRuns = 0;
  lua_sethook(L, SpendBudget, LUA_MASKCOUNT, kHookPeriod);
  return true;
}

}  // namespace script_fuzz
