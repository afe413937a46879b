/*
 * Holds the two published service pointers without owning them; setting null withdraws a service,
 * so callers must test what they get.
 */
#include "engine/app/GameServices.h"

namespace {

NetStartSync* g_netManager = nullptr;
GameStartQuit* g_gameServer = nullptr;

}  // namespace

NetStartSync* GetNetManager() { return g_netManager; }

void SetNetManager(NetStartSync* manager) { g_netManager = manager; }

GameStartQuit* GetGameServer() { return g_gameServer; }

void SetGameServer(GameStartQuit* server) { g_gameServer = server; }
