/*
 * Keeps the installed map services as a bare pointer, never deleted here.
 */
#include "Server/gameserver/GameMapServices.h"

namespace {
GameMapServices* g_mapServices = nullptr;
}

void SetGameMapServices(GameMapServices* services) { g_mapServices = services; }

GameMapServices* GetGameMapServices() { return g_mapServices; }
