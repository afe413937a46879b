// What the lair hears: intruders of its zones, its troops' deaths, notices and homecomings,
// and the objects staying in the spell zone of a dead lair.
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/units/GTroop.h"

namespace {

// Added to the lair's z: a lair at height 3 casts from 13.
constexpr float kSpellHeight = 10.0f;

// Null for a negative id, so a failed lookup or creation that yields -1 can be passed straight in.
GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

// The relation of the first player towards the second; without a table only the same player
// is no enemy.
int32_t RelationOf(int32_t a, int32_t b) {
  if (const GRelationship* relations = GameServer::GetRelationship()) return relations->GetRelation(a, b);
  return a == b ? GRelationship::LEVEL_OWN : GRelationship::LEVEL_ENEMY;
}

// For these events Param1 must be an object id; OnEvent drops them otherwise. A death is not among
// them, because its killer may be unknown and OnTroopDied checks the kind itself.
bool NeedsObjectId(int32_t eventId) {
  return eventId == GE_OBJECT_ENTERS_LOCATION || eventId == GE_OBJECT_IN_LOCATION || eventId == GE_NOTICE_ENEMY ||
         eventId == GE_OBJECT_ENTERS_OBJECT;
}

}  // namespace

// The building hears each event first, and its result is returned, except for a noticed enemy,
// which returns 1.
int GLair::OnEvent(const GAIEvent& event) {
  const int result = GBuilding::OnEvent(event);
  if (NeedsObjectId(event.EventID) && event.Param1.GetKind() != GAIPARAM_ID) return result;
  switch (event.EventID) {
    case GE_OBJECT_ENTERS_LOCATION:
      if (GObj* intruder = FindObject(event.Param1.GetInt())) OnZoneEntered(*intruder, event.Param2.GetInt());
      break;
    case GE_OBJECT_IN_LOCATION:
      if (GObj* object = FindObject(event.Param1.GetInt())) OnZoneStay(*object, event.Param2.GetInt());
      break;
    case GE_OBJECT_DIE: OnTroopDied(event); break;
    case GE_NOTICE_ENEMY: OnEnemyNoticed(event); return 1;
    case GE_OBJECT_ENTERS_OBJECT:
      // Param1 names the object entered, so a troop entering some other object is ignored.
      if (event.Param1.GetInt() == m_ObjID) OnTroopEntered(event);
      break;
    default: break;
  }
  return result;
}

void GLair::OnZoneEntered(GObj& intruder, int32_t kind) {
  if (!dynamic_cast<GTroop*>(&intruder)) return;
  // The intruder's relation towards the lair decides, not the reverse. Neutral and better are let
  // through.
  if (RelationOf(intruder.m_Belong, m_Belong) >= GRelationship::LEVEL_NEUTRAL) return;
  if (kind == ZONE_DEFEND) {
    AddDefendTasks(intruder.m_ObjID);
  } else if (kind == ZONE_ATTACK) {
    // Each entry adds a new grab task, unlike the defend tasks, which are only topped up. The task
    // waits for HandOutTasks to find it a monster.
    GAITask task;
    task.TaskType = TT_GRAB;
    task.TaskStatus = TS_AWAIT;
    task.TTL = kTaskTTL;
    task.Param1 = GAIParam(intruder.m_ObjID);
    m_Tasks.AddTask(task);
  }
}

// Each event that passes the checks makes one new spell object from the first entry of MagicList,
// owned by the lair, and launches it at the object.
void GLair::OnZoneStay(GObj& object, int32_t kind) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || !CountsAsDead() || kind != ZONE_SPELL || MagicList.empty()) return;
  const CVector from = m_Pos + CVector(0.0f, 0.0f, kSpellHeight);
  const int32_t id = container->CreateNewObject(MagicList.front(), "Magic", from, GetAngle(), m_ObjID, m_Belong);
  GObj* spell = FindObject(id);
  PlayerServices* services = GetPlayerServices();
  if (spell && services) services->LaunchSpell(*spell, from, object);
}

void GLair::OnTroopDied(const GAIEvent& event) {
  GObj* sender = FindObject(event.SenderID);
  // The base version is called because the lair's own list is handled by DropTroopAt below, which
  // also needs the killer. IndexOf works on the id alone, so a troop whose object is already gone
  // is still dropped.
  if (sender) GBuilding::RemoveChild(sender);
  const int32_t index = IndexOf(event.SenderID);
  if (index == -1) return;
  GObj* killer = event.Param1.GetKind() == GAIPARAM_ID ? FindObject(event.Param1.GetInt()) : nullptr;
  DropTroopAt(index, killer);
}

void GLair::OnEnemyNoticed(const GAIEvent& event) {
  auto* enemy = dynamic_cast<GTroop*>(FindObject(event.Param1.GetInt()));
  const int32_t index = IndexOf(event.SenderID);
  auto* sender = dynamic_cast<GTroop*>(FindObject(event.SenderID));
  // Only home monsters and guards raise a defence. With 3 home monsters and 2 guards, indices 0 to
  // 4 count and a fighter at 5 does not.
  if (!enemy || !sender || index == -1 || index >= CurPopulation + CurGuards) return;
  // The test uses the point where the sender could intercept the enemy, not where the enemy stands
  // now, so one still outside the zone can count.
  if (!IsNearZone(enemy->GetInterceptPoint(sender->GetCenter(), sender->MaxVelocity), ZONE_DEFEND)) return;
  AddDefendTasks(enemy->m_ObjID);
}

void GLair::OnTroopEntered(const GAIEvent& event) {
  auto* troop = dynamic_cast<GTroop*>(FindObject(event.SenderID));
  if (!troop) return;
  // The goods move before the list is searched, so a troop without a place in it hands them over
  // too.
  m_Repository.TakeAll(troop->m_Repository);
  const int32_t index = IndexOf(troop->m_ObjID);
  if (index == -1) return;
  // The task is closed before the new command is given, and the troop's TaskID is cleared so that
  // it no longer points to a finished task.
  m_Tasks.SetStatusByExecutor(troop->m_ObjID, TS_ACCOMPLISHED);
  troop->TaskID = -1;
  if (RoleAt(index) == ROLE_HOME) {
    Command(*troop, kHideCommand, {});
  } else {
    GAIParam point;
    point.SetVector(GetDeployPos());
    Command(*troop, kWalkCommand, point);
  }
  // Comes last, because Revive shifts the role borders and RoleAt above must still see the old
  // ones.
  if (m_State == LS_DEAD) Revive();
}

// Changes counts only; m_Troops keeps its order, so moving the borders gives a listed troop its
// new role. From 0 home monsters, 0 guards and 2 fighters it becomes 1, 0 and 1, and index 0 is
// now a home monster.
void GLair::Revive() {
  // Only a fighter brings a lair back: a troop beyond the caps has no role to give up.
  if (CurFighters < 1) return;
  const int32_t fighters = CurFighters;
  --CurFighters;
  if (CurPopulation < MaxPopulation) {
    ++CurPopulation;
  } else if (CurGuards < MaxGuards) {
    ++CurGuards;
  } else {
    // Both caps are full, so the fighter stays one and the counts still add up to the same total.
    CurFighters = fighters;
  }
  const GLairModelProperties* model = GetModelProperties();
  const GObjContainer* container = GObjContainer::Instance();
  // Without a dead model the visual is left as it is. The range check keeps GetModel from being
  // called with a bad index.
  if (model && model->DeadModel != -1 && container && m_ModelNum >= 0 && m_ModelNum < container->m_Models.GetModelCount()) {
    m_EngineModelID = container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum)).EngineModelID;
    // Sent after the engine model is restored, so the packet that recreates the visual finds the
    // new id.
    SendModelChange();
  }
  m_State = LS_REPRODUCE_WAIT;
}
