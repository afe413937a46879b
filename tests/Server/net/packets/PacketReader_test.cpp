/*
 * Runs PacketReader and its helpers over hand-built byte streams: cutting a stream into records,
 * refusing pack types without a length, viewing a header as a typed record, and reading two texts
 * from one field. Server builds a record and Append copies raw bytes into the stream. Next returns
 * a PacketCut and sets the record pointer and length through its arguments.
 */
#include "Server/net/packets/PacketReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

template <class Record>
void Append(std::vector<unsigned char>& stream, const Record& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  stream.insert(stream.end(), p, p + sizeof(Record));
}

CServerPacket Server(int32_t id) {
  CServerPacket p;
  p.hdr.ObjID = id;
  p.hdr.Command = SRV_CMD_CREATEUNIT;
  return p;
}

TEST(PacketReader, CutsTwoAndAHalfRecordsIntoTwoAndWaitsForTheRest) {
  std::vector<unsigned char> stream;
  Append(stream, Server(1));
  Append(stream, CSimplePacket());
  Append(stream, Server(3));
  // Three records take 35 + 6 + 35 = 76 bytes; cutting at 61 leaves 20 bytes of the third.
  stream.resize(35 + 6 + 20);
  PacketReader reader(stream.data(), stream.size());
  const SimpleNetPacket* p = nullptr;
  int length = 0;
  ASSERT_EQ(reader.Next(p, length), PacketCut::Record);
  // The unary plus makes a temporary, because EXPECT_EQ binds by reference and record fields need
  // not be aligned.
  EXPECT_EQ(+p->ObjID, 1);
  EXPECT_EQ(length, 35);
  ASSERT_EQ(reader.Next(p, length), PacketCut::Record);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(reader.Next(p, length), PacketCut::Partial);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(reader.Remaining(), 20u);
  EXPECT_EQ(reader.Position(), 41u);
}

TEST(PacketReader, AHeaderAloneIsPartialAndAPackTypeWithoutLengthIsBroken) {
  const CServerPacket server = Server(9);
  const SimpleNetPacket* p = nullptr;
  int length = 0;
  for (std::size_t n : {1u, 5u, 6u, 34u}) {
    PacketReader reader(&server, n);
    EXPECT_EQ(reader.Next(p, length), PacketCut::Partial) << n;
  }
  for (uint8_t packType : {0, 3, 18, 24, 255}) {
    SimpleNetPacket header(packType, 0);
    PacketReader reader(&header, sizeof(header));
    EXPECT_EQ(reader.Next(p, length), PacketCut::Broken) << int(packType);
    EXPECT_EQ(reader.Next(p, length), PacketCut::Broken) << "the reader never moves past it";
  }
  // A null buffer reads as the end of the stream, even with a length of 100.
  PacketReader empty(nullptr, 100);
  EXPECT_EQ(empty.Next(p, length), PacketCut::End);
}

TEST(PacketReader, TypedViewsAndChecksRefuseRecordsThatDoNotFit) {
  const CServerPacket server = Server(4);
  EXPECT_NE(PacketAs<CServerPacket>(&server.hdr, sizeof(server)), nullptr);
  EXPECT_EQ(PacketAs<CServerPacket>(&server.hdr, sizeof(server) - 1), nullptr);
  EXPECT_EQ(PacketAs<CPositionPacket>(&server.hdr, sizeof(server)), nullptr);

  EXPECT_EQ(CheckPacket(&server.hdr, sizeof(server)), nullptr);
  // 15 bytes would suit a position record, but the header's pack type asks for 35.
  EXPECT_STREQ(CheckPacket(&server.hdr, 15), "length does not match its packet type");
  CServerPacket wrong = server;
  wrong.hdr.Command = CNT_CMD_MOVETO;
  EXPECT_STREQ(CheckPacket(&wrong.hdr, sizeof(wrong)), "command does not travel in this packet type");
  SimpleNetPacket reply(PACKET_REPLY, CMD_REPLY);
  EXPECT_STREQ(CheckPacket(&reply, sizeof(reply)), "packet type without a length");
}

TEST(PacketReader, TextPairsAreReadWithinTheField) {
  CTextPacket text;
  WritePacketTextPair(text.Text2, "Ilse", "Player1");
  std::string_view name, mage;
  ReadPacketTextPair(text.Text2, name, mage);
  EXPECT_EQ(name, "Ilse");
  EXPECT_EQ(mage, "Player1");

  std::memset(text.Text2, 'q', sizeof(text.Text2));
  ReadPacketTextPair(text.Text2, name, mage);
  EXPECT_EQ(name.size(), 100u);
  EXPECT_TRUE(mage.empty());
  // The name ends at byte 98 and the second text starts at 99, where one unterminated 'q' is left
  // before the field ends.
  text.Text2[98] = '\0';
  ReadPacketTextPair(text.Text2, name, mage);
  EXPECT_EQ(name.size(), 98u);
  EXPECT_EQ(mage, "q");
}

}  // namespace
