#include "Server/gameserver/ServerEngineServices.h"

namespace {
ServerEngineServices* g_engineServices = nullptr;
}

CStr ServerLevelDescription::GetFilePath(const CStr& name) const { return Path + CStr("\\") + name; }

void SetServerEngineServices(ServerEngineServices* services) { g_engineServices = services; }

ServerEngineServices* GetServerEngineServices() { return g_engineServices; }

namespace engine_services {
int32_t ModelNumberByName(const char* name) {
  return g_engineServices ? g_engineServices->GetModelNumberByName(name) : -1;
}
}  // namespace engine_services
