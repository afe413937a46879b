// What the player tells its client: the info, resource and charge packets when their bytes
// change, the spell school while the spell book is open, perks, statistic prices, music and
// warnings; and its avatar to the other clients.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"

namespace {

constexpr std::size_t kQuickSlots = 8;
constexpr std::size_t kCommonSlots = 3;
constexpr std::size_t kSchoolSpells = 15;
// What the avatar's record says of itself: the player's net class and a fixed owner word.
constexpr uint8_t kAvatarNetClass = CLASS_GPLAYER;
constexpr int16_t kAvatarOwnerWord = 1000;

// The low 16 bits, as the wire keeps them.
int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }

// Whole percent of a charge; a spell without a maximum is at 0.
uint8_t Percent(float charge, float maximum) {
  if (!(maximum > 0.0f)) return 0;
  return static_cast<uint8_t>(std::clamp(GPlayer::Truncated(charge * 100.0f / maximum), 0, 255));
}

template <class Packet>
bool SameBytes(const Packet& a, const Packet& b) {
  return std::memcmp(&a, &b, sizeof(Packet)) == 0;
}

}  // namespace

void GPlayer::Send(const SimpleNetPacket& packet) const {
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(m_PeerId, &packet, -1);
}

void GPlayer::SendState() {
  if (m_RebuildPending) RebuildPerks();
  const CPlayerInfoPacket info = BuildInfoPacket();
  if (!SameBytes(info, m_LastInfo)) {
    Send(info.hdr);
    m_LastInfo = info;
  }
  const CPlayerResourcePacket resource = BuildResourcePacket();
  if (!SameBytes(resource, m_LastResource)) {
    Send(resource.hdr);
    m_LastResource = resource;
  }
  const CPlayerChargePacket charge = BuildChargePacket();
  if (m_ForceChargeSend || !SameBytes(charge, m_LastCharge)) {
    Send(charge.hdr);
    m_LastCharge = charge;
  }
  m_ForceChargeSend = false;
  SendAvatar();
  if (m_SpellBookOpen) {
    const CMagicInfoPacket school = BuildSpellSchoolPacket();
    Send(school.hdr);
  }
}

void GPlayer::ResendState() {
  m_LastInfo = NewPacket<CPlayerInfoPacket>(-1, 0);
  m_LastResource = NewPacket<CPlayerResourcePacket>(-1, 0);
  m_LastCharge = NewPacket<CPlayerChargePacket>(-1, 0);
}

// Perks whose modifiers a loaded game lost are applied again, and the scripts price the
// statistics.
void GPlayer::RebuildPerks() {
  RunStatScripts();
  std::vector<GPerk> owned;
  owned.swap(m_Perks);
  for (const GPerk& perk : owned) AddPerk(perk, false);
  m_RebuildPending = false;
}

CPlayerInfoPacket GPlayer::BuildInfoPacket() const {
  auto packet = NewPacket<CPlayerInfoPacket>(m_ObjID, SRV_CMD_PLAYERINFO);
  for (std::size_t i = 0; i < kQuickSlots; ++i) {
    const bool used = i < MagicList.size() && static_cast<int64_t>(i) < QuickSpell_Size;
    packet.QuickSpells[i] = used ? Low16(MagicList[i]) : -1;
  }
  packet.PlayerNum = Low16(m_Belong);
  packet.ModelNum = m_ModelNum;
  std::memcpy(&packet.Further, &FlySpeed, sizeof(float));
  packet.CombatSkill = Low16(Combat_Skill);
  packet.Lp = Low16(LP);
  packet.MaxMana = Low16(Truncated(MaxMana));
  packet.Mpr = mpr;
  packet.MagicSkill = Low16(Magic_Skill);
  packet.QuickSpellSize = Low16(QuickSpell_Size);
  for (int16_t& rank : packet.SchoolRank) rank = Low16(School_Rank);
  return packet;
}

CPlayerResourcePacket GPlayer::BuildResourcePacket() const {
  auto packet = NewPacket<CPlayerResourcePacket>(-1, SRV_CMD_PLAYERRESOURCE);
  packet.Mana = Low16(Truncated(Mana));
  packet.Gold = Low16(Gold);
  packet.ArmyTotal = Low16(GetUsedLP());
  packet.Experience = Low16(Truncated(Cur_Exp * 0.01f));
  packet.Score = Low16(Truncated(Cur_Score * 0.01f));
  packet.Further = ElapsedTime;
  packet.ManaFalling = mprMult < 0.0f ? 1 : 0;
  return packet;
}

CPlayerChargePacket GPlayer::BuildChargePacket() const {
  auto packet = NewPacket<CPlayerChargePacket>(-1, SRV_CMD_PLAYERCHARGE);
  for (std::size_t i = 0; i < kQuickSlots; ++i) {
    const bool used = i < MagicList.size() && static_cast<int64_t>(i) < QuickSpell_Size &&
                      i < m_QuickCharges.size() && i < m_QuickMaxCharges.size();
    packet.QuickCharge[i] = used ? Percent(m_QuickCharges[i], m_QuickMaxCharges[i]) : 0;
  }
  const std::size_t common = m_Props ? m_Props->CommonSpells.size() : 0;
  for (std::size_t i = 0; i < kCommonSlots; ++i) {
    const bool used = i < common && i < m_CommonCharges.size() && i < m_CommonMaxCharges.size();
    packet.CommonCharge[i] = used ? Percent(m_CommonCharges[i], m_CommonMaxCharges[i]) : 0;
  }
  return packet;
}

CMagicInfoPacket GPlayer::BuildSpellSchoolPacket() const {
  auto packet = NewPacket<CMagicInfoPacket>(m_Belong, SRV_CMD_MAGICINFO);
  packet.School = static_cast<uint8_t>(m_School);
  std::size_t listed = 0;
  for (int32_t spell : Spells) {
    if (listed == kSchoolSpells) break;
    if (SpellMagicSchool(spell) == m_School) packet.Spells[listed++] = Low16(spell);
  }
  return packet;
}

void GPlayer::SendPerkPacket(int32_t objId, int32_t perkId) const {
  auto packet = NewPacket<CPerkInfoPacket>(objId, SRV_CMD_GOT_PERK);
  packet.Perk = perkId;
  Send(packet.hdr);
}

void GPlayer::SetStatCost(int32_t index, int32_t cost) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_StatCosts.size()) return;
  m_StatCosts[static_cast<std::size_t>(index)] = cost;
  auto packet = NewPacket<CClientPacket>(m_ObjID, SRV_CMD_PLAYER_STATCOST);
  packet.Param1 = index;
  packet.Param2 = cost;
  Send(packet.hdr);
}

// The music and sound records are server records of no object.
void GPlayer::SendMusic(int32_t command) const {
  const auto packet = NewPacket<CServerPacket>(-1, static_cast<uint8_t>(command));
  Send(packet.hdr);
}

void GPlayer::SendUnderAttackSound() const { SendSound(SRV_CMD_PLAYER_SOUND, kSoundUnderAttack); }

void GPlayer::SendLogLine(const CStr& first, const char* second) const {
  auto packet = NewPacket<CTextPacket>(-1, SRV_CMD_LOG_STAT);
  std::strncpy(packet.Text1, first.c_str(), NET_TEXT_SIZE - 1);
  std::strncpy(packet.Text2, second, NET_TEXT_SIZE - 1);
  Send(packet.hdr);
}

void GPlayer::SendSound(uint8_t command, uint8_t number) const {
  auto packet = NewPacket<CServerPacket>(-1, command);
  packet.Action = number;
  Send(packet.hdr);
}

// The avatar goes to every client but the player's own, and to that one too while it shows
// the avatar. Every tick, changed or not: a peer that takes its slot later sees an idle mage
// too.
void GPlayer::SendAvatar() {
  const GObjContainer* container = GObjContainer::Instance();
  const bool hasModel = container && m_ModelNum >= 0 && m_ModelNum < container->m_Models.GetModelCount();
  const bool shown = hasModel && container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum)).ShowModel != 0;
  if ((m_Flags & GOBJ_VISIBLE) && shown && m_ObjID != -1) {
    auto packet = NewPacket<CServerPacket>(-1, 0);
    FillServerPacket(packet);
    packet.hdr.Command = SRV_CMD_UPDATEUNIT;
    packet.NetClass = kAvatarNetClass;
    packet.Belong = kAvatarOwnerWord;
    if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &packet.hdr, tpv ? -1 : m_PeerId);
    if (!tpv && prev_tpv) {
      packet.hdr.Command = SRV_CMD_DESTROYUNIT;
      Send(packet.hdr);
    }
  }
  prev_tpv = tpv;
}
