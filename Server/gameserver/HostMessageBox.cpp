/*
 * Builds a message box record and sends it to a single peer through the net manager; without a
 * manager nothing happens.
 */
#include "Server/gameserver/HostMessageBox.h"

#include "Server/net/NetPeer.h"
#include "Server/net/SmartNetManager.h"

CTownQuestInfoPacket MessageBoxPacket(uint8_t command, int32_t textId) {
  CTownQuestInfoPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.QuestID = textId;
  return packet;
}

void SendHostMessageBox(int32_t peerId, int32_t textId) {
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!net) return;
  const CTownQuestInfoPacket packet = MessageBoxPacket(SRV_CMD_MBX, textId);
  net->Send(peerId, &packet.hdr, -1);
  int index = 0;
  // Only the leave box looks the peer up, so a wait box never alters its state. An unknown peer
  // gives null and is skipped.
  NetPeer* peer = textId == kHostLeaveBox ? net->FindPeer(peerId, index) : nullptr;
  if (peer && peer->state != PEER_BROKEN) peer->state = PEER_MESSAGE_SENT;
}
