/*
 * Keeps one process-wide pointer without owning it; setting another, or null, simply replaces it.
 */
#include "Server/gameserver/MagicTargetServices.h"

namespace {
MagicTargetServices* g_magicTargetServices = nullptr;
}

void SetMagicTargetServices(MagicTargetServices* services) { g_magicTargetServices = services; }

MagicTargetServices* GetMagicTargetServices() { return g_magicTargetServices; }
