#pragma once
// The troop AI handlers of gathering: finding a chest lying near the troop, keeping the troop on
// its leading unit while it harvests, and the stays inside a mine (loading its resource into the
// troop's goods) and inside the destination (announcing the troop when the stay is over). Each
// takes the troop whose AI steps and answers a signal (a GAIPARAM_ID value).

#include "Server/param/GAIParam.h"

class GObj;

// 0.
GAIParam TroopAIOnHarvest(GObj* object);
// 1 with the chest's id as outer parameter 1 when a chest lies in reach, else 2.
GAIParam TroopAIOnLookingForThing(GObj* object);
// Inner parameter 1 names the mine. 0 while inside; at the end 1 when the load was taken, 2 when
// the mine gave nothing (no such object, no mine, or a mine without a resource).
GAIParam TroopAIOnResourceLoading(GObj* object);
// Inner parameter 1 names the destination. 0 while inside, 1 when the stay is over.
GAIParam TroopAIOnResourceUnloading(GObj* object);
