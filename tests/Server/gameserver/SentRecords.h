#pragma once
// The records a server sent to the host's own view, byte for byte, and the message box record
// the clients expect.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Server/net/SmartNetManager.h"

namespace sent_records {

// Every byte the server sent to the local view, one record each.
inline std::vector<std::vector<uint8_t>> TakeRecords(SmartNetManager& net) {
  std::vector<std::vector<uint8_t>> records;
  while (SimpleNetPacket* packet = net.ServerToClient().Pop()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    records.emplace_back(bytes, bytes + GetPacketSize(packet));
    VOK_FREE(packet);
  }
  return records;
}

inline int32_t Int32At(const std::vector<uint8_t>& record, std::size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, record.data() + offset, sizeof(value));
  return value;
}

// A message box record as the clients expect it, byte for byte.
inline std::vector<uint8_t> ExpectedBox(uint8_t command, int32_t textId) {
  std::vector<uint8_t> record(147, 0);
  const int32_t minusOne = -1;
  std::memcpy(record.data(), &minusOne, 4);
  record[4] = command;
  record[5] = PACKET_TOWN_QUEST_INFO;
  std::memcpy(record.data() + 6, &textId, 4);
  std::memcpy(record.data() + 26, &minusOne, 4);
  record[30] = 1;
  return record;
}

}  // namespace sent_records
