#pragma once
// Records a unit, troop or army sends to its owning player alone.

#include "Server/net/packets/SimpleNetPacket.h"

class GObj;

// Sends the record to the peer of the object's player; nothing without a player or a net.
void SendToPlayerOf(GObj& object, const SimpleNetPacket& packet);
