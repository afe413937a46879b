// The events a troop receives: its units' deaths, arrivals, attacks and missed slots, and the
// enemies it is told of. Attacks make it turn against the attacker and reach its army.
#include <algorithm>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "core/EngineCfg.h"

namespace {

constexpr int32_t kRetaliate = 3;
constexpr float kLabelRaise = 3.0f;
constexpr int32_t kFreeLabelColour = static_cast<int32_t>(0xFFFF0000);

GObj* FindObject(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

// The parent must be exactly a GArmy; an object of a derived class does not match. Null means that
// the troop has no such parent.
GArmy* GTroop::GetArmy() const {
  GObj* parent = FindObject(m_ParentID);
  return parent && parent->GetClass() == GArmy::GetClassRecord() ? static_cast<GArmy*>(parent) : nullptr;
}

int GTroop::OnEvent(const GAIEvent& event) {
  // GObj sees each event first, but its result counts only for events the switch does not list;
  // the listed ones return 1.
  const int result = GObj::OnEvent(event);
  switch (event.EventID) {
    case GE_OBJECT_DIE: {
      // The killer's parent is stored, not the killer itself. If the killer can no longer be
      // found, the earlier value stays.
      if (const GObj* killer = FindObject(event.Param1.GetInt())) m_LastAttackerTroop = killer->m_ParentID;
      if (GObj* unit = FindObject(event.SenderID)) RemoveChild(unit);
      return 1;
    }
    case GE_OBJECT_DIE_SENSE:
      // Subscribers hear of this only when a single unit is left in the list; with two or more the
      // event stops here.
      if (m_Units.size() == 1) NotifySubscribers(GE_OBJECT_DIE_SENSE);
      return 1;
    case GE_FREE:
      NoteFreeUnit(event.SenderID);
      return 1;
    case GE_UNDER_ATTACK:
      // Without an id as its first parameter the event names no attacker, and neither subscribers
      // nor TurnAgainst are called.
      if (event.Param1.GetKind() != GAIPARAM_ID) return 1;
      NotifySubscribers(GE_UNDER_ATTACK, 0.0f, GAIParam(event.Param1.GetInt()), GAIParam());
      TurnAgainst(event.Param1);
      TurnAgainst(event.Param1);
      return 1;
    case GE_NOTICE_ENEMY:
      if (event.Param1.GetKind() == GAIPARAM_ID) TurnAgainst(event.Param1);
      return 1;
    case GE_TARGET_UNREACHED: {
      const CStr inner = GetState1Name();
      // A missed slot matters only while the troop walks a path, forward or back; in other states
      // the unit is left alone.
      if (inner == CStr("MoveAlongPath") || inner == CStr("ReturnAlongPath")) RedirectUnit(event.SenderID);
      return 1;
    }
    default: return result;
  }
}

void GTroop::NoteFreeUnit(int32_t unitId) {
  // A unit that reports itself free repeatedly is listed once.
  if (std::find(FreeUnitIDs.begin(), FreeUnitIDs.end(), unitId) == FreeUnitIDs.end()) FreeUnitIDs.push_back(unitId);
  if (GameServer::ConfigInt(&EngineCfg::m_TroopDebug) < 1) return;
  CStr text("FreeUnitID = ");
  for (int32_t id : FreeUnitIDs) text += CStr::format_(" %d", id);
  SendDebugText(m_Pos + CVector(0.0f, 0.0f, kLabelRaise), 10.0f, 21.0f, kFreeLabelColour, text.c_str());
}

void GTroop::TurnAgainst(const GAIParam& enemy) {
  GObj* object = FindObject(enemy.GetInt());
  auto* troop = object && object->GetClass() == GTroop::GetClassRecord() ? static_cast<GTroop*>(object) : nullptr;
  // Units and other objects are ignored, as are troops of the same owner and those without active
  // units.
  if (!troop || !troop->HasActiveUnits() || troop->m_Belong == m_Belong) return;
  const GAIParam id(troop->m_ObjID);
  // If the second-level state already has this troop as its parameter, or is an attack on anyone,
  // nothing is inserted. This keeps repeated reports from piling up commands.
  if (AIGetState2Param1(this) == id || GetState2Name() == CStr("Attack")) return;
  NotifySubscribers(GE_NOTICE_ENEMY, 0.0f, id, GAIParam());
  InsertCommand(kRetaliate, id, GAIParam(), GAIParam());
}
