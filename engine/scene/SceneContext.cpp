#include "engine/scene/SceneContext.h"

namespace {
SceneContext* s_context = nullptr;
DataServer* s_servers[SERVER_COUNT] = {};
}  // namespace

SceneContext* GetSceneContext() { return s_context; }

void SetSceneContext(SceneContext* context) { s_context = context; }

DataServer* GetSceneServer(ItemServerSlot slot) {
  if (slot < 0 || slot >= SERVER_COUNT) return nullptr;
  if (s_servers[slot]) return s_servers[slot];
  vokApplication* application = GetApplication();
  return application ? application->GetServer(slot) : nullptr;
}

void SetSceneServer(ItemServerSlot slot, DataServer* server) {
  if (slot < 0 || slot >= SERVER_COUNT) return;
  s_servers[slot] = server;
}
