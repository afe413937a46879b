/*
 * Answers the container's script queries from one GameServer, held by reference, so that server
 * must outlive this object.
 */
#include "Server/gameserver/ServerScriptServices.h"

#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PlayerServices.h"

void ServerScriptServices::QueryRadius(std::vector<GObj*>& out, const CVector& centre, float radius) {
  out.clear();
  const GSpatialGrid* grid = m_server.GetSpatialGrid();
  // The list is already cleared here, so a server without a grid yields an empty result, not the
  // previous one.
  if (!grid) return;
  std::vector<GAllocObj*> placed;
  grid->QueryRadius(placed, centre, radius);
  out.assign(placed.begin(), placed.end());
}

GRelationship* ServerScriptServices::GetRelations() { return GameServer::GetRelationship(); }

int32_t ServerScriptServices::GetPlayerPeer(GObj* player) {
  if (!player) return kNoPeer;
  // The player class knows its own peer; without it the server's map of taken slots answers.
  if (PlayerServices* players = GetPlayerServices()) return players->GetPeerId(*player);
  // The map leads from peer to object id, so the reverse question needs a linear search.
  for (const auto& [peer, objId] : m_server.GetPeerPlayers()) {
    if (objId == player->m_ObjID) return peer;
  }
  return kNoPeer;
}
