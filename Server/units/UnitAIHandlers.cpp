/*
 * Steps units through their quiet states (hiding, defending, walking, resting, timed idle
 * animations) and holds the small helpers these handlers share. A handler is called again on each
 * step of its state, so progress lives in the unit: the time-out and its running flag tell a first
 * call from a later one. Timed handlers start the animation, answer 0 until its time-out runs out,
 * then clear it and signal. RegisterAIFunctions binds the handlers to the names by which the AI
 * manager finds them.
 */
#include "Server/units/UnitAIHandlers.h"

#include <cmath>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "core/Random.h"

namespace {

constexpr int32_t kActionStand = 0;
constexpr int32_t kActionLookAround = 1;
constexpr int32_t kActionPain = 7;
constexpr int32_t kActionMenace = 12;

// Null for a null object or one that is no GUnit; the handlers test for it before they touch the
// unit.
GUnit* AsUnit(GObj* object) { return dynamic_cast<GUnit*>(object); }

// The laden look (TakeIt) or the model's own (DropTo); the clients create the unit anew.
GAIParam SwitchLook(GObj* object, bool laden) {
  // Signal 1 is given on every path, so a state waiting for the switch goes on even when the unit
  // has no laden model.
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(1);
  unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  SendDebugCircle(unit->m_Pos + CVector(0.0f, 0.0f, 0.5f), unit->m_ColRadius, static_cast<int32_t>(0xffffffffu));
  const GUnitLevelProperties* level = unit->GetLevelRecord();
  const GObjContainer* container = GObjContainer::Instance();
  if (!level || level->LadenEngineModel == -1 || !container) return unit_ai::Signal(1);
  unit->SwitchEngineModel(laden ? level->LadenEngineModel
                                : container->m_Models.GetModel(static_cast<uint32_t>(unit->m_ModelNum)).EngineModelID);
  return unit_ai::Signal(1);
}

// A timed idle animation that stands still and ends with signal 1.
GAIParam StandAnimation(GObj* object, int32_t action) {
  // Can run on every step: StartTimedAnimation does nothing while the time-out is set, so only the
  // first call picks the animation and its length.
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->m_Velocity = 0.0f;
  unit_ai::StartTimedAnimation(*unit, action);
  if (!unit->UpdateTimeOut()) return unit_ai::Signal(0);
  unit_ai::StopTimeOut(*unit);
  return unit_ai::Signal(1);
}

// The radius a resting unit looks for enemies in: its sight when its troop stands alone (no
// army, or an army of no player), else its attack radius.
float RestSearchRadius(GUnit& unit) {
  // The parents are climbed from unit to troop to army. A unit without a troop keeps its attack
  // radius; a troop without an army, or whose army has parent -1, gives the unit its full sight.
  GObj* troop = unit.GetParent();
  if (!troop) return unit.CurAttackRadius;
  GObj* army = troop->GetParent();
  if (!army) return unit.fov;
  if (army->GetClassName() == CStr("GArmy") && army->m_ParentID == -1) return unit.fov;
  return unit.CurAttackRadius;
}

}  // namespace

namespace unit_ai {

GAIParam Signal(int32_t n) { return GAIParam(n); }

float TimeStep() { return g_AIManager ? g_AIManager->m_TimeStep : 0.0f; }

void StopTimeOut(GObj& object) {
  object.m_TimeOut = -1.0f;
  object.m_Flags &= ~static_cast<uint32_t>(GOBJ_TIMEOUT_RUNNING);
}

void StartTimedAnimation(GUnit& unit, int32_t action) {
  // Without this test each call would set the time-out back to the full length and the animation
  // would never end.
  if (unit.IsTimeOutSet()) return;
  unit.m_ActionID = action;
  unit.m_TimeOut = engine_services::AnimationLength(unit.m_EngineModelID, action);
  unit.m_Flags |= GOBJ_TIMEOUT_RUNNING;
}

void Regenerate(GUnit& unit, float dt) {
  // A poisoned unit regains nothing. Otherwise the gain is rate times step, cut at the maximum:
  // with hpr 4 and a step of 0.5, 95 of 100 becomes 97, and 99 becomes 100.
  if (unit.PoisoningTimeout > 0.0f) return;
  unit.hp += dt * unit.hpr;
  if (unit.hp > unit.maxhp) unit.hp = unit.maxhp;
}

// Height is left out, so two points straight above each other are at distance 0.
float HorizontalDistance(const CVector& a, const CVector& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

GObj* StateTarget(GUnit& unit) {
  const int32_t id = AIGetState1Param1(&unit).GetInt();
  const GObjContainer* container = GObjContainer::Instance();
  // A negative id means no target; cast to unsigned, -1 would turn into 4294967295, hence the test
  // before the lookup.
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

bool IsLiveEnemy(const GUnit& unit, const GObj* object) {
  return object && object->IsAlive() && object->m_Belong != unit.m_Belong;
}

}  // namespace unit_ai

GAIParam UnitAIOnHide(GObj* object) {
  if (GUnit* unit = AsUnit(object)) {
    unit->Priority = PRIORITY_UNIT_STAY;
    unit->m_ActionID = kActionStand;
    unit->m_Flags |= GOBJ_HIDDEN;
  }
  // Signal 0 on every call: the handler itself never ends the hiding, so something else has to
  // change the state.
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnDefend(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  const float dt = unit_ai::TimeStep();
  unit->Priority = PRIORITY_UNIT_STAY;
  unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  unit_ai::Regenerate(*unit, dt);
  // The attack radius grows back by 10 per second. The test comes before the step, so the last
  // step may overshoot a little: with a full radius of 20 and a step of 0.1, 19.5 becomes 20.5 and
  // then stays.
  if (unit->CurAttackRadius < unit->AttackRadius) unit->CurAttackRadius += 10.0f * dt;
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnWalk(GObj* object) {
  if (GUnit* unit = AsUnit(object)) {
    unit->Priority = PRIORITY_UNIT_WALK;
    unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
    unit_ai::Regenerate(*unit, unit_ai::TimeStep());
  }
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnTakeIt(GObj* object) { return SwitchLook(object, true); }

GAIParam UnitAIOnDropTo(GObj* object) { return SwitchLook(object, false); }

GAIParam UnitAIOnRest(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->MaxVelocity = 0.0f;
  unit->m_ActionID = kActionStand;
  // Enemies are looked for only when a new rest animation starts, not on each step, which spares a
  // search per unit and tick.
  if (!unit->IsTimeOutSet()) {
    unit_ai::StartTimedAnimation(*unit, kActionStand);
    const int32_t enemy = unit->FindEnemy(RestSearchRadius(*unit));
    if (enemy != -1) {
      unit->SetState2Param(0, GAIParam(enemy));
      return unit_ai::Signal(3);
    }
  }
  if (!unit->UpdateTimeOut()) return unit_ai::Signal(0);
  unit_ai::StopTimeOut(*unit);
  // The draw decides what follows the finished animation: 0 gives signal 2, 1 to 19 give signal 1,
  // and 20 to 99 give 0, so the state stays and the next call starts another rest with a new
  // search.
  const int32_t n = Random::Process().Next() % 100;
  if (n == 0) return unit_ai::Signal(2);
  return unit_ai::Signal(n < 20 ? 1 : 0);
}

GAIParam UnitAIOnLookingAround(GObj* object) { return StandAnimation(object, kActionLookAround); }

GAIParam UnitAIOnMenace(GObj* object) { return StandAnimation(object, kActionMenace); }

GAIParam UnitAIOnPain(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  // The starting call returns at once, so the time-out is first advanced on the next call;
  // StandAnimation does both in one call.
  if (!unit->IsTimeOutSet()) {
    unit_ai::StartTimedAnimation(*unit, kActionPain);
    return unit_ai::Signal(0);
  }
  if (!unit->UpdateTimeOut()) return unit_ai::Signal(0);
  unit_ai::StopTimeOut(*unit);
  return unit_ai::Signal(1);
}

void GUnit::RegisterAIFunctions(AIManager& manager) {
  // The decision files name handlers by these strings, so renaming one breaks the states that use
  // it. UnitAIOnShotAttack and UnitAIOnHandAttack share one function.
  const struct {
    const char* name;
    AIFunction function;
  } handlers[] = {
      {"UnitAIOnHide", UnitAIOnHide},
      {"UnitAIOnDefend", UnitAIOnDefend},
      {"UnitAIOnWalk", UnitAIOnWalk},
      {"UnitAIOnHandAttack", UnitAIOnHandAttack},
      {"UnitAIOnShotAttack", UnitAIOnHandAttack},
      {"UnitAIOnTakeIt", UnitAIOnTakeIt},
      {"UnitAIOnDropTo", UnitAIOnDropTo},
      {"UnitAIOnDead", UnitAIOnDead},
      {"UnitAIOnPathFind", UnitAIOnPathFind},
      {"UnitAIOnStepForward", UnitAIOnStepForward},
      {"UnitAIOnTurnToDir", UnitAIOnTurnToDir},
      {"UnitAIOnRest", UnitAIOnRest},
      {"UnitAIOnPain", UnitAIOnPain},
      {"UnitAIOnMenace", UnitAIOnMenace},
      {"UnitAIOnLookingAround", UnitAIOnLookingAround},
      {"UnitAIGetAvailablePos", UnitAIGetAvailablePos},
      {"UnitAIOnTurnToObj", UnitAIOnTurnToObj},
      {"UnitAIOnDamageChoose", UnitAIOnDamageChoose},
      {"UnitAIOnDeathSense", UnitAIOnDeathSense},
      {"UnitAIOnDeathFall", UnitAIOnDeathFall},
      {"UnitAIOnDeathLie", UnitAIOnDeathLie},
      {"UnitAIOnDeathDisapear", UnitAIOnDeathDisapear},
      {"UnitAIOnLookEnemy", UnitAIOnLookEnemy},
      {"UnitAIOnReachEnemy", UnitAIOnReachEnemy},
      {"UnitAIOnReachNearestPos", UnitAIOnReachNearestPos},
      {"UnitAIOnConfirmEnemy", UnitAIOnConfirmEnemy},
      {"UnitAIOnChooseEnemy", UnitAIOnChooseEnemy},
      {"UnitAIOnStrike", UnitAIOnStrike},
      {"UnitAIOnBlock", UnitAIOnBlock},
      {"UnitAIOnAbsentEnemy", UnitAIOnAbsentEnemy},
      {"UnitAIOnLookShotPos", UnitAIOnLookShotPos},
      {"UnitAIOnReachShotPos", UnitAIOnReachShotPos},
      {"UnitAIOnShot", UnitAIOnShot},
  };
  for (const auto& handler : handlers) manager.RegisterFunction(handler.name, handler.function);
}
