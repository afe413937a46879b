/*
 * Fills a sound record from an empty packet and sends packets to the peer of an object's player.
 */
#include "Server/units/UnitRecords.h"

#include "Server/gameserver/ContainerScriptServices.h"
#include "Server/gameserver/GObj.h"
#include "Server/net/SmartNetManager.h"

CServerPacket SoundRecord(int32_t objId, uint8_t command, uint8_t code) {
  CServerPacket sound = EmptyRecord<CServerPacket>();
  sound.hdr.ObjID = objId;
  sound.hdr.Command = command;
  sound.ModelNum = 0xFFFF;
  sound.EngineModel = 0xFFFF;
  sound.ParentID = -1;
  sound.Action = code;
  return sound;
}

void SendToPlayerOf(GObj& object, const SimpleNetPacket& packet) {
  GObj* player = object.GetPlayer();
  ContainerScriptServices* services = GetContainerScriptServices();
  SmartNetManager* net = SmartNetManager::g_NetManager;
  // Without a player, script services or net manager the packet is dropped silently, so callers
  // get no sign that nothing was sent.
  if (!player || !services || !net) return;
  net->Send(services->GetPlayerPeer(player), &packet, -1);
}
