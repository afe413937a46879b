/*
 * Holds one process-wide pointer to services it neither creates nor deletes.
 */
#include "Server/gameserver/PlayerServices.h"

namespace {
PlayerServices* g_playerServices = nullptr;
}

void SetPlayerServices(PlayerServices* services) { g_playerServices = services; }

PlayerServices* GetPlayerServices() { return g_playerServices; }
