#pragma once
// The packet records that travel between the game server and the players' views: a 6-byte
// header and a fixed-size body per PackType. The PackType byte alone gives a record's total
// length; over TCP records lie back to back without any framing, in local play they sit in
// the in-memory queues and a save game keeps them as hex text.
//
// Every record is packed and little-endian and goes on the wire exactly as it lies in
// memory (this program runs on little-endian machines only). Each record starts with the
// header as its first member, so a pointer to a record is a pointer to its header and back.
// Fields of packed records may lie unaligned: read them by value (a copy, or unary +), never
// bind a reference or a pointer to one.

#include <cstddef>
#include <cstdint>

// PackType ids.
enum NetPackType : uint8_t {
  PACKET_UNKNOWN = 0,
  PACKET_SIMPLE = 1,
  PACKET_TEXT = 2,
  PACKET_REPLY = 3,
  PACKET_CLIENT = 4,
  PACKET_SERVER = 5,
  PACKET_POSITION = 6,
  PACKET_TROOP_POSITION = 7,
  PACKET_REPOSITORY = 8,
  PACKET_TROOP_LIFE = 9,
  PACKET_TROOP_INFO = 10,
  PACKET_PLAYER_CHARGE = 11,
  PACKET_PLAYER_RESOURCE = 12,
  PACKET_PLAYER_INFO = 13,
  PACKET_CAMERA_INFO = 14,
  PACKET_LAIR_INFO = 15,
  PACKET_TOWN_INFO = 16,
  PACKET_MAGIC_INFO = 17,
  PACKET_QSPELL_INFO = 18,
  PACKET_TOWN_QUEST_INFO = 19,
  PACKET_PERK_INFO = 20,
  PACKET_CHEST_INFO = 21,
  PACKET_MAGIC_ON_TROOP = 22,
  // The server's debug drawing; it has no name and never goes over the network.
  PACKET_DEBUG_DRAW = 23,
  PACKET_TYPE_COUNT = 24,
};

// Command ids (the Command byte). 53-57, 107 and 112 have no name.
enum NetCommand : uint8_t {
  CMD_UNSPECIFIED = 0,
  CMD_REPLY = 1,
  CMD_TEXT_MESSAGE = 2,
  CMD_CONNECT = 3,
  CMD_CONNECT_REPLY = 4,
  CMD_DISCONNECT = 5,
  NET_ADD_USER = 6,
  NET_DELETE_USER = 7,
  NET_SELECT_LEVEL = 8,
  NET_START_LEVEL = 9,
  SRV_CMD_CREATEUNIT = 10,
  SRV_CMD_UPDATEUNIT = 11,
  SRV_CMD_DESTROYUNIT = 12,
  SRV_CMD_MUS_ATTACK = 13,
  SRV_CMD_MUS_FLY = 14,
  SRV_CMD_UPDATESOUND = 15,
  SRV_CMD_PLAYER_SOUND = 16,
  SRV_CMD_EVENT_SOUND = 17,
  SRV_CMD_PLAYERCHARGE = 18,
  SRV_CMD_PLAYERRESOURCE = 19,
  SRV_CMD_PLAYERINFO = 20,
  SRV_CMD_PLAYER_STATCOST = 21,
  SRV_CMD_TROOPDESTROY = 22,
  SRV_CMD_TROOPLIFE = 23,
  SRV_CMD_TROOPINFO = 24,
  SRV_CMD_TROOP_POSITION = 25,
  SRV_CMD_TOWNINFO = 26,
  SRV_CMD_TOWNQUEST_INFO = 27,
  SRV_CMD_TOWN_SELLLIST = 28,
  SRV_CMD_LAIRINFO = 29,
  SRV_CMD_REPOSITORY = 30,
  SRV_CMD_CHESTINFO = 31,
  SRV_CMD_MAGICINFO = 32,
  SRV_CMD_GOT_PERK = 33,
  SRV_CMD_CAMERAINFO = 34,
  SRV_CMD_LINKCAMERATOTROOP = 35,
  SRV_CMD_STARTGAME = 36,
  SRV_CMD_QUITGAME = 37,
  SRV_CMD_START_CLIENT_RENDER = 38,
  SRV_CMD_MAKE_COLLISION_STUFF = 39,
  SRV_CMD_MBX = 40,
  SRV_CMD_LOG_STAT = 41,
  SRV_CMD_LOG_STAT_FULLNAME = 42,
  SRV_CMD_LOG_DYN = 43,
  SRV_CMD_LOG_MBX_DYN = 44,
  SRV_CMD_STARTQUEST = 45,
  SRV_CMD_COMPLETEQUEST = 46,
  SRV_CMD_FAILEDQUEST = 47,
  SRV_CMD_SETCOUNTERBOX = 48,
  SRV_CMD_DELETECOUNTERBOX = 49,
  SRV_CMD_SETMARK = 50,
  SRV_CMD_DELETEMARK = 51,
  SRV_CMD_MAGIC_ON_TROOP = 52,
  CNT_CMD_END_CINEMATIC = 58,
  CNT_CMD_SKIP_CINEMATIC = 59,
  CNT_CMD_GOT_PERK = 60,
  CNT_CMD_SELECTUNIT = 61,
  CNT_CMD_ADDSELECTUNIT = 62,
  CNT_CMD_DESELECT_ONEUNIT = 63,
  CNT_CMD_DESELECTUNIT = 64,
  CNT_CMD_OVERROLLUNIT = 65,
  CNT_CMD_CAST_TO_DIR = 66,
  CNT_CMD_CAST_TO_ID = 67,
  CNT_CMD_CAST_TO_AREA = 68,
  CNT_CMD_LEARNSPELL = 69,
  CNT_CMD_CHANGESCHOOL = 70,
  CNT_CMD_QUICKSET = 71,
  CNT_CMD_QUICKCHANGE = 72,
  CNT_CMD_QUICKDELETE = 73,
  CNT_CMD_SPELLBOOK_OUT = 74,
  CNT_CMD_CAMERAUPDATE = 75,
  CNT_CMD_SERVERDEBUGKEY = 76,
  CNT_CMD_PAUSE = 77,
  CNT_CMD_IF_HOLDPOSITION = 78,
  CNT_CMD_ATTACKUNIT = 79,
  CNT_CMD_FORCEATTACKUNIT = 80,
  CNT_CMD_IF_STOP = 81,
  CNT_CMD_MOVETO = 82,
  CNT_CMD_ATTACKMOVE = 83,
  CNT_CMD_FOLLOWBY = 84,
  CNT_CMD_BUYTROOP = 85,
  CNT_CMD_MERGETROOPS = 86,
  CNT_CMD_TOWNQUEST_SUBSCRIBE = 87,
  CNT_CMD_PLAYER_ENTER_TOWN = 88,
  CNT_CMD_INV_ACTIVATE = 89,
  CNT_CMD_INV_DEACTIVATE = 90,
  CNT_CMD_INV_DROP = 91,
  CNT_CMD_INV_DROPHAND = 92,
  CNT_CMD_TROOP_DISBAND = 93,
  CNT_CMD_TROOP_BUYUNIT = 94,
  CNT_CMD_TROOP_HEAL = 95,
  CNT_CMD_TROOP_UPGRADE = 96,
  CNT_CMD_TROOP_OUTTOWN = 97,
  CNT_CMD_TROOP_SELECTSPELL = 98,
  CNT_CMD_BUYSTATS = 99,
  CNT_CMD_STARTGAME = 100,
  CNT_CMD_QUITGAME = 101,
  CNT_CMD_SETPLAYER = 102,
  CNT_CMD_OPENED_CHARSKILLS_SCREEN = 103,
  CNT_CMD_OPENED_SPELLBOOK_SCREEN = 104,
  CNT_CMD_OPENED_TOWN_SCREEN = 105,
  CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN = 106,
  CNT_CMD_CLOSED_CHARSKILLS_SCREEN = 108,
  CNT_CMD_CLOSED_SPELLBOOK_SCREEN = 109,
  CNT_CMD_CLOSED_TOWN_SCREEN = 110,
  CNT_CMD_CLOSED_TROOP_INVENTORY_SCREEN = 111,
  CMD_FLOOD_ENTER = 113,
  CMD_FLOOD_EXIT = 114,
  // Ids without a name that the game uses.
  SRV_CMD_PAUSESTATE = 53,
  CMD_OWNER_COLOUR = 54,
  SRV_CMD_LAIR_ALARM_ON = 55,
  SRV_CMD_LAIR_ALARM_OFF = 56,
  SRV_CMD_LAIR_POSITION = 57,
  CNT_CMD_OPENED_FINAL_SCREEN = 107,
  CMD_PLAYER_DIED = 112,
  CMD_PEER_BROKEN = 115,
};

// Net classes (offset 17 of PACKET_SERVER).
enum NetClass : uint8_t {
  CLASS_GOBJ = 0,
  CLASS_GUNIT = 1,
  CLASS_GTROOP = 2,
  CLASS_GARMY = 3,
  CLASS_GPLAYER = 4,
  CLASS_GTOWN = 5,
  CLASS_GMINE = 6,
  CLASS_GLAIR = 7,
  CLASS_GCHEST = 8,
  CLASS_GFLYMAGIC = 9,
  CLASS_GSELECTMAGIC = 10,
  CLASS_GTRIGGER = 11,
  CLASS_MAXNUMBER = 12,
};

// Bytes of each text field of PACKET_TEXT.
constexpr int NET_TEXT_SIZE = 100;
// The longest record of any PackType.
constexpr int NET_MAX_PACKET_SIZE = 206;

#pragma pack(push, 1)

struct SimpleNetPacket {
  int32_t ObjID = -1;
  uint8_t Command = 0;
  uint8_t PackType = PACKET_SIMPLE;

  SimpleNetPacket() = default;
  SimpleNetPacket(uint8_t packType, uint8_t command) : Command(command), PackType(packType) {}
};

// A bare notice: the header only.
struct CSimplePacket {
  static constexpr uint8_t kPackType = PACKET_SIMPLE;
  SimpleNetPacket hdr{kPackType, 0};
};

struct CTextPacket {
  static constexpr uint8_t kPackType = PACKET_TEXT;
  SimpleNetPacket hdr{kPackType, CMD_TEXT_MESSAGE};
  char Text1[NET_TEXT_SIZE] = {};
  // In the handshake: the name, its zero, the mage name and its zero.
  char Text2[NET_TEXT_SIZE] = {};
};

struct CClientPacket {
  static constexpr uint8_t kPackType = PACKET_CLIENT;
  SimpleNetPacket hdr{kPackType, 0};
  int32_t Param1 = 0;
  int32_t Param2 = 0;
  int32_t Param3 = 0;
  float Point[3] = {};
  float Vector[3] = {};
};

// Positions are client coordinates x 4, truncated; the heading is in whole degrees.
struct CPositionPacket {
  static constexpr uint8_t kPackType = PACKET_POSITION;
  SimpleNetPacket hdr{kPackType, 0};
  uint16_t Pos[3] = {};
  int16_t Heading = 0;
  uint8_t PosState = 0;
};

struct CServerPacket {
  static constexpr uint8_t kPackType = PACKET_SERVER;
  SimpleNetPacket hdr{kPackType, 0};
  uint16_t Pos[3] = {};
  int16_t Heading = 0;
  uint8_t PosState = 0;
  int16_t Reserved = 0;
  uint8_t NetClass = 0;
  uint16_t ModelNum = 0xFFFF;
  uint16_t EngineModel = 0xFFFF;
  uint8_t ClassValue = 0;
  uint8_t Scale10 = 0;
  int32_t ParentID = -1;
  uint8_t Action = 0;
  int32_t TimeMs = 0;
  int16_t Belong = 0;
};

struct CTroopPositionPacket {
  static constexpr uint8_t kPackType = PACKET_TROOP_POSITION;
  SimpleNetPacket hdr{kPackType, SRV_CMD_TROOP_POSITION};
  uint16_t Pos[3] = {};
  uint8_t StateBits = 0;
};

struct CRepositoryPacket {
  static constexpr uint8_t kPackType = PACKET_REPOSITORY;
  SimpleNetPacket hdr{kPackType, 0};
  uint8_t Page = 0;
  int16_t Models[8] = {};
  int16_t Amounts[8] = {};
};

struct CTroopLifePacket {
  static constexpr uint8_t kPackType = PACKET_TROOP_LIFE;
  SimpleNetPacket hdr{kPackType, 0};
  uint8_t Units = 0;
  // The units' hit points together, negative as 0, truncated.
  uint16_t TotalHp = 0;
  // The troop's experience / 100, at most 255.
  uint8_t Experience = 0;
  // Two bits per unit (0 no life, 1 below 25 %, 2 below 50 %, 3 from 50 % of its maximum),
  // the last unit in the lowest bits.
  uint32_t HealthCodes = 0;
  // The first unit's time to live left in per cent; 255 when its life is not limited.
  uint8_t TtlPercent = 0;
};

// A troop's panel: the unit values are the first unit's, each truncated to 16 bits.
struct CTroopInfoPacket {
  static constexpr uint8_t kPackType = PACKET_TROOP_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  int32_t ModelNum = 0;
  int16_t Belong = 0;
  uint8_t Level = 0;
  // Units of a full troop.
  uint8_t FullAmount = 0;
  // Units x the first unit's maximum hit points.
  int16_t MaxHp = 0;
  // The next level's experience / 100; at the last level the troop's experience / 100.
  uint8_t NextExperience = 0;
  // 0x80 the troop may be disbanded, 0x01 selected.
  uint8_t StateBits = 0;
  int16_t Fov = 0;
  // The prices in the town the troop stands in (-1 not on offer).
  int16_t UpgradePrice = 0;
  int16_t UnitPrice = 0;
  int16_t Attack = 0;
  int16_t Armor = 0;
  // Red, green and blue resistance x 4.
  int16_t Resist[3] = {};
  // (minimum + maximum melee damage) / 2.
  int16_t MeanDamage = 0;
  int16_t Mana = 0;
  int16_t MaxMana = 0;
  // The troop's speed.
  int16_t Speed = 0;
  int16_t AttackDelay = 0;
  int16_t ShotDist = 0;
  // The first three spells the unit can shoot, -1 for missing ones.
  int16_t RangeMagic[3] = {};
  int16_t CurMagic = 0;
  // The troop's strength, 0 to 32000.
  int16_t Strength = 0;
  int16_t Lp = 0;
};

// Same length and constructor as PACKET_TROOP_INFO.
struct CMagicOnTroopPacket {
  static constexpr uint8_t kPackType = PACKET_MAGIC_ON_TROOP;
  SimpleNetPacket hdr{kPackType, 0};
  int16_t Spells[8] = {};
  uint8_t Unused[36] = {};
};

struct CPlayerChargePacket {
  static constexpr uint8_t kPackType = PACKET_PLAYER_CHARGE;
  SimpleNetPacket hdr{kPackType, 0};
  uint8_t QuickCharge[8] = {};
  uint8_t CommonCharge[3] = {};
};

struct CPlayerResourcePacket {
  static constexpr uint8_t kPackType = PACKET_PLAYER_RESOURCE;
  SimpleNetPacket hdr{kPackType, 0};
  int16_t Mana = 0;
  int16_t Gold = 0;
  int16_t ArmyTotal = 0;
  int16_t Experience = 0;
  int16_t Score = 0;
  int32_t Further = 0;
  uint8_t ManaFalling = 0;
};

struct CPlayerInfoPacket {
  static constexpr uint8_t kPackType = PACKET_PLAYER_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  int16_t QuickSpells[8] = {};
  int16_t PlayerNum = 0;
  int32_t ModelNum = 0;
  int32_t Further = 0;
  int16_t CombatSkill = 0;
  int16_t Lp = 0;
  int16_t MaxMana = 0;
  float Mpr = 0.0f;
  int16_t MagicSkill = 0;
  int16_t QuickSpellSize = 0;
  int16_t SchoolRank[3] = {};
};

struct CCameraInfoPacket {
  static constexpr uint8_t kPackType = PACKET_CAMERA_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  float Values[6] = {};
};

struct CLairInfoPacket {
  static constexpr uint8_t kPackType = PACKET_LAIR_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  int16_t CurFighters = 0;
  int16_t MaxFighters = 0;
  int16_t CurGuards = 0;
  int16_t MaxGuards = 0;
  int16_t CurPopulation = 0;
  int16_t MaxPopulation = 0;
  int16_t Time = 0;
  int16_t PlayerBelongToNotify = -1;
  int32_t ModelNum = 0;
  int32_t TroopModelNum = 0;
};

struct CTownInfoPacket {
  static constexpr uint8_t kPackType = PACKET_TOWN_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  uint8_t Level = 0;
  // Per resource type 0-3: the town's amount, then the amount of its current level record.
  int16_t Resources[8] = {};
  int16_t Values[2] = {};
  int16_t Belong = 0;
  int32_t ModelNum = 0;
};

struct CMagicInfoPacket {
  static constexpr uint8_t kPackType = PACKET_MAGIC_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  uint8_t School = 0;
  int16_t Spells[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// One of the four entries of PACKET_TOWN_QUEST_INFO: a kind (0 unused), a value and what the
// kind needs.
struct TownQuestEntry {
  int32_t Kind = 0;
  int32_t Value = 0;
  uint8_t Data[21] = {};
};

struct CTownQuestInfoPacket {
  static constexpr uint8_t kPackType = PACKET_TOWN_QUEST_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  int32_t QuestID = 0;
  int32_t Count = 0;
  int32_t Values[3] = {};
  int32_t TargetID = -1;
  uint8_t Flag = 1;
  TownQuestEntry Entries[4];
};

struct CPerkInfoPacket {
  static constexpr uint8_t kPackType = PACKET_PERK_INFO;
  SimpleNetPacket hdr{kPackType, SRV_CMD_GOT_PERK};
  int32_t Perk = 0;
};

struct CChestInfoPacket {
  static constexpr uint8_t kPackType = PACKET_CHEST_INFO;
  SimpleNetPacket hdr{kPackType, 0};
  int16_t State = 0;
  int32_t ModelNum = 0;
};

// Kind 0 is a line from Start to End, kind 1 a text at Start with its line step and vertical
// offset in End.
struct CDebugDrawPacket {
  static constexpr uint8_t kPackType = PACKET_DEBUG_DRAW;
  SimpleNetPacket hdr{kPackType, 0};
  int32_t Kind = 0;
  float Start[3] = {};
  float End[3] = {};
  int32_t Colour = 0;
  char Text[128] = {};
};

#pragma pack(pop)

// The wire layout: every record's length and the offset of every field.
#define NET_LAYOUT(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "::" #field)
static_assert(sizeof(SimpleNetPacket) == 6);
NET_LAYOUT(SimpleNetPacket, ObjID, 0);
NET_LAYOUT(SimpleNetPacket, Command, 4);
NET_LAYOUT(SimpleNetPacket, PackType, 5);
static_assert(sizeof(CSimplePacket) == 6);
static_assert(sizeof(CTextPacket) == 206);
NET_LAYOUT(CTextPacket, Text1, 6);
NET_LAYOUT(CTextPacket, Text2, 106);
static_assert(sizeof(CClientPacket) == 42);
NET_LAYOUT(CClientPacket, Param1, 6);
NET_LAYOUT(CClientPacket, Param2, 10);
NET_LAYOUT(CClientPacket, Param3, 14);
NET_LAYOUT(CClientPacket, Point, 18);
NET_LAYOUT(CClientPacket, Vector, 30);
static_assert(sizeof(CPositionPacket) == 15);
NET_LAYOUT(CPositionPacket, Pos, 6);
NET_LAYOUT(CPositionPacket, Heading, 12);
NET_LAYOUT(CPositionPacket, PosState, 14);
static_assert(sizeof(CServerPacket) == 35);
NET_LAYOUT(CServerPacket, Pos, 6);
NET_LAYOUT(CServerPacket, Heading, 12);
NET_LAYOUT(CServerPacket, PosState, 14);
NET_LAYOUT(CServerPacket, Reserved, 15);
NET_LAYOUT(CServerPacket, NetClass, 17);
NET_LAYOUT(CServerPacket, ModelNum, 18);
NET_LAYOUT(CServerPacket, EngineModel, 20);
NET_LAYOUT(CServerPacket, ClassValue, 22);
NET_LAYOUT(CServerPacket, Scale10, 23);
NET_LAYOUT(CServerPacket, ParentID, 24);
NET_LAYOUT(CServerPacket, Action, 28);
NET_LAYOUT(CServerPacket, TimeMs, 29);
NET_LAYOUT(CServerPacket, Belong, 33);
static_assert(sizeof(CTroopPositionPacket) == 13);
NET_LAYOUT(CTroopPositionPacket, Pos, 6);
NET_LAYOUT(CTroopPositionPacket, StateBits, 12);
static_assert(sizeof(CRepositoryPacket) == 39);
NET_LAYOUT(CRepositoryPacket, Page, 6);
NET_LAYOUT(CRepositoryPacket, Models, 7);
NET_LAYOUT(CRepositoryPacket, Amounts, 23);
static_assert(sizeof(CTroopLifePacket) == 15);
NET_LAYOUT(CTroopLifePacket, Units, 6);
NET_LAYOUT(CTroopLifePacket, TotalHp, 7);
NET_LAYOUT(CTroopLifePacket, Experience, 9);
NET_LAYOUT(CTroopLifePacket, HealthCodes, 10);
NET_LAYOUT(CTroopLifePacket, TtlPercent, 14);
static_assert(sizeof(CTroopInfoPacket) == 58);
NET_LAYOUT(CTroopInfoPacket, ModelNum, 6);
NET_LAYOUT(CTroopInfoPacket, Belong, 10);
NET_LAYOUT(CTroopInfoPacket, Level, 12);
NET_LAYOUT(CTroopInfoPacket, FullAmount, 13);
NET_LAYOUT(CTroopInfoPacket, MaxHp, 14);
NET_LAYOUT(CTroopInfoPacket, NextExperience, 16);
NET_LAYOUT(CTroopInfoPacket, StateBits, 17);
NET_LAYOUT(CTroopInfoPacket, Fov, 18);
NET_LAYOUT(CTroopInfoPacket, UpgradePrice, 20);
NET_LAYOUT(CTroopInfoPacket, UnitPrice, 22);
NET_LAYOUT(CTroopInfoPacket, Attack, 24);
NET_LAYOUT(CTroopInfoPacket, Armor, 26);
NET_LAYOUT(CTroopInfoPacket, Resist, 28);
NET_LAYOUT(CTroopInfoPacket, MeanDamage, 34);
NET_LAYOUT(CTroopInfoPacket, Mana, 36);
NET_LAYOUT(CTroopInfoPacket, MaxMana, 38);
NET_LAYOUT(CTroopInfoPacket, Speed, 40);
NET_LAYOUT(CTroopInfoPacket, AttackDelay, 42);
NET_LAYOUT(CTroopInfoPacket, ShotDist, 44);
NET_LAYOUT(CTroopInfoPacket, RangeMagic, 46);
NET_LAYOUT(CTroopInfoPacket, CurMagic, 52);
NET_LAYOUT(CTroopInfoPacket, Strength, 54);
NET_LAYOUT(CTroopInfoPacket, Lp, 56);
static_assert(sizeof(CMagicOnTroopPacket) == 58);
NET_LAYOUT(CMagicOnTroopPacket, Spells, 6);
static_assert(sizeof(CPlayerChargePacket) == 17);
NET_LAYOUT(CPlayerChargePacket, QuickCharge, 6);
NET_LAYOUT(CPlayerChargePacket, CommonCharge, 14);
static_assert(sizeof(CPlayerResourcePacket) == 21);
NET_LAYOUT(CPlayerResourcePacket, Mana, 6);
NET_LAYOUT(CPlayerResourcePacket, Gold, 8);
NET_LAYOUT(CPlayerResourcePacket, ArmyTotal, 10);
NET_LAYOUT(CPlayerResourcePacket, Experience, 12);
NET_LAYOUT(CPlayerResourcePacket, Score, 14);
NET_LAYOUT(CPlayerResourcePacket, Further, 16);
NET_LAYOUT(CPlayerResourcePacket, ManaFalling, 20);
static_assert(sizeof(CPlayerInfoPacket) == 52);
NET_LAYOUT(CPlayerInfoPacket, QuickSpells, 6);
NET_LAYOUT(CPlayerInfoPacket, PlayerNum, 22);
NET_LAYOUT(CPlayerInfoPacket, ModelNum, 24);
NET_LAYOUT(CPlayerInfoPacket, Further, 28);
NET_LAYOUT(CPlayerInfoPacket, CombatSkill, 32);
NET_LAYOUT(CPlayerInfoPacket, Lp, 34);
NET_LAYOUT(CPlayerInfoPacket, MaxMana, 36);
NET_LAYOUT(CPlayerInfoPacket, Mpr, 38);
NET_LAYOUT(CPlayerInfoPacket, MagicSkill, 42);
NET_LAYOUT(CPlayerInfoPacket, QuickSpellSize, 44);
NET_LAYOUT(CPlayerInfoPacket, SchoolRank, 46);
static_assert(sizeof(CCameraInfoPacket) == 30);
NET_LAYOUT(CCameraInfoPacket, Values, 6);
static_assert(sizeof(CLairInfoPacket) == 30);
NET_LAYOUT(CLairInfoPacket, CurFighters, 6);
NET_LAYOUT(CLairInfoPacket, MaxFighters, 8);
NET_LAYOUT(CLairInfoPacket, CurGuards, 10);
NET_LAYOUT(CLairInfoPacket, MaxGuards, 12);
NET_LAYOUT(CLairInfoPacket, CurPopulation, 14);
NET_LAYOUT(CLairInfoPacket, MaxPopulation, 16);
NET_LAYOUT(CLairInfoPacket, Time, 18);
NET_LAYOUT(CLairInfoPacket, PlayerBelongToNotify, 20);
NET_LAYOUT(CLairInfoPacket, ModelNum, 22);
NET_LAYOUT(CLairInfoPacket, TroopModelNum, 26);
static_assert(sizeof(CTownInfoPacket) == 33);
NET_LAYOUT(CTownInfoPacket, Level, 6);
NET_LAYOUT(CTownInfoPacket, Resources, 7);
NET_LAYOUT(CTownInfoPacket, Values, 23);
NET_LAYOUT(CTownInfoPacket, Belong, 27);
NET_LAYOUT(CTownInfoPacket, ModelNum, 29);
static_assert(sizeof(CMagicInfoPacket) == 37);
NET_LAYOUT(CMagicInfoPacket, School, 6);
NET_LAYOUT(CMagicInfoPacket, Spells, 7);
static_assert(sizeof(TownQuestEntry) == 29);
static_assert(sizeof(CTownQuestInfoPacket) == 147);
NET_LAYOUT(CTownQuestInfoPacket, QuestID, 6);
NET_LAYOUT(CTownQuestInfoPacket, Count, 10);
NET_LAYOUT(CTownQuestInfoPacket, Values, 14);
NET_LAYOUT(CTownQuestInfoPacket, TargetID, 26);
NET_LAYOUT(CTownQuestInfoPacket, Flag, 30);
NET_LAYOUT(CTownQuestInfoPacket, Entries, 31);
static_assert(sizeof(CPerkInfoPacket) == 10);
NET_LAYOUT(CPerkInfoPacket, Perk, 6);
static_assert(sizeof(CChestInfoPacket) == 12);
NET_LAYOUT(CChestInfoPacket, State, 6);
NET_LAYOUT(CChestInfoPacket, ModelNum, 8);
static_assert(sizeof(CDebugDrawPacket) == 166);
NET_LAYOUT(CDebugDrawPacket, Kind, 6);
NET_LAYOUT(CDebugDrawPacket, Start, 10);
NET_LAYOUT(CDebugDrawPacket, End, 22);
NET_LAYOUT(CDebugDrawPacket, Colour, 34);
NET_LAYOUT(CDebugDrawPacket, Text, 38);
#undef NET_LAYOUT

// Size by PackType; 0 for a PackType without a length.
inline constexpr int kPackTypeSize[PACKET_TYPE_COUNT] = {
    0,                                   // PACKET_UNKNOWN
    sizeof(CSimplePacket),               // PACKET_SIMPLE
    sizeof(CTextPacket),                 // PACKET_TEXT
    0,                                   // PACKET_REPLY
    sizeof(CClientPacket),               // PACKET_CLIENT
    sizeof(CServerPacket),               // PACKET_SERVER
    sizeof(CPositionPacket),             // PACKET_POSITION
    sizeof(CTroopPositionPacket),        // PACKET_TROOP_POSITION
    sizeof(CRepositoryPacket),           // PACKET_REPOSITORY
    sizeof(CTroopLifePacket),            // PACKET_TROOP_LIFE
    sizeof(CTroopInfoPacket),            // PACKET_TROOP_INFO
    sizeof(CPlayerChargePacket),         // PACKET_PLAYER_CHARGE
    sizeof(CPlayerResourcePacket),       // PACKET_PLAYER_RESOURCE
    sizeof(CPlayerInfoPacket),           // PACKET_PLAYER_INFO
    sizeof(CCameraInfoPacket),           // PACKET_CAMERA_INFO
    sizeof(CLairInfoPacket),             // PACKET_LAIR_INFO
    sizeof(CTownInfoPacket),             // PACKET_TOWN_INFO
    sizeof(CMagicInfoPacket),            // PACKET_MAGIC_INFO
    0,                                   // PACKET_QSPELL_INFO
    sizeof(CTownQuestInfoPacket),        // PACKET_TOWN_QUEST_INFO
    sizeof(CPerkInfoPacket),             // PACKET_PERK_INFO
    sizeof(CChestInfoPacket),            // PACKET_CHEST_INFO
    sizeof(CMagicOnTroopPacket),         // PACKET_MAGIC_ON_TROOP
    sizeof(CDebugDrawPacket),            // PACKET_DEBUG_DRAW
};

// The total length of a PackType's record; 0 for a PackType without one. Inline: every
// record is measured several times on its way through the queues.
inline int GetPacketTypeSize(int packType) {
  return packType < 0 || packType >= PACKET_TYPE_COUNT ? 0 : kPackTypeSize[packType];
}
inline int GetPacketSize(const SimpleNetPacket* packet) { return packet ? GetPacketTypeSize(packet->PackType) : 0; }
// A heap copy of exactly GetPacketSize bytes from the Kernel allocator, or null (no length,
// no memory). The copy belongs to the caller, who frees it with VOK_FREE.
SimpleNetPacket* ClonePacket(const SimpleNetPacket* packet);
// Writes a PackType's constructor defaults into size bytes; false for a PackType without a
// length or a size that does not match it.
bool InitPacket(void* record, int size, int packType);

// Names of the three id tables; "Unknown" for an id without a name.
const char* GetCommandName(int id);
const char* GetPackTypeName(int id);
const char* GetNetClassName(int id);

// The way a record travels: from a guest to the host, or from the host to its guests.
enum class NetDirection : uint8_t { ToHost, ToGuest };

// True when the command table lets the command travel in a record of this PackType, either
// way or the given way. Records from a peer whose command does not travel that way are dropped.
bool CommandFitsPackType(int command, int packType);
bool CommandTravels(int command, int packType, NetDirection direction);

// Texts inside their 100-byte fields: a write copies at most 99 characters and zero-fills the
// rest; a read never goes past the field, terminated or not.
void WritePacketText(char (&field)[NET_TEXT_SIZE], const char* text);
int PacketTextLength(const char* field, int fieldSize);
// The handshake's second text: a name and a mage name, each with its zero. The name keeps at
// most 48 characters; the mage name what is left of the field.
void WritePacketTextPair(char (&field)[NET_TEXT_SIZE], const char* first, const char* second);
