// The troop's stances, its death and its fights: the handlers its decision file names, and their
// registration.
#include "Server/units/TroopAIHandlers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GSpatialGrid.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameRules.h"
#include "Server/gameserver/GameServer.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/TroopResourceHandlers.h"
#include "Server/units/UnitAIHandlers.h"
#include "core/Random.h"

namespace {

// Runs a troop through its stances: each handler takes the troop's object, acts on the troop and
// its units, and returns a signal number. In a fight, TroopAIOnAttackOrder gives the units their
// targets, TroopAIOnCheckEnemy finds new work for units in FreeUnitIDs or turns the troop to
// another enemy, and TroopAIOnEnemyDestroyed regroups it. The enemy's id lives in the state
// parameters, which SwitchEnemy rewrites, and m_TimeOut paces the searches and waits. Code that
// uses the first unit needs a troop with units, so callers check for an empty one beforehand.
constexpr uint32_t kGone = GOBJ_DESTROYED | GOBJ_HIDDEN | GOBJ_DELETED;
constexpr int32_t kRelationEnemy = 1;
constexpr float kMenaceSeconds = 1.0f;
constexpr float kTargetSearchPeriod = 1.0f;
constexpr int32_t kMaxStrikesOnOneTarget = 3;
constexpr float kNoTroopNear = 2048.0f;
constexpr double kNoTarget = 1000000.0;
// The bonus for an attacker is 2048 times this one, so a unit that already attacks outranks one
// that is merely easy to reach, unless distance and hit points differ by millions.
constexpr double kAttackPositionBonus = 2048.0;
constexpr double kAttackingMeBonus = 4194304.0;
constexpr float kIdleWaitSeconds = 3.0f;
constexpr float kIdleWaitSpread = 10.0f;
constexpr float kTwoPi = 6.2831853f;

using troop_ai::AsTroop;
using troop_ai::FindObject;
using troop_ai::LeadUnit;
using unit_ai::Signal;

GAIParam Vector(const CVector& v) {
  GAIParam result;
  result.SetVector(v);
  return result;
}

float Random01() { return static_cast<float>(Random::Process().Next()) / static_cast<float>(Random::MAX); }

// The figures of the first unit's current level; the unit's own while it has no level record.
float LeadFov(const GTroop& troop) {
  // The troop must have at least one unit here and in LeadRange, because LeadUnit takes the front
  // entry unchecked.
  const GUnit& unit = LeadUnit(troop);
  const GUnitLevelProperties* level = unit.GetLevelRecord();
  return level ? level->fov : unit.fov;
}

float LeadRange(const GTroop& troop) {
  const GUnit& unit = LeadUnit(troop);
  const GUnitLevelProperties* level = unit.GetLevelRecord();
  const float shot = level ? level->ShotDist : unit.ShotDist;
  // The larger figure wins: with a shot distance of 10 and a sight of 25 the range is 25.
  return std::max(shot, LeadFov(troop));
}

// The unit's current command aims at the object of the id.
bool CommandTargets(GObj& unit, int32_t id) {
  const GAIParam target = AIGetCmdParam1(&unit);
  // The kind is tested before the number is read, because a command's first parameter can also be
  // a position, as in a walk order.
  return target.GetKind() == GAIPARAM_ID && target.GetInt() == id;
}

// The unit keeps attacking a live unit of the enemy troop.
bool KeepsTarget(GUnit& unit, const GTroop& enemy) {
  const GAIParam target = AIGetCmdParam1(&unit);
  if (target.GetKind() != GAIPARAM_ID) return false;
  const GObj* object = FindObject(target.GetInt());
  return object && (object->m_Flags & kGone) == 0 && object->m_ParentID == enemy.m_ObjID;
}

// The first k enemy units near the troop's position, roughly the nearest: each unit takes the
// first slot that is farther than it.
std::vector<GUnit*> FrontTargets(const GTroop& troop, const GTroop& enemy) {
  const auto& units = enemy.GetUnits();
  // Ten enemy units give four slots. The rounded-up root never exceeds the count, so the first
  // loop can fill the slots from the front of the list.
  const size_t k = static_cast<size_t>(footprints::CeilSqrt(static_cast<int32_t>(units.size())));
  std::vector<GUnit*> targets(k);
  std::vector<float> distances(k);
  for (size_t j = 0; j < k; ++j) {
    targets[j] = units[j].Unit;
    distances[j] = troop_ai::PlanarDistance(troop.m_Pos, units[j].Unit->m_Pos);
  }
  for (const GTroop::UnitEntry& entry : units) {
    const float d = troop_ai::PlanarDistance(troop.m_Pos, entry.Unit->m_Pos);
    // A unit that takes a slot drops the former holder instead of moving it down. With distances
    // 5, 9, 7 and 3 the two slots start as 5 and 9; the first unit then takes the second slot, the
    // last unit takes the first, and the result is 3 and 5.
    for (size_t j = 0; j < k; ++j) {
      if (d >= distances[j]) continue;
      distances[j] = d;
      targets[j] = entry.Unit;
      break;
    }
  }
  return targets;
}

// The enemy unit the free unit should attack: the lowest score of distance and hit points, less
// the bonuses for a unit beside which the free unit finds room to strike and, far more, for a
// unit that attacks it already; null when none scores below the bound.
GUnit* ChooseTarget(const GTroop& enemy, GUnit& free) {
  GUnit* best = nullptr;
  double bestScore = kNoTarget;
  for (const GTroop::UnitEntry& entry : enemy.GetUnits()) {
    GUnit& candidate = *entry.Unit;
    if (candidate.m_Flags & kGone) continue;
    // Lower is better. A unit 100 away with 50 hit points scores 150; room to strike makes that
    // -1898, and attacking the free unit makes it -4194154 without the position bonus.
    double score = troop_ai::PlanarDistance(candidate.m_Pos, free.m_Pos) + candidate.hp;
    CVector spot;
    if (candidate.FindAttackPosition(free, spot)) score -= kAttackPositionBonus;
    if (CommandTargets(candidate, free.m_ObjID)) score -= kAttackingMeBonus;
    // On equal scores the unit that stands earlier in the enemy's list is kept.
    if (score >= bestScore) continue;
    bestScore = score;
    best = &candidate;
  }
  return best;
}

// The nearest other enemy troop whose units stand within the first unit's attack radius.
GTroop* FindNearestEnemyTroop(const GTroop& troop) {
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  const GRelationship* relations = GameServer::GetRelationship();
  if (!grid || !relations) return nullptr;
  std::vector<GAllocObj*> near;
  // The search starts from the troop's position, while the ranking further down measures from
  // centre to centre.
  grid->QueryRadius(near, troop.m_Pos, LeadUnit(troop).AttackRadius);
  std::vector<GTroop*> troops;
  for (GAllocObj* object : near) {
    if (object->GetClassName() != CStr("GUnit") || (object->m_Flags & kGone)) continue;
    if (relations->GetRelation(troop.m_Belong, object->m_Belong) != kRelationEnemy) continue;
    auto* parent = dynamic_cast<GTroop*>(FindObject(object->m_ParentID));
    // Several units found may belong to one troop, so each parent is kept once. Units whose parent
    // is not a troop are passed over.
    if (parent && std::find(troops.begin(), troops.end(), parent) == troops.end()) troops.push_back(parent);
  }
  const CVector centre = troop.GetCenter();
  GTroop* best = nullptr;
  // This is also a limit: a troop whose centre is 2048 or more away is not chosen.
  float bestDistance = kNoTroopNear;
  for (GTroop* other : troops) {
    const float distance = (other->GetCenter() - centre).length();
    if (distance >= bestDistance) continue;
    bestDistance = distance;
    best = other;
  }
  return best;
}

// Turns the troop to the nearest other enemy troop: 0 when there is one, 1 when none.
GAIParam SwitchEnemy(GTroop& troop) {
  GTroop* next = FindNearestEnemyTroop(troop);
  if (!next) return Signal(1);
  // Both states get the new id, because some handlers read the enemy from the first state's
  // parameter and others from the second's. Changing one alone would leave them working on
  // different troops.
  troop.SetState2Param(0, GAIParam(next->m_ObjID));
  troop.SetState1Param(0, GAIParam(next->m_ObjID));
  // The strike counts belong to the old enemy. Left standing, a count over the limit would make
  // AssignFreeUnit switch again at once.
  for (const GTroop::UnitEntry& entry : troop.GetUnits()) entry.Unit->StrikeNumber = 0;
  return Signal(0);
}

// One free unit of the troop gets a target of the enemy troop, at most once a second.
GAIParam AssignFreeUnit(GTroop& troop, const GTroop& enemy) {
  if (troop.FreeUnitIDs.empty()) return Signal(0);
  // Only the front of the list is looked at in one call. A unit that is gone is removed, and the
  // next one has its turn on the next call.
  auto* free = dynamic_cast<GUnit*>(FindObject(troop.FreeUnitIDs.front()));
  if (!free || (free->m_Flags & kGone)) {
    troop.FreeUnitIDs.erase(troop.FreeUnitIDs.begin());
    return Signal(0);
  }
  // The clock runs only while a live free unit waits, since the earlier returns skip this line.
  troop.m_TimeOut -= unit_ai::TimeStep();
  // The limit itself still passes: a count of 3 goes on with this enemy, 4 makes the troop look
  // for another.
  if (free->StrikeNumber > kMaxStrikesOnOneTarget) {
    free->StrikeNumber = 0;
    return SwitchEnemy(troop);
  }
  if (troop.m_TimeOut < 0.0f) {
    troop.m_TimeOut = kTargetSearchPeriod;
    // When no target is found the unit stays at the front of the list and is tried again after the
    // search period.
    if (GUnit* target = ChooseTarget(enemy, *free)) {
      troop_ai::OrderAttack(*free, target->m_ObjID);
      troop.FreeUnitIDs.erase(troop.FreeUnitIDs.begin());
      return Signal(0);
    }
  }
  // As long as one unit is still busy the troop stays with this enemy: 2 free of 5 wait, while 5
  // free of 5 make it switch.
  if (troop.FreeUnitIDs.size() < troop.GetUnits().size()) return Signal(0);
  return SwitchEnemy(troop);
}

}  // namespace

namespace troop_ai {

GTroop* AsTroop(GObj* object) { return dynamic_cast<GTroop*>(object); }

GObj* FindObject(int32_t id) {
  const GObjContainer* container = GObjContainer::Instance();
  // Negative ids stand for no object and are refused before the cast, which would turn -1 into
  // 4294967295.
  return container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

// Precondition: the troop has units. On an empty list front() is undefined behaviour.
GUnit& LeadUnit(const GTroop& troop) { return *troop.GetUnits().front().Unit; }

// Gives null unless the id names a troop with active units and another owner. The class name is
// compared first, which is what allows the static_cast.
GTroop* ValidEnemy(const GTroop& troop, const GAIParam& id) {
  GObj* object = FindObject(id.GetInt());
  if (!object || object->GetClassName() != CStr("GTroop")) return nullptr;
  auto* enemy = static_cast<GTroop*>(object);
  if (!enemy->HasActiveUnits() || enemy->m_Belong == troop.m_Belong) return nullptr;
  return enemy;
}

void MoveToLeadPoint(GTroop& troop) {
  if (troop.GetUnits().empty()) return;
  const GUnit& lead = LeadUnit(troop);
  // The troop's point lies two collision radii behind its first unit: with the unit at x = 100,
  // facing (1, 0, 0) and a radius of 3, it is x = 94.
  troop.m_Pos = lead.m_Pos - lead.m_Dir * (2.0f * lead.m_ColRadius);
}

float PlanarDistance(const CVector& a, const CVector& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

void ClearHidden(GObj& object) { object.m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN); }

void OrderAttack(GUnit& unit, int32_t targetId) {
  // A single entry in the ranged magic list is enough to make the unit shoot instead of strike.
  const int32_t command = unit.RangeMagicList.empty() ? kUnitAttack : kUnitShotAttack;
  unit.PushCommand(command, GAIParam(targetId), GAIParam(), GAIParam());
}

}  // namespace troop_ai

GAIParam TroopAIGetCurPos(GObj* object) {
  GTroop* troop = AsTroop(object);
  return troop ? Vector(troop->GetCenter()) : GAIParam();
}

GAIParam TroopAIGetCurDir(GObj* object) {
  GTroop* troop = AsTroop(object);
  return troop ? Vector(troop->FormationDir) : GAIParam();
}

GAIParam TroopAIOnHide(GObj* object) {
  GTroop* troop = AsTroop(object);
  // The flag set at the end makes the hide order go out once, however often the handler runs.
  // Handlers for other stances clear it, after which hiding gives the order anew.
  if (!troop || (troop->m_Flags & GOBJ_HIDDEN)) return Signal(0);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    entry.Unit->PushCommand(troop_ai::kUnitHide, GAIParam(), GAIParam(), GAIParam());
  }
  troop->m_Flags |= GOBJ_HIDDEN;
  return Signal(0);
}

GAIParam TroopAIOnDead(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(0);
  troop_ai::ClearHidden(*troop);
  troop->SetDeletedStatus(troop->m_LastAttackerTroop);
  return Signal(0);
}

GAIParam TroopAIOnDefend(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(0);
  troop_ai::ClearHidden(*troop);
  if (troop->GetUnits().empty()) return Signal(0);
  troop_ai::MoveToLeadPoint(*troop);
  // The upgrade is tried on each run of this stance, and the level-up effect is shown on the units
  // only when it took place.
  if (!troop->CanUpgrade()) return Signal(0);
  troop->Upgrade();
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return Signal(0);
  const EffectRef& effect = container->m_GameRules.Effects[GameRules::EFFECT_LEVEL_UP];
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) entry.Unit->ShowEffect(effect);
  return Signal(0);
}

GAIParam TroopAIOnStartDefend(GObj* object) {
  if (object) object->NotifySubscribers(GE_FREE);
  return Signal(1);
}

GAIParam TroopAIOnIdle(GObj* object) {
  GTroop* troop = AsTroop(object);
  const GTroopModelProperties* model = troop ? troop->GetModelProperties() : nullptr;
  // UpdateTimeOut comes last, so a troop that cannot wander does not touch its timer.
  if (!model || model->Wandering == 0 || troop->GetUnits().empty() || !troop->UpdateTimeOut()) return Signal(0);
  const auto& units = troop->GetUnits();
  GUnit& unit = *units[static_cast<size_t>(Random::Process().Next()) % units.size()].Unit;
  const float r = Random01() * static_cast<float>(model->Wandering);
  const float a = Random01() * kTwoPi;
  // The spot is drawn around the point stored in the second state, not around the unit, so
  // repeated strolls do not drift away. With Wandering 40 and draws of 0.5 and 0.25 the offset is
  // 20 units at a quarter turn, about (0, 20).
  const CVector base = AIGetState2Param1(troop).GetVector();
  CVector target = base + CVector(r * std::cos(a), r * std::sin(a), 0.0f);
  if (unit.FindFreePosition(target, target)) {
    unit.PushCommand(troop_ai::kUnitWalk, Vector(target), Vector(target - unit.m_Pos), GAIParam());
  }
  // The pause is set even when no free spot was found; it lasts from 3 to about 13 seconds.
  troop->SetTimeOut(kIdleWaitSeconds + Random01() * kIdleWaitSpread);
  return Signal(0);
}

GAIParam TroopAIOnWalk(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(0);
  troop_ai::ClearHidden(*troop);
  troop_ai::MoveToLeadPoint(*troop);
  return Signal(0);
}

GAIParam TroopAIOnStopUnits(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(1);
  troop_ai::ClearHidden(*troop);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    // A walk to the place where the unit already stands serves as the order to stop.
    entry.Unit->PushCommand(troop_ai::kUnitWalk, Vector(entry.Unit->m_Pos), GAIParam(), GAIParam());
  }
  return Signal(1);
}

GAIParam TroopAIOnMagicAttacked(GObj*) { return Signal(0); }

GAIParam TroopAIOnMenace(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(0);
  // The first run starts the timer and sends the units one menace message. Later runs return 0
  // until the time is over, then the signal is 1.
  if (!troop->IsTimeOutSet()) {
    troop->SetTimeOut(kMenaceSeconds);
    AICommand menace;
    menace.ID = troop_ai::kUnitMenaceMessage;
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) entry.Unit->PushMessage(menace);
    return Signal(0);
  }
  if (!troop->UpdateTimeOut()) return Signal(0);
  // The timer must be stopped here, because a timer still set would make the next menace skip its
  // message.
  unit_ai::StopTimeOut(*troop);
  return Signal(1);
}

GAIParam TroopAIOnAttack(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(0);
  troop_ai::ClearHidden(*troop);
  if (troop->GetUnits().empty()) return Signal(0);
  troop_ai::MoveToLeadPoint(*troop);
  const GTroop* enemy = troop_ai::ValidEnemy(*troop, AIGetState2Param1(troop));
  if (!enemy) return Signal(0);
  const float range = LeadRange(*troop);
  for (const GTroop::UnitEntry& entry : enemy->GetUnits()) {
    // Distances are taken from the troop's point, which has just been moved behind the first unit.
    // One enemy unit in range is enough, so a run pushes a single message at most.
    if (troop_ai::PlanarDistance(entry.Unit->m_Pos, troop->m_Pos) >= range) continue;
    AICommand inRange;
    inRange.ID = troop_ai::kEnemyInRangeMessage;
    troop->PushMessage(inRange);
    break;
  }
  return Signal(0);
}

GAIParam TroopAIOnDistEstimation(GObj* object) {
  GTroop* troop = AsTroop(object);
  const GTroop* enemy = troop ? troop_ai::ValidEnemy(*troop, AIGetState1Param1(troop)) : nullptr;
  // A troop without units has no sight to measure with: as good as no enemy.
  if (!enemy || troop->GetUnits().empty()) return Signal(3);
  // With a sight of 30, a distance of 29 gives 1 and exactly 30 gives 2.
  return Signal(troop_ai::PlanarDistance(enemy->m_Pos, troop->m_Pos) >= LeadFov(*troop) ? 2 : 1);
}

GAIParam TroopAIOnAttackOrder(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(1);
  // Without a valid enemy no orders are given, yet the list of free units is still emptied and the
  // signal is the same. A valid enemy is what keeps targets from being empty for the modulo below.
  if (const GTroop* enemy = troop_ai::ValidEnemy(*troop, AIGetState1Param1(troop))) {
    const std::vector<GUnit*> targets = FrontTargets(*troop, *enemy);
    size_t slot = 0;
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
      if (!KeepsTarget(*entry.Unit, *enemy)) troop_ai::OrderAttack(*entry.Unit, targets[slot]->m_ObjID);
      // The slot moves on even past a unit that keeps its target. With four targets, six units
      // fall to slots 0, 1, 2, 3, 0 and 1.
      slot = (slot + 1) % targets.size();
    }
  }
  troop->FreeUnitIDs.clear();
  return Signal(1);
}

GAIParam TroopAIOnCheckEnemy(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop || troop->GetUnits().empty()) return Signal(1);
  // The id is read before SwitchEnemy can overwrite the state, so that subscribers are told about
  // the old enemy.
  const GAIParam enemyId = AIGetState1Param1(troop);
  if (const GTroop* enemy = troop_ai::ValidEnemy(*troop, enemyId)) return AssignFreeUnit(*troop, *enemy);
  troop->NotifySubscribers(GE_ENEMY_DESTROYED, 0.0f, GAIParam(enemyId.GetInt()), GAIParam());
  return SwitchEnemy(*troop);
}

GAIParam TroopAIOnEnemyDestroyed(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(1);
  troop->FreeUnitIDs.clear();
  troop->MoveUnitsInFormation(troop->GetCenter(), troop->FormationDir);
  const GAIParam enemyId = AIGetState2Param1(troop);
  // An enemy that still passes the check was only lost from the fight; one that no longer does is
  // reported as destroyed.
  const int32_t event = troop_ai::ValidEnemy(*troop, enemyId) ? GE_ENEMY_LOST : GE_ENEMY_DESTROYED;
  troop->NotifySubscribers(event, 0.0f, GAIParam(enemyId.GetInt()), GAIParam());
  return Signal(1);
}

void GTroop::RegisterAIFunctions(AIManager& manager) {
  const struct {
    const char* name;
    AIFunction function;
  } handlers[] = {
      {"TroopAIGetCurPos", TroopAIGetCurPos},
      {"TroopAIGetCurDir", TroopAIGetCurDir},
      {"TroopAIOnHide", TroopAIOnHide},
      {"TroopAIOnDead", TroopAIOnDead},
      {"TroopAIOnDefend", TroopAIOnDefend},
      {"TroopAIOnAttack", TroopAIOnAttack},
      {"TroopAIOnWalk", TroopAIOnWalk},
      {"TroopAIOnHarvest", TroopAIOnHarvest},
      {"TroopAIOnStartDefend", TroopAIOnStartDefend},
      {"TroopAIOnIdle", TroopAIOnIdle},
      {"TroopAIOnMagicAttacked", TroopAIOnMagicAttacked},
      {"TroopAIOnLookingForThing", TroopAIOnLookingForThing},
      {"TroopAIOnDistEstimation", TroopAIOnDistEstimation},
      {"TroopAIOnStartSearch", TroopAIOnStartSearch},
      {"TroopAIOnPathFind", TroopAIOnPathFind},
      {"TroopAIOnMoveAlongPath", TroopAIOnMoveAlongPath},
      {"TroopAIOnReturnAlongPath", TroopAIOnReturnAlongPath},
      {"TroopAIOnTargetReached", TroopAIOnTargetReached},
      {"TroopAIOnResourceLoading", TroopAIOnResourceLoading},
      {"TroopAIOnResourceUnloading", TroopAIOnResourceUnloading},
      {"TroopAIOnAttackOrder", TroopAIOnAttackOrder},
      {"TroopAIOnCheckEnemy", TroopAIOnCheckEnemy},
      {"TroopAIOnEnemyDestroyed", TroopAIOnEnemyDestroyed},
      {"TroopAIOnMenace", TroopAIOnMenace},
      {"TroopAIOnStopUnits", TroopAIOnStopUnits},
  };
  // The strings are the keys under which the manager knows the handlers, so renaming a function
  // leaves the binding intact, while changing its string breaks the lookup under the old name.
  for (const auto& handler : handlers) manager.RegisterFunction(handler.name, handler.function);
}
