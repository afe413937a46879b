#pragma once
// What the game server asks of the player class (GPlayer), which a later library owns: the
// peer that controls a player, the player id of its model's record, its armies and its active
// spells. The player library installs the implementation before a level runs; without one a
// player has no armies or spells the server can see and is controlled by no peer.

#include <cstdint>

#include "core/CVector.h"

class GObj;

class PlayerServices {
 public:
  virtual ~PlayerServices() = default;
  // The peer that controls the player: 0 the host's own, -2 a network slot nobody took.
  virtual int32_t GetPeerId(GObj& player) = 0;
  // The PlayerID of the player's model-properties record.
  virtual void SetModelPlayerId(GObj& player, int32_t playerId) = 0;
  // The player's first army and first active spell; null when it has none.
  virtual GObj* GetFirstArmy(GObj& player) = 0;
  virtual GObj* GetFirstSpell(GObj& player) = 0;
  // Ends the spell's effect on the world (the spell stays the player's child).
  virtual void EndSpellEffect(GObj& spell) = 0;
  // Sends a new spell from the point at the target: a flying spell to the target's position,
  // a chosen one at the target itself. False for an object that is no such spell.
  virtual bool LaunchSpell(GObj& /*spell*/, const CVector& /*from*/, GObj& /*target*/) { return false; }
};

// The process-wide services, null outside a game. The caller keeps them alive while set.
void SetPlayerServices(PlayerServices* services);
PlayerServices* GetPlayerServices();
