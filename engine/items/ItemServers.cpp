/*
 * An item server that holds nothing: adding answers -1, Load ignores its list, the rest answer 0.
 */
#include "engine/items/ItemServers.h"

int EmptyDataServer::AddItem(const char*, const char*) { return -1; }

void EmptyDataServer::Load(std::vector<DataServerPendingItem>&) {}

int EmptyDataServer::GetInstanceProperty(int, int, void*) { return 0; }

int EmptyDataServer::RenderItem(int, void*) { return 0; }

int EmptyDataServer::SaveToXml() { return 0; }
