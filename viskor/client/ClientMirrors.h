#pragma once
// The client's copy of the replicated game state: the player's mage, the troops, towns,
// lairs and chests, the quest lists, the quick-spell and charge labels and the perks. The
// client's labels, hints, key actions and windows read only these, never the server's
// objects; the packet dispatch alone writes them, from the server's own packet records, and
// the level clean-up empties them.
//
// Positions that travel as three unsigned 16-bit numbers are quarter units.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/GPerk.h"
#include "core/CVector.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class ClientGameData;
class InGameWindows;

// A position of three quarter-unit numbers. Fields of packed records are passed by value.
inline CVector QuarterUnits(uint16_t x, uint16_t y, uint16_t z) {
  return CVector(static_cast<float>(x) / 4.0f, static_cast<float>(y) / 4.0f, static_cast<float>(z) / 4.0f);
}

struct ClientPlayerState {
  int32_t playerObjId = -1;
  int16_t combatSkill = 0;
  int16_t lifePoints = 0;
  int16_t maxMana = 0;
  float mpr = 0.0f;
  int16_t magicSkill = 0;
  int16_t quickSpellSlots = 0;
  int16_t schoolRanks[3] = {};
  float flySpeed = 0.0f;
  int16_t mana = 0;
  int16_t gold = 0;
  int16_t usedLifePoints = 0;
  int32_t experience = 0;
  int32_t score = 0;
  // Seconds.
  int32_t elapsedTime = 0;
  uint8_t manaDraining = 0;
};

// One troop as its packets describe it; the names of the info values are the server's.
struct TroopState {
  static constexpr int kSlots = 8;

  explicit TroopState(int32_t id = -1) : troopId(id) {}
  void SetFromTroopInfo(const CTroopInfoPacket& packet);
  // The page byte picks the pair of arrays: 0 the first, any other the second.
  void SetRepository(const CRepositoryPacket& packet);
  void SetMagicOnTroop(const CMagicOnTroopPacket& packet);

  int32_t troopId;
  int32_t modelNum = 0;
  CVector position;
  int32_t belong = 0;
  bool selected = false;
  bool stateFlag = true;
  int32_t unitCount = 0;
  int32_t maxUnits = 0;
  int32_t lifeValue = 0;
  int32_t maxLife = 0;
  int32_t experience = 0;
  int32_t nextUpgradeExperience = 0;
  int32_t upgradeLevel = 0;
  uint16_t attack = 0;
  uint16_t armor = 0;
  // The resistances travel times 4, as quarter units do.
  CVector resist;
  uint16_t meanDamage = 0;
  uint16_t mana = 0;
  uint16_t speed = 0;
  uint16_t attackDelay = 0;
  uint16_t shotDist = 0;
  int16_t rangeMagic[3] = {};
  uint16_t curMagic = 0;
  uint16_t strength = 0;
  std::array<int16_t, kSlots> itemsPage1 = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int16_t, kSlots> amountsPage1 = {};
  std::array<int16_t, kSlots> itemsPage0 = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int16_t, kSlots> amountsPage0 = {};
  std::array<int16_t, kSlots> spells = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Two bits per unit, the last unit in the lowest bits.
  int32_t unitHealth = 0;
  int16_t upgradePrice = -1;
  int16_t unitPrice = -1;
  float fov = 0.0f;
  uint16_t lp = 0;
  // -1 when the first unit's life is not limited.
  int16_t firstUnitPercent = 0;
};

// What a troop's label remembers: the model it was made for.
struct TroopLabelInfo {
  int32_t modelNum = 0;
};

// A quick-spell (state 0) or charge (state 1) label as the label window shows it.
struct MagicLabelInfo {
  int32_t index = 0;
  int32_t modelNum = -1;
  int32_t manaCost = 0;
  // Percent, 100 when ready.
  int32_t charge = 0;
  int32_t state = 0;
  CStrW caption;
  // The icon's name in the icon table.
  CStr iconName;
  float x = 0.0f;
  float y = 0.0f;
  CStrW tooltip;
};

// The names of the town record are those of the server's town packet.
struct TownInfo {
  uint8_t level = 0;
  uint16_t resources[8] = {};
  uint16_t values[2] = {};
  int32_t belong = 0;
  int32_t modelNum = 0;
  std::vector<int32_t> sellList;
};

struct TownPosition {
  int32_t townId = -1;
  CVector position;
};

struct LairInfo {
  uint16_t values[7] = {};
  int32_t modelNum = 0;
  int32_t troopModelNum = 0;
};

struct ChestInfo {
  uint16_t state = 0;
  int32_t modelNum = 0;
};

struct QuestEntry {
  CStrW text;
  CStrW detailText;
  CStr image;
  // 0 active, 1 completed, 2 failed.
  int32_t status = 0;
  int32_t dialogStringId = -1;
  int32_t parentId = -1;
  int32_t questId = -1;
  int32_t townId = -1;
  int32_t mainquest = 0;
  int32_t isTownMark = 0;
  CStr modelName;
};

extern ClientPlayerState g_playerState;
extern std::array<int32_t, 4> g_statCosts;
extern std::vector<GPerk> g_ownedPerks;

// The tables; the in-game windows are told of changes, names come from the game data.
class ClientMirrors {
 public:
  static constexpr int kQuickSpellLabels = 8;
  static constexpr int kChargeLabels = 3;
  static constexpr int32_t kMaxPerkId = 20000;

  ClientMirrors(const ClientGameData& data, InGameWindows& windows) : m_data(&data), m_windows(&windows) {}
  void SetWindows(InGameWindows& windows) { m_windows = &windows; }
  void SetGameData(const ClientGameData& data) { m_data = &data; }

  // Empties every table and the three process-wide records.
  void Clear();

  void ApplyPlayerCharge(const CPlayerChargePacket& packet);
  void ApplyPlayerResource(const CPlayerResourcePacket& packet);
  void ApplyPlayerInfo(const CPlayerInfoPacket& packet);
  void ApplyStatCost(const CClientPacket& packet);
  void ApplyPerk(const CPerkInfoPacket& packet);
  void ApplyTroopPosition(const CTroopPositionPacket& packet);
  void ApplyTroopLife(const CTroopLifePacket& packet);
  void ApplyTroopInfo(const CTroopInfoPacket& packet);
  void ApplyTroopDestroy(int32_t troopId);
  // Every troop label goes, the windows' with it (a player who lost and watches on).
  void RemoveTroopLabels();
  void ApplyRepository(const CRepositoryPacket& packet);
  void ApplyMagicOnTroop(const CMagicOnTroopPacket& packet);
  void ApplyTownInfo(const CTownInfoPacket& packet);
  void ApplySellList(const CRepositoryPacket& packet);
  // The quest entry the dispatch built from the town's quest packet.
  void ApplyTownQuest(const CTownQuestInfoPacket& packet, const QuestEntry& entry);
  void ApplyLairInfo(const CLairInfoPacket& packet);
  void ApplyChestInfo(const CChestInfoPacket& packet);
  // A town's position from its unit update: overwritten when known, else appended.
  void SetTownPosition(int32_t townId, const CVector& position);

  const std::map<int32_t, TroopState>& Troops() const { return m_troops; }
  const std::map<int32_t, TroopLabelInfo>& TroopLabels() const { return m_troopLabels; }
  const std::unordered_map<int32_t, TownInfo>& Towns() const { return m_towns; }
  const std::vector<TownPosition>& TownPositions() const { return m_townPositions; }
  const std::unordered_map<int32_t, LairInfo>& Lairs() const { return m_lairs; }
  const std::vector<int32_t>& LairIds() const { return m_lairIds; }
  const std::unordered_map<int32_t, ChestInfo>& Chests() const { return m_chests; }
  std::vector<QuestEntry>& QuestLog() { return m_questLog; }
  std::vector<QuestEntry>& TownQuests() { return m_townQuests; }
  const std::vector<QuestEntry>& QuestLog() const { return m_questLog; }
  const std::vector<QuestEntry>& TownQuests() const { return m_townQuests; }
  const std::array<std::optional<MagicLabelInfo>, kQuickSpellLabels>& QuickSpellLabels() const { return m_quickSpells; }
  std::array<std::optional<MagicLabelInfo>, kChargeLabels>& ChargeLabels() { return m_chargeLabels; }
  // Belong number to colour index 0-15.
  std::unordered_map<int32_t, int32_t>& BelongColours() { return m_belongColours; }

 private:
  TroopState& Troop(int32_t troopId);
  // The troop's label follows its owner: made for the player's own troop, dropped otherwise.
  void UpdateTroopLabel(const TroopState& troop, int32_t packetModel);
  void SetQuickSpell(int slot, int32_t modelNum);

  const ClientGameData* m_data;
  InGameWindows* m_windows;
  std::map<int32_t, TroopState> m_troops;
  std::map<int32_t, TroopLabelInfo> m_troopLabels;
  std::unordered_map<int32_t, TownInfo> m_towns;
  std::vector<TownPosition> m_townPositions;
  std::unordered_map<int32_t, LairInfo> m_lairs;
  std::vector<int32_t> m_lairIds;
  std::unordered_map<int32_t, ChestInfo> m_chests;
  std::vector<QuestEntry> m_questLog;
  std::vector<QuestEntry> m_townQuests;
  std::array<std::optional<MagicLabelInfo>, kQuickSpellLabels> m_quickSpells;
  std::array<std::optional<MagicLabelInfo>, kChargeLabels> m_chargeLabels;
  std::unordered_map<int32_t, int32_t> m_belongColours;
};
