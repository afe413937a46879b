#include "script/ScriptSandbox.h"

#include <lua.hpp>

#include "core/Log.h"
#include "engine/script/ScriptState.h"

namespace {

// Instructions between two calls of the hook while the budget lasts.
constexpr int kHookStep = 1000;

int s_depth = 0;
CStr s_runName;
uint64_t s_budget = 0;
uint64_t s_used = 0;
bool s_exceeded = false;

// Once the budget is spent the hook comes at every instruction, so that a pcall in the
// script catches the error only to meet the next one at once, outside it.
void BudgetHook(lua_State* L, lua_Debug*) {
  if (s_depth == 0) return;
  s_used += kHookStep;
  if (s_used <= s_budget) return;
  if (!s_exceeded) {
    s_exceeded = true;
    VOK_LOGF(LOG_ERROR, "Error: %s ran past its budget of %llu instructions and was stopped", s_runName.c_str(),
             static_cast<unsigned long long>(s_budget));
  }
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "the script ran past its budget of instructions");
}

}  // namespace

ScriptSandbox::ScriptSandbox(const CStr& runName, uint64_t budget) {
  ++s_depth;
  if (s_depth > 1) return;
  m_outermost = true;
  s_runName = runName;
  s_budget = budget;
  s_used = 0;
  s_exceeded = false;
  if (lua_State* L = vok::script::State()) lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookStep);
}

ScriptSandbox::~ScriptSandbox() {
  --s_depth;
  if (!m_outermost) return;
  if (lua_State* L = vok::script::State()) lua_sethook(L, nullptr, 0, 0);
}

bool ScriptSandbox::IsOpen() { return s_depth > 0; }
