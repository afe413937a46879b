// Packet logs, statistics and the saved queue text.
#include <gtest/gtest.h>

#include <string>

#include "NetTestSupport.h"
#include "Server/net/NetPacketLog.h"
#include "Server/net/NetQueueText.h"
#include "Server/net/NetStatistics.h"
#include "support/EngineTest.h"

using namespace net_tests;

namespace {

// A log line holds the command, the pack type, the object id and the byte size, and a text packet
// adds its texts in brackets. Of the pair in Text2 only the first half is shown, so "Player1" does
// not appear in the expected line. ObjID=-1 is what a text packet carries when nobody sets it.
TEST(NetPacketLog, LinesOfPacketsTextsAndTheLogTime) {
  CServerPacket server;
  server.hdr.ObjID = 12;
  server.hdr.Command = SRV_CMD_CREATEUNIT;
  EXPECT_EQ(NetPacketLog::PacketLine(&server.hdr), "Command=10\tPackType=5\tObjID=12\tSize=\t35\r\n");
  CTextPacket text;
  WritePacketText(text.Text1, "hello");
  WritePacketTextPair(text.Text2, "Ilse", "Player1");
  EXPECT_EQ(NetPacketLog::PacketLine(&text.hdr), "Command=2\tPackType=2\tObjID=-1\tSize=\t206 ( hello, Ilse )\r\n");

  testing_support::TempDir dir;
  {
    NetPacketLog log;
    log.Open(1, dir.Path());
    log.WritePacket(NetPacketLog::SEND, &server.hdr);
    // Close takes the elapsed seconds and writes them as the last line of both logs. The receive
    // log got no packet here and still ends up with that one line.
    log.Close(3);
  }
  EXPECT_EQ(testing_support::ReadFile(dir.File("NetSend.log")),
            "Command=10\tPackType=5\tObjID=12\tSize=\t35\r\nLog time = 3 sec.\r\n");
  EXPECT_EQ(testing_support::ReadFile(dir.File("NetRecieve.log")), "Log time = 3 sec.\r\n");
}

TEST(NetStatistics, RowsByShareWithAlignedColumns) {
  NetStatistics stats;
  stats.Reset(1000);
  CServerPacket server;
  server.hdr.Command = SRV_CMD_CREATEUNIT;
  server.NetClass = CLASS_GPLAYER;
  CPositionPacket position;
  position.hdr.Command = SRV_CMD_UPDATEUNIT;
  stats.Count(&server.hdr, true);
  stats.Count(&position.hdr, true);
  // The update is counted twice on purpose: it leads by packets, 2 to 1, but trails by bytes, 2 *
  // 15 = 30 to 35. The expected table lists the create first, so rows are ordered by their share
  // of the bytes: 35 / 65 = 53.85% and 30 / 65 = 46.15%.
  stats.Count(&position.hdr, true);
  EXPECT_NE(NetStatistics::Key(&server.hdr), NetStatistics::Key(&position.hdr));
  // The key packs pack type, class and command into one number, a byte apart. A position record
  // has no class to give, so 0xFF stands in the middle and its printed row has an empty class
  // column.
  EXPECT_EQ(NetStatistics::Key(&position.hdr), 6u * 65536 + 0xFF * 256 + 11);
  // Print takes the current time, not a duration: 3500 less the 1000 given to Reset makes the 2.50
  // sec.
  EXPECT_EQ(stats.Print(3500, "\n"),
            "Network statistic for 2.50 sec.\n"
            "-------------------------------------------\n"
            "Send: 3 packets (65 bytes)\n"
            "SRV_CMD_CREATEUNIT 1 35 35 53.85% PACKET_SERVER   CLASS_GPLAYER\n"
            "SRV_CMD_UPDATEUNIT 2 30 15 46.15% PACKET_POSITION \n"
            "-------------------------------------------\n"
            "Read: 0 packets (0 bytes)\n");
}

TEST(NetStatistics, CountsGoPastTwoToTheThirtyOneBytes) {
  NetStatistics stats;
  stats.Reset(0);
  CTextPacket text;
  text.hdr.Command = CMD_TEXT_MESSAGE;
  // 2^31 / 206 records and one more: the byte count no longer fits 31 bits.
  const int64_t records = (int64_t{1} << 31) / 206 + 1;
  for (int64_t i = 0; i < records; ++i) stats.Count(&text.hdr, false);
  // All the records share one key, so the first row of the map is the whole statistic.
  const NetStatistics::Row& row = stats.Read().begin()->second;
  EXPECT_EQ(row.packets, records);
  EXPECT_EQ(row.bytes, records * 206);
  const std::string printed = stats.Print(1000, "\n");
  // 2^31 / 206 rounds down to 10424677, and one more record gives 10424678 * 206 = 2147483668
  // bytes, 20 above 2^31. A 32-bit signed counter would print a negative number here.
  EXPECT_NE(printed.find("Read: 10424678 packets (2147483668 bytes)\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("CMD_TEXT_MESSAGE 10424678 2147483668 206 100.00% PACKET_TEXT"), std::string::npos) << printed;
}

TEST(NetStatistics, RightAfterAResetOnlyTheHeadersArePrinted) {
  NetStatistics stats;
  // Counting is off until the first Reset, which both sets the start time and switches it on.
  EXPECT_FALSE(stats.IsOn());
  stats.Reset(0);
  EXPECT_TRUE(stats.IsOn());
  // With no time passed and nothing counted, both totals print as zero and no row follows them, so
  // no share of an empty total has to be worked out.
  EXPECT_EQ(stats.Print(0, "\r\n"),
            "Network statistic for 0.00 sec.\r\n-------------------------------------------\r\n"
            "Send: 0 packets (0 bytes)\r\n-------------------------------------------\r\nRead: 0 packets (0 bytes)\r\n");
}

TEST(NetQueueText, RoundTripAndFilter) {
  PacketQueue queue(IsLeftOutOfLocalSave);
  CServerPacket create;
  create.hdr.Command = SRV_CMD_CREATEUNIT;
  create.hdr.ObjID = 255;
  CServerPacket update = create;
  update.hdr.Command = SRV_CMD_UPDATEUNIT;
  CTextPacket chat;
  WritePacketText(chat.Text1, "hi");
  queue.PushCopy(&create.hdr);
  queue.PushCopy(&update.hdr);
  queue.PushCopy(&chat.hdr);
  std::string text;
  SavePacketQueue(queue, text);
  // Each byte is written as two hex digits. The create (35 bytes) and the chat (206) make 482
  // characters; the update, which the filter leaves out, would have added 70 more.
  EXPECT_EQ(text.size(), 2u * (35 + 206));
  // The header comes first, low byte first: FF000000 is object id 255, 0A is command 10 and 05 is
  // the pack type.
  EXPECT_EQ(text.substr(0, 12), "FF0000000A05");

  PacketQueue back;
  EXPECT_TRUE(LoadPacketQueue(back, text.c_str()));
  ASSERT_EQ(back.Size(), 2u);
  EXPECT_EQ(BytesOf(*reinterpret_cast<const CServerPacket*>(back.At(0))), BytesOf(create));
  EXPECT_EQ(BytesOf(*reinterpret_cast<const CTextPacket*>(back.At(1))), BytesOf(chat));

  // An empty text loads successfully, and loading replaces what the queue held: the two records
  // from before are gone, not kept.
  EXPECT_TRUE(LoadPacketQueue(back, ""));
  EXPECT_TRUE(back.Empty());
}

TEST(NetQueueText, ReadingStopsAtTheFirstBadOrCutRecordWithALogLine) {
  struct Row {
    const char* name;
    std::string text;
    std::size_t kept;
    const char* line;
  };
  // Twelve digits make six bytes, a whole record of pack type 1. Any fault placed behind one such
  // record is therefore reported at byte 6.
  const std::string simple = "FFFFFFFF0001";
  // In "no length" a good record follows the bad one but is not read: without a length there is no
  // telling where the next record starts. "lower case" shows that lower-case digits are not taken
  // as hex, since the first record would otherwise be good. "odd digits" counts half a byte as a
  // cut record, while "separators" shows that spaces, dashes and line ends between digits are
  // passed over.
  const Row rows[] = {
      {"cut", simple + simple.substr(0, 10), 1, "Saved packet queue: a packet is cut short at byte 6; the 1 packets before it are kept"},
      {"no length", simple + "FFFFFFFF0003" + simple, 1,
       "Saved packet queue: a packet type without a length at byte 6; the 1 packets before it are kept"},
      {"lower case", "ffffffff0001" + simple, 0, "Saved packet queue: a packet type without a length at byte 0"},
      {"odd digits", simple + "F", 1, "Saved packet queue: a packet is cut short at byte 6"},
      {"separators", "FF FF-FF\nFF 00 01", 1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing_support::LogCapture log;
    PacketQueue queue;
    // A faulty text gives false but still leaves the records before the fault in the queue, so a
    // caller that sees false must not assume an empty queue.
    EXPECT_EQ(LoadPacketQueue(queue, row.text.c_str()), row.line == nullptr);
    EXPECT_EQ(queue.Size(), row.kept);
    if (!row.line) continue;
    bool found = false;
    // The search is for a part of the message, which lets a row give only the beginning of the
    // line it expects.
    for (const std::string& m : log.Messages()) found = found || m.find(row.line) != std::string::npos;
    EXPECT_TRUE(found);
  }
}

}  // namespace
