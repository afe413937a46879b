/*
 * Keeps one text log for each direction and formats the packet lines in them. Open creates the
 * files unless the level is 0, the write calls append to them, and Close ends both with the
 * elapsed time. A null file pointer means that the log is off, and the writers test for it, so
 * calls before Open, after Close or after a failed open do nothing.
 */
#include "Server/net/NetPacketLog.h"

#include <string_view>

#include "Server/net/packets/PacketReader.h"
#include "core/stringvok.h"

NetPacketLog::~NetPacketLog() {
  for (std::FILE*& f : m_files) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}

void NetPacketLog::Open(int32_t level, const std::string& folder) {
  m_level = level;
  if (level == 0) return;
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  m_files[SEND] = std::fopen((prefix + "NetSend.log").c_str(), "wb");
  m_files[RECEIVE] = std::fopen((prefix + "NetRecieve.log").c_str(), "wb");
}

void NetPacketLog::Close(uint32_t seconds) {
  const CStr line = CStr::format_("Log time = %i sec.\r\n", static_cast<int>(seconds));
  for (std::FILE*& f : m_files) {
    if (!f) continue;
    std::fputs(line.c_str(), f);
    std::fclose(f);
    f = nullptr;
  }
}

void NetPacketLog::Write(File file, const char* text) {
  std::FILE* f = m_files[file];
  if (!f) return;
  std::fputs(text, f);
  // Flushing after each text keeps the log current up to the last packet even when the process
  // ends abruptly.
  std::fflush(f);
}

void NetPacketLog::WritePacket(File file, const SimpleNetPacket* packet) {
  // The test comes before the formatting, so a log that is off costs no string building per
  // packet.
  if (m_files[file]) Write(file, PacketLine(packet).c_str());
}

std::string NetPacketLog::PacketLine(const SimpleNetPacket* packet) {
  const int size = GetPacketSize(packet);
  const auto* text = PacketAs<CTextPacket>(packet, static_cast<std::size_t>(size));
  if (!text) {
    return CStr::format_("Command=%i\tPackType=%i\tObjID=%i\tSize=\t%i\r\n", packet->Command, packet->PackType,
                         packet->ObjID, size)
        .c_str();
  }
  const std::string_view first = PacketTextView(text->Text1);
  const std::string_view second = PacketTextView(text->Text2);
  // The texts are views, which need not end in a zero, so each is printed with its length through
  // %.*s.
  return CStr::format_("Command=%i\tPackType=%i\tObjID=%i\tSize=\t%i ( %.*s, %.*s )\r\n", packet->Command,
                       packet->PackType, packet->ObjID, size, static_cast<int>(first.size()), first.data(),
                       static_cast<int>(second.size()), second.data())
      .c_str();
}
