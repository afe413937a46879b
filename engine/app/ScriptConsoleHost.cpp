/*
 * Lets the console run script text and files and call script functions through the Kernel's script
 * server. One static host serves for the whole program; it looks the server up on each call
 * instead of keeping it, so a call without a server fails cleanly with an error code or false.
 */
#include "engine/app/ScriptConsoleHost.h"

#include "core/Console.h"
#include "core/ConsoleScriptHost.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "script/ScriptError.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

class ServerHost final : public ConsoleScriptHost {
 public:
  int32_t RunString(const char* text, const char* chunkName) override {
    vokScriptServer* server = g_Kernel->GetScriptServer();
    return server ? server->RunString(text, chunkName) : SCRIPT_NOT_INITIALISED;
  }

  int32_t RunFile(const char* fileName) override {
    vokScriptServer* server = g_Kernel->GetScriptServer();
    return server ? server->RunFile(fileName) : SCRIPT_NOT_INITIALISED;
  }

  bool CallForText(const char* function, const char* argument, CStr& result) override {
    vokScriptServer* server = g_Kernel->GetScriptServer();
    if (!server) return false;
    funcStack stack;
    stack.AddIn().SetString(argument);
    if (server->CallFunction(function, stack, -1) != SCRIPT_SUCCESS) return false;
    // Only a single string counts as an answer; otherwise result keeps what the caller had in it.
    if (stack.m_numOutArgs != 1 || stack.m_out[0].GetType() != ARGTYPE_STRING) return false;
    const char* text = stack.m_out[0].GetString();
    // A null string becomes empty text and is still a success.
    result = text ? text : "";
    return true;
  }

  const char* ErrorString(int32_t code) override { return ScriptErrorString(code); }

  ConsoleScriptError LastError() override {
    const ScriptErrorInfo& info = GetLastScriptError();
    ConsoleScriptError error;
    error.file = info.file;
    error.line = info.line;
    error.message = info.message;
    return error;
  }
};

ServerHost g_host;

}  // namespace

void InstallScriptConsoleHost(Kernel& kernel) {
  vokConsole* console = kernel.GetEngineCfg().m_console;
  // The console gets a plain pointer to the static host, which it does not have to free.
  if (console && !console->GetScriptHost()) console->SetScriptHost(&g_host);
}

void RemoveScriptConsoleHost(Kernel& kernel) {
  vokConsole* console = kernel.GetEngineCfg().m_console;
  // The comparison leaves a host that somebody else installed in place.
  if (console && console->GetScriptHost() == &g_host) console->SetScriptHost(nullptr);
}
