/*
 * Holds the rules and tables for packet records: which PackType a command may travel in and in
 * which direction, how a fresh record is filled, and the names used for display. The command rows
 * are unfolded at compile time into one bit mask per command and direction, which CommandTravels
 * then reads with a single lookup. InitPacket picks a constructor by PackType, ClonePacket copies
 * a record by the length of its type, and the text writers fill fixed fields that end in a zero.
 * The tables are constant, so the functions share no state that changes.
 */
#include "Server/net/packets/SimpleNetPacket.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "core/Hooks.h"

namespace {

constexpr const char* kUnknown = "Unknown";

// Indexed by PackType, so the order has to follow the type ids. The null at the end is a type
// without a name, which GetPackTypeName reports as Unknown.
constexpr const char* kPackTypeNames[PACKET_TYPE_COUNT] = {
    "PACKET_UNKNOWN",       "PACKET_SIMPLE",          "PACKET_TEXT",          "PACKET_REPLY",
    "PACKET_CLIENT",        "PACKET_SERVER",          "PACKET_POSITION",      "PACKET_TROOP_POSITION",
    "PACKET_REPOSITORY",    "PACKET_TROOP_LIFE",      "PACKET_TROOP_INFO",    "PACKET_PLAYER_CHARGE",
    "PACKET_PLAYER_RESOURCE", "PACKET_PLAYER_INFO",   "PACKET_CAMERA_INFO",   "PACKET_LAIR_INFO",
    "PACKET_TOWN_INFO",     "PACKET_MAGIC_INFO",      "PACKET_QSPELL_INFO",   "PACKET_TOWN_QUEST_INFO",
    "PACKET_PERK_INFO",     "PACKET_CHEST_INFO",      "PACKET_MAGIC_ON_TROOP", nullptr,
};

// Ids from 115 up have no name, though they may have a row in kCommandRows.
constexpr int kCommandCount = 115;
// Indexed by command id. The nulls keep the later names at their ids: without the five at 53 to
// 57, CNT_CMD_END_CINEMATIC would slip from 58 to 53. A name added or dropped in the middle shifts
// all that follow.
constexpr const char* kCommandNames[kCommandCount] = {
    "CMD_UNSPECIFIED", "CMD_REPLY", "CMD_TEXT_MESSAGE", "CMD_CONNECT", "CMD_CONNECT_REPLY", "CMD_DISCONNECT",
    "NET_ADD_USER", "NET_DELETE_USER", "NET_SELECT_LEVEL", "NET_START_LEVEL", "SRV_CMD_CREATEUNIT",
    "SRV_CMD_UPDATEUNIT", "SRV_CMD_DESTROYUNIT", "SRV_CMD_MUS_ATTACK", "SRV_CMD_MUS_FLY", "SRV_CMD_UPDATESOUND",
    "SRV_CMD_PLAYER_SOUND", "SRV_CMD_EVENT_SOUND", "SRV_CMD_PLAYERCHARGE", "SRV_CMD_PLAYERRESOURCE",
    "SRV_CMD_PLAYERINFO", "SRV_CMD_PLAYER_STATCOST", "SRV_CMD_TROOPDESTROY", "SRV_CMD_TROOPLIFE",
    "SRV_CMD_TROOPINFO", "SRV_CMD_TROOP_POSITION", "SRV_CMD_TOWNINFO", "SRV_CMD_TOWNQUEST_INFO",
    "SRV_CMD_TOWN_SELLLIST", "SRV_CMD_LAIRINFO", "SRV_CMD_REPOSITORY", "SRV_CMD_CHESTINFO", "SRV_CMD_MAGICINFO",
    "SRV_CMD_GOT_PERK", "SRV_CMD_CAMERAINFO", "SRV_CMD_LINKCAMERATOTROOP", "SRV_CMD_STARTGAME",
    "SRV_CMD_QUITGAME", "SRV_CMD_START_CLIENT_RENDER", "SRV_CMD_MAKE_COLLISION_STUFF", "SRV_CMD_MBX",
    "SRV_CMD_LOG_STAT", "SRV_CMD_LOG_STAT_FULLNAME", "SRV_CMD_LOG_DYN", "SRV_CMD_LOG_MBX_DYN",
    "SRV_CMD_STARTQUEST", "SRV_CMD_COMPLETEQUEST", "SRV_CMD_FAILEDQUEST", "SRV_CMD_SETCOUNTERBOX",
    "SRV_CMD_DELETECOUNTERBOX", "SRV_CMD_SETMARK", "SRV_CMD_DELETEMARK", "SRV_CMD_MAGIC_ON_TROOP",
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "CNT_CMD_END_CINEMATIC", "CNT_CMD_SKIP_CINEMATIC", "CNT_CMD_GOT_PERK", "CNT_CMD_SELECTUNIT",
    "CNT_CMD_ADDSELECTUNIT", "CNT_CMD_DESELECT_ONEUNIT", "CNT_CMD_DESELECTUNIT", "CNT_CMD_OVERROLLUNIT",
    "CNT_CMD_CAST_TO_DIR", "CNT_CMD_CAST_TO_ID", "CNT_CMD_CAST_TO_AREA", "CNT_CMD_LEARNSPELL",
    "CNT_CMD_CHANGESCHOOL", "CNT_CMD_QUICKSET", "CNT_CMD_QUICKCHANGE", "CNT_CMD_QUICKDELETE",
    "CNT_CMD_SPELLBOOK_OUT", "CNT_CMD_CAMERAUPDATE", "CNT_CMD_SERVERDEBUGKEY", "CNT_CMD_PAUSE",
    "CNT_CMD_IF_HOLDPOSITION", "CNT_CMD_ATTACKUNIT", "CNT_CMD_FORCEATTACKUNIT", "CNT_CMD_IF_STOP",
    "CNT_CMD_MOVETO", "CNT_CMD_ATTACKMOVE", "CNT_CMD_FOLLOWBY", "CNT_CMD_BUYTROOP", "CNT_CMD_MERGETROOPS",
    "CNT_CMD_TOWNQUEST_SUBSCRIBE", "CNT_CMD_PLAYER_ENTER_TOWN", "CNT_CMD_INV_ACTIVATE", "CNT_CMD_INV_DEACTIVATE",
    "CNT_CMD_INV_DROP", "CNT_CMD_INV_DROPHAND", "CNT_CMD_TROOP_DISBAND", "CNT_CMD_TROOP_BUYUNIT",
    "CNT_CMD_TROOP_HEAL", "CNT_CMD_TROOP_UPGRADE", "CNT_CMD_TROOP_OUTTOWN", "CNT_CMD_TROOP_SELECTSPELL",
    "CNT_CMD_BUYSTATS", "CNT_CMD_STARTGAME", "CNT_CMD_QUITGAME", "CNT_CMD_SETPLAYER",
    "CNT_CMD_OPENED_CHARSKILLS_SCREEN", "CNT_CMD_OPENED_SPELLBOOK_SCREEN", "CNT_CMD_OPENED_TOWN_SCREEN",
    "CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN", nullptr, "CNT_CMD_CLOSED_CHARSKILLS_SCREEN",
    "CNT_CMD_CLOSED_SPELLBOOK_SCREEN", "CNT_CMD_CLOSED_TOWN_SCREEN", "CNT_CMD_CLOSED_TROOP_INVENTORY_SCREEN",
    nullptr, "CMD_FLOOD_ENTER", "CMD_FLOOD_EXIT",
};

// One entry more than CLASS_MAXNUMBER, because that id has a name too.
constexpr const char* kNetClassNames[CLASS_MAXNUMBER + 1] = {
    "CLASS_GOBJ",   "CLASS_GUNIT",      "CLASS_GTROOP",       "CLASS_GARMY",    "CLASS_GPLAYER",
    "CLASS_GTOWN",  "CLASS_GMINE",      "CLASS_GLAIR",        "CLASS_GCHEST",   "CLASS_GFLYMAGIC",
    "CLASS_GSELECTMAGIC", "CLASS_GTRIGGER", "CLASS_MAXNUMBER",
};

// The PackType as one bit of a 32-bit mask. The type must lie in 0 to 31, or the shift is
// undefined; CommandTravels checks the range before it calls this.
constexpr uint32_t Bit(int packType) { return 1u << packType; }

// Who may send a command: the host to its guests, a guest to the host, or either.
enum Way : uint8_t { TO_GUEST = 1, TO_HOST = 2, EITHER = TO_GUEST | TO_HOST };

// One rule for the ids first to last, both included. packTypes is a set of Bit values and holds
// for every direction named in way, so a command whose types differ by direction cannot be told in
// one row.
struct CommandRow {
  uint8_t first;
  uint8_t last;
  uint32_t packTypes;
  Way way;
};

// The PackTypes each command travels in, and which way. Later rows override earlier ones for
// their ids. Commands without a row (0, 1, 5, 53, 107, 116 and above) carry nothing a peer may
// send; the debug-drawing record never travels at all. The lobby's conversation and chat go
// either way, and so does a player's leaving (a player tells the host, the host the others).
constexpr CommandRow kCommandRows[] = {
    {CMD_TEXT_MESSAGE, CMD_TEXT_MESSAGE, Bit(PACKET_TEXT), EITHER},
    {CMD_CONNECT, CMD_CONNECT, Bit(PACKET_TEXT), TO_HOST},
    {CMD_CONNECT_REPLY, CMD_CONNECT_REPLY, Bit(PACKET_TEXT), TO_GUEST},
    {NET_ADD_USER, NET_ADD_USER, Bit(PACKET_TEXT), EITHER},
    {NET_DELETE_USER, NET_DELETE_USER, Bit(PACKET_TEXT), EITHER},
    {NET_SELECT_LEVEL, NET_SELECT_LEVEL, Bit(PACKET_TEXT), EITHER},
    {NET_START_LEVEL, NET_START_LEVEL, Bit(PACKET_SIMPLE), EITHER},
    {SRV_CMD_CREATEUNIT, SRV_CMD_CREATEUNIT, Bit(PACKET_SERVER), TO_GUEST},
    {SRV_CMD_UPDATEUNIT, SRV_CMD_DESTROYUNIT, Bit(PACKET_SERVER) | Bit(PACKET_POSITION), TO_GUEST},
    {SRV_CMD_MUS_ATTACK, SRV_CMD_EVENT_SOUND, Bit(PACKET_SERVER), TO_GUEST},
    {SRV_CMD_PLAYERCHARGE, SRV_CMD_PLAYERCHARGE, Bit(PACKET_PLAYER_CHARGE), TO_GUEST},
    {SRV_CMD_PLAYERRESOURCE, SRV_CMD_PLAYERRESOURCE, Bit(PACKET_PLAYER_RESOURCE), TO_GUEST},
    {SRV_CMD_PLAYERINFO, SRV_CMD_PLAYERINFO, Bit(PACKET_PLAYER_INFO), TO_GUEST},
    // The prices of the player's statistics come in a client record.
    {SRV_CMD_PLAYER_STATCOST, SRV_CMD_PLAYER_STATCOST, Bit(PACKET_CLIENT), TO_GUEST},
    {SRV_CMD_TROOPDESTROY, SRV_CMD_TROOPDESTROY, Bit(PACKET_SIMPLE), TO_GUEST},
    {SRV_CMD_TROOPLIFE, SRV_CMD_TROOPLIFE, Bit(PACKET_TROOP_LIFE), TO_GUEST},
    {SRV_CMD_TROOPINFO, SRV_CMD_TROOPINFO, Bit(PACKET_TROOP_INFO), TO_GUEST},
    {SRV_CMD_TROOP_POSITION, SRV_CMD_TROOP_POSITION, Bit(PACKET_TROOP_POSITION), TO_GUEST},
    {SRV_CMD_TOWNINFO, SRV_CMD_TOWNINFO, Bit(PACKET_TOWN_INFO), TO_GUEST},
    {SRV_CMD_TOWNQUEST_INFO, SRV_CMD_TOWNQUEST_INFO, Bit(PACKET_TOWN_QUEST_INFO), TO_GUEST},
    {SRV_CMD_TOWN_SELLLIST, SRV_CMD_TOWN_SELLLIST, Bit(PACKET_REPOSITORY), TO_GUEST},
    {SRV_CMD_LAIRINFO, SRV_CMD_LAIRINFO, Bit(PACKET_LAIR_INFO), TO_GUEST},
    {SRV_CMD_REPOSITORY, SRV_CMD_REPOSITORY, Bit(PACKET_REPOSITORY), TO_GUEST},
    {SRV_CMD_CHESTINFO, SRV_CMD_CHESTINFO, Bit(PACKET_CHEST_INFO), TO_GUEST},
    {SRV_CMD_MAGICINFO, SRV_CMD_MAGICINFO, Bit(PACKET_MAGIC_INFO), TO_GUEST},
    {SRV_CMD_GOT_PERK, SRV_CMD_GOT_PERK, Bit(PACKET_PERK_INFO), TO_GUEST},
    {SRV_CMD_CAMERAINFO, SRV_CMD_CAMERAINFO, Bit(PACKET_CAMERA_INFO), TO_GUEST},
    {SRV_CMD_LINKCAMERATOTROOP, SRV_CMD_MAKE_COLLISION_STUFF, Bit(PACKET_SERVER), TO_GUEST},
    {SRV_CMD_QUITGAME, SRV_CMD_QUITGAME, Bit(PACKET_SIMPLE), TO_GUEST},
    {SRV_CMD_MBX, SRV_CMD_MBX, Bit(PACKET_TOWN_QUEST_INFO), TO_GUEST},
    {SRV_CMD_LOG_STAT, SRV_CMD_LOG_STAT_FULLNAME, Bit(PACKET_TEXT), TO_GUEST},
    {SRV_CMD_LOG_DYN, SRV_CMD_LOG_MBX_DYN, Bit(PACKET_TOWN_QUEST_INFO), TO_GUEST},
    {SRV_CMD_STARTQUEST, SRV_CMD_FAILEDQUEST, Bit(PACKET_TOWN_QUEST_INFO), TO_GUEST},
    {SRV_CMD_SETCOUNTERBOX, SRV_CMD_SETCOUNTERBOX, Bit(PACKET_TEXT), TO_GUEST},
    {SRV_CMD_DELETECOUNTERBOX, SRV_CMD_DELETECOUNTERBOX, Bit(PACKET_SERVER), TO_GUEST},
    {SRV_CMD_SETMARK, SRV_CMD_DELETEMARK, Bit(PACKET_TOWN_QUEST_INFO), TO_GUEST},
    {SRV_CMD_MAGIC_ON_TROOP, SRV_CMD_MAGIC_ON_TROOP, Bit(PACKET_MAGIC_ON_TROOP), TO_GUEST},
    // The owner colours that a script on the host hands to every player.
    {CMD_OWNER_COLOUR, CMD_OWNER_COLOUR, Bit(PACKET_CLIENT), TO_GUEST},
    {SRV_CMD_LAIR_ALARM_ON, SRV_CMD_LAIR_ALARM_OFF, Bit(PACKET_SIMPLE), TO_GUEST},
    {SRV_CMD_LAIR_POSITION, SRV_CMD_LAIR_POSITION, Bit(PACKET_POSITION), TO_GUEST},
    {CNT_CMD_END_CINEMATIC, CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN, Bit(PACKET_CLIENT), TO_HOST},
    // The final screen's notice has no name in the name table, but the client sends it.
    {CNT_CMD_OPENED_FINAL_SCREEN, CNT_CMD_OPENED_FINAL_SCREEN, Bit(PACKET_CLIENT), TO_HOST},
    {CNT_CMD_CLOSED_CHARSKILLS_SCREEN, CNT_CMD_CLOSED_TROOP_INVENTORY_SCREEN, Bit(PACKET_CLIENT), TO_HOST},
    {CNT_CMD_STARTGAME, CNT_CMD_STARTGAME, Bit(PACKET_SIMPLE), TO_HOST},
    {CMD_PLAYER_DIED, CMD_PLAYER_DIED, Bit(PACKET_SIMPLE), TO_HOST},
    {CMD_FLOOD_ENTER, CMD_FLOOD_ENTER, Bit(PACKET_TEXT), TO_GUEST},
    {CMD_FLOOD_EXIT, CMD_PEER_BROKEN, Bit(PACKET_SIMPLE), TO_GUEST},
};

// A guest's quit travels in a PACKET_CLIENT (its game end) or a PACKET_SIMPLE (its disconnect
// notice); the host tells the others who left in a PACKET_TEXT of the same command.
constexpr uint32_t kQuitToHost = Bit(PACKET_CLIENT) | Bit(PACKET_SIMPLE);
// Kept apart from the rows because this command uses other PackTypes on the way out than on the
// way in.
constexpr uint32_t kQuitToGuest = Bit(PACKET_TEXT);

// The rows unfolded for lookup by command id, one mask for each direction. A zero mask means the
// command does not travel that way, which is also what an id without a row gets. With 256 entries,
// any 8-bit id has a place.
struct CommandTable {
  uint32_t toHost[256] = {};
  uint32_t toGuest[256] = {};
  constexpr CommandTable() {
    for (const CommandRow& row : kCommandRows) {
      // An int, because a uint8_t counter would wrap to 0 after 255 and never end a row that
      // reaches it.
      for (int id = row.first; id <= row.last; ++id) {
        // Assigned, not added, so a later row replaces both directions of an earlier one.
        // CNT_CMD_STARTGAME first gets PACKET_CLIENT from the long client range, and its own row
        // then leaves it PACKET_SIMPLE alone.
        toHost[id] = (row.way & TO_HOST) ? row.packTypes : 0;
        toGuest[id] = (row.way & TO_GUEST) ? row.packTypes : 0;
      }
    }
    // Has to follow the loop: the long client range covers this id as well and would set it to
    // PACKET_CLIENT to the host and nothing to the guests.
    toHost[CNT_CMD_QUITGAME] = kQuitToHost;
    toGuest[CNT_CMD_QUITGAME] = kQuitToGuest;
  }
};
// Built by the compiler, so it is ready before any code runs, and a row that wrote outside the
// arrays would not compile.
constexpr CommandTable kCommandTable;

// Fills raw memory with a default Record. One instance for each record type gives kConstructors
// functions of the same signature.
template <class Record>
void Construct(void* record) {
  // The header must come first and have the size of SimpleNetPacket, since records are handed
  // about as SimpleNetPacket pointers and their PackType is read through them.
  static_assert(sizeof(Record::hdr) == sizeof(SimpleNetPacket) && offsetof(Record, hdr) == 0);
  // ClonePacket copies records as bytes.
  static_assert(std::is_trivially_copyable_v<Record>);
  // Built as a local and copied in as bytes, so the target needs no particular alignment, only
  // room for the whole Record.
  Record defaults;
  std::memcpy(record, &defaults, sizeof(Record));
}

using Constructor = void (*)(void*);
// Indexed by PackType, in the same order as kPackTypeNames. InitPacket calls the entry without a
// null test, so every type that GetPacketTypeSize gives a length needs a constructor here. The
// nulls stand at PACKET_UNKNOWN, PACKET_REPLY and PACKET_QSPELL_INFO.
constexpr Constructor kConstructors[PACKET_TYPE_COUNT] = {
    nullptr,
    Construct<CSimplePacket>,
    Construct<CTextPacket>,
    nullptr,
    Construct<CClientPacket>,
    Construct<CServerPacket>,
    Construct<CPositionPacket>,
    Construct<CTroopPositionPacket>,
    Construct<CRepositoryPacket>,
    Construct<CTroopLifePacket>,
    Construct<CTroopInfoPacket>,
    Construct<CPlayerChargePacket>,
    Construct<CPlayerResourcePacket>,
    Construct<CPlayerInfoPacket>,
    Construct<CCameraInfoPacket>,
    Construct<CLairInfoPacket>,
    Construct<CTownInfoPacket>,
    Construct<CMagicInfoPacket>,
    nullptr,
    Construct<CTownQuestInfoPacket>,
    Construct<CPerkInfoPacket>,
    Construct<CChestInfoPacket>,
    // As PACKET_TROOP_INFO's: everything zero beyond the header.
    Construct<CMagicOnTroopPacket>,
    Construct<CDebugDrawPacket>,
};

}  // namespace

bool InitPacket(void* record, int size, int packType) {
  // The size test also guards the table below: a type without a length has size 0, which can never
  // equal a positive size, so its entry is not called.
  if (!record || size <= 0 || GetPacketTypeSize(packType) != size) return false;
  kConstructors[packType](record);
  return true;
}

// The copy is a block from VOK_ALLOC that the caller has to release. Null comes back for a type
// without a length and for a failed allocation, so the result needs a test before use.
SimpleNetPacket* ClonePacket(const SimpleNetPacket* packet) {
  // The length comes from the packet's own type, so the source must hold that many bytes; a record
  // from outside has to pass CheckPacket first.
  const int size = GetPacketSize(packet);
  if (size == 0) return nullptr;
  void* copy = VOK_ALLOC(static_cast<std::size_t>(size));
  if (!copy) return nullptr;
  // The records are plain bytes (implicit-lifetime types): the copy makes the object.
  std::memcpy(copy, packet, static_cast<std::size_t>(size));
  return static_cast<SimpleNetPacket*>(copy);
}

const char* GetCommandName(int id) {
  // The range is tested before the table is read. The null gaps end here too, so callers always
  // get a printable string.
  if (id < 0 || id >= kCommandCount || !kCommandNames[id]) return kUnknown;
  return kCommandNames[id];
}

const char* GetPackTypeName(int id) {
  if (id < 0 || id >= PACKET_TYPE_COUNT || !kPackTypeNames[id]) return kUnknown;
  return kPackTypeNames[id];
}

const char* GetNetClassName(int id) {
  // Greater than, not equal as in the other lookups, since the table has an entry for
  // CLASS_MAXNUMBER itself.
  if (id < 0 || id > CLASS_MAXNUMBER) return kUnknown;
  return kNetClassNames[id];
}

// True when the pair is allowed in at least one direction. CNT_CMD_QUITGAME therefore fits
// PACKET_CLIENT, PACKET_SIMPLE and PACKET_TEXT, although no single direction takes all three;
// CheckPeerPacket asks for the direction as well.
bool CommandFitsPackType(int command, int packType) {
  return CommandTravels(command, packType, NetDirection::ToHost) ||
         CommandTravels(command, packType, NetDirection::ToGuest);
}

bool CommandTravels(int command, int packType, NetDirection direction) {
  // Both values are checked before use: the command indexes a 256-entry array and the type becomes
  // a shift count.
  if (command < 0 || command > 255 || packType < 0 || packType >= PACKET_TYPE_COUNT) return false;
  const uint32_t* table = direction == NetDirection::ToHost ? kCommandTable.toHost : kCommandTable.toGuest;
  // CMD_CONNECT in a PACKET_TEXT passes to the host, but its mask to the guests is 0, so the same
  // record fails the other way.
  return (table[command] & Bit(packType)) != 0;
}

// Without a zero in the field the answer is fieldSize, so a reader that trusts the result stays
// within the field. The result is then a length, not the position of a terminator.
int PacketTextLength(const char* field, int fieldSize) {
  const void* end = std::memchr(field, 0, static_cast<std::size_t>(fieldSize));
  return end ? static_cast<int>(static_cast<const char*>(end) - field) : fieldSize;
}

namespace {

// Copies at most limit characters of text to out; returns the count.
int CopyBounded(char* out, const char* text, int limit) {
  // A null text counts as empty and leaves the field as the caller cleared it.
  if (!text) return 0;
  int n = 0;
  while (n < limit && text[n] != '\0') ++n;
  // No terminator is written. The callers zero the whole field first and pass a limit that leaves
  // the last byte alone.
  std::memcpy(out, text, static_cast<std::size_t>(n));
  return n;
}

// Caps the first text so that the second keeps room. In a 100-byte field, a first text of 48 bytes
// has its zero at 48, and the second may fill the 50 bytes from 49 to 98, with its zero at 99.
constexpr int kPairNameLimit = 48;

}  // namespace

void WritePacketText(char (&field)[NET_TEXT_SIZE], const char* text) {
  // Clears the whole field, which supplies the terminator and keeps old memory contents from
  // travelling behind a short text.
  std::memset(field, 0, sizeof(field));
  // The cut counts bytes and knows no code page, so it can split a multi-byte character;
  // chat_text::WriteField is the one that cuts on a character boundary.
  CopyBounded(field, text, NET_TEXT_SIZE - 1);
}

// Writes the layout that ReadPacketTextPair takes apart: two texts, each ended by a zero. An empty
// or null first text still takes one byte for its zero, so the second then starts at byte 1.
void WritePacketTextPair(char (&field)[NET_TEXT_SIZE], const char* first, const char* second) {
  std::memset(field, 0, sizeof(field));
  const int n = CopyBounded(field, first, kPairNameLimit);
  // The name's zero at n, the mage name behind it, its own zero in the field's last byte at
  // the latest.
  CopyBounded(field + n + 1, second, NET_TEXT_SIZE - n - 2);
}
