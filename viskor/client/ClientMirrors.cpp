/*
 * Writes incoming server packets into the client's tables and the three process-wide records, then
 * tells the in-game windows which part to redraw. Packet fields are widened, unpacked or scaled on
 * the way, so readers see plain numbers. Position, life and info packets create a troop's record
 * when it is new, so they may come in any order, while repository and magic packets need an
 * existing troop. A troop's label depends on its owner and on m_LocalBelong, which the player info
 * packet sets. Tables are written before the windows are called, so a window that reads back finds
 * the new state.
 */
#include "viskor/client/ClientMirrors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "viskor/client/ClientGameData.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/InGameWindows.h"

// These three live outside the class, so a second ClientMirrors would share them; Clear() resets
// them together with the tables.
ClientPlayerState g_playerState;
std::array<int32_t, 4> g_statCosts = {};
std::vector<GPerk> g_ownedPerks;

namespace {

// Both bits come from the StateBits of troop info and troop position packets alike, so the later
// packet of either kind decides. A value of 0x81 sets both flags.
constexpr uint8_t kSelectedBit = 0x01;
constexpr uint8_t kStateFlagBit = 0x80;
// Marks an empty slot in the quick-spell and sell lists; it equals the -1 that TroopState's item
// and spell arrays start with.
constexpr int16_t kNoEntry = -1;
// The quick-spell labels stand in a column at the screen's left edge, slot 0 lowest.
constexpr float kLabelX = 4.0f;
constexpr float kLabelBottomY = 570.0f;
constexpr float kLabelStep = 52.0f;
// Slot 0 is captioned F5 and slot 7, the last, F12.
constexpr int kFirstQuickSpellKey = 5;

// Copies a packed record's eight slots one value at a time: the array itself may lie unaligned.
template <class Packet, std::size_t N>
void CopySlots(std::array<int16_t, N>& to, const Packet& packet, std::size_t offset) {
  // N comes from the target array, so the packet must hold at least N values at that offset; for
  // troop slots that is 8 values, 16 bytes.
  std::memcpy(to.data(), reinterpret_cast<const unsigned char*>(&packet) + offset, sizeof(int16_t) * N);
}

}  // namespace

// Overwrites only what the info packet carries. Position, unit count, life and experience belong
// to other packets and keep their last values.
void TroopState::SetFromTroopInfo(const CTroopInfoPacket& packet) {
  modelNum = packet.ModelNum;
  belong = packet.Belong;
  upgradeLevel = packet.Level;
  maxUnits = packet.FullAmount;
  maxLife = packet.MaxHp;
  nextUpgradeExperience = packet.NextExperience * 100;
  selected = (packet.StateBits & kSelectedBit) != 0;
  stateFlag = (packet.StateBits & kStateFlagBit) != 0;
  fov = static_cast<float>(packet.Fov);
  upgradePrice = packet.UpgradePrice;
  unitPrice = packet.UnitPrice;
  // The casts read the 16 bits as unsigned, so 0xFFFF becomes 65535 and not -1. The two prices
  // above are copied without such a cast, as -1 is their starting value.
  attack = static_cast<uint16_t>(packet.Attack);
  armor = static_cast<uint16_t>(packet.Armor);
  // Three raw values of 50, 100 and 6 become 12.5, 25 and 1.5.
  resist = QuarterUnits(static_cast<uint16_t>(packet.Resist[0]), static_cast<uint16_t>(packet.Resist[1]),
                        static_cast<uint16_t>(packet.Resist[2]));
  meanDamage = static_cast<uint16_t>(packet.MeanDamage);
  mana = static_cast<uint16_t>(packet.Mana);
  speed = static_cast<uint16_t>(packet.Speed);
  attackDelay = static_cast<uint16_t>(packet.AttackDelay);
  shotDist = static_cast<uint16_t>(packet.ShotDist);
  for (int i = 0; i < 3; ++i) rangeMagic[i] = packet.RangeMagic[i];
  curMagic = static_cast<uint16_t>(packet.CurMagic);
  strength = static_cast<uint16_t>(packet.Strength);
  lp = static_cast<uint16_t>(packet.Lp);
}

// Models and amounts are replaced together, because entry i of one array describes entry i of the
// other. The page not named by the packet stays as it was.
void TroopState::SetRepository(const CRepositoryPacket& packet) {
  const bool first = packet.Page == 0;
  CopySlots(first ? itemsPage0 : itemsPage1, packet, offsetof(CRepositoryPacket, Models));
  CopySlots(first ? amountsPage0 : amountsPage1, packet, offsetof(CRepositoryPacket, Amounts));
}

void TroopState::SetMagicOnTroop(const CMagicOnTroopPacket& packet) { CopySlots(spells, packet, offsetof(CMagicOnTroopPacket, Spells)); }

// Empties the data only: no window is told, m_data and m_windows stay set, and m_LocalBelong keeps
// its value.
void ClientMirrors::Clear() {
  g_playerState = ClientPlayerState();
  g_statCosts = {};
  g_ownedPerks.clear();
  m_troops.clear();
  m_troopLabels.clear();
  m_towns.clear();
  m_townPositions.clear();
  m_lairs.clear();
  m_lairIds.clear();
  m_chests.clear();
  m_questLog.clear();
  m_townQuests.clear();
  for (auto& label : m_quickSpells) label.reset();
  for (auto& label : m_chargeLabels) label.reset();
  m_belongColours.clear();
}

void ClientMirrors::ApplyPlayerCharge(const CPlayerChargePacket& packet) {
  for (int i = 0; i < kQuickSpellLabels; ++i) {
    // A charge for a slot without a label is dropped; a label made later starts at 0 and waits for
    // the next charge packet.
    if (m_quickSpells[i]) m_quickSpells[i]->charge = packet.QuickCharge[i];
  }
  for (int i = 0; i < kChargeLabels; ++i) {
    if (m_chargeLabels[i]) m_chargeLabels[i]->charge = packet.CommonCharge[i];
  }
  m_windows->UpdateQuickSlots();
}

void ClientMirrors::ApplyPlayerResource(const CPlayerResourcePacket& packet) {
  g_playerState.mana = packet.Mana;
  g_playerState.gold = packet.Gold;
  g_playerState.usedLifePoints = packet.ArmyTotal;
  // Experience and score travel in hundreds. Read as unsigned 16-bit, a raw 40000 gives 4000000
  // instead of a negative number.
  g_playerState.experience = static_cast<uint16_t>(packet.Experience) * 100;
  g_playerState.score = static_cast<uint16_t>(packet.Score) * 100;
  g_playerState.elapsedTime = packet.Further;
  g_playerState.manaDraining = packet.ManaFalling != 0 ? 1 : 0;
  m_windows->UpdatePlayerInfo();
}

void ClientMirrors::ApplyPlayerInfo(const CPlayerInfoPacket& packet) {
  g_playerState.playerObjId = packet.hdr.ObjID;
  // The packet's Further field holds the bits of a float here, so the bytes are copied; a plain
  // assignment would convert the integer's value instead. The resource packet uses its own Further
  // as the elapsed time.
  std::memcpy(&g_playerState.flySpeed, &packet.Further, sizeof(float));
  // The camera moves by it: a host's broken number stops the flight instead.
  if (!std::isfinite(g_playerState.flySpeed)) g_playerState.flySpeed = 0.0f;
  g_playerState.combatSkill = packet.CombatSkill;
  g_playerState.lifePoints = packet.Lp;
  g_playerState.maxMana = packet.MaxMana;
  g_playerState.mpr = packet.Mpr;
  g_playerState.magicSkill = packet.MagicSkill;
  g_playerState.quickSpellSlots = packet.QuickSpellSize;
  for (int i = 0; i < 3; ++i) g_playerState.schoolRanks[i] = packet.SchoolRank[i];
  // UpdateTroopLabel compares troop owners with this number. Labels are not re-examined here; each
  // follows at its troop's next info packet.
  m_LocalBelong = packet.PlayerNum;
  // The slots are brought up to date before UpdateQuickSlots below, so that the refresh covers new
  // and removed labels too.
  for (int slot = 0; slot < kQuickSpellLabels; ++slot) SetQuickSpell(slot, packet.QuickSpells[slot]);
  m_windows->UpdatePlayerInfo();
  m_windows->UpdateQuickSlots();
}

// A slot keeps its label, and the label its charge, while it shows the same spell. A number
// outside the model table leaves the slot empty, as the end of the list does.
void ClientMirrors::SetQuickSpell(int slot, int32_t modelNum) {
  std::optional<MagicLabelInfo>& label = m_quickSpells[slot];
  // This early return is what keeps the charge: rebuilding the label would set it back to 0 with
  // every player info packet.
  if (label && label->modelNum == modelNum) return;
  // The empty entry is tested first, so -1 is not looked up in the model table. From here on an
  // empty name means an empty slot.
  const CStr name = modelNum == kNoEntry ? CStr() : m_data->GetModelName(modelNum);
  if (name.empty()) {
    if (!label) return;
    label.reset();
    m_windows->SetQuickSpellLabel(slot, nullptr);
    return;
  }
  MagicLabelInfo info;
  info.index = slot;
  info.modelNum = modelNum;
  info.manaCost = m_data->GetManaCost(modelNum);
  info.state = 0;
  info.caption = CStrW(u"F") + CStrW(slot + kFirstQuickSpellKey);
  info.iconName = name;
  info.x = kLabelX;
  // Higher slots stand higher on the screen: slot 0 is at 570, slot 1 at 518 and slot 7 at 206.
  info.y = kLabelBottomY - kLabelStep * static_cast<float>(slot);
  info.tooltip = m_data->GetModelDisplayNameByNum(modelNum);
  label = std::move(info);
  // The window gets the address of the stored label, since the local one has been moved from. That
  // address points to no label once the slot is reset.
  m_windows->SetQuickSpellLabel(slot, &*label);
}

void ClientMirrors::ApplyStatCost(const CClientPacket& packet) {
  // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is beyond
  // the four costs.
  const auto index = static_cast<uint32_t>(packet.Param1);
  if (index >= g_statCosts.size()) return;
  g_statCosts[index] = packet.Param2;
}

// Adds a perk at most once, as a copy of the game data's record. A repeated, unknown or too large
// id changes nothing and refreshes no window.
void ClientMirrors::ApplyPerk(const CPerkInfoPacket& packet) {
  const int32_t id = packet.Perk;
  if (id >= kMaxPerkId) return;
  const bool owned = std::any_of(g_ownedPerks.begin(), g_ownedPerks.end(), [id](const GPerk& p) { return p.ID == id; });
  if (owned) return;
  const GPerk* perk = m_data->FindPerk(id);
  if (!perk) return;
  g_ownedPerks.push_back(*perk);
  m_windows->RefreshPlayerWnd();
}

// try_emplace builds a TroopState with its id only when the key is new; a known troop keeps its
// values. The reference stays valid while other troops come and go, as map nodes do not move.
TroopState& ClientMirrors::Troop(int32_t troopId) { return m_troops.try_emplace(troopId, troopId).first->second; }

void ClientMirrors::ApplyTroopPosition(const CTroopPositionPacket& packet) {
  TroopState& troop = Troop(packet.hdr.ObjID);
  // Raw coordinates 1000, 2002 and 8 become 250, 500.5 and 2.
  troop.position = QuarterUnits(packet.Pos[0], packet.Pos[1], packet.Pos[2]);
  troop.selected = (packet.StateBits & kSelectedBit) != 0;
  troop.stateFlag = (packet.StateBits & kStateFlagBit) != 0;
}

void ClientMirrors::ApplyTroopLife(const CTroopLifePacket& packet) {
  TroopState& troop = Troop(packet.hdr.ObjID);
  troop.unitCount = packet.Units;
  troop.lifeValue = packet.TotalHp;
  troop.experience = packet.Experience * 100;
  troop.unitHealth = static_cast<int32_t>(packet.HealthCodes);
  // The signed 8-bit cast turns the byte 255 into -1, the mark for an unlimited first unit; 0 to
  // 100 pass unchanged.
  troop.firstUnitPercent = static_cast<int8_t>(packet.TtlPercent);
}

void ClientMirrors::ApplyTroopInfo(const CTroopInfoPacket& packet) {
  TroopState& troop = Troop(packet.hdr.ObjID);
  // The record must be filled first, because the label decision reads its new owner.
  troop.SetFromTroopInfo(packet);
  UpdateTroopLabel(troop, packet.ModelNum);
}

// Handles three cases: a troop of another owner loses its label, an own troop without one gains
// it, and an own troop with one changes icon when its model differs. The window is called only
// when something changed, so repeated info packets are cheap.
void ClientMirrors::UpdateTroopLabel(const TroopState& troop, int32_t packetModel) {
  const auto label = m_troopLabels.find(troop.troopId);
  if (troop.belong != m_LocalBelong) {
    if (label == m_troopLabels.end()) return;
    m_troopLabels.erase(label);
    m_windows->RemoveTroopLabel(troop.troopId);
    return;
  }
  if (label == m_troopLabels.end()) {
    // A dead player only watches: his troops get no labels again.
    if (m_DeadPlayerLock) return;
    m_troopLabels[troop.troopId].modelNum = packetModel;
    m_windows->AddTroopLabel(troop);
    return;
  }
  if (label->second.modelNum != packetModel) {
    m_windows->SetTroopLabelIcon(troop.troopId, m_data->GetModelName(packetModel));
    m_windows->CloseTroopInventory(troop.troopId);
  }
  label->second.modelNum = packetModel;
}

void ClientMirrors::RemoveTroopLabels() {
  while (!m_troopLabels.empty()) {
    // The id is copied before the erase destroys its entry. Taking the first entry afresh each
    // time leaves no iterator held across the window call.
    const int32_t troopId = m_troopLabels.begin()->first;
    m_troopLabels.erase(m_troopLabels.begin());
    m_windows->RemoveTroopLabel(troopId);
  }
}

void ClientMirrors::ApplyTroopDestroy(int32_t troopId) {
  m_troops.erase(troopId);
  if (m_troopLabels.erase(troopId) > 0) m_windows->RemoveTroopLabel(troopId);
}

void ClientMirrors::ApplyRepository(const CRepositoryPacket& packet) {
  // Unlike Troop(), find adds nothing, so a late packet cannot bring back a destroyed troop. The
  // unary plus makes a temporary copy, since find takes a reference and a packed field may be
  // unaligned.
  const auto troop = m_troops.find(+packet.hdr.ObjID);
  if (troop != m_troops.end()) troop->second.SetRepository(packet);
}

void ClientMirrors::ApplyMagicOnTroop(const CMagicOnTroopPacket& packet) {
  const auto troop = m_troops.find(+packet.hdr.ObjID);
  if (troop != m_troops.end()) troop->second.SetMagicOnTroop(packet);
}

void ClientMirrors::ApplyTownInfo(const CTownInfoPacket& packet) {
  TownInfo info;
  info.level = packet.Level;
  for (int i = 0; i < 8; ++i) info.resources[i] = static_cast<uint16_t>(packet.Resources[i]);
  for (int i = 0; i < 2; ++i) info.values[i] = static_cast<uint16_t>(packet.Values[i]);
  info.belong = packet.Belong;
  info.modelNum = packet.ModelNum;
  TownInfo& stored = m_towns[+packet.hdr.ObjID];
  // The sell list comes in packets of its own, so it is moved into the new record before that
  // replaces the stored one; otherwise each town info would empty it.
  info.sellList = std::move(stored.sellList);
  stored = std::move(info);
}

void ClientMirrors::ApplySellList(const CRepositoryPacket& packet) {
  TownInfo& town = m_towns[+packet.hdr.ObjID];
  // Page 0 starts a new list and other pages append to it, so page 0 must come first. Page 0 with
  // 8 models and page 1 with 3 give 11 entries; empty slots are skipped.
  if (packet.Page == 0) town.sellList.clear();
  for (int i = 0; i < TroopState::kSlots; ++i) {
    const int16_t model = packet.Models[i];
    if (model != kNoEntry) town.sellList.push_back(model);
  }
  m_windows->RefreshTownUnits(packet.hdr.ObjID);
}

void ClientMirrors::ApplyTownQuest(const CTownQuestInfoPacket& packet, const QuestEntry& entry) {
  if (packet.Flag != 0) {
    m_townQuests.push_back(entry);
    // Flashes the talk label only when it is shown, belongs to this very town and the quest is a
    // main one.
    const bool flash = m_windows->GetCommandLabelTownId(COMMAND_LABEL_TALK_WITH_TOWN) == entry.townId &&
                       entry.mainquest != 0 && m_windows->IsCommandLabelShown(COMMAND_LABEL_TALK_WITH_TOWN);
    if (flash) m_windows->SetCommandLabelFlashing(COMMAND_LABEL_TALK_WITH_TOWN, true);
  } else {
    // Town, dialog string and quest must all agree, and only the first match goes; without a match
    // the list stays as it is.
    const auto match = std::find_if(m_townQuests.begin(), m_townQuests.end(), [&packet](const QuestEntry& quest) {
      return quest.townId == packet.hdr.ObjID && quest.dialogStringId == packet.QuestID &&
             quest.questId == packet.TargetID;
    });
    if (match != m_townQuests.end()) m_townQuests.erase(match);
  }
  m_windows->RefreshTownQuests(packet.hdr.ObjID);
}

void ClientMirrors::ApplyLairInfo(const CLairInfoPacket& packet) {
  LairInfo info;
  const int16_t values[7] = {packet.CurFighters,    packet.MaxFighters,   packet.CurGuards, packet.MaxGuards,
                             packet.CurPopulation, packet.MaxPopulation, packet.Time};
  for (int i = 0; i < 7; ++i) info.values[i] = static_cast<uint16_t>(values[i]);
  info.modelNum = packet.ModelNum;
  info.troopModelNum = packet.TroopModelNum;
  const int32_t id = packet.hdr.ObjID;
  // insert_or_assign reports true only for a new key, so a repeated packet updates the lair
  // without listing its id twice. The id list keeps the order of first arrival.
  if (m_lairs.insert_or_assign(id, info).second) m_lairIds.push_back(id);
}

void ClientMirrors::ApplyChestInfo(const CChestInfoPacket& packet) {
  m_chests[+packet.hdr.ObjID] = ChestInfo{static_cast<uint16_t>(packet.State), packet.ModelNum};
}

void ClientMirrors::SetTownPosition(int32_t townId, const CVector& position) {
  for (TownPosition& town : m_townPositions) {
    if (town.townId != townId) continue;
    town.position = position;
    return;
  }
  m_townPositions.push_back({townId, position});
}
