// The unit's movement handlers: the path search to the state's goal, the steps along the path,
// turning to the troop's direction and a free place near the unit.
#include <algorithm>
#include <cmath>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitTroop.h"
#include "Server/units/UnitAIHandlers.h"
#include "Server/units/UnitPathBudget.h"
#include "core/EngineCfg.h"
#include "core/Random.h"

namespace {

constexpr int32_t kActionStand = 0;
constexpr int32_t kActionWalk = 2;

GUnit* AsUnit(GObj* object) { return dynamic_cast<GUnit*>(object); }

// A vector shorter than about 0.003 gives zero instead of a division by almost nothing. For
// example (3, 4, 0) has the square 25 and becomes (0.6, 0.8, 0).
CVector Normalised(const CVector& v) {
  const float sq = dot(v, v);
  return sq <= 0.00001f ? CVector(0.0f, 0.0f, 0.0f) : v * (1.0f / std::sqrt(sq));
}

// The grid search inside the rectangle around start and goal, enlarged by three coarse cells.
void SearchInArea(GUnit& unit, GPathSearch& path, PassMap& fine, const CVector& goal, float radius) {
  const PassMap* coarse = GUnit::GetPassMap();
  // With coarse cells of 2 by 2 the margin is 6, so a way from x 10 to x 30 is searched between 4
  // and 36. Without a coarse map the margin is 0.
  const float m = coarse ? 3.0f * std::max(coarse->GetCellWidth(), coarse->GetCellHeight()) : 0.0f;
  const CVector& p = unit.m_Pos;
  path.StartInArea(&fine, p.x, p.y, goal.x, goal.y, std::min(p.x, goal.x) - m, std::min(p.y, goal.y) - m,
                   std::max(p.x, goal.x) + m, std::max(p.y, goal.y) + m, radius, unit.Priority);
  // A start that leaves nothing to search is neither counted nor charged to the tick.
  if (!path.IsSearching()) return;
  ++GPathSearch::GetTickCounters().searches;
  const uint32_t start = UnitPathBudget::Now();
  path.Step(UnitPathBudget::kSearchMs);
  UnitPathBudget::Spend(start);
}

}  // namespace

// RequestUnitPath does not check these limits itself, so its callers ask here first and wait with
// signal 0 when refused.
bool UnitPathSearchAllowed() {
  return GPathSearch::GetTickCounters().searches <= GPathSearch::MaxPathSearchesPerTick &&
         UnitPathBudget::Remaining() > 0;
}

// Half a fine cell is added to the body: cells of 0.5 and a collision radius of 0.4 give 0.65.
float UnitPathRadius(const GUnit& unit) {
  const PassMap* fine = GUnit::GetFinePassMap();
  return (fine ? fine->GetCellWidth() * 0.5f : 0.0f) + unit.m_ColRadius;
}

// Success means at least one point, not arrival: the path may end short of the goal, which
// UnitAIOnLookEnemy checks for itself. A straight path spares the grid search and its charge.
bool RequestUnitPath(GUnit& unit, const CVector& goal, float radius, bool straightFirst) {
  GPathSearch& path = unit.NewPath();
  PassMap* fine = GUnit::GetFinePassMap();
  if (fine) {
    const CVector& p = unit.m_Pos;
    const bool straight = straightFirst && path.TryStraightPath(fine, p.x, p.y, goal.x, goal.y, radius, unit.Priority);
    if (!straight) SearchInArea(unit, path, *fine, goal, radius);
  }
  if (path.GetPointCount() > 0) return true;
  unit.DeletePath();
  return false;
}

GAIParam UnitAIOnPathFind(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit || !UnitPathSearchAllowed()) return unit_ai::Signal(0);
  CVector goal = AIGetState1Param1(object).GetVector();
  if (GameServer::ConfigInt(&EngineCfg::m_RadiusDebug) > 0) SendDebugCell(goal, static_cast<int32_t>(0xff0000ffu), 1.3f);
  // The unit counts as arrived within its Tension plus 0.05, tested before any path is requested.
  if (unit_ai::HorizontalDistance(unit->m_Pos, goal) <= unit->Tension + 0.05f) return unit_ai::Signal(3);
  // The goal is both input and output, so the path leads to the free place found, not to the point
  // ordered.
  if (!unit->FindFreePosition(goal, goal)) return unit_ai::Signal(2);
  if (!RequestUnitPath(*unit, goal, UnitPathRadius(*unit), true)) return unit_ai::Signal(2);
  unit->PathNum = 1;
  unit->MaxVelocity = unit->GetFormationSpeed();
  unit->FollowPath(unit_ai::TimeStep());
  return unit_ai::Signal(1);
}

GAIParam UnitAIOnStepForward(GObj* object) {
  GUnit* unit = AsUnit(object);
  if (!unit) return unit_ai::Signal(0);
  unit->MaxVelocity = unit->GetFormationSpeed();
  unit->m_ActionID = kActionWalk;
  // A look for enemies opens each interval of 1.5 to 2.5, and only while the troop's second state
  // is "AttackWalk". The random part keeps units from all looking in the same tick.
  if (!unit->IsTimeOutSet()) {
    const GAIState* troopAI = GAIState::Of(unit->GetParent());
    if (troopAI && troopAI->GetState2Name() == CStr("AttackWalk")) unit->FindEnemy(unit->CurAttackRadius);
    unit->m_TimeOut = 1.5f + static_cast<float>(Random::Process().Next()) / static_cast<float>(Random::MAX);
    unit->m_Flags |= GOBJ_TIMEOUT_RUNNING;
  }
  // Stopping the expired time-out lets the next call enter the block above again.
  if (unit->UpdateTimeOut()) unit_ai::StopTimeOut(*unit);
  return unit_ai::Signal(unit->FollowPath(unit_ai::TimeStep()));
}

GAIParam UnitAIOnTurnToDir(GObj* object) {
  GUnit* unit = AsUnit(object);
  GUnitTroop* troop = unit ? unit->GetTroop() : nullptr;
  if (!troop) return unit_ai::Signal(1);
  CVector direction = Normalised(troop->GetTroopDirection());
  const GAIParam command = AIGetCmdParam2(object);
  if (command.GetKind() == GAIPARAM_VECTOR) {
    const CVector wanted = command.GetVector();
    // A commanded direction replaces the troop's only when longer than about 0.32, so a zero
    // vector leaves the troop's in force.
    if (dot(wanted, wanted) > 0.1f) direction = Normalised(wanted);
  }
  unit->MaxVelocity = 0.0f;
  const CVector gap = direction - unit->m_Dir;
  // Between unit vectors a gap of 0.2 is about 11 degrees; height is ignored.
  if (std::sqrt(gap.x * gap.x + gap.y * gap.y) < 0.2f) return unit_ai::Signal(1);
  unit->m_ActionID = kActionStand;
  return unit_ai::Signal(unit->TurnTo(unit_ai::TimeStep(), direction));
}

GAIParam UnitAIGetAvailablePos(GObj* object) {
  GAIParam result;
  GUnit* unit = AsUnit(object);
  if (!unit) return result;
  CVector position = unit->m_Pos;
  unit->FindFreePosition(position, position);
  result.SetVector(position);
  return result;
}
