// The unit's attack cycle: a strike or a shot timed by the attack delay and the animation, the
// blow posted to the unit itself for the animation's hit moment, the block that fills the rest
// of the cycle, and the wait when the enemy is gone.
#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitAIHandlers.h"
#include "core/Random.h"

namespace {

constexpr int32_t kActionShoot = 4;
constexpr int32_t kActionStrikeLow = 4;
constexpr int32_t kActionStrikeHigh = 5;
constexpr int32_t kActionFightStance = 10;
constexpr float kShotBlockDelay = 0.5f;
constexpr float kLeastManaRate = 0.00001f;

GUnit* AsUnit(GObj* object) { return dynamic_cast<GUnit*>(object); }

// How long an attack of the cycle time runs (its time-out) and when its blow lands.
struct AttackTiming {
  float TimeOut;
  float HitDelay;
};

// The animation sets the time-out when it is shorter than the cycle; the blow lands at the
// animation's hit time, or three quarters in when the animation marks none.
AttackTiming TimeAttack(const GUnit& unit, int32_t action, float cycle) {
  const float t = std::min(cycle, engine_services::AnimationLength(unit.m_EngineModelID, action));
  float h = engine_services::AnimationHitTime(unit.m_EngineModelID, action);
  if (h > t) h = t;
  if (h < 0.0f) h = 0.75f * t;
  return {t, h};
}

// The blow event to the unit itself, due after the delay.
void PostBlow(GUnit& unit, int32_t eventId, float delay, const GObj& target) {
  GAIEvent event;
  event.EventID = eventId;
  event.RecipientID = unit.m_ObjID;
  event.SenderID = unit.m_ObjID;
  event.TimeOut = delay;
  event.Param1 = GAIParam(target.m_ObjID);
  PostGameEvent(event);
}

// A running time-out: signal 0 while it runs, the given signal on the call it runs out.
GAIParam WaitTimeOut(GUnit& unit, int32_t endSignal) {
  if (!unit.UpdateTimeOut()) return unit_ai::Signal(0);
  unit_ai::StopTimeOut(unit);
  return unit_ai::Signal(endSignal);
}

}  // namespace

GAIParam UnitAIOnHandAttack(GObj* object) {
  if (GUnit* unit = AsUnit(object)) unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnStrike(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  if (unit->IsTimeOutSet()) {
    if (!unit->UpdateTimeOut()) return unit_ai::Signal(0);
    unit_ai::StopTimeOut(*unit);
    return unit_ai::Signal(unit_ai::IsLiveEnemy(*unit, unit_ai::StateTarget(*unit)) ? 1 : 2);
  }
  if (!unit->RangeMagicList.empty() || (Random::Process().Next() & 1)) {
    unit->m_ActionID = kActionStrikeHigh;
  } else {
    unit->m_ActionID = kActionStrikeLow;
  }
  unit->MaxVelocity = 0.0f;
  float cycle = unit->AttackDelay;
  const GObjContainer* container = GObjContainer::Instance();
  if (unit->SlowingTimeout > 0.0f && container) cycle /= container->m_GameRules.SlowedMult;
  const AttackTiming timing = TimeAttack(*unit, unit->m_ActionID, cycle);
  unit->SetTimeOut(timing.TimeOut);
  unit->BlockDelay = cycle - timing.TimeOut;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!unit_ai::IsLiveEnemy(*unit, target)) return unit_ai::Signal(2);
  PostBlow(*unit, GE_MAKE_STRIKE, timing.HitDelay, *target);
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnBlock(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  GObj* target = unit_ai::StateTarget(*unit);
  const bool inReach =
      unit_ai::IsLiveEnemy(*unit, target) &&
      unit_ai::HorizontalDistance(unit->m_Pos, target->m_Pos) <
          target->m_ColRadius + unit->m_ColRadius + (unit->RangeMagicList.empty() ? unit->StrikeDist : unit->ShotDist);
  if (!inReach) {
    unit_ai::StopTimeOut(*unit);
    return unit_ai::Signal(2);
  }
  if (unit->IsTimeOutSet()) return WaitTimeOut(*unit, 1);
  const float spread = 1.0f + static_cast<float>(Random::Process().Next()) * 0.1f / static_cast<float>(Random::MAX);
  unit->SetTimeOut(unit->BlockDelay * spread);
  if (unit->m_TimeOut >= 0.0f) unit->m_ActionID = kActionFightStance;
  unit->MaxVelocity = 0.0f;
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnShot(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!unit_ai::IsLiveEnemy(*unit, target)) return unit_ai::Signal(2);
  unit->MaxVelocity = 0.0f;
  if (unit->RangeMagicList.empty()) {
    unit->BlockDelay = kShotBlockDelay;
    return unit_ai::Signal(1);
  }
  if (unit->IsTimeOutSet()) return WaitTimeOut(*unit, 1);
  // The charge will not be full within half a second.
  if (unit->Mana + 0.5f * unit->mpr < unit->MaxMana) {
    unit->BlockDelay = kShotBlockDelay;
    return unit_ai::Signal(1);
  }
  unit->m_ActionID = kActionShoot;
  const float rate = std::max(unit->mpr, kLeastManaRate);
  const AttackTiming timing = TimeAttack(*unit, kActionShoot, unit->MaxMana / rate);
  PostBlow(*unit, GE_MAKE_SHOT, timing.HitDelay, *target);
  unit->BlockDelay = kShotBlockDelay;
  unit->SetTimeOut(timing.TimeOut);
  return unit_ai::Signal(0);
}

GAIParam UnitAIOnAbsentEnemy(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  unit->m_Velocity = 0.0f;
  unit->m_ActionID = kActionFightStance;
  if (unit->IsTimeOutSet()) return WaitTimeOut(*unit, 1);
  unit->SetTimeOut(unit->ThinkDelay);
  unit->NotifySubscribers(GE_FREE, 0.0f, GAIParam(), GAIParam());
  return unit_ai::Signal(0);
}
