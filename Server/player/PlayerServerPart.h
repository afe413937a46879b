#pragma once
// What the player library adds to the game server: the player's class and its model record,
// its property names, and the peer that controls each player object; the spells' classes and
// records, and what spells ask of units, troops and players. It registers itself with the
// game server, and answers the spells, while it lives.

#include "Server/gameserver/GameServerParts.h"

class PlayerServerPart final : public GameServerPart {
 public:
  PlayerServerPart();
  ~PlayerServerPart() override;
  PlayerServerPart(const PlayerServerPart&) = delete;
  PlayerServerPart& operator=(const PlayerServerPart&) = delete;

  void RegisterClasses() override;
  void RegisterNames() override;
  // The player's packets go to the peer; a peer that takes a slot hears the player's whole
  // state on the next send.
  void AssignPlayerPeer(GObj* player, int32_t peerId, bool taken) override;
};
