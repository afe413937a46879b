/*
 * Keeps the current scene context and a per-slot table of replacement servers as plain pointers,
 * which are stored and returned but not owned. A server lookup prefers the replacement and
 * otherwise asks the application, if there is one.
 */
#include "engine/scene/SceneContext.h"

#include "engine/scene/Node.h"

namespace {
SceneContext* s_context = nullptr;
DataServer* s_servers[SERVER_COUNT] = {};
}  // namespace

void SceneContext::AddLinkedNode(Node*) {}

void SceneContext::DeleteNode(Node* node) {
  if (!node) return;
  // The parent lets go first, so its child list never holds a deleted node.
  if (Object* parent = node->m_parent) parent->RemoveChild(node);
  delete node;
}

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
