// The unit's handlers that bring it into contact with an enemy: they check that the enemy in
// the state's parameter is still there to fight, run to it or to a shooting spot, switch to a
// better target near by, face the target and choose between a blow and a shot. The target is
// parameter 1 of the top of state stack 1; a handler that changes it writes both stacks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Server/gameserver/GSpatialGrid.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitAIHandlers.h"
#include "Server/units/UnitCombatRules.h"

namespace {

constexpr int32_t kActionRun = 3;
constexpr int32_t kActionFight = 10;
// What FaceTarget answers once the unit faces its target.
constexpr int32_t kFacing = -1;
// What ApproachInReach answers when the unit is to run on.
constexpr int32_t kRunOn = -2;
// A path whose end the target has left this many times gives the target up.
constexpr int32_t kMaxPathsLeftBehind = 3;
constexpr float kArrival = 0.05f;
constexpr float kFacingTolerance = 0.2f;
// The troop retarget takes only a unit whose distance and hit points together stay below this.
constexpr float kRetargetBound = 1000000.0f;
constexpr double kNoChoiceScore = -8589934592.0;
constexpr double kTargetsMeScore = 2048.0;
constexpr double kWithoutTroopScore = 4194304.0;

GUnit* AsUnit(GObj* object) { return dynamic_cast<GUnit*>(object); }

float HorizontalLength(const CVector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

using unit_ai::HorizontalDistance;
using unit_ai::IsLiveEnemy;

GUnit* LiveEnemyUnit(const GUnit& unit, GObj* object) {
  return IsLiveEnemy(unit, object) ? dynamic_cast<GUnit*>(object) : nullptr;
}

float MeleeReach(const GUnit& unit, const GObj& target) {
  return unit.m_ColRadius + target.m_ColRadius + unit.StrikeDist;
}

float ShotReach(const GUnit& unit, const GObj& target) { return unit.m_ColRadius + target.m_ColRadius + unit.ShotDist; }

bool Faces(const GUnit& unit, const CVector& point) {
  CVector d = point - unit.m_Pos;
  d.z = 0.0f;
  return HorizontalLength(d.normalized() - unit.m_Dir) < kFacingTolerance;
}

int32_t TurnStep(GUnit& unit, const CVector& point) { return unit.TurnTo(unit_ai::TimeStep(), point - unit.m_Pos); }

// The unit stands and turns to the target: the turn step's signal while it turns (in the fight
// stance when asked), kFacing once it faces it.
int32_t FaceTarget(GUnit& unit, const GObj& target, bool fightStance) {
  unit.MaxVelocity = 0.0f;
  if (!Faces(unit, target.m_Pos)) {
    if (fightStance) unit.m_ActionID = kActionFight;
    return TurnStep(unit, target.m_Pos);
  }
  unit_ai::StopTimeOut(unit);
  return kFacing;
}

void SetTarget(GUnit& unit, int32_t id) {
  unit.SetState2Param(0, GAIParam(id));
  unit.SetState1Param(0, GAIParam(id));
}

// A new enemy in reach starts the count of strikes (and of paths it left) anew.
void NoteEnemy(GUnit& unit, const GObj& target) {
  if (target.m_ObjID == unit.LastEnemyID) return;
  unit.StrikeNumber = 0;
  unit.LastEnemyID = target.m_ObjID;
}

void Run(GUnit& unit) {
  unit.m_ActionID = kActionRun;
  unit.MaxVelocity = unit.SpeedFactorHere() * unit.RunSpeed;
}

CVector LastPathPoint(const GUnit& unit) {
  CVector point;
  unit.Path->GetPoint(unit.Path->GetPointCount() - 1, &point.x, &point.y);
  return point;
}

bool HasPath(const GUnit& unit) { return unit.Path && unit.Path->GetPointCount() > 0; }

// Out of reach of a unit target, the unit takes the weakest unit of that troop within its
// reach instead (distance and hit points together; the first of equals).
bool RetargetInTroop(GUnit& unit, GObj& target) {
  GObj* troop = dynamic_cast<GUnit*>(&target) ? target.GetParent() : nullptr;
  if (!troop) return false;
  GUnit* best = nullptr;
  float bestValue = kRetargetBound;
  for (int i = 0; GObj* child = troop->GetChild(i); ++i) {
    GUnit* other = AsUnit(child);
    if (!other || !other->IsAlive()) continue;
    const float distance = HorizontalDistance(unit.m_Pos, other->m_Pos);
    if (distance >= MeleeReach(unit, *other)) continue;
    const float value = distance + other->hp;
    if (value >= bestValue) continue;
    best = other;
    bestValue = value;
  }
  if (!best) return false;
  SetTarget(unit, best->m_ObjID);
  return true;
}

// Before a running handler runs: in melee reach the unit faces its target (1 once it does);
// out of it, it may take a unit of the target's troop instead (0); else kRunOn.
int32_t ApproachInReach(GUnit& unit, GObj& target) {
  if (HorizontalDistance(unit.m_Pos, target.m_Pos) < MeleeReach(unit, target)) {
    const int32_t turn = FaceTarget(unit, target, true);
    return turn == kFacing ? 1 : turn;
  }
  return RetargetInTroop(unit, target) ? 0 : kRunOn;
}

// The enemy units that meet the sphere around the unit.
std::vector<GUnit*> EnemyUnitsAround(const GUnit& unit, float radius) {
  std::vector<GUnit*> enemies;
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return enemies;
  std::vector<GAllocObj*> near;
  grid->QueryRadius(near, unit.m_Pos, radius);
  for (GAllocObj* object : near) {
    auto* other = dynamic_cast<GUnit*>(object);
    if (!other) continue;
    if (unit_combat::Relation(unit.m_Belong, other->m_Belong) == unit_combat::kRelationEnemy) enemies.push_back(other);
  }
  return enemies;
}

bool CommandTargets(GUnit& other, const GUnit& unit) {
  const GAIParam target = other.GetCommandParam1();
  return target.GetKind() == GAIPARAM_ID && target.GetInt() == unit.m_ObjID;
}

}  // namespace

GAIParam UnitAIOnLookEnemy(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACKRUN;
  GUnit* target = LiveEnemyUnit(*unit, unit_ai::StateTarget(*unit));
  if (!target) return unit_ai::Signal(2);
  if (HorizontalDistance(unit->m_Pos, target->m_Pos) < MeleeReach(*unit, *target)) {
    if (FaceTarget(*unit, *target, false) != kFacing) return unit_ai::Signal(1);
    NoteEnemy(*unit, *target);
    return unit_ai::Signal(3);
  }
  if (RetargetInTroop(*unit, *target)) return unit_ai::Signal(1);
  if (!UnitPathSearchAllowed()) return unit_ai::Signal(0);
  CVector goal;
  const bool besideTarget = target->FindAttackPosition(*unit, goal);
  if (!besideTarget && !unit->FindFreePosition(target->m_Pos, goal)) return unit_ai::Signal(2);
  if (!RequestUnitPath(*unit, goal, UnitPathRadius(*unit), true)) return unit_ai::Signal(2);
  unit->PathNum = 1;
  Run(*unit);
  if (HorizontalDistance(LastPathPoint(*unit), goal) > kArrival) return unit_ai::Signal(4);
  unit->FollowPath(unit_ai::TimeStep());
  return unit_ai::Signal(besideTarget ? 1 : 4);
}

GAIParam UnitAIOnReachEnemy(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACKRUN;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!IsLiveEnemy(*unit, target)) return unit_ai::Signal(3);
  const int32_t inReach = ApproachInReach(*unit, *target);
  if (inReach != kRunOn) return unit_ai::Signal(inReach);
  if (!HasPath(*unit)) return unit_ai::Signal(2);
  const float leftBehind = 4.0f * unit->StrikeDist + unit->m_ColRadius + target->m_ColRadius;
  if (HorizontalDistance(LastPathPoint(*unit), target->m_Pos) > leftBehind) {
    ++unit->StrikeNumber;
    return unit_ai::Signal(unit->StrikeNumber > kMaxPathsLeftBehind ? 3 : 2);
  }
  Run(*unit);
  const int32_t step = unit->FollowPath(unit_ai::TimeStep());
  if (step != MOVE_DONE) return unit_ai::Signal(step);
  return unit_ai::Signal(TurnStep(*unit, target->m_Pos) == MOVE_DONE ? 1 : 2);
}

GAIParam UnitAIOnReachNearestPos(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACKRUN;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!IsLiveEnemy(*unit, target)) return unit_ai::Signal(2);
  const int32_t inReach = ApproachInReach(*unit, *target);
  if (inReach != kRunOn) return unit_ai::Signal(inReach);
  if (HasPath(*unit)) {
    Run(*unit);
    const int32_t step = unit->FollowPath(unit_ai::TimeStep());
    if (step != MOVE_DONE) return unit_ai::Signal(step);
  }
  return unit_ai::Signal(2);
}

GAIParam UnitAIOnConfirmEnemy(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  unit->m_ActionID = kActionFight;
  GUnit* target = LiveEnemyUnit(*unit, unit_ai::StateTarget(*unit));
  if (!target) return unit_ai::Signal(2);
  const float reach = MeleeReach(*unit, *target);
  if ((target->m_Pos - unit->m_Pos).length() >= reach || HorizontalDistance(unit->m_Pos, target->m_Pos) >= reach) {
    return unit_ai::Signal(2);
  }
  const int32_t turn = FaceTarget(*unit, *target, false);
  if (turn != kFacing) return unit_ai::Signal(turn);
  NoteEnemy(*unit, *target);
  return unit_ai::Signal(3);
}

GAIParam UnitAIOnChooseEnemy(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  unit->m_ActionID = kActionFight;
  GUnit* target = LiveEnemyUnit(*unit, unit_ai::StateTarget(*unit));
  if (target && (target->m_Pos - unit->m_Pos).length() < MeleeReach(*unit, *target)) return unit_ai::Signal(1);
  GUnit* choice = nullptr;
  double best = kNoChoiceScore;
  std::vector<int32_t> troops;
  for (GUnit* other : EnemyUnitsAround(*unit, unit->m_ColRadius + unit->StrikeDist)) {
    const int32_t troop = other->m_ParentID;
    if (std::find(troops.begin(), troops.end(), troop) == troops.end()) troops.push_back(troop);
    double score = CommandTargets(*other, *unit) ? kTargetsMeScore : 0.0;
    if (troop == -1) score += kWithoutTroopScore;
    score -= (other->m_Pos - unit->m_Pos).length();
    score -= other->hp;
    if (score <= best) continue;
    best = score;
    choice = other;
  }
  for (int32_t troop : troops) unit->NotifySubscribers(GE_NOTICE_ENEMY, 0.0f, GAIParam(troop), GAIParam());
  if (!choice || !choice->IsAlive()) return unit_ai::Signal(2);
  if ((choice->m_Pos - unit->m_Pos).length() >= MeleeReach(*unit, *choice)) return unit_ai::Signal(2);
  SetTarget(*unit, choice->m_ObjID);
  return unit_ai::Signal(1);
}

GAIParam UnitAIOnTurnToObj(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!target || !target->IsAlive()) return unit_ai::Signal(2);
  GObj* parent = unit->GetParent();
  const float r = parent && parent->m_ParentID == -1 ? unit->fov : unit->CurAttackRadius;
  const float bodies = unit->m_ColRadius + target->m_ColRadius;
  const float sight = std::max({bodies + unit->ShotDist, bodies + unit->StrikeDist, r});
  const CVector look = unit->m_Pos + unit->m_Dir * (r * 0.5f);
  if (HorizontalDistance(look, target->m_Pos) >= sight) return unit_ai::Signal(2);
  const CVector direction = (target->m_Pos - unit->m_Pos).normalized();
  unit->MaxVelocity = 0.0f;
  if (HorizontalLength(direction - unit->m_Dir) < kFacingTolerance) return unit_ai::Signal(1);
  unit->m_ActionID = kActionFight;
  return unit_ai::Signal(unit->TurnTo(unit_ai::TimeStep(), direction));
}

GAIParam UnitAIOnDamageChoose(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!IsLiveEnemy(*unit, target)) return unit_ai::Signal(3);
  if (!Faces(*unit, target->m_Pos)) {
    TurnStep(*unit, target->m_Pos);
    return unit_ai::Signal(0);
  }
  unit_ai::StopTimeOut(*unit);
  NoteEnemy(*unit, *target);
  const float d = HorizontalDistance(unit->m_Pos, target->m_Pos);
  const bool melee = d < MeleeReach(*unit, *target);
  if (unit->RangeMagicList.empty()) return unit_ai::Signal(melee ? 1 : 3);
  if (d >= ShotReach(*unit, *target)) return unit_ai::Signal(3);
  return unit_ai::Signal(melee ? 1 : 2);
}

GAIParam UnitAIOnLookShotPos(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACK;
  GObj* chosen = unit_ai::StateTarget(*unit);
  if (!IsLiveEnemy(*unit, chosen)) return unit_ai::Signal(2);
  // An enemy unit at the unit's elbow comes before the one it is after.
  float nearest = 10.0f * unit->StrikeDist;
  for (GUnit* other : EnemyUnitsAround(*unit, unit->m_ColRadius + unit->StrikeDist + 0.5f)) {
    const float d = HorizontalDistance(unit->m_Pos, other->m_Pos);
    if (!other->IsAlive() || d >= MeleeReach(*unit, *chosen) || d >= nearest) continue;
    chosen = other;
    nearest = d;
  }
  if (nearest < MeleeReach(*unit, *chosen)) SetTarget(*unit, chosen->m_ObjID);
  const float d = HorizontalDistance(unit->m_Pos, chosen->m_Pos);
  if (d < ShotReach(*unit, *chosen)) {
    const int32_t turn = FaceTarget(*unit, *chosen, false);
    if (turn != kFacing) return unit_ai::Signal(1);
    return unit_ai::Signal(d >= MeleeReach(*unit, *chosen) ? 3 : 4);
  }
  if (!UnitPathSearchAllowed()) return unit_ai::Signal(0);
  const CVector toward = (chosen->m_Pos - unit->m_Pos).normalized();
  CVector spot = chosen->m_Pos - toward * (0.95f * unit->ShotDist);
  if (!unit->FindFreePosition(spot, spot)) return unit_ai::Signal(2);
  if (!RequestUnitPath(*unit, spot, unit->m_ColRadius, false)) return unit_ai::Signal(2);
  unit->PathNum = 1;
  unit->MaxVelocity = unit->SpeedFactorHere() * unit->RunSpeed;
  unit->FollowPath(unit_ai::TimeStep());
  return unit_ai::Signal(1);
}

GAIParam UnitAIOnReachShotPos(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->Priority = PRIORITY_UNIT_ATTACKRUN;
  GObj* target = unit_ai::StateTarget(*unit);
  if (!IsLiveEnemy(*unit, target)) return unit_ai::Signal(2);
  const float d = HorizontalDistance(unit->m_Pos, target->m_Pos);
  if (d < ShotReach(*unit, *target)) {
    const int32_t turn = FaceTarget(*unit, *target, true);
    if (turn != kFacing) return unit_ai::Signal(turn);
    return unit_ai::Signal(d < MeleeReach(*unit, *target) ? 4 : 3);
  }
  if (!HasPath(*unit)) return unit_ai::Signal(2);
  const float leftBehind = 4.0f * unit->StrikeDist + unit->ShotDist + unit->m_ColRadius + target->m_ColRadius;
  if (HorizontalDistance(LastPathPoint(*unit), target->m_Pos) > leftBehind) {
    ++unit->StrikeNumber;
    if (unit->StrikeNumber > kMaxPathsLeftBehind) return unit_ai::Signal(3);
  }
  if (unit->PathNum >= static_cast<int32_t>(unit->Path->GetPointCount())) return unit_ai::Signal(2);
  // The level's running speed: a modifier of the unit's own does not hurry it here.
  const GUnitLevelProperties* level = unit->GetLevelRecord();
  unit->m_ActionID = kActionRun;
  unit->MaxVelocity = unit->SpeedFactorHere() * (level ? level->RunSpeed : unit->RunSpeed);
  return unit_ai::Signal(unit->FollowPath(unit_ai::TimeStep()));
}
