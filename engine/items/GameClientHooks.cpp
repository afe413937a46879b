/*
 * Keeps one borrowed pointer to the client's hooks, null until installed.
 */
#include "engine/items/GameClientHooks.h"

namespace {
GameClientHooks* g_hooks = nullptr;
}  // namespace

void SetGameClientHooks(GameClientHooks* hooks) { g_hooks = hooks; }

GameClientHooks* GetGameClientHooks() { return g_hooks; }
