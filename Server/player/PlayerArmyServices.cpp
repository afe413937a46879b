/*
 * Keeps the one process-wide pointer to the army services, without owning it.
 */
#include "Server/player/PlayerArmyServices.h"

namespace {
PlayerArmyServices* g_services = nullptr;
}

void SetPlayerArmyServices(PlayerArmyServices* services) { g_services = services; }

PlayerArmyServices* GetPlayerArmyServices() { return g_services; }
