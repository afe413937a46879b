#include "engine/script/SandboxPaths.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "script/ScriptSandbox.h"

namespace vok::script {

namespace {

// Argument count checked for a path (from the first); kNoPath refuses the call itself.
constexpr int kNoPath = -1;

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool ClimbsUp(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// The folder of the path as the system finds it: the path itself when it exists (a link
// resolved), else the folder it would be made in. Empty when that folder does not exist
// either, so nothing can be made there.
std::string ResolvedTarget(const std::string& path, bool& dangling) {
  struct stat info {};
  dangling = false;
  if (lstat(path.c_str(), &info) == 0) {
    std::string real = RealPath(path);
    dangling = real.empty();
    return real;
  }
  const size_t slash = path.find_last_of('/');
  return RealPath(slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash));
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
  const std::string folder = RealPath(".");
  if (folder.empty()) return "the game's folder cannot be found";
  bool dangling = false;
  const std::string target = ResolvedTarget(text, dangling);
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
