#pragma once
// Traffic statistics per PackType, net class and Command, sent and read, printed as an
// aligned table from the console.

#include <cstdint>
#include <map>
#include <string>

#include "Server/net/packets/SimpleNetPacket.h"

class NetStatistics {
 public:
  // 64 bits: a long game's traffic passes 2^31 bytes.
  struct Row {
    int64_t packets = 0;
    int64_t bytes = 0;
  };
  using Table = std::map<uint32_t, Row>;

  // Statistics on from now, both tables empty.
  void Reset(uint32_t now);
  bool IsOn() const { return m_on != 0; }
  void Count(const SimpleNetPacket* packet, bool sent);
  std::string Print(uint32_t now, const char* separator) const;

  // PackType x 65536 + class x 256 + Command; the class of a PACKET_SERVER record, else 0xFF.
  static uint32_t Key(const SimpleNetPacket* packet);
  const Table& Sent() const { return m_sent; }
  const Table& Read() const { return m_read; }

 private:
  Table m_sent;
  Table m_read;
  uint8_t m_on = 0;
  uint32_t m_start = 0;
};
