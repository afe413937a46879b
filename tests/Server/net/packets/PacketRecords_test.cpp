/*
 * Pins down the byte layout of the network records and the tables that describe them. kSizes holds
 * the expected length and name of the pack types and kFields the expected offset and width of the
 * fields; both are written as literals and compared with what the structs and lookup functions
 * give. Further tests cover constructor defaults, in-place initialisation, cloning, command names,
 * the pack types and directions a command travels in, and texts cut to their fields. The tests
 * share no changing state, so their order does not matter.
 */
#include "Server/net/packets/SimpleNetPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Hooks.h"

namespace {

struct SizeRow {
  int packType;
  // Zero stands for a pack type without a length, which InitPacket and ClonePacket refuse.
  int size;
  const char* name;
};

// Length and name are looked up apart from each other: PACKET_REPLY and PACKET_QSPELL_INFO have a
// name but no length, while PACKET_DEBUG_DRAW has 166 bytes but reads as Unknown. The last two
// rows are plain numbers that must give 0 and Unknown. A new pack type needs a row here, since two
// tests loop over this table.
const SizeRow kSizes[] = {
    {PACKET_UNKNOWN, 0, "PACKET_UNKNOWN"},
    {PACKET_SIMPLE, 6, "PACKET_SIMPLE"},
    {PACKET_TEXT, 206, "PACKET_TEXT"},
    {PACKET_REPLY, 0, "PACKET_REPLY"},
    {PACKET_CLIENT, 42, "PACKET_CLIENT"},
    {PACKET_SERVER, 35, "PACKET_SERVER"},
    {PACKET_POSITION, 15, "PACKET_POSITION"},
    {PACKET_TROOP_POSITION, 13, "PACKET_TROOP_POSITION"},
    {PACKET_REPOSITORY, 39, "PACKET_REPOSITORY"},
    {PACKET_TROOP_LIFE, 15, "PACKET_TROOP_LIFE"},
    {PACKET_TROOP_INFO, 58, "PACKET_TROOP_INFO"},
    {PACKET_PLAYER_CHARGE, 17, "PACKET_PLAYER_CHARGE"},
    {PACKET_PLAYER_RESOURCE, 21, "PACKET_PLAYER_RESOURCE"},
    {PACKET_PLAYER_INFO, 52, "PACKET_PLAYER_INFO"},
    {PACKET_CAMERA_INFO, 30, "PACKET_CAMERA_INFO"},
    {PACKET_LAIR_INFO, 30, "PACKET_LAIR_INFO"},
    {PACKET_TOWN_INFO, 33, "PACKET_TOWN_INFO"},
    {PACKET_MAGIC_INFO, 37, "PACKET_MAGIC_INFO"},
    {PACKET_QSPELL_INFO, 0, "PACKET_QSPELL_INFO"},
    {PACKET_TOWN_QUEST_INFO, 147, "PACKET_TOWN_QUEST_INFO"},
    {PACKET_PERK_INFO, 10, "PACKET_PERK_INFO"},
    {PACKET_CHEST_INFO, 12, "PACKET_CHEST_INFO"},
    {PACKET_MAGIC_ON_TROOP, 58, "PACKET_MAGIC_ON_TROOP"},
    {PACKET_DEBUG_DRAW, 166, "Unknown"},
    {24, 0, "Unknown"},
    {255, 0, "Unknown"},
};

TEST(PacketRecords, EveryPackTypeHasItsLengthAndName) {
  for (const SizeRow& row : kSizes) {
    SCOPED_TRACE(row.packType);
    EXPECT_EQ(GetPacketTypeSize(row.packType), row.size);
    EXPECT_STREQ(GetPackTypeName(row.packType), row.name);
    // GetPacketSize takes its answer from the PackType byte of the header, so six bytes are enough
    // even for a 206-byte text record. The cast holds because the highest row is 255.
    SimpleNetPacket header(static_cast<uint8_t>(row.packType), 0);
    EXPECT_EQ(GetPacketSize(&header), row.size);
  }
}

// One field of one record: writing the member through the struct must touch exactly the
// bytes [offset, offset + width) of the record.
struct FieldRow {
  const char* name;
  int recordSize;
  int offset;
  int width;
  // A plain function pointer is enough, as the lambdas in FIELD capture nothing.
  void (*fill)(unsigned char* record);
};

// Builds one row of kFields. The record size comes from sizeof and the write goes through the real
// member, while off and w are the literals to check against. memset through unsigned char works
// the same for a number, an array or a nested struct, and because member is pasted after r->, an
// array element such as Entries[1] can be a row too.
#define FIELD(Record, member, off, w)                                                     \
  FieldRow {                                                                              \
    #Record "::" #member, static_cast<int>(sizeof(Record)), off, w, [](unsigned char* b) { \
      auto* r = reinterpret_cast<Record*>(b);                                             \
      std::memset(reinterpret_cast<unsigned char*>(&r->member), 0xA5, sizeof(r->member)); \
    }                                                                                     \
  }

// Only SimpleNetPacket lists the header fields; rows of the other records start at offset 6 or
// later, behind the header. There is no padding, so TimeMs of CServerPacket lies at 29 although it
// is four bytes wide, and the last field, Belong, ends at 33 + 2 = 35, the record length.
// Inserting or widening a field moves the offsets behind it and with them the format on the wire.
const FieldRow kFields[] = {
    FIELD(SimpleNetPacket, ObjID, 0, 4), FIELD(SimpleNetPacket, Command, 4, 1), FIELD(SimpleNetPacket, PackType, 5, 1),
    FIELD(CTextPacket, Text1, 6, 100), FIELD(CTextPacket, Text2, 106, 100),
    FIELD(CClientPacket, Param1, 6, 4), FIELD(CClientPacket, Param2, 10, 4), FIELD(CClientPacket, Param3, 14, 4),
    FIELD(CClientPacket, Point, 18, 12), FIELD(CClientPacket, Vector, 30, 12),
    FIELD(CPositionPacket, Pos, 6, 6), FIELD(CPositionPacket, Heading, 12, 2), FIELD(CPositionPacket, PosState, 14, 1),
    FIELD(CServerPacket, Pos, 6, 6), FIELD(CServerPacket, Heading, 12, 2), FIELD(CServerPacket, PosState, 14, 1),
    FIELD(CServerPacket, Reserved, 15, 2), FIELD(CServerPacket, NetClass, 17, 1), FIELD(CServerPacket, ModelNum, 18, 2),
    FIELD(CServerPacket, EngineModel, 20, 2), FIELD(CServerPacket, ClassValue, 22, 1),
    FIELD(CServerPacket, Scale10, 23, 1), FIELD(CServerPacket, ParentID, 24, 4), FIELD(CServerPacket, Action, 28, 1),
    FIELD(CServerPacket, TimeMs, 29, 4), FIELD(CServerPacket, Belong, 33, 2),
    FIELD(CTroopPositionPacket, Pos, 6, 6), FIELD(CTroopPositionPacket, StateBits, 12, 1),
    FIELD(CRepositoryPacket, Page, 6, 1), FIELD(CRepositoryPacket, Models, 7, 16),
    FIELD(CRepositoryPacket, Amounts, 23, 16),
    FIELD(CTroopLifePacket, Units, 6, 1), FIELD(CTroopLifePacket, TotalHp, 7, 2),
    FIELD(CTroopLifePacket, Experience, 9, 1), FIELD(CTroopLifePacket, HealthCodes, 10, 4),
    FIELD(CTroopLifePacket, TtlPercent, 14, 1),
    FIELD(CTroopInfoPacket, ModelNum, 6, 4), FIELD(CTroopInfoPacket, Belong, 10, 2), FIELD(CTroopInfoPacket, Level, 12, 1),
    FIELD(CTroopInfoPacket, FullAmount, 13, 1), FIELD(CTroopInfoPacket, MaxHp, 14, 2),
    FIELD(CTroopInfoPacket, NextExperience, 16, 1), FIELD(CTroopInfoPacket, StateBits, 17, 1),
    FIELD(CTroopInfoPacket, Fov, 18, 2), FIELD(CTroopInfoPacket, UpgradePrice, 20, 2),
    FIELD(CTroopInfoPacket, UnitPrice, 22, 2), FIELD(CTroopInfoPacket, Attack, 24, 2),
    FIELD(CTroopInfoPacket, Armor, 26, 2), FIELD(CTroopInfoPacket, Resist, 28, 6),
    FIELD(CTroopInfoPacket, MeanDamage, 34, 2), FIELD(CTroopInfoPacket, Mana, 36, 2),
    FIELD(CTroopInfoPacket, MaxMana, 38, 2), FIELD(CTroopInfoPacket, Speed, 40, 2),
    FIELD(CTroopInfoPacket, AttackDelay, 42, 2), FIELD(CTroopInfoPacket, ShotDist, 44, 2),
    FIELD(CTroopInfoPacket, RangeMagic, 46, 6), FIELD(CTroopInfoPacket, CurMagic, 52, 2),
    FIELD(CTroopInfoPacket, Strength, 54, 2), FIELD(CTroopInfoPacket, Lp, 56, 2),
    FIELD(CMagicOnTroopPacket, Spells, 6, 16),
    FIELD(CPlayerChargePacket, QuickCharge, 6, 8), FIELD(CPlayerChargePacket, CommonCharge, 14, 3),
    FIELD(CPlayerResourcePacket, Mana, 6, 2), FIELD(CPlayerResourcePacket, Gold, 8, 2),
    FIELD(CPlayerResourcePacket, ArmyTotal, 10, 2), FIELD(CPlayerResourcePacket, Experience, 12, 2),
    FIELD(CPlayerResourcePacket, Score, 14, 2), FIELD(CPlayerResourcePacket, Further, 16, 4),
    FIELD(CPlayerResourcePacket, ManaFalling, 20, 1),
    FIELD(CPlayerInfoPacket, QuickSpells, 6, 16), FIELD(CPlayerInfoPacket, PlayerNum, 22, 2),
    FIELD(CPlayerInfoPacket, ModelNum, 24, 4), FIELD(CPlayerInfoPacket, Further, 28, 4),
    FIELD(CPlayerInfoPacket, CombatSkill, 32, 2), FIELD(CPlayerInfoPacket, Lp, 34, 2),
    FIELD(CPlayerInfoPacket, MaxMana, 36, 2), FIELD(CPlayerInfoPacket, Mpr, 38, 4),
    FIELD(CPlayerInfoPacket, MagicSkill, 42, 2), FIELD(CPlayerInfoPacket, QuickSpellSize, 44, 2),
    FIELD(CPlayerInfoPacket, SchoolRank, 46, 6),
    FIELD(CCameraInfoPacket, Values, 6, 24),
    FIELD(CLairInfoPacket, CurFighters, 6, 2), FIELD(CLairInfoPacket, MaxFighters, 8, 2),
    FIELD(CLairInfoPacket, CurGuards, 10, 2), FIELD(CLairInfoPacket, MaxGuards, 12, 2),
    FIELD(CLairInfoPacket, CurPopulation, 14, 2), FIELD(CLairInfoPacket, MaxPopulation, 16, 2),
    FIELD(CLairInfoPacket, Time, 18, 2), FIELD(CLairInfoPacket, PlayerBelongToNotify, 20, 2),
    FIELD(CLairInfoPacket, ModelNum, 22, 4), FIELD(CLairInfoPacket, TroopModelNum, 26, 4),
    FIELD(CTownInfoPacket, Level, 6, 1), FIELD(CTownInfoPacket, Resources, 7, 16), FIELD(CTownInfoPacket, Values, 23, 4),
    FIELD(CTownInfoPacket, Belong, 27, 2), FIELD(CTownInfoPacket, ModelNum, 29, 4),
    FIELD(CMagicInfoPacket, School, 6, 1), FIELD(CMagicInfoPacket, Spells, 7, 30),
    FIELD(CTownQuestInfoPacket, QuestID, 6, 4), FIELD(CTownQuestInfoPacket, Count, 10, 4),
    FIELD(CTownQuestInfoPacket, Values, 14, 12), FIELD(CTownQuestInfoPacket, TargetID, 26, 4),
    FIELD(CTownQuestInfoPacket, Flag, 30, 1), FIELD(CTownQuestInfoPacket, Entries[0], 31, 29),
    FIELD(CTownQuestInfoPacket, Entries[1], 60, 29), FIELD(CTownQuestInfoPacket, Entries[2], 89, 29),
    FIELD(CTownQuestInfoPacket, Entries[3], 118, 29),
    FIELD(CPerkInfoPacket, Perk, 6, 4),
    FIELD(CChestInfoPacket, State, 6, 2), FIELD(CChestInfoPacket, ModelNum, 8, 4),
    FIELD(CDebugDrawPacket, Kind, 6, 4), FIELD(CDebugDrawPacket, Start, 10, 12), FIELD(CDebugDrawPacket, End, 22, 12),
    FIELD(CDebugDrawPacket, Colour, 34, 4), FIELD(CDebugDrawPacket, Text, 38, 128),
};

TEST(PacketRecords, EveryFieldLiesAtItsOffsetWithItsWidth) {
  for (const FieldRow& row : kFields) {
    SCOPED_TRACE(row.name);
    // Starts from zeros, so that a stray byte shows as well as a missing one. The buffer is
    // exactly one record long.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(row.recordSize), 0);
    row.fill(bytes.data());
    for (int i = 0; i < row.recordSize; ++i) {
      // The range is half open: for CServerPacket::TimeMs with offset 29 and width 4, bytes 29 to
      // 32 must be 0xA5 while 28 and 33 are still zero. A member that is shifted or has another
      // width fails at one end at least.
      const bool inside = i >= row.offset && i < row.offset + row.width;
      EXPECT_EQ(bytes[static_cast<std::size_t>(i)], inside ? 0xA5 : 0x00) << "byte " << i;
    }
  }
}

template <class Record>
std::vector<unsigned char> Bytes(const Record& r) {
  // C++ lets any object be read through unsigned char, so the raw bytes can be compared without
  // going through the members.
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  return std::vector<unsigned char>(p, p + sizeof(Record));
}

TEST(PacketRecords, ConstructorsSetTheDefaultsOfTheirPackType) {
  const SimpleNetPacket header;
  EXPECT_EQ(+header.ObjID, -1);
  EXPECT_EQ(+header.Command, 0);
  EXPECT_EQ(+header.PackType, PACKET_SIMPLE);

  const CServerPacket server;
  const std::vector<unsigned char> s = Bytes(server);
  // ObjID -1 is four bytes of 0xFF in either byte order, followed by Command 0 and the pack type.
  EXPECT_EQ(std::vector<unsigned char>(s.begin(), s.begin() + 6),
            (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 0, PACKET_SERVER}));
  // Bytes 18 to 21 are ModelNum and EngineModel, two bytes each, with all bits set. Byte 22 is
  // ClassValue, and 24 to 27 are ParentID, again all ones.
  EXPECT_EQ(s[18], 0xFF);
  EXPECT_EQ(s[19], 0xFF);
  EXPECT_EQ(s[20], 0xFF);
  EXPECT_EQ(s[21], 0xFF);
  EXPECT_EQ(s[22], 0);
  EXPECT_EQ(std::vector<unsigned char>(s.begin() + 24, s.begin() + 28), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));

  const CTextPacket text;
  // Some records carry a command from the start, so their sender need not set it; the server
  // record above leaves it at 0.
  EXPECT_EQ(+text.hdr.Command, CMD_TEXT_MESSAGE);
  EXPECT_EQ(+CTroopPositionPacket().hdr.Command, SRV_CMD_TROOP_POSITION);
  EXPECT_EQ(+CPerkInfoPacket().hdr.Command, SRV_CMD_GOT_PERK);
  EXPECT_EQ(+CLairInfoPacket().PlayerBelongToNotify, -1);

  const std::vector<unsigned char> magic = Bytes(CMagicInfoPacket());
  // Spells fills bytes 7 to 36, the rest of the 37-byte record after School.
  for (int i = 7; i < 37; ++i) EXPECT_EQ(magic[static_cast<std::size_t>(i)], 0xFF) << i;

  const CTownQuestInfoPacket quest;
  EXPECT_EQ(+quest.Count, 0);
  EXPECT_EQ(+quest.TargetID, -1);
  EXPECT_EQ(+quest.Flag, 1);
  for (const TownQuestEntry& e : quest.Entries) EXPECT_EQ(+e.Kind, 0);

  const std::vector<unsigned char> debug = Bytes(CDebugDrawPacket());
  // Text begins at byte 38, so a zero there makes it an empty text before anyone writes to it.
  EXPECT_EQ(debug[38], 0);
  EXPECT_EQ(debug[5], PACKET_DEBUG_DRAW);
}

TEST(PacketRecords, InitPacketWritesTheDefaultsOfEachLengthedPackType) {
  for (const SizeRow& row : kSizes) {
    SCOPED_TRACE(row.packType);
    // 256 bytes are more than the longest record, 206, so there is a byte behind each record to
    // watch. The pattern 0x77 shows whether InitPacket wrote there.
    std::vector<unsigned char> bytes(256, 0x77);
    // The buffer length passed is exactly the record length, the smallest that may succeed. For
    // types without a length it is 0 and the call must fail.
    const bool made = InitPacket(bytes.data(), row.size, row.packType);
    EXPECT_EQ(made, row.size != 0);
    if (!made) continue;
    const auto* header = reinterpret_cast<const SimpleNetPacket*>(bytes.data());
    EXPECT_EQ(+header->PackType, row.packType);
    EXPECT_EQ(+header->ObjID, -1);
    EXPECT_EQ(bytes[static_cast<std::size_t>(row.size)], 0x77) << "written past the record";
  }
  // Ten bytes hold the header but not the 35 bytes of a server record, so the call must fail.
  unsigned char small[10];
  EXPECT_FALSE(InitPacket(small, 10, PACKET_SERVER));
}

TEST(PacketRecords, ClonesCopyEveryByteAndRefusePackTypesWithoutLength) {
  unsigned char server[35];
  std::memset(server, 0x5A, sizeof(server));
  // Byte 5 is PackType, from which ClonePacket gets the 35 bytes to copy; without this line it
  // would still be the fill value 0x5A.
  server[5] = PACKET_SERVER;
  SimpleNetPacket* copy = ClonePacket(reinterpret_cast<const SimpleNetPacket*>(server));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, server, sizeof(server)), 0);
  // The clone belongs to the caller and goes back through VOK_FREE.
  VOK_FREE(copy);

  for (int packType : {0, 3, 18, 24, 200}) {
    SimpleNetPacket header(static_cast<uint8_t>(packType), 0);
    EXPECT_EQ(ClonePacket(&header), nullptr) << packType;
  }
  EXPECT_EQ(ClonePacket(nullptr), nullptr);
}

TEST(PacketRecords, CommandAndClassNames) {
  struct Row {
    int id;
    const char* name;
  };
  // The rows sit at the edges of the gaps: 52 has a name, 53 and 54 have none, 58 has one again,
  // and 112 is a hole between 111 and 113. The lookup takes an int, so -1 must give Unknown too
  // and not index in front of a table.
  const Row commands[] = {{0, "CMD_UNSPECIFIED"},   {3, "CMD_CONNECT"},          {11, "SRV_CMD_UPDATEUNIT"},
                          {52, "SRV_CMD_MAGIC_ON_TROOP"}, {53, "Unknown"},      {54, "Unknown"},
                          {57, "Unknown"},          {58, "CNT_CMD_END_CINEMATIC"}, {75, "CNT_CMD_CAMERAUPDATE"},
                          {106, "CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN"},     {107, "Unknown"},
                          {108, "CNT_CMD_CLOSED_CHARSKILLS_SCREEN"},          {111, "CNT_CMD_CLOSED_TROOP_INVENTORY_SCREEN"},
                          {112, "Unknown"},         {113, "CMD_FLOOD_ENTER"},   {114, "CMD_FLOOD_EXIT"},
                          {115, "Unknown"},         {255, "Unknown"},           {-1, "Unknown"}};
  for (const Row& row : commands) EXPECT_STREQ(GetCommandName(row.id), row.name) << row.id;
  // CLASS_MAXNUMBER, 12, still has a name; 13 is the first number above it without one.
  const Row classes[] = {{0, "CLASS_GOBJ"},       {4, "CLASS_GPLAYER"}, {11, "CLASS_GTRIGGER"},
                         {12, "CLASS_MAXNUMBER"}, {13, "Unknown"},      {-1, "Unknown"}};
  for (const Row& row : classes) EXPECT_STREQ(GetNetClassName(row.id), row.name) << row.id;
}

TEST(PacketRecords, CommandTableGivesThePackTypesEachCommandTravelsIn) {
  struct Row {
    int command;
    int packType;
    bool fits;
  };
  // The pair decides, not the command alone: SRV_CMD_UPDATEUNIT goes in a position or a server
  // record, SRV_CMD_CREATEUNIT only in the latter of the two. SRV_CMD_MAGIC_ON_TROOP is refused in
  // PACKET_TROOP_INFO although both records are 58 bytes long, so equal length is not enough. The
  // last rows try numbers such as 53, 116 and -1, which must give false.
  const Row rows[] = {
      {CMD_TEXT_MESSAGE, PACKET_TEXT, true},         {CMD_CONNECT, PACKET_TEXT, true},
      {CMD_CONNECT, PACKET_SIMPLE, false},           {NET_START_LEVEL, PACKET_SIMPLE, true},
      {SRV_CMD_CREATEUNIT, PACKET_SERVER, true},     {SRV_CMD_CREATEUNIT, PACKET_POSITION, false},
      {SRV_CMD_UPDATEUNIT, PACKET_POSITION, true},   {SRV_CMD_UPDATEUNIT, PACKET_SERVER, true},
      {SRV_CMD_DESTROYUNIT, PACKET_POSITION, true},  {SRV_CMD_TOWNINFO, PACKET_TOWN_INFO, true},
      {SRV_CMD_TOWN_SELLLIST, PACKET_REPOSITORY, true}, {SRV_CMD_MBX, PACKET_TOWN_QUEST_INFO, true},
      {SRV_CMD_LOG_STAT, PACKET_TEXT, true},         {SRV_CMD_MAGIC_ON_TROOP, PACKET_MAGIC_ON_TROOP, true},
      {SRV_CMD_MAGIC_ON_TROOP, PACKET_TROOP_INFO, false}, {CMD_OWNER_COLOUR, PACKET_CLIENT, true},
      {SRV_CMD_LAIR_POSITION, PACKET_POSITION, true},    {CNT_CMD_MOVETO, PACKET_CLIENT, true},
      {CNT_CMD_MOVETO, PACKET_SERVER, false},        {CNT_CMD_STARTGAME, PACKET_SIMPLE, true},
      {CNT_CMD_QUITGAME, PACKET_TEXT, true},         {CNT_CMD_QUITGAME, PACKET_CLIENT, true},
      {CMD_PLAYER_DIED, PACKET_SIMPLE, true},        {CMD_FLOOD_ENTER, PACKET_TEXT, true},
      {CMD_FLOOD_EXIT, PACKET_SIMPLE, true},         {CMD_PEER_BROKEN, PACKET_SIMPLE, true},
      {CMD_UNSPECIFIED, PACKET_DEBUG_DRAW, false},   {CMD_UNSPECIFIED, PACKET_SIMPLE, false},
      {53, PACKET_SIMPLE, false},                    {116, PACKET_SIMPLE, false},
      {SRV_CMD_UPDATEUNIT, 24, false},               {-1, PACKET_SIMPLE, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CommandFitsPackType(row.command, row.packType), row.fits) << row.command << " in " << row.packType;
  }
}

TEST(PacketRecords, EachCommandTravelsOneWayOrBoth) {
  struct Row {
    int command;
    int packType;
    bool toHost;
    bool toGuest;
  };
  // Direction hangs on the pack type as well as the command: CNT_CMD_QUITGAME goes to the host as
  // a client or simple record, but to the guest as a text. A pair that does not fit, such as
  // CNT_CMD_MOVETO in PACKET_SERVER, travels in neither direction.
  const Row rows[] = {
      {CMD_TEXT_MESSAGE, PACKET_TEXT, true, true},      {CMD_CONNECT, PACKET_TEXT, true, false},
      {CMD_CONNECT_REPLY, PACKET_TEXT, false, true},    {NET_START_LEVEL, PACKET_SIMPLE, true, true},
      {NET_DELETE_USER, PACKET_TEXT, true, true},       {NET_DELETE_USER, PACKET_SIMPLE, false, false},
      {SRV_CMD_CREATEUNIT, PACKET_SERVER, false, true}, {SRV_CMD_QUITGAME, PACKET_SIMPLE, false, true},
      {CMD_OWNER_COLOUR, PACKET_CLIENT, false, true},   {SRV_CMD_LAIR_POSITION, PACKET_POSITION, false, true},
      {CNT_CMD_MOVETO, PACKET_CLIENT, true, false},     {CNT_CMD_CAMERAUPDATE, PACKET_CLIENT, true, false},
      {CNT_CMD_STARTGAME, PACKET_SIMPLE, true, false},  {CNT_CMD_QUITGAME, PACKET_CLIENT, true, false},
      {CNT_CMD_QUITGAME, PACKET_SIMPLE, true, false},   {CNT_CMD_QUITGAME, PACKET_TEXT, false, true},
      {CMD_PLAYER_DIED, PACKET_SIMPLE, true, false},    {CMD_FLOOD_ENTER, PACKET_TEXT, false, true},
      {CMD_PEER_BROKEN, PACKET_SIMPLE, false, true},    {CNT_CMD_MOVETO, PACKET_SERVER, false, false},
      {SRV_CMD_PLAYER_STATCOST, PACKET_CLIENT, false, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CommandTravels(row.command, row.packType, NetDirection::ToHost), row.toHost) << row.command;
    EXPECT_EQ(CommandTravels(row.command, row.packType, NetDirection::ToGuest), row.toGuest) << row.command;
  }
}

TEST(PacketRecords, TextsStayInsideTheirFields) {
  CTextPacket text;
  const std::string longText(150, 'x');
  // The field has 100 bytes, so 150 characters are cut to 99 and the last byte stays the
  // terminator.
  WritePacketText(text.Text1, longText.c_str());
  EXPECT_EQ(PacketTextLength(text.Text1, NET_TEXT_SIZE), 99);
  EXPECT_EQ(text.Text1[99], '\0');

  // The pair shares one field of 100 bytes: 48 characters and a zero, then 50 characters and a
  // zero, 48 + 1 + 50 + 1 = 100. The second text starts right behind the first one's terminator,
  // hence at 49 here.
  WritePacketTextPair(text.Text2, std::string(80, 'n').c_str(), std::string(80, 'm').c_str());
  EXPECT_EQ(PacketTextLength(text.Text2, NET_TEXT_SIZE), 48);
  const char* mage = text.Text2 + 49;
  EXPECT_EQ(PacketTextLength(mage, NET_TEXT_SIZE - 49), 50);
  EXPECT_EQ(text.Text2[99], '\0');

  // With no terminator in the field, the length must stop at the field size instead of running on
  // into the next field.
  std::memset(text.Text1, 'z', sizeof(text.Text1));
  EXPECT_EQ(PacketTextLength(text.Text1, NET_TEXT_SIZE), 100);
}

}  // namespace
