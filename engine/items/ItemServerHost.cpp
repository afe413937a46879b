/*
 * Holds the installed host without owning it and passes on its renderer or null.
 */
#include "engine/items/ItemServerHost.h"

namespace {
ItemServerHost* g_host = nullptr;
}  // namespace

void SetItemServerHost(ItemServerHost* host) { g_host = host; }

ItemServerHost* GetItemServerHost() { return g_host; }

IRenderer* ItemRenderer() { return g_host ? g_host->GetRenderer() : nullptr; }
