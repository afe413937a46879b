// The troop's tick: its AI step, its modifiers, the gold its units found, its total hit points,
// its death once no unit lives, and its debug labels.
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitRecords.h"
#include "core/EngineCfg.h"

namespace {

constexpr int32_t kGold = 0;
constexpr float kLabelRaise = 3.0f;
constexpr float kLabelSize = 10.0f;
constexpr int32_t kLabelColour = static_cast<int32_t>(0xFF00FF00);
constexpr int32_t kPathColour = static_cast<int32_t>(0xFF0000FF);

// Negative ids must be turned away before the cast, since -1 would become 4294967295.
GObj* FindObject(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

void GTroop::Update(float dt, int32_t kind) {
  AIAction(dt, kind, this);
  ApplyModifiers();
  MoveStep(dt);
  AfterMove(dt);
  if (GameServer::ConfigInt(&EngineCfg::m_TroopDebug) >= 1) DrawDebugText();
  if (GameServer::ConfigInt(&EngineCfg::m_GlobalPathDebug) >= 1) DrawPath();
}

// The scan stops at the first unit not destroyed. When all are destroyed, the last one whose
// attacker can still be found names the killer: attackers from troops 5 and 7, then one that is
// gone, leave 7. A troop without units takes the death path too.
void GTroop::AfterMove(float dt) {
  bool living = false;
  for (const UnitEntry& entry : m_Units) {
    if ((entry.Unit->m_Flags & GOBJ_DESTROYED) == 0) {
      living = true;
      break;
    }
    if (const GObj* killer = FindObject(entry.Unit->LastAttackerID)) m_LastAttackerTroop = killer->m_ParentID;
  }
  if (living) {
    PassGoldToPlayer();
    m_TotalHp = 0.0f;
    for (const UnitEntry& entry : m_Units) m_TotalHp += entry.Unit->hp;
    return;
  }
  // A tick in which no time passes leaves a dead troop as it is.
  if (dt <= 0.0f) return;
  // The flag is tested before SetDeletedStatus below, so a troop already marked deleted does not
  // log its loss again.
  if ((m_Flags & GOBJ_DELETED) == 0) SendLogStat("loseT");
  // The artifacts come off while their carrier lives: a deleted carrier's chests vanish.
  UnequipAllArtifacts();
  SetDeletedStatus(m_LastAttackerTroop);
  m_Repository.DropToGround(m_Pos);
}

// Gold stays in the troop's goods while no player is found. Otherwise the entry is extracted whole
// and reaches the player as an additive modifier on "gold", not as a direct write.
void GTroop::PassGoldToPlayer() {
  const int32_t index = m_Repository.FindByResourceType(kGold);
  GObj* player = index == -1 ? nullptr : GetPlayer();
  if (!player) return;
  const RepositoryItem gold = m_Repository.ExtractItem(index);
  GAIParam amount;
  amount.SetFloat(static_cast<float>(gold.Amount));
  GModifier modifier;
  modifier.Set("gold", MO_ADD, amount);
  player->PushModifier(modifier);
  m_Repository.RemoveEmpty();
}

void GTroop::DrawDebugText() const {
  const CVector at = m_Pos + CVector(0.0f, 0.0f, kLabelRaise);
  const CStr state = CStr::format_("%d ", m_ObjID) + GetDebugText();
  const int32_t lines = SendDebugText(at, kLabelSize, 0.0f, kLabelColour, state.c_str());
  CStr waiting = CStr::format_("%.3f ", m_TimeOut);
  if (!FreeUnitIDs.empty()) {
    waiting += " FreeUnitID = ";
    for (int32_t id : FreeUnitIDs) waiting += CStr::format_("%d ", id);
  }
  // The second label is moved by the height of the first: 3 lines of size 10 give an offset of 30.
  SendDebugText(at, kLabelSize, static_cast<float>(lines) * kLabelSize, kLabelColour, waiting.c_str());
}

// Points are joined in pairs, so 4 points give 3 lines and a missing path gives none. The height
// stays 0, as a path point has only x and y.
void GTroop::DrawPath() const {
  const int32_t count = Path ? static_cast<int32_t>(Path->GetPointCount()) : 0;
  CVector from;
  for (int32_t i = 0; i < count; ++i) {
    CVector to(0.0f, 0.0f, 0.0f);
    Path->GetPoint(static_cast<uint32_t>(i), &to.x, &to.y);
    if (i > 0) SendDebugLine(from, to, kPathColour);
    from = to;
  }
}
