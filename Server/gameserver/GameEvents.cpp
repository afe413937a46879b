/*
 * Keeps a plain pointer to the installed queue; posting tests it first, so callers need not.
 */
#include "Server/gameserver/GameEvents.h"

namespace {
GameEventQueue* g_eventQueue = nullptr;
}

void SetGameEventQueue(GameEventQueue* queue) { g_eventQueue = queue; }

GameEventQueue* GetGameEventQueue() { return g_eventQueue; }

void PostGameEvent(const GAIEvent& event) {
  if (g_eventQueue) g_eventQueue->Post(event);
}
