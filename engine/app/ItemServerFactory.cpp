/*
 * Stores the installed factory pointer without owning it; a later call replaces it.
 */
#include "engine/app/ItemServerFactory.h"

namespace {

ItemServerFactory* g_factory = nullptr;

}  // namespace

void SetItemServerFactory(ItemServerFactory* factory) { g_factory = factory; }

ItemServerFactory* GetItemServerFactory() { return g_factory; }
