#pragma once
// What the container's script methods reach of a running game server: the objects of its
// spatial grid, its relations table and the peers its peer-to-player map gives the players.
// The server installs one for the life of a level.

#include "Server/gameserver/ContainerScriptServices.h"

class GameServer;

class ServerScriptServices final : public ContainerScriptServices {
 public:
  // A player that no peer controls answers this peer id: the box then goes nowhere, as to a
  // free network slot.
  static constexpr int32_t kNoPeer = -2;

  explicit ServerScriptServices(const GameServer& server) : m_server(server) {}

  void QueryRadius(std::vector<GObj*>& out, const CVector& centre, float radius) override;
  GRelationship* GetRelations() override;
  int32_t GetPlayerPeer(GObj* player) override;

 private:
  const GameServer& m_server;
};
