// What a troop tells the clients. They see its units as scene objects; the troop itself reaches
// them as records: its position, its life summary and its panel, each sent only when it differs
// from the last one sent, its goods and artifacts when they changed, and the marks of the magic
// acting on its units.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"

namespace {

constexpr uint8_t kStateDisbandable = 0x80;
constexpr uint8_t kStateSelected = 0x01;
constexpr uint8_t kRepositoryGoods = 0;
constexpr uint8_t kRepositoryArtifacts = 1;
constexpr int16_t kNoEntry = -1;
constexpr int16_t kMarkFrozen = -3;
constexpr int16_t kMarkSlowed = -4;
constexpr int16_t kMarkPoisoned = -2;
constexpr int kMagicEntries = 8;
constexpr int kRangeMagicEntries = 3;
// A limited life whose model gives no positive time to live counts against this many seconds.
constexpr float kDefaultTtl = 60.0f;
constexpr int32_t kMaxStrength = 32000;
constexpr uint8_t kLifeNotLimited = 255;

void Broadcast(const SimpleNetPacket& packet) {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet, -1);
}

// Truncation toward zero, kept within lo..hi; NaN gives lo. The figures come from modifiers
// and data, so every conversion to an integer goes through here.
int32_t Clamped(float value, int32_t lo, int32_t hi) {
  if (std::isnan(value) || value <= static_cast<float>(lo)) return lo;
  if (value >= static_cast<float>(hi)) return hi;
  return static_cast<int32_t>(value);
}

uint8_t Byte(float value) { return static_cast<uint8_t>(Clamped(value, 0, 255)); }

// The low 16 bits of the truncated value, as the 16-bit fields keep it.
int16_t Wire16(float value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Clamped(value, INT32_MIN, INT32_MAX))));
}

int16_t Wire16NonNegative(float value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Clamped(value, 0, INT32_MAX))));
}

uint8_t StateBits(const GTroop& troop) {
  uint8_t bits = troop.DisbandAllow == 1 ? kStateDisbandable : 0;
  if (troop.m_Flags & GOBJ_SELECTED) bits = static_cast<uint8_t>(bits | kStateSelected);
  return bits;
}

// 0 at 0 % of the maximum (truncated), 1 below 25 %, 2 below 50 %, 3 from 50 %.
uint32_t HealthCode(const GUnit& unit) {
  const int32_t percent = unit.maxhp > 0.0f ? Clamped(unit.hp / unit.maxhp * 100.0f, 0, 100) : 0;
  if (percent == 0) return 0;
  if (percent < 25) return 1;
  return percent < 50 ? 2 : 3;
}

// The unit's time to live left in per cent of its model's first level's.
uint8_t TtlPercent(const GUnit& unit) {
  if (!unit.LifeLimitedByTTL) return kLifeNotLimited;
  const GUnitModelProperties* model = unit.m_pProp;
  float full = model && model->GetLevelCount() > 0 ? model->GetLevel(0).ttl : 0.0f;
  if (!(full > 0.0f)) full = kDefaultTtl;
  return Byte(unit.m_TTL / full * 100.0f);
}

// The next level's experience / 100, else the troop's own.
uint8_t NextExperience(const GTroop& troop) {
  const GTroopModelProperties* model = troop.GetModelProperties();
  const auto next = static_cast<size_t>(troop.PromoLevel) + 1;
  if (troop.PromoLevel < 0 || !model || next >= model->UpgradeLevels.size()) return Byte(troop.Cur_Exp * 0.01f);
  return static_cast<uint8_t>(Clamped(static_cast<float>(model->UpgradeLevels[next] / 100), 0, 255));
}

CTroopLifePacket LifePacket(const GTroop& troop) {
  CTroopLifePacket packet = EmptyRecord<CTroopLifePacket>();
  packet.hdr.ObjID = troop.m_ObjID;
  packet.hdr.Command = SRV_CMD_TROOPLIFE;
  const std::vector<GTroop::UnitEntry>& units = troop.GetUnits();
  packet.Units = static_cast<uint8_t>(units.size());
  packet.TotalHp = static_cast<uint16_t>(static_cast<uint32_t>(Clamped(troop.m_TotalHp, 0, INT32_MAX)));
  packet.Experience = Byte(troop.Cur_Exp * 0.01f);
  // Two bits per unit, the last unit lowest; the first of more than sixteen are shifted out.
  uint32_t codes = 0;
  for (const GTroop::UnitEntry& entry : units) codes = (codes << 2) + HealthCode(*entry.Unit);
  packet.HealthCodes = codes;
  packet.TtlPercent = TtlPercent(*units.front().Unit);
  return packet;
}

CTroopInfoPacket InfoPacket(const GTroop& troop) {
  CTroopInfoPacket packet = EmptyRecord<CTroopInfoPacket>();
  packet.hdr.ObjID = troop.m_ObjID;
  packet.hdr.Command = SRV_CMD_TROOPINFO;
  const std::vector<GTroop::UnitEntry>& units = troop.GetUnits();
  const GUnit& unit = *units.front().Unit;
  const GTroopModelProperties* model = troop.GetModelProperties();
  packet.ModelNum = troop.m_ModelNum;
  packet.Belong = static_cast<int16_t>(troop.m_Belong);
  packet.Level = static_cast<uint8_t>(troop.PromoLevel);
  packet.FullAmount = static_cast<uint8_t>(model ? model->Amount : 0);
  packet.MaxHp = Wire16(static_cast<float>(units.size()) * unit.maxhp);
  packet.NextExperience = NextExperience(troop);
  packet.StateBits = StateBits(troop);
  packet.Fov = Wire16(unit.fov);
  packet.UpgradePrice = static_cast<int16_t>(troop.m_UpgradePrice);
  packet.UnitPrice = static_cast<int16_t>(troop.m_UnitPrice);
  packet.Attack = Wire16(unit.Attack);
  packet.Armor = Wire16(unit.Armor);
  packet.Resist[0] = Wire16(unit.Resist.x * 4.0f);
  packet.Resist[1] = Wire16(unit.Resist.y * 4.0f);
  packet.Resist[2] = Wire16(unit.Resist.z * 4.0f);
  packet.MeanDamage = Wire16((unit.MeleeDamage[0] + unit.MeleeDamage[1]) / 2.0f);
  packet.Mana = Wire16NonNegative(unit.Mana);
  packet.MaxMana = Wire16(unit.MaxMana);
  packet.Speed = Wire16(troop.MaxVelocity);
  packet.AttackDelay = Wire16(unit.AttackDelay);
  packet.ShotDist = Wire16(unit.ShotDist);
  for (int i = 0; i < kRangeMagicEntries; ++i) {
    const auto n = static_cast<size_t>(i);
    packet.RangeMagic[i] = n < unit.RangeMagicList.size() ? static_cast<int16_t>(unit.RangeMagicList[n]) : kNoEntry;
  }
  packet.CurMagic = static_cast<int16_t>(unit.CurMagic);
  packet.Strength = static_cast<int16_t>(Clamped(troop.m_Strength, 0, kMaxStrength));
  packet.Lp = static_cast<int16_t>(troop.lp);
  return packet;
}

CTroopPositionPacket PositionPacket(const GTroop& troop) {
  CTroopPositionPacket packet = EmptyRecord<CTroopPositionPacket>();
  packet.hdr.ObjID = troop.m_ObjID;
  packet.hdr.Command = SRV_CMD_TROOP_POSITION;
  const CVector client = GObj::ServerToClient(troop.GetCenter()) * 4.0f;
  packet.Pos[0] = static_cast<uint16_t>(Wire16(client.x));
  packet.Pos[1] = static_cast<uint16_t>(Wire16(client.y));
  packet.Pos[2] = static_cast<uint16_t>(Wire16(client.z));
  packet.StateBits = StateBits(troop);
  return packet;
}

// The marks of the frozen, slowed and poisoned units (each once, in the order the units show
// them), then the spells acting on the first unit; -1 for the entries left.
CMagicOnTroopPacket MagicPacket(const GTroop& troop, bool& empty) {
  CMagicOnTroopPacket packet = EmptyRecord<CMagicOnTroopPacket>();
  packet.hdr.ObjID = troop.m_ObjID;
  packet.hdr.Command = SRV_CMD_MAGIC_ON_TROOP;
  std::vector<int16_t> entries;
  bool frozen = false;
  bool slowed = false;
  bool poisoned = false;
  const std::vector<GTroop::UnitEntry>& units = troop.GetUnits();
  for (size_t i = 0; i < units.size() && !(frozen && slowed && poisoned); ++i) {
    const GUnit& unit = *units[i].Unit;
    if (!frozen && unit.FreezingTimeout > 0.0f) entries.push_back(kMarkFrozen);
    if (!slowed && unit.SlowingTimeout > 0.0f) entries.push_back(kMarkSlowed);
    if (!poisoned && unit.PoisoningTimeout > 0.0f) entries.push_back(kMarkPoisoned);
    frozen = frozen || unit.FreezingTimeout > 0.0f;
    slowed = slowed || unit.SlowingTimeout > 0.0f;
    poisoned = poisoned || unit.PoisoningTimeout > 0.0f;
  }
  if (!units.empty()) {
    const Repository& applied = units.front().Unit->AppliedMagic;
    for (int32_t i = 0; i < applied.GetSize() && entries.size() < kMagicEntries; ++i) {
      const RepositoryItem item = applied.GetItem(i);
      if (item.Amount > 0) entries.push_back(static_cast<int16_t>(item.ModelNum));
    }
  }
  for (int i = 0; i < kMagicEntries; ++i) {
    const auto n = static_cast<size_t>(i);
    packet.Spells[i] = n < entries.size() ? entries[n] : kNoEntry;
  }
  empty = entries.empty();
  return packet;
}

template <class Record>
bool SameRecord(const Record& a, const Record& b) {
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// A change of mana alone is no news for the panel.
bool SamePanel(const CTroopInfoPacket& last, const CTroopInfoPacket& next) {
  CTroopInfoPacket withOldMana = next;
  withOldMana.Mana = last.Mana;
  withOldMana.MaxMana = last.MaxMana;
  return SameRecord(last, withOldMana);
}

template <class Record>
void SendChanged(const Record& next, Record& last, bool (*same)(const Record&, const Record&)) {
  if (same(last, next)) return;
  last = next;
  Broadcast(last.hdr);
}

void SendTroopDestroy(int32_t troopId) {
  CSimplePacket packet = EmptyRecord<CSimplePacket>();
  packet.hdr.ObjID = troopId;
  packet.hdr.Command = SRV_CMD_TROOPDESTROY;
  Broadcast(packet.hdr);
}

CRepositoryPacket RepositoryPacket(int32_t troopId, uint8_t kind) {
  CRepositoryPacket packet = EmptyRecord<CRepositoryPacket>();
  packet.hdr.ObjID = troopId;
  packet.hdr.Command = SRV_CMD_REPOSITORY;
  packet.Page = kind;
  return packet;
}

void SendGoods(GTroop& troop) {
  CRepositoryPacket packet = RepositoryPacket(troop.m_ObjID, kRepositoryGoods);
  troop.m_Repository.FillPacket(std::span<uint8_t>(reinterpret_cast<uint8_t*>(&packet), sizeof(packet)));
  Broadcast(packet.hdr);
}

// The equipped artifacts follow the units among the troop's children.
void SendArtifacts(GTroop& troop) {
  CRepositoryPacket packet = RepositoryPacket(troop.m_ObjID, kRepositoryArtifacts);
  for (int i = 0; i < Repository::PACKET_ITEMS; ++i) {
    const GObj* artifact = troop.GetChild(troop.GetAmount() + i);
    packet.Models[i] = artifact ? static_cast<int16_t>(artifact->m_ModelNum) : kNoEntry;
    packet.Amounts[i] = artifact ? 1 : 0;
  }
  Broadcast(packet.hdr);
}

}  // namespace

void GTroop::SendState() {
  if ((m_Flags & GOBJ_VISIBLE) && (m_Flags & GOBJ_DELETED)) {
    SendTroopDestroy(m_ObjID);
  } else if (m_Flags & GOBJ_VISIBLE) {
    if (!m_Units.empty()) {
      SendChanged(LifePacket(*this), m_LastLifePacket, SameRecord<CTroopLifePacket>);
      SendChanged(InfoPacket(*this), m_LastInfoPacket, SamePanel);
    }
    SendChanged(PositionPacket(*this), m_LastPositionPacket, SameRecord<CTroopPositionPacket>);
  }
  if (m_Repository.IsChanged()) SendGoods(*this);
  if (ArtifactListChanged) {
    SendArtifacts(*this);
    ArtifactListChanged = false;
  }
  bool empty = true;
  const CMagicOnTroopPacket magic = MagicPacket(*this, empty);
  // Marks are sent when they change; an empty list once, to clear the last ones.
  if (empty && !m_MagicOnTroopSent) return;
  m_MagicOnTroopSent = !empty;
  if (!empty && SameRecord(m_LastMagicPacket, magic)) return;
  m_LastMagicPacket = magic;
  Broadcast(magic.hdr);
}
