#include "engine/script/SandboxPaths.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "script/ScriptSandbox.h"

namespace vok::script {

namespace {

namespace fs = std::filesystem;

// Argument count checked for a path (from the first); kNoPath refuses the call itself.
constexpr int kNoPath = -1;

// The path with every link resolved; empty when it cannot be resolved.
fs::path RealPath(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? fs::path() : real;
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool ClimbsUp(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Where the system finds the path: the path itself when it exists (its links resolved), else
// the folder it would be made in. Empty when that folder does not exist either, so nothing
// can be made there; dangling tells of a link to nowhere, which a write would follow.
fs::path ResolvedTarget(const fs::path& path, bool& dangling) {
  std::error_code error;
  dangling = false;
  if (fs::exists(fs::symlink_status(path, error))) {
    fs::path real = RealPath(path);
    dangling = real.empty();
    return real;
  }
  return RealPath(path.has_parent_path() ? path.parent_path() : fs::path("."));
}

int GuardedCall(lua_State* L) {
  const char* function = lua_tostring(L, lua_upvalueindex(2));
  if (ScriptSandbox::IsOpen()) {
    const int paths = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
    if (paths == kNoPath) return luaL_error(L, "%s: a level's script may not make files outside the game's folder", function);
    for (int arg = 1; arg <= paths; ++arg) {
      const int type = lua_type(L, arg);
      if (type != LUA_TSTRING && type != LUA_TNUMBER) continue;
      const char* path = lua_tostring(L, arg);
      if (const char* refusal = SandboxPathRefusal(path)) {
        return luaL_error(L, "%s: a level's script may not reach %s (%s)", function, path, refusal);
      }
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Replaces the function at the top of the stack by its guard, on the stack.
void PushGuard(lua_State* L, const char* name, int paths) {
  lua_pushstring(L, name);
  lua_pushinteger(L, paths);
  lua_pushcclosure(L, GuardedCall, 3);
}

void GuardField(lua_State* L, int table, const char* field, const char* name, int paths) {
  lua_getfield(L, table, field);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  PushGuard(L, name, paths);
  lua_setfield(L, table, field);
}

}  // namespace

const char* SandboxPathRefusal(const char* path) {
  if (!path || !*path) return nullptr;
  const std::string text(path);
  if (IsSeparator(text[0]) || (text.size() > 1 && text[1] == ':')) return "an absolute path";
  if (ClimbsUp(text)) return "a path that climbs out of its folder";
  const fs::path folder = RealPath(".");
  if (folder.empty()) return "the game's folder cannot be found";
  bool dangling = false;
  const fs::path target = ResolvedTarget(text, dangling);
  if (dangling) return "a link that leads nowhere";
  if (!target.empty() && !IsWithin(target, folder)) return "a link that leads out of the game's folder";
  return nullptr;
}

void GuardFileFunctions(lua_State* L) {
  lua_getglobal(L, "io");
  if (lua_istable(L, -1)) {
    const int io = lua_gettop(L);
    for (const char* field : {"open", "lines", "input", "output"}) {
      GuardField(L, io, field, (std::string("io.") + field).c_str(), 1);
    }
    GuardField(L, io, "tmpfile", "io.tmpfile", kNoPath);
  }
  lua_pop(L, 1);
  GuardField(L, LUA_GLOBALSINDEX, "remove", "remove", 1);
  GuardField(L, LUA_GLOBALSINDEX, "rename", "rename", 2);
  GuardField(L, LUA_GLOBALSINDEX, "tmpname", "tmpname", kNoPath);
}

}  // namespace vok::script
