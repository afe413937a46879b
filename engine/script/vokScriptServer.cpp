/*
 * Opens the process's one Lua state, loads and runs script text in it, and offers part of this to
 * scripts as exported methods. Script files reach the state through RunFile, which uses a cached
 * Scriptlet or a temporary one, and from there through RunBuffer, which compiles and calls the
 * text under an error handler. The cache is keyed by normalised name and owns its Scriptlets.
 * Apart from Shutdown and the name helper, the public operations need a successful init first and
 * return SCRIPT_NOT_INITIALISED without it.
 */
#include "script/vokScriptServer.h"

#include <cstring>

#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/script/ConsoleNatives.h"
#include "engine/script/Lua40Compat.h"
#include "engine/script/LuaParam.h"
#include "engine/script/LuaVector.h"
#include "engine/script/NativeCalls.h"
#include "engine/script/ObjectNatives.h"
#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptLibraries.h"
#include "engine/script/ScriptObjects.h"
#include "engine/script/ScriptState.h"
#include "engine/script/Scriptlet.h"
#include "script/ScriptContext.h"

using namespace vok::script;

namespace {

// Lua's memory goes through the Kernel hooks, with no source location.
void* LuaAlloc(void*, void* ptr, size_t, size_t size) {
  // Lua asks for a free by passing size 0 and expects null back. A null ptr with a size above 0 is
  // a new block, so the realloc hook must accept null.
  if (size == 0) {
    if (ptr) g_Kernel->m_fnFree(ptr);
    return nullptr;
  }
  return g_Kernel->m_fnRealloc(ptr, size, nullptr, 0);
}

// Reached only by an error outside every protected call; Lua ends the process afterwards.
int LuaPanic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  VOK_LOGF(LOG_ERROR, "ERROR! vokScriptServer - unprotected script error: %s", message ? message : "(no message)");
  return 0;
}

// Runs inside lua_cpcall, so a Lua error raised by one of these steps comes back to init as a
// status instead of reaching LuaPanic.
int InitState(lua_State* L) {
  OpenScriptLibraries(L);
  RegisterScriptGlobals(L);
  RegisterObjectTags(L);
  RegisterVectorType(L);
  RegisterParamType(L);
  ReplaceToString(L);
  OpenLua40Compat(L);
  return 0;
}

// Index 0 is the object the method was called on, which is why the natives below read their first
// script argument at index 1.
vokScriptServer* SelfServer(ScriptContext& context) { return context.GetObjectOf<vokScriptServer>(0); }

int AddScriptNative(ScriptContext& context) {
  vokScriptServer* server = SelfServer(context);
  // The failure goes back to the script as a number, like the result of the call itself; no script
  // error is raised.
  if (!server || !server->IsInitialised()) return context.PushInt(SCRIPT_NOT_INITIALISED);
  return context.PushInt(server->AddScript(context.GetString(1)));
}

int ExecuteScriptFileNative(ScriptContext& context) {
  vokScriptServer* server = SelfServer(context);
  if (!server || !server->IsInitialised()) return context.PushInt(SCRIPT_NOT_INITIALISED);
  return context.PushInt(server->RunFile(context.GetString(1)));
}

int ReloadScriptNative(ScriptContext& context) {
  vokScriptServer* server = SelfServer(context);
  if (!server || !server->IsInitialised()) return context.PushInt(SCRIPT_NOT_INITIALISED);
  return context.PushInt(server->ReloadScript(context.GetString(1)));
}

int ReloadAllScriptsNative(ScriptContext& context) {
  vokScriptServer* server = SelfServer(context);
  if (!server || !server->IsInitialised()) return context.PushInt(SCRIPT_NOT_INITIALISED);
  return context.PushInt(server->ReloadAllScripts());
}

int DumpStackNative(ScriptContext& context) {
  SelfServer(context);
  DumpScriptStack(State());
  return 0;
}

const ExportRow kServerExports[] = {
    ExportMethod("addScript", AddScriptNative, "eScriptError[int]", "const char* fileName", "load script"),
    ExportMethod("executeScriptFile", ExecuteScriptFileNative, "eScriptError[int]", "const char* fileName",
                 "load and run script"),
    ExportMethod("reloadScript", ReloadScriptNative, "eScriptError[int]", "const char* fileName", nullptr),
    ExportMethod("reloadAllScripts", ReloadAllScriptsNative, "eScriptError[int]", nullptr, nullptr),
    ExportMethod("dumpStack", DumpStackNative, "void", nullptr, "log current script stack contents"),
    ExportEnd(),
};

}  // namespace

RT_IMPLEMENT_CLASS(vokScriptServer, Object, kServerExports)

vokScriptServer::vokScriptServer() = default;

vokScriptServer::~vokScriptServer() {
  if (m_initialised) Shutdown();
}

Object* vokScriptServer::Clone() const { return new vokScriptServer(); }

// Makes the spellings of a name share one cache entry: "Scripts/Main.LUA" becomes
// "scripts\main.lua".
CStr vokScriptServer::NormaliseName(const char* fileName) {
  CStr name(fileName);
  for (int i = 0; i < name.length(); ++i) {
    if (name[i] == '/') name[i] = '\\';
  }
  name.toLower();
  return name;
}

int32_t vokScriptServer::init() {
  // There is one state per process, so init fails while any server, this one included, has it
  // open.
  if (State()) return SCRIPT_UNKNOWN_ERROR;
  lua_State* L = lua_newstate(LuaAlloc, nullptr);
  if (!L) return SCRIPT_UNKNOWN_ERROR;
  lua_atpanic(L, LuaPanic);
  // Set before InitState runs, so that code reached from there can already use State() and
  // CurrentServer().
  SetState(L, this);
  if (lua_cpcall(L, InitState, nullptr) != 0) {
    // A half-built state is closed and forgotten, and m_initialised stays false, so init can be
    // tried again.
    lua_close(L);
    SetState(nullptr, nullptr);
    return SCRIPT_UNKNOWN_ERROR;
  }
  AttachObjectExports();
  AttachConsoleExports();
  g_Kernel->m_fnObjectDestroyed = UnlinkDestroyedObject;
  m_initialised = true;
  return SCRIPT_SUCCESS;
}

// Another server's state is left alone: only the server that opened the state closes it.
int32_t vokScriptServer::Shutdown() {
  ReleaseScripts();
  lua_State* L = State();
  if (L && CurrentServer() == this) {
    // The hook goes before the state does, so an object destroyed during or after the close no
    // longer calls into it.
    g_Kernel->m_fnObjectDestroyed = nullptr;
    ForgetScriptTables(L);
    lua_close(L);
    SetState(nullptr, nullptr);
  }
  m_initialised = false;
  return SCRIPT_SUCCESS;
}

void vokScriptServer::ReleaseScripts() {
  // The map holds raw owning pointers, so clearing it without this loop would leak each Scriptlet.
  for (auto& [name, script] : m_scripts) delete script;
  m_scripts.clear();
}

int32_t vokScriptServer::AddScript(const char* fileName) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  if (!fileName) return SCRIPT_FILE_ERROR;
  CStr name = NormaliseName(fileName);
  // A cached name succeeds without touching the disk, even if the file has changed since;
  // ReloadScript reads it again.
  if (m_scripts.count(name)) return SCRIPT_SUCCESS;
  auto* script = new Scriptlet();
  const int32_t code = script->Load(fileName);
  // Only a loaded script enters the cache, so a failed name can simply be added again later.
  if (code != SCRIPT_SUCCESS) {
    delete script;
    return code;
  }
  m_scripts.emplace(name, script);
  return SCRIPT_SUCCESS;
}

int32_t vokScriptServer::RunFile(const char* fileName) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  if (!fileName) return SCRIPT_FILE_ERROR;
  const CStr name = NormaliseName(fileName);
  m_currentFile = name;
  GetLastScriptError().file = name;
  auto cached = m_scripts.find(name);
  // The cached text wins over the file on disk. A file that is not cached is read, run once and
  // dropped; it does not enter the cache.
  if (cached != m_scripts.end()) return cached->second->Run(name.c_str());
  // The name is normalised for the cache and the chunk only: an absolute path is read as given.
  Scriptlet script;
  const int32_t code = script.Load(fileName);
  if (code != SCRIPT_SUCCESS) return code;
  return script.Run(name.c_str());
}

int32_t vokScriptServer::RunBuffer(const char* text, int32_t size, const char* chunkName) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  if (chunkName) {
    m_currentFile = NormaliseName(chunkName);
    GetLastScriptError().file = m_currentFile;
  }
  // Missing text or a negative size is treated as an empty text, not as an error.
  if (!text || size < 0) size = 0;
  lua_State* L = State();
  const int top = lua_gettop(L);
  // The handler lies below the chunk, and lua_pcall finds it by position. With top at 3 the
  // handler is at 4, which is the top + 1 passed below, and the chunk is at 5.
  PushSharedFunction(L, ScriptErrorHandler);
  // Lua reads a leading "@" as the mark of a file name and shows the rest as it is in error
  // positions.
  const CStr chunk = CStr("@") + m_currentFile;
  int status = LoadScriptChunk(L, text, static_cast<size_t>(size), chunk.c_str());
  // The handler only sees errors raised while the chunk runs, so a syntax error found at load time
  // has to be reported here.
  if (status == LUA_ERRSYNTAX) ReportScriptError(L, lua_tostring(L, -1));
  if (status == 0) status = lua_pcall(L, 0, 0, top + 1);
  // Drops the handler and whatever message a failure left, so the stack is as deep as before on
  // both outcomes.
  lua_settop(L, top);
  return StatusToCode(status);
}

int32_t vokScriptServer::RunString(const char* text, const char* chunkName) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  return RunBuffer(text, text ? static_cast<int32_t>(std::strlen(text)) : 0, chunkName);
}

int32_t vokScriptServer::CallFunction(const char* name, funcStack& stack, int32_t results) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  if (!name) return SCRIPT_NO_SUCH_FUNCTION;
  // Engine code calls the same functions over and over: the text is copied only when it
  // changes.
  CStr& file = GetLastScriptError().file;
  // During a call the error record's file field holds the function's name, not a file.
  if (std::strcmp(file.c_str(), name) != 0) file = name;
  return CallScriptFunction(State(), name, stack, results);
}

// The global is set raw: a script's metatable on the globals must not see (or refuse) it.
int32_t vokScriptServer::RegisterNative(NativeGlobalFn fn, const char* name, const char* returnType,
                                        const char* arguments, const char* description) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  if (!fn || !name) return SCRIPT_UNKNOWN_ERROR;
  // Duplicates are judged by m_natives, not by the global table: a name stays taken even after a
  // script has overwritten the global.
  if (m_natives.count(CStr(name))) return SCRIPT_ALREADY_REGISTERED;
  lua_State* L = State();
  lua_pushstring(L, name);
  PushUserTag(L, reinterpret_cast<void*>(fn), TAG_NATIVE_GLOBAL);
  // Takes the name and the tagged userdata pushed above as key and value, and pops both.
  lua_rawset(L, LUA_GLOBALSINDEX);
  m_natives.emplace(CStr(name), NativeInfo{CStr(returnType), CStr(arguments), CStr(description)});
  return SCRIPT_SUCCESS;
}

int32_t vokScriptServer::ReloadScript(const char* normalisedName) {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  // The name is matched as it stands, so it must already be lower case with backslashes.
  auto cached = m_scripts.find(CStr(normalisedName));
  if (cached == m_scripts.end()) return SCRIPT_UNKNOWN_ERROR;
  // A failed reload keeps the entry but loses its text, and running it then gives
  // SCRIPT_UNKNOWN_ERROR until a later reload succeeds.
  return cached->second->Reload();
}

int32_t vokScriptServer::ReloadAllScripts() {
  if (!m_initialised) return SCRIPT_NOT_INITIALISED;
  int32_t lastFailure = SCRIPT_SUCCESS;
  for (auto& entry : m_scripts) {
    const int32_t code = entry.second->Reload();
    // A failure does not stop the loop. Codes of success, SCRIPT_FILE_ERROR, success return
    // SCRIPT_FILE_ERROR; with several failures the last one counts.
    if (code != SCRIPT_SUCCESS) lastFailure = code;
  }
  return lastFailure;
}
