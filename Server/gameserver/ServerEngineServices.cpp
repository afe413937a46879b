/*
 * Keeps one process-wide services pointer and routes the engine_services calls through it, with a
 * fixed answer for each while none is installed. The pointer is borrowed: replacing it deletes
 * nothing.
 */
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

float AnimationLength(int32_t engineModel, int32_t animation) {
  return g_engineServices ? g_engineServices->GetAnimationLength(engineModel, animation) : 0.0f;
}

float AnimationHitTime(int32_t engineModel, int32_t animation) {
  // The fallback is negative because 0 would be a valid hit time.
  return g_engineServices ? g_engineServices->GetAnimationHitTime(engineModel, animation) : -1.0f;
}
}  // namespace engine_services
