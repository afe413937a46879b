// The lair's tick: breeding up to the caps, dying when its home monsters and guards are gone,
// the alarm to the notified player and the hand-out of waiting tasks to idle monsters.
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/sites/AbandonedTasks.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLairModelProperties.h"
#include "Server/sites/GLocation.h"
#include "Server/units/GTroop.h"

namespace {

GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

GAIParam Point(const CVector& pos) {
  GAIParam point;
  point.SetVector(pos);
  return point;
}

// Zero, negative and non-finite times give 0. The upper bound is tested as a float before the
// cast, since a larger value would not fit into 32 bits.
int32_t Milliseconds(float seconds) {
  const float ms = seconds * 1000.0f;
  if (!std::isfinite(ms) || ms <= 0.0f) return 0;
  return ms >= 2147483647.0f ? 2147483647 : static_cast<int32_t>(ms);
}

}  // namespace

// The lair is off the grid while it changes and is linked again at the end. Tasks age and the
// state moves on each tick, but tasks are handed out once per kHandOutPeriod.
void GLair::Update(float dt, int32_t /*kind*/) {
  UnlinkFromGrid();
  m_Tasks.Update(dt);
  UpdateState(dt);
  UpdateAlarm();
  if (UpdateTimeOut()) {
    HandOutTasks();
    SetTimeOut(kHandOutPeriod);
  }
  LinkToGrid();
}

void GLair::UpdateState(float dt) {
  switch (m_State) {
    case LS_REPRODUCE_WAIT:
      // The countdown stands still while the lair is full and goes on from the same value when a
      // troop is lost.
      if (CurPopulation + CurGuards + CurFighters < MaxPopulation + MaxGuards + MaxFighters) ReproductRemain -= dt;
      if (ReproductRemain <= 0.0f) m_State = LS_REPRODUCE;
      // Tested last so that dying wins over breeding when both hold in one tick. Fighters are left
      // out: a lair with fighters alone dies.
      if (CurPopulation + CurGuards <= 0) m_State = LS_DYING;
      break;
    case LS_REPRODUCE: Reproduce(); break;
    case LS_DEFEND:
      if (CurPopulation + CurGuards < 1) m_State = LS_DYING;
      break;
    case LS_DYING: Die(); break;
    default: break;
  }
}

void GLair::Reproduce() {
  // Timer and state are reset before anything can fail, so a birth that does not succeed is tried
  // again after a full period and not on the next tick.
  ReproductRemain = ReproductTimeOut;
  m_State = LS_REPRODUCE_WAIT;
  // Asked before the monster is made; afterwards FreeRole would name the role of the next one.
  const Role role = FreeRole();
  if (TroopModelNum() == -1 || role == ROLE_NONE) return;
  GTroop* troop = NewMonster(m_Name + CStr("_Monster"));
  if (!troop) return;
  if (role == ROLE_HOME) {
    Command(*troop, kHideCommand, {});
  } else {
    Command(*troop, kWalkCommand, Point(GetDeployPos()));
  }
}

// Without a dead model the lair keeps its look and shows no effect, but its goods still drop and
// its subscribers still hear of the death. LS_DEAD has no case in UpdateState, so this runs once
// per death.
void GLair::Die() {
  const GLairModelProperties* model = GetModelProperties();
  if (model && model->DeadModel != -1) {
    m_EngineModelID = model->DeadModel;
    ShowTimedEffect(model->LairDestroyEffect.EffectId, m_Pos, Milliseconds(model->LairDestroyEffect.TimeOut));
    SendModelChange();
  }
  m_Repository.DropToGround(GetDeployPos());
  m_Flags |= GOBJ_DESTROYED;
  NotifySubscribers(GE_OBJECT_DIE, 0.0f, GAIParam(m_Destroyer), GAIParam());
  m_State = LS_DEAD;
}

// Sends on the change only: m_AlarmSent holds what the player was last told. A defend task that
// waits, is broken or is being carried out keeps the alarm on; when none is left, it goes off.
void GLair::UpdateAlarm() {
  if (PlayerBelongToNotify == -1) return;
  GObj* player = NotifiedPlayer();
  if (!player) return;
  TaskManager::Iterator it;
  const std::vector<int32_t> live{TS_AWAIT, TS_BREAKED, TS_PROCESSED};
  for (bool found = m_Tasks.FindFirstByStatus(it, live); found; found = m_Tasks.FindNextByStatus(it, live)) {
    if (it->TaskType != TT_DEFEND) continue;
    if (m_AlarmSent) return;
    if (GameEventQueue* queue = GetGameEventQueue()) {
      GAIEvent event;
      event.EventID = GE_UNDER_ATTACK;
      event.RecipientID = player->m_ObjID;
      event.SenderID = m_ObjID;
      queue->Post(event);
    }
    SendAlarm(SRV_CMD_LAIR_ALARM_ON);
    m_AlarmSent = true;
    return;
  }
  if (!m_AlarmSent) return;
  SendAlarm(SRV_CMD_LAIR_ALARM_OFF);
  m_AlarmSent = false;
}

// Ties both sides together: the task names its executor, by which DropTroopAt finds it, and the
// troop names its task, which marks it as busy for later hand-outs.
void GLair::TakeTask(GAITask& task, GTroop& troop) {
  Command(troop, kTaskCommand, task.Param1);
  task.TaskStatus = TS_PROCESSED;
  task.ExecutorID = troop.m_ObjID;
  troop.TaskID = task.TaskID;
}

// False means the intruder no longer exists and the task can be closed. With no idle troop the
// result is still true and the task goes on waiting.
bool GLair::HandOutDefend(GAITask& task) {
  if (!FindObject(task.Param1.GetInt())) return false;
  for (GTroop* troop : GetTroops()) {
    if (troop->TaskID != -1) continue;
    TakeTask(task, *troop);
    break;
  }
  // Breeding waits while a live intruder is to be met.
  ReproductRemain = ReproductTimeOut;
  return true;
}

bool GLair::HandOutGrab(GAITask& task) {
  auto* target = dynamic_cast<GTroop*>(FindObject(task.Param1.GetInt()));
  if (!target) return false;
  // Starts behind the home monsters and guards, so with 2 and 1 of them the search begins at index
  // 3 and these never leave to grab.
  for (int32_t i = CurPopulation + CurGuards; i < GetTroopCount(); ++i) {
    auto* fighter = dynamic_cast<GTroop*>(GetChild(i));
    if (!fighter || fighter->TaskID != -1) continue;
    // Only the first idle fighter is asked.
    if (IsNearZone(target->GetInterceptPoint(fighter->GetCenter(), fighter->MaxVelocity), -1)) {
      TakeTask(task, *fighter);
    }
    break;
  }
  return true;
}

// A monster whose attack has ended is free for the next task; one that stands idle goes back
// to its place, as one coming home does.
void GLair::HandOutTasks() {
  // Done first so that troops freed here can take a task in the same pass.
  for (GTroop* troop : ReleaseAbandonedTasks(m_Tasks, {TT_DEFEND, TT_GRAB}, kTaskCommand)) {
    if (!RunsCommand(*troop)) SendTroopToPlace(IndexOf(troop->m_ObjID));
  }
  TaskManager::Iterator it;
  const std::vector<int32_t> waiting{TS_AWAIT, TS_BREAKED};
  for (bool found = m_Tasks.FindFirstByStatus(it, waiting); found; found = m_Tasks.FindNextByStatus(it, waiting)) {
    bool live = true;
    if (it->TaskType == TT_DEFEND) live = HandOutDefend(*it);
    if (it->TaskType == TT_GRAB) live = HandOutGrab(*it);
    // Closes tasks whose target is gone; tasks of other types are left untouched.
    if (!live) it->TaskStatus = TS_ACCOMPLISHED;
  }
}

bool GLair::IsNearZone(const CVector& point, int32_t kind) const {
  for (const GLocation* zone : GetZones()) {
    if (kind != -1 && zone->m_FeedBackParam.GetInt() != kind) continue;
    // Measured on the ground plane, with kZoneReach added to the zone's own radius.
    if (std::hypot(point.x - zone->m_Pos.x, point.y - zone->m_Pos.y) < zone->m_ColRadius + kZoneReach) return true;
  }
  return false;
}

int32_t GLair::CountDefendTasks(int32_t intruderId) {
  int32_t count = 0;
  TaskManager::Iterator it;
  const std::vector<int32_t> live{TS_AWAIT, TS_BREAKED, TS_PROCESSED};
  for (bool found = m_Tasks.FindFirstByStatus(it, live); found; found = m_Tasks.FindNextByStatus(it, live)) {
    if (it->TaskType == TT_DEFEND && it->Param1.GetInt() == intruderId) ++count;
  }
  return count;
}

// Tops up to one live task per troop for this intruder: with 5 troops and 2 live tasks 3 are
// added. When there are already enough, the difference is zero or negative and the loop adds
// nothing, so repeated calls do not pile up tasks.
void GLair::AddDefendTasks(int32_t intruderId) {
  GAITask task;
  task.TaskType = TT_DEFEND;
  task.TaskStatus = TS_AWAIT;
  task.ExecutorID = -1;
  task.TTL = kTaskTTL;
  task.Param1 = GAIParam(intruderId);
  const int32_t missing = GetTroopCount() - CountDefendTasks(intruderId);
  for (int32_t i = 0; i < missing; ++i) m_Tasks.AddTask(task);
}
