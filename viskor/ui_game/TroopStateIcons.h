#pragma once
// The pictures of a troop's states that the troop labels draw, one set for the whole
// program: the promotion levels recruit, veteran and elite (indexed by the promotion level),
// then live and dead. Every entry is -1 until an icon table loads the set.

#include "core/IRenderer.h"

enum TroopStateIcon : int {
  TROOP_STATE_RECRUIT = 0,
  TROOP_STATE_VETERAN = 1,
  TROOP_STATE_ELITE = 2,
  TROOP_STATE_LIVE = 3,
  TROOP_STATE_DEAD = 4,
  TROOP_STATE_COUNT = 5,
};

extern rend::TexHandle TroopStateIcons[TROOP_STATE_COUNT];
