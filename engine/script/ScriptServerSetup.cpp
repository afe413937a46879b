/*
 * Creates the script server, publishes it in the kernel and takes it down again. Start and stop
 * pair AddRef() with Release(), and a second start returns null while a server is in place.
 */
#include "script/ScriptServerSetup.h"

#include "core/Kernel.h"
#include "script/vokScriptServer.h"

namespace {
constexpr const char* kPublishedName = "script server";
}  // namespace

vokScriptServer* StartScriptServer(Kernel& kernel) {
  if (kernel.m_scriptServer) return nullptr;
  rtClass* record = vokScriptServer::GetClassRecord();
  if (!kernel.FindClass(record->m_name)) kernel.RegisterClass(record);
  auto* server = static_cast<vokScriptServer*>(record->CreateObject());
  if (!server) return nullptr;
  server->m_scriptRef = 0;
  kernel.m_scriptServer = server;
  server->AddRef();
  server->init();
  kernel.RegisterObject(server, kPublishedName);
  return server;
}

void StopScriptServer(Kernel& kernel) {
  vokScriptServer* server = kernel.m_scriptServer;
  if (!server) return;
  server->Shutdown();
  // The name is given up only if it still leads to this server.
  if (kernel.FindObject(kPublishedName) == server) kernel.UnregisterObject(kPublishedName);
  kernel.m_scriptServer = nullptr;
  server->Release();
}
