/*
 * Finds the object's player, then that player's peer through the script services; if player,
 * services or net manager is missing, the packet is dropped.
 */
#include "Server/units/OwnerPackets.h"

#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GObj.h"
#include "Server/net/SmartNetManager.h"

void SendToPlayerOf(GObj& object, const SimpleNetPacket& packet) {
  GObj* player = object.GetPlayer();
  ContainerScriptServices* services = GetContainerScriptServices();
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!player || !services || !net) return;
  net->Send(services->GetPlayerPeer(player), &packet, -1);
}
