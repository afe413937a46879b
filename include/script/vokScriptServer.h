#pragma once
// vokScriptServer: the one Lua state of the process. It runs console lines and script files
// as chunks, caches script files, shows engine objects to scripts as tables whose methods
// are their classes' export rows, registers global natives and calls script functions by
// name. Every operation returns an eScriptError code.
//
// One server is initialised at a time: its init opens the state and its Shutdown closes it.

#include <cstdint>
#include <map>

#include "core/Object.h"
#include "core/stringvok.h"
#include "script/ScriptError.h"
#include "script/ScriptExport.h"
#include "script/funcStack.h"

class Scriptlet;

class vokScriptServer : public Object {
  RT_DECLARE_CLASS(vokScriptServer)

 public:
  struct NativeInfo {
    CStr returnType;
    CStr arguments;
    CStr description;
  };
  using ScriptMap = std::map<CStr, Scriptlet*>;
  using NativeMap = std::map<CStr, NativeInfo>;

  vokScriptServer();
  ~vokScriptServer() override;

  // A new server, empty and not initialised: nothing is copied.
  Object* Clone() const override;

  // 0, or 6 when the state cannot be opened (or another server's state is open).
  int32_t init();
  // Releases the cached scripts and closes the state; always 0.
  int32_t Shutdown();
  bool IsInitialised() const { return m_initialised; }

  // Loads a file into the cache without running it.
  int32_t AddScript(const char* fileName);
  // Runs a file, from the cache when it is there.
  int32_t RunFile(const char* fileName);
  // Runs text as one chunk; without a chunk name it runs under the previous one. Precompiled
  // chunks are refused.
  int32_t RunBuffer(const char* text, int32_t size, const char* chunkName);
  int32_t RunString(const char* text, const char* chunkName);
  // Calls a global script function with the inputs of stack and stores its results as the
  // outputs; results is a count, or -1 for every value the function returned.
  int32_t CallFunction(const char* name, funcStack& stack, int32_t results);
  int32_t RegisterNative(NativeGlobalFn fn, const char* name, const char* returnType, const char* arguments,
                         const char* description);

  // The Lua reference of the object's table, built on first use; 0 when not initialised.
  int32_t GetObjectRef(Object* obj);
  int32_t BuildClassTable(rtClass* cls);
  // Puts the method handles of the class and its ancestors into the table on top of the stack.
  void FillClassMethods(rtClass* cls);

  // Reread cached files without running them (the script methods reloadScript and
  // reloadAllScripts).
  int32_t ReloadScript(const char* normalisedName);
  int32_t ReloadAllScripts();

  const NativeMap& GetNatives() const { return m_natives; }
  const CStr& GetCurrentFile() const { return m_currentFile; }

  // Backslashes for slashes, then lower case: the form scripts are cached and named under.
  static CStr NormaliseName(const char* fileName);

 private:
  void ReleaseScripts();

  ScriptMap m_scripts;
  NativeMap m_natives;
  CStr m_currentFile;
  bool m_initialised = false;
};
