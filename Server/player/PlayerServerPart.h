#pragma once
// What the player library adds to the game server: the player's class and its model record,
// its property names, the peer that controls each player object, and the answers to what the
// server asks of a player (PlayerServices); the spells' classes and records, and what spells
// ask of units, troops and players, and what units ask of spells. It registers and installs itself with the game server
// while it lives.

#include "Server/gameserver/GameServerParts.h"
#include "Server/gameserver/PlayerServices.h"

class PlayerServerPart final : public GameServerPart, public PlayerServices {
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

  // PlayerServices; an object that is no GPlayer has no peer (-1), armies or spells.
  int32_t GetPeerId(GObj& player) override;
  void SetModelPlayerId(GObj& player, int32_t playerId) override;
  GObj* GetFirstArmy(GObj& player) override;
  GObj* GetFirstSpell(GObj& player) override;
  void EndSpellEffect(GObj& spell) override;
  bool LaunchSpell(GObj& spell, const CVector& from, GObj& target) override;
};
