#include "platform/dynlib/DynLib.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace plat {

namespace {
thread_local std::string t_lastError;

void NoteError() {
  const char* text = dlerror();
  t_lastError = text ? text : "";
}
}  // namespace

ModuleHandle LoadModule(const std::string& path) {
  t_lastError.clear();
  // Resolve everything now: a plug-in with a missing symbol fails here, not in the middle of
  // a frame. A plug-in stays mapped once loaded: unloading a module with thread-local data
  // leaves the sanitizers' leak check reading freed thread-local blocks at exit.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) NoteError();
  return module;
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
  t_lastError.clear();
  if (!module || !name) return nullptr;
  dlerror();
  void* symbol = dlsym(module, name);
  if (!symbol) NoteError();
  return symbol;
}

void UnloadModule(ModuleHandle module) {
  if (module) dlclose(module);
}

std::string LastModuleError() { return t_lastError; }

std::string ProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace plat
