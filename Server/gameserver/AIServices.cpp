/*
 * Holds the pointer to the process-wide AI services without owning it.
 */
#include "Server/gameserver/AIServices.h"

namespace {
AIServices* g_aiServices = nullptr;
}

void SetAIServices(AIServices* services) { g_aiServices = services; }

AIServices* GetAIServices() { return g_aiServices; }
