/*
 * Holds one process-wide pointer to the installed script services, unowned and null until set.
 */
#include "Server/gameserver/ContainerScriptServices.h"

namespace {
ContainerScriptServices* g_scriptServices = nullptr;
}

void SetContainerScriptServices(ContainerScriptServices* services) { g_scriptServices = services; }

ContainerScriptServices* GetContainerScriptServices() { return g_scriptServices; }
