// The player's commands: cinematics, perks, the spell book and the quick bar, statistics and
// the screens the client opens here, the army orders in GPlayerArmyCommands.cpp. Every check
// runs before the first change; a refused command is ignored or answered with a box or a sound.

#include <algorithm>
#include <utility>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/ScriptArgs.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/player/GPlayer.h"
#include "Server/units/GArmy.h"
#include "core/Log.h"

namespace {

// The avatar keeps this many client units above the ground.
constexpr float kAvatarClearance = 5.0f;

// The client's event sounds.
constexpr uint8_t kSoundUpgradePlayer = 4;
constexpr uint8_t kSoundBuyPerk = 5;

bool InRange(int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

int32_t ScreenEvent(uint8_t command) {
  switch (command) {
    case CNT_CMD_OPENED_CHARSKILLS_SCREEN: return GE_OPEN_CHARSKILLS_SCREEN;
    case CNT_CMD_OPENED_SPELLBOOK_SCREEN: return GE_OPEN_SPELLBOOK_SCREEN;
    case CNT_CMD_OPENED_TOWN_SCREEN: return GE_OPEN_TOWN_SCREEN;
    case CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN: return GE_OPEN_TROOP_INVENTORY_SCREEN;
    default: return GE_OPEN_FINAL_SCREEN;
  }
}

}  // namespace

void GPlayer::HandleClientCommand(const CClientPacket& packet) {
  // A player of nobody (a dead one) owns nothing: every troop of nobody would pass its owner
  // tests. Its client still looks on.
  if (m_Belong == kNoPlayer && packet.hdr.Command != CNT_CMD_CAMERAUPDATE) return;
  switch (packet.hdr.Command) {
    case CNT_CMD_END_CINEMATIC:
      NotifySubscribers(GE_END_CINEMATIC, 0.0f, GAIParam(packet.hdr.ObjID), GAIParam());
      return;
    case CNT_CMD_SKIP_CINEMATIC:
      NotifySubscribers(GE_SKIP_CINEMATIC, 0.0f, GAIParam(packet.hdr.ObjID), GAIParam());
      return;
    case CNT_CMD_GOT_PERK: BuyPerk(packet.Param1); return;
    case CNT_CMD_CHANGESCHOOL:
      m_SpellBookOpen = true;
      if (packet.Param1 != -1) m_School = packet.Param1;
      return;
    case CNT_CMD_OVERROLLUNIT: MarkSpellTargets(packet.Param1, packet.Param2, packet.Param3); return;
    case CNT_CMD_CAST_TO_DIR:
    case CNT_CMD_CAST_TO_ID:
    case CNT_CMD_CAST_TO_AREA: Cast(packet); return;
    case CNT_CMD_LEARNSPELL: LearnSpell(packet.Param1); return;
    case CNT_CMD_BUYTROOP: BuyTroop(packet.Param1, packet.Param2); return;
    case CNT_CMD_TROOP_BUYUNIT: BuyUnit(packet.Param1); return;
    case CNT_CMD_TROOP_UPGRADE: UpgradeTroop(packet.Param1); return;
    case CNT_CMD_TOWNQUEST_SUBSCRIBE: SubscribeTownQuest(packet.Param1, packet.Param2, packet.Param3); return;
    case CNT_CMD_TROOP_OUTTOWN:
    case CNT_CMD_TROOP_SELECTSPELL: HandleTroopCommand(packet); return;
    case CNT_CMD_INV_ACTIVATE:
    case CNT_CMD_INV_DEACTIVATE:
    case CNT_CMD_INV_DROP:
    case CNT_CMD_INV_DROPHAND:
    case CNT_CMD_TROOP_DISBAND: HandleInventoryCommand(packet); return;
    case CNT_CMD_QUICKSET: SetQuickSlot(packet.Param1, packet.Param2); return;
    case CNT_CMD_QUICKCHANGE: SwapQuickSlots(packet.Param1, packet.Param2); return;
    case CNT_CMD_QUICKDELETE: DeleteQuickSlot(packet.Param1); return;
    case CNT_CMD_SPELLBOOK_OUT: m_SpellBookOpen = false; return;
    case CNT_CMD_CAMERAUPDATE: FollowCamera(packet); return;
    case CNT_CMD_BUYSTATS: BuyStatistic(packet.Param1); return;
    case CNT_CMD_OPENED_CHARSKILLS_SCREEN:
    case CNT_CMD_OPENED_SPELLBOOK_SCREEN:
    case CNT_CMD_OPENED_TROOP_INVENTORY_SCREEN:
    case CNT_CMD_OPENED_FINAL_SCREEN: NotifySubscribers(ScreenEvent(packet.hdr.Command)); return;
    case CNT_CMD_OPENED_TOWN_SCREEN:
      NotifySubscribers(GE_OPEN_TOWN_SCREEN, 0.0f, GAIParam(packet.Param2), GAIParam());
      return;
    case CNT_CMD_SELECTUNIT:
    case CNT_CMD_ADDSELECTUNIT:
    case CNT_CMD_DESELECT_ONEUNIT: SelectTroop(packet.hdr.Command, packet.Param1); return;
    case CNT_CMD_DESELECTUNIT:
      if (GArmy* army = CurrentArmy()) army->Deselect();
      return;
    case CNT_CMD_IF_HOLDPOSITION:
    case CNT_CMD_IF_STOP:
    case CNT_CMD_ATTACKUNIT:
    case CNT_CMD_FORCEATTACKUNIT:
    case CNT_CMD_MOVETO:
    case CNT_CMD_ATTACKMOVE:
    case CNT_CMD_MERGETROOPS: OrderArmy(packet); return;
    case CNT_CMD_SERVERDEBUGKEY: ArmyDebugKey(packet.Param1); return;
    default: return;
  }
}

const GModelEntry* GPlayer::ModelEntry(int32_t modelNum) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container || modelNum < 0 || modelNum >= container->m_Models.GetModelCount()) return nullptr;
  return &container->m_Models.GetModel(static_cast<uint32_t>(modelNum));
}

void GPlayer::BuyPerk(int32_t perkId) {
  const GObjContainer* container = GObjContainer::Instance();
  const GPerk* perk = container ? container->m_Perks.FindByID(perkId) : nullptr;
  if (perk && AddPerk(*perk, true)) SendSound(SRV_CMD_EVENT_SOUND, kSoundBuyPerk);
}

// Only a spell of the book goes on the bar, and the bar grows to QuickSpell_Size at most; a
// new or changed slot starts empty.
void GPlayer::SetQuickSlot(int32_t spell, int32_t slot) {
  if (slot < 0 || std::find(Spells.begin(), Spells.end(), spell) == Spells.end()) return;
  int32_t manaCost = 0;
  int32_t power = 0;
  const GObjContainer* container = GObjContainer::Instance();
  const bool known = container && spell >= 0 && spell < container->m_Models.GetModelCount();
  const GModelProperties* record = known ? container->m_Models.GetModel(static_cast<uint32_t>(spell)).Properties : nullptr;
  if (!record || !record->GetSpellStatistics(manaCost, power)) return;
  const std::size_t length = QuickBarLength();
  const auto at = static_cast<std::size_t>(slot);
  if (at >= length) {
    if (static_cast<int64_t>(length) >= QuickSpell_Size) return;
    CutQuickBar(length);
    MagicList.push_back(spell);
    m_QuickCharges.push_back(0.0f);
    m_QuickMaxCharges.push_back(static_cast<float>(manaCost));
    return;
  }
  if (MagicList[at] == spell) return;
  MagicList[at] = spell;
  m_QuickCharges[at] = 0.0f;
  m_QuickMaxCharges[at] = static_cast<float>(manaCost);
}

// The avatar goes half way to the client's camera each report, never below the ground.
void GPlayer::FollowCamera(const CClientPacket& packet) {
  const CVector point(packet.Point[0], packet.Point[1], packet.Point[2]);
  const CVector look(packet.Vector[0], packet.Vector[1], packet.Vector[2]);
  if (!script_args::IsFinite(point) || !script_args::IsFinite(look)) {
    VOK_LOGF(LOG_INFO, "Warning: GPlayer Name=%s: a camera report that is not finite is refused", m_Name.c_str());
    return;
  }
  UnlinkFromGrid();
  CVector mid = (ClientToServer(point) + m_Pos) * 0.5f;
  m_Velocity = (mid - m_Pos).length();
  if (ServerEngineServices* engine = GetServerEngineServices()) {
    const CVector client = ServerToClient(mid);
    const float lowest = engine->GetGroundHeight(client.x, client.y) + kAvatarClearance;
    if (mid.z * 10.0f < lowest) mid.z = lowest * 0.1f;
  }
  m_Pos = mid;
  m_Dir = (look * 0.1f).normalized();
  LinkToGrid();
  // The avatar appears anew to a client that starts showing it.
  if (tpv == 0 && packet.Param2 != 0) m_Flags |= GOBJ_CREATE_PENDING;
  tpv = packet.Param2;
}

// The bar's three lists stay the same length: a slot swaps or leaves with its charge and maximum.
void GPlayer::SwapQuickSlots(int32_t first, int32_t second) {
  if (!InRange(first, QuickBarLength()) || !InRange(second, QuickBarLength())) return;
  const auto a = static_cast<std::size_t>(first);
  const auto b = static_cast<std::size_t>(second);
  std::swap(MagicList[a], MagicList[b]);
  std::swap(m_QuickCharges[a], m_QuickCharges[b]);
  std::swap(m_QuickMaxCharges[a], m_QuickMaxCharges[b]);
}

void GPlayer::DeleteQuickSlot(int32_t slot) {
  if (!InRange(slot, QuickBarLength())) return;
  const auto at = static_cast<std::ptrdiff_t>(slot);
  MagicList.erase(MagicList.begin() + at);
  m_QuickCharges.erase(m_QuickCharges.begin() + at);
  m_QuickMaxCharges.erase(m_QuickMaxCharges.begin() + at);
}

std::size_t GPlayer::QuickBarLength() const {
  return std::min({MagicList.size(), m_QuickCharges.size(), m_QuickMaxCharges.size()});
}

// A statistic's "script" modifiers call their function with this player; the others wait for
// the player's next modifier pass.
void GPlayer::BuyStatistic(int32_t index) {
  const std::vector<GStatSkill>& stats = Rules().PlayerStats;
  if (!InRange(index, stats.size()) || !InRange(index, m_StatCosts.size())) return;
  const int32_t cost = m_StatCosts[static_cast<std::size_t>(index)];
  if (static_cast<float>(cost) > Cur_Exp) {
    if (const GObjContainer* container = GObjContainer::Instance()) container->MessageBox(0, kTextNoExperience, this);
    return;
  }
  if (cost < 0) return;
  for (const GModifier& modifier : stats[static_cast<std::size_t>(index)].Modifiers) {
    if (modifier.PropertyName == "script") {
      const CStr function = modifier.Value.ToString();
      if (!function.empty()) CallPlayerScript(function);
    } else {
      PushModifier(modifier);
    }
  }
  Cur_Exp -= static_cast<float>(cost);
  SendSound(SRV_CMD_EVENT_SOUND, kSoundUpgradePlayer);
}
