#pragma once
// The optional packet logs "NetSend.log" and "NetRecieve.log": one line per packet at level
// 1, only the batch sizes at level 2, the framing messages at both. A failed write is
// ignored.

#include <cstdint>
#include <cstdio>
#include <string>

#include "Server/net/packets/SimpleNetPacket.h"

class NetPacketLog {
 public:
  enum File { SEND = 0, RECEIVE = 1 };

  NetPacketLog() = default;
  ~NetPacketLog();
  NetPacketLog(const NetPacketLog&) = delete;
  NetPacketLog& operator=(const NetPacketLog&) = delete;

  // Level 0 opens nothing; otherwise both files are created empty in folder ("" for the
  // working folder).
  void Open(int32_t level, const std::string& folder);
  // Writes "Log time = %i sec." into both files and closes them.
  void Close(uint32_t seconds);

  int32_t Level() const { return m_level; }
  void Write(File file, const char* text);
  void WritePacket(File file, const SimpleNetPacket* packet);

  // The line of one packet; a PACKET_TEXT line shows both texts.
  static std::string PacketLine(const SimpleNetPacket* packet);

 private:
  int32_t m_level = 0;
  std::FILE* m_files[2] = {nullptr, nullptr};
};
