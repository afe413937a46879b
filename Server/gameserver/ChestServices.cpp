/*
 * Holds the pointer to the installed chest services without owning it.
 */
#include "Server/gameserver/ChestServices.h"

namespace {
ChestServices* g_chestServices = nullptr;
}

void SetChestServices(ChestServices* services) { g_chestServices = services; }

ChestServices* GetChestServices() { return g_chestServices; }
