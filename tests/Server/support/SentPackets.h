#pragma once
// What the server sent to the local view, as the tests of the server's objects read it.

#include <cstdint>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "core/Hooks.h"

struct SentPacket {
  int32_t ObjID;
  uint8_t Command;
  uint8_t PackType;
  // Every byte of the record.
  std::vector<uint8_t> Bytes;
};

// Takes every packet the server sent to the local view.
inline std::vector<SentPacket> TakeSentPackets(SmartNetManager& net) {
  std::vector<SentPacket> sent;
  while (!net.ServerToClient().Empty()) {
    SimpleNetPacket* packet = net.ServerToClient().Pop();
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    sent.push_back({packet->ObjID, packet->Command, packet->PackType,
                    std::vector<uint8_t>(bytes, bytes + GetPacketSize(packet))});
    VOK_FREE(packet);
  }
  return sent;
}
