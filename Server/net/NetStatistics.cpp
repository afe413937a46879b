/*
 * Adds up packets and bytes per combined key, in one table for sent and one for read packets, and
 * prints each table ordered by share of its bytes. Count builds the key from the packet and adds
 * to its row, which the map creates with zeros on first use. Print sums each table and takes the
 * keys apart again to name the columns. Reset empties both tables and sets the time from which the
 * printed duration runs.
 */
#include "Server/net/NetStatistics.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/stringvok.h"

namespace {

constexpr int kColumns = 7;
using Columns = std::array<std::string, kColumns>;

struct Totals {
  int64_t packets = 0;
  int64_t bytes = 0;
};

Totals Sum(const NetStatistics::Table& table) {
  Totals t;
  for (const auto& [key, row] : table) {
    t.packets += row.packets;
    t.bytes += row.bytes;
  }
  return t;
}

std::string Rows(const NetStatistics::Table& table, const char* sep) {
  const Totals total = Sum(table);
  struct Line {
    double share;
    Columns columns;
  };
  std::vector<Line> lines;
  for (const auto& [key, row] : table) {
    // These three lines undo Key: 0x020105 gives Command 5, class 1 and PackType 2.
    const int command = static_cast<int>(key & 0xFF);
    const int netClass = static_cast<int>((key >> 8) & 0xFF);
    const int packType = static_cast<int>(key >> 16);
    // The share is by bytes, not packets: 50 of 200 bytes give 25.00%. A total of 0 gives 0
    // instead of a division by zero.
    const double share = total.bytes ? static_cast<double>(row.bytes) * 100.0 / static_cast<double>(total.bytes) : 0.0;
    Line line{share,
              {GetCommandName(command), CStr::format_("%lld", static_cast<long long>(row.packets)).c_str(),
               CStr::format_("%lld", static_cast<long long>(row.bytes)).c_str(),
               CStr::format_("%lld", static_cast<long long>(row.packets ? row.bytes / row.packets : 0)).c_str(),
               CStr::format_("%.2f%%", share).c_str(), GetPackTypeName(packType),
               netClass < CLASS_MAXNUMBER ? GetNetClassName(netClass) : ""}};
    // In front of the first row whose share is not greater.
    auto at = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.share <= share; });
    // This keeps the lines in falling order of share. Rows of equal share come out in reverse key
    // order, since the later one goes in front.
    lines.insert(at, std::move(line));
  }
  std::array<std::size_t, kColumns> width{};
  for (const Line& l : lines) {
    // One more than the longest cell keeps neighbouring columns apart, and the padding below, an
    // unsigned difference, is then at least 1.
    for (int c = 0; c < kColumns; ++c) width[c] = std::max(width[c], l.columns[c].size() + 1);
  }
  std::string out;
  for (const Line& l : lines) {
    for (int c = 0; c < kColumns; ++c) {
      out += l.columns[c];
      if (c + 1 < kColumns) out.append(width[c] - l.columns[c].size(), ' ');
    }
    out += sep;
  }
  return out;
}

}  // namespace

void NetStatistics::Reset(uint32_t now) {
  m_on = 1;
  m_start = now;
  m_sent.clear();
  m_read.clear();
}

uint32_t NetStatistics::Key(const SimpleNetPacket* packet) {
  uint32_t netClass = 0xFF;
  if (packet->PackType == PACKET_SERVER) netClass = reinterpret_cast<const CServerPacket*>(packet)->NetClass;
  return static_cast<uint32_t>(packet->PackType) * 65536u + netClass * 256u + packet->Command;
}

// The on switch is not looked at here; a caller that counts only while statistics run asks IsOn
// first.
void NetStatistics::Count(const SimpleNetPacket* packet, bool sent) {
  Row& row = (sent ? m_sent : m_read)[Key(packet)];
  ++row.packets;
  row.bytes += GetPacketSize(packet);
}

std::string NetStatistics::Print(uint32_t now, const char* sep) const {
  const Totals sent = Sum(m_sent);
  const Totals read = Sum(m_read);
  // The unsigned difference survives one wrap of the millisecond clock: from 4294967000 to 704 is
  // 1000 ms, printed as 1.00 sec.
  const double elapsed = static_cast<double>(now - m_start) * 0.001;
  std::string text = CStr::format_("Network statistic for %.2f sec.%s-------------------------------------------%s"
                                   "Send: %lld packets (%lld bytes)%s",
                                   elapsed, sep, sep, static_cast<long long>(sent.packets),
                                   static_cast<long long>(sent.bytes), sep)
                         .c_str();
  text += Rows(m_sent, sep);
  text += CStr::format_("-------------------------------------------%sRead: %lld packets (%lld bytes)%s", sep,
                        static_cast<long long>(read.packets), static_cast<long long>(read.bytes), sep)
              .c_str();
  text += Rows(m_read, sep);
  return text;
}
