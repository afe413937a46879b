/*
 * Holds two process-wide registrations as plain pointers, neither of them owned: the list of
 * installed server parts and the one event runner. Setting a runner replaces the former one, and
 * null clears it.
 */
#include "Server/gameserver/GameServerParts.h"

#include <algorithm>

namespace {
GameEventRunner* g_runner = nullptr;
}

std::vector<GameServerPart*>& InstalledGameServerParts() {
  // Built on the first call, so a part installed during another file's static initialisation finds
  // a live list.
  static std::vector<GameServerPart*> parts;
  return parts;
}

void AddGameServerPart(GameServerPart* part) {
  std::vector<GameServerPart*>& parts = InstalledGameServerParts();
  if (part && std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
}

void RemoveGameServerPart(GameServerPart* part) {
  std::vector<GameServerPart*>& parts = InstalledGameServerParts();
  parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
}

void SetGameEventRunner(GameEventRunner* runner) { g_runner = runner; }

GameEventRunner* GetGameEventRunner() { return g_runner; }
