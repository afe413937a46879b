/*
 * Moves packet pointers in and out of a deque and frees those still inside at Clear. Push hands
 * copies to PushCopy, and both test the limit before they append.
 */
#include "Server/net/PacketQueue.h"

#include "core/Hooks.h"

bool PacketQueue::Push(SimpleNetPacket* packet, bool copy) {
  if (!packet) return false;
  if (copy) return PushCopy(packet);
  if (Full()) {
    VOK_FREE(packet);
    return false;
  }
  m_packets.push_back(packet);
  return true;
}

bool PacketQueue::PushCopy(const SimpleNetPacket* packet) {
  // Testing the limit first spares a clone that would have to be freed again.
  if (Full()) return false;
  SimpleNetPacket* copy = ClonePacket(packet);
  if (!copy) return false;
  m_packets.push_back(copy);
  return true;
}

SimpleNetPacket* PacketQueue::Pop() {
  if (m_packets.empty()) return nullptr;
  SimpleNetPacket* p = m_packets.front();
  m_packets.pop_front();
  return p;
}

void PacketQueue::Clear() {
  for (SimpleNetPacket* p : m_packets) VOK_FREE(p);
  m_packets.clear();
}

bool IsLeftOutOfLocalSave(const SimpleNetPacket* packet) {
  switch (packet->Command) {
    case CMD_UNSPECIFIED:
    case CMD_REPLY:
    case CMD_TEXT_MESSAGE:
    case SRV_CMD_CREATEUNIT:
    case SRV_CMD_DESTROYUNIT:
    case SRV_CMD_TOWNQUEST_INFO:
    case SRV_CMD_STARTQUEST:
    case SRV_CMD_COMPLETEQUEST:
    case CNT_CMD_TROOP_HEAL:
    case CNT_CMD_TROOP_UPGRADE:
    case CNT_CMD_SETPLAYER:
      return false;
    // A command not listed is left out, so a new one that a loaded game needs must be added above.
    default:
      return true;
  }
}
