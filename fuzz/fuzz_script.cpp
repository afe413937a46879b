// Script text: the input runs as one chunk through vokScriptServer::RunBuffer on a fresh state
// with the engine's globals, the CVector and GAIParam types, a published engine object and a
// registered global native. Runs are bounded by an instruction budget and a memory ceiling;
// the functions that reach the outside (io and 4.0's file and system functions, dofile,
// loadfile, print) are removed first.

#include <cstddef>
#include <cstdint>

#include "ScriptFuzz.h"

namespace {

using script_fuzz::NewServer;
using script_fuzz::Start;
using script_fuzz::Trap;

Object* PublishedObject() {
  static Object* obj = [] {
    Object* made = g_Kernel->New("Object");
    made->AddRef();
    g_Kernel->RegisterObject(made, "fuzz object");
    return made;
  }();
  return obj;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static vokScriptServer* server = NewServer();
  g_Kernel->SetAssertHandler(Trap);
  PublishedObject();
  g_Kernel->RegisterObject(server, "script server");
  if (!Start(server)) return 0;
  server->RunBuffer(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), "fuzz_input");
  server->Shutdown();
  return 0;
}
