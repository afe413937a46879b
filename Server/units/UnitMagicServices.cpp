/*
 * Keeps the installed services in one unowned pointer, swapped without locking.
 */
#include "Server/units/UnitMagicServices.h"

namespace {
UnitMagicServices* g_unitMagic = nullptr;
}

void SetUnitMagicServices(UnitMagicServices* services) { g_unitMagic = services; }

UnitMagicServices* GetUnitMagicServices() { return g_unitMagic; }
