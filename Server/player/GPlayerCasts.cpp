// The player's casts: a flying spell at a point or at the ground under it, and a targeted
// spell on an object, from the quick bar (a fully charged slot, no mana), the common spells
// (likewise) or the spell book (its mana cost). Every check runs before the spell object is
// made and anything is paid; a flying cast that got that far shows its aim marker to everyone.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/ScriptArgs.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GPlayerModelProperties.h"
#include "Server/player/GSelectMagic.h"
#include "core/Log.h"

namespace {

// The client's player sounds.
constexpr uint8_t kSoundLowLeadership = 1;
constexpr uint8_t kSoundLowMana = 2;
constexpr int32_t kTextNoLeadership = 9905;
// The message box kind of the client's log.
constexpr int32_t kBoxLog = 3;
// The avatar's casting actions: a light spell and a heavy one.
constexpr int32_t kActionCastLight = 5;
constexpr int32_t kActionCastHeavy = 4;
// The aim marker: its size and how long it stays.
constexpr uint8_t kAimScale10 = 10;
constexpr int32_t kAimLifeMs = 1000;

// A client coordinate in the wire's units, kept within what the wire holds.
uint16_t WireCoordinate(float client) {
  return static_cast<uint16_t>(std::clamp(client * 4.0f, 0.0f, 65535.0f));
}

}  // namespace

// The charge of the first slot of the spell when that slot is full; none otherwise.
float* GPlayer::FullCharge(const std::vector<int32_t>& spells, std::vector<float>& charges,
                           const std::vector<float>& maxima, int32_t spell) {
  const std::size_t length = std::min({spells.size(), charges.size(), maxima.size()});
  const auto slot = static_cast<std::size_t>(std::find(spells.begin(), spells.end(), spell) - spells.begin());
  if (slot >= length) return nullptr;
  return charges[slot] * 100.0f / maxima[slot] >= 100.0f ? &charges[slot] : nullptr;
}

void GPlayer::Cast(const CClientPacket& packet) {
  const bool targeted = packet.hdr.Command == CNT_CMD_CAST_TO_ID;
  const int32_t spell = packet.Param1;
  const GModelEntry* entry = spell == -1 ? nullptr : ModelEntry(spell);
  const GMagicModelProperties* record = SpellRecord(spell);
  if (!entry || !record || entry->Class != CStr(targeted ? "GSelectMagic" : "GFlyMagic")) return;
  const CVector point(packet.Point[0], packet.Point[1], packet.Point[2]);
  if (!targeted && !script_args::IsFinite(point)) {
    VOK_LOGF(LOG_INFO, "Warning: GPlayer Name=%s: a cast at a point that is not finite is refused", m_Name.c_str());
    return;
  }
  float* charge = nullptr;
  float cost = 0.0f;
  switch (packet.Param3) {
    case 0: charge = FullCharge(MagicList, m_QuickCharges, m_QuickMaxCharges, spell); break;
    case 1: charge = FullCharge(ModelValues().CommonSpells, m_CommonCharges, m_CommonMaxCharges, spell); break;
    case 2: cost = static_cast<float>(record->ManaCost); break;
    default: return;
  }
  if (packet.Param3 == 2 ? std::find(Spells.begin(), Spells.end(), spell) == Spells.end() : !charge) return;
  const CVector start = CastStart();
  GObj* target = targeted ? magic::FindObject(packet.Param2) : nullptr;
  if (targeted && !CanCastOn(*entry, *record, start, target)) return;
  if (!targeted && record->SpawnedLP > 0 && static_cast<int64_t>(GetUsedLP()) + record->SpawnedLP > LP) {
    ShowBox(kTextNoLeadership, kBoxLog);
    SendSound(SRV_CMD_PLAYER_SOUND, kSoundLowLeadership);
    return;
  }
  if (Mana < cost) {
    SendLogLine(CStr(), "lowM");
    SendSound(SRV_CMD_PLAYER_SOUND, kSoundLowMana);
    return;
  }
  if (MakeSpell(packet, start, target)) PayForCast(charge, cost);
  if (!targeted) SendAimMarker(point);
}

// The avatar's hands: a step ahead along its horizontal facing, one and a half up.
CVector GPlayer::CastStart() const {
  CVector facing(m_Dir.x, m_Dir.y, 0.0f);
  CVector start = m_Pos;
  if (facing.x * facing.x + facing.y * facing.y > 0.00001f) start = start + facing.normalized();
  start.z += 1.5f;
  return start;
}

bool GPlayer::CanCastOn(const GModelEntry& entry, const GMagicModelProperties& record, const CVector& start,
                        GObj* target) {
  if (!target || !record.CanApplyTo(m_Belong, target->m_Belong, target->m_ModelNum)) return false;
  if (record.CanAffect(start, this, target)) return true;
  SendLogLine(entry.ModelName, "blockM");
  return false;
}

bool GPlayer::MakeSpell(const CClientPacket& packet, const CVector& start, GObj* target) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container) return false;
  const bool targeted = target != nullptr;
  const int32_t id = container->CreateNewObject(packet.Param1, targeted ? "SelectMagic" : "ShotMagic", start, 0.0f,
                                                m_ObjID, m_Belong);
  GObj* made = magic::FindObject(id);
  if (GSelectMagic* select = targeted ? RT_DYNCAST(made, GSelectMagic) : nullptr) {
    select->SelectTargets(start, std::vector<GObj*>{target});
    AddChild(select);
    return true;
  }
  GFlyMagic* fly = targeted ? nullptr : RT_DYNCAST(made, GFlyMagic);
  if (!fly) return false;
  CVector point(packet.Point[0], packet.Point[1], packet.Point[2]);
  ServerEngineServices* engine = GetServerEngineServices();
  if (packet.hdr.Command == CNT_CMD_CAST_TO_AREA && engine) point.z = engine->GetGroundHeight(point.x, point.y);
  fly->Launch(start, ClientToServer(point));
  AddChild(fly);
  return true;
}

void GPlayer::PayForCast(float* charge, float cost) {
  m_ActionID = MaxMana / 3.0f > cost ? kActionCastLight : kActionCastHeavy;
  ServerEngineServices* engine = GetServerEngineServices();
  SetTimeOut(engine ? engine->GetAnimationLength(m_EngineModelID, m_ActionID) : 0.0f);
  if (charge) {
    *charge = 0.0f;
  } else {
    Mana -= cost;
  }
}

void GPlayer::SendAimMarker(const CVector& point) const {
  GObjContainer* container = GObjContainer::Instance();
  SmartNetManager* net = SmartNetManager::g_NetManager;
  if (!container || !net) return;
  auto marker = NewPacket<CServerPacket>(container->NewObjID(), SRV_CMD_CREATEUNIT);
  marker.Pos[0] = WireCoordinate(point.x);
  marker.Pos[1] = WireCoordinate(point.y);
  marker.Pos[2] = WireCoordinate(point.z);
  marker.EngineModel = static_cast<uint16_t>(m_CrossEffect);
  marker.Scale10 = kAimScale10;
  marker.TimeMs = kAimLifeMs;
  net->Send(-1, &marker.hdr, -1);
}
