// The troop's path handlers: the search on the coarse grid, run in slices under the tick's
// budget, the walk along the found path with the units in formation, forwards or back, and the
// arrival.
#include <algorithm>
#include <memory>
#include <vector>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/PassMap.h"
#include "Server/net/SmartNetManager.h"
#include "Server/units/GBuildingPoints.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/TroopAIHandlers.h"
#include "Server/units/UnitAIHandlers.h"
#include "Server/units/UnitPathBudget.h"
#include "Server/units/UnitRecords.h"

namespace {

// The path number of a path just found and not yet walked.
constexpr int32_t kFreshPath = GTroop::kOwnSpeedPathNum;
constexpr uint8_t kBlockedCell = 255;
constexpr uint8_t kSearchThreshold = 254;
constexpr uint8_t kNoPathSound = 30;
constexpr float kStalledSpeed = 0.01f;
constexpr float kResendSeconds = 3.0f;
constexpr float kMinFacing = 0.1f;

using troop_ai::AsTroop;
using troop_ai::LeadUnit;
using unit_ai::Signal;

GObj* FindObject(const GAIParam& id) { return troop_ai::FindObject(id.GetInt()); }

// Where troops go into an object: a building's entrance, else the object's position.
CVector EntranceOf(GObj& object) {
  const GBuildingPoints* building = GBuildingPoints::Of(&object);
  return building ? building->GetEnterPos() : object.m_Pos;
}

// The search's goal from inner parameter 1: a point, or where the object can be reached.
bool FindGoal(GTroop& troop, const GAIParam& where, CVector& goal) {
  if (where.GetKind() == GAIPARAM_VECTOR) {
    goal = where.GetVector();
    return true;
  }
  if (where.GetKind() != GAIPARAM_ID) return false;
  GObj* object = FindObject(where);
  if (!object) return false;
  if (object->GetClassName() == CStr("GTroop")) {
    goal = static_cast<GTroop*>(object)->GetInterceptPoint(troop.GetCenter(), troop.GetCurrentSpeed());
  } else {
    goal = EntranceOf(*object);
  }
  LeadUnit(troop).FindFreePosition(goal, goal);
  return true;
}

void FaceTowards(GTroop& troop, const CVector& from, const CVector& goal) {
  const CVector dir = goal - from;
  if (dir.length() > kMinFacing) troop.FormationDir = dir;
}

// The search's start from inner parameter 2: the troop itself when there is none, a point or
// an object. A start of the troop's own or a point turns the formation towards the goal.
bool FindStart(GTroop& troop, const GAIParam& from, const CVector& goal, CVector& start) {
  switch (from.GetKind()) {
    case GAIPARAM_UNDEFINE: {
      const CVector centre = troop.GetCenter();
      const PassMap* coarse = GUnit::GetPassMap();
      start = coarse && coarse->GetValueAt(centre.x, centre.y) >= kBlockedCell ? LeadUnit(troop).m_Pos : centre;
      FaceTowards(troop, centre, goal);
      return true;
    }
    case GAIPARAM_VECTOR:
      start = from.GetVector();
      FaceTowards(troop, start, goal);
      return true;
    case GAIPARAM_ID: {
      GObj* object = FindObject(from);
      if (!object) return false;
      start = EntranceOf(*object);
      LeadUnit(troop).FindFreePosition(start, start);
      return true;
    }
    default:
      return false;
  }
}

// The search ended without a way: every peer hears the troop's "no way" sound, named by its
// first unit (by the troop itself once it has none).
GAIParam PathFailed(const GTroop& troop) {
  const int32_t named = troop.GetUnits().empty() ? troop.m_ObjID : LeadUnit(troop).m_ObjID;
  const CServerPacket sound = SoundRecord(named, SRV_CMD_UPDATESOUND, kNoPathSound);
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(-1, &sound.hdr, -1);
  return Signal(troop_ai::kNoPath);
}

// One slice of the troop's search, counted against the tick's troop steps, all path searches
// and the tick's search time.
void AdvanceSearch(GPathSearch& path) {
  GPathSearch::TickCounters& counters = GPathSearch::GetTickCounters();
  ++counters.troopSteps;
  ++counters.searches;
  const int32_t mode = g_AIManager ? g_AIManager->m_UpdateMode : 0;
  const uint32_t start = UnitPathBudget::Now();
  path.Advance(static_cast<uint32_t>(std::max(mode, 0)));
  UnitPathBudget::Spend(start);
}

// One direction of the walk along the path.
struct Walk {
  bool Forward;
  int32_t Count;
  // The facing at the ends of the path: inner parameter 1 when it is a point, else the
  // formation's direction.
  CVector Facing;

  int32_t Increment() const { return Forward ? 1 : -1; }
  bool Goes(int32_t pathNum) const { return Forward ? pathNum < Count : pathNum >= 0; }
  int32_t LastPoint() const { return Forward ? Count - 1 : 0; }
  // The formation moves on at once from the first point of the walk.
  bool AtFirstPoint(int32_t pathNum) const { return Forward ? pathNum == 1 : Count == pathNum + 2; }
  // The direction of the formation at point i: along the leg from point i - 1, or the facing at
  // the ends of the path; the formation steps of a walk back face along the leg up to the end.
  CVector Direction(const GTroop& troop, int32_t i, bool resend) const {
    const bool facesAtTop = Forward || resend;
    const bool alongLeg = i > 0 && !(facesAtTop && i == Count - 1);
    return alongLeg ? troop.GetPathPoint(i) - troop.GetPathPoint(i - 1) : Facing;
  }
};

void BeginWalk(GTroop& troop, const Walk& walk) {
  const int32_t first = walk.Forward ? 0 : walk.Count - 1;
  const int32_t second = walk.Forward ? 1 : walk.Count - 2;
  troop.PathNumIncrement = walk.Increment();
  troop.PathNum = second;
  troop.SetUnitPathNums(walk.Forward ? 0 : walk.Count);
  if (walk.Count < 2) return;
  if (dot(troop.GetPathPoint(second) - troop.GetPathPoint(first), troop.m_Dir) < 0.0f) troop.ReverseUnits();
}

// Counts the units standing at their walk points, moves the path number on to the furthest of
// them and lists the stalled units that have not arrived.
int32_t CountArrived(GTroop& troop, const Walk& walk, std::vector<int32_t>& stalled) {
  const int32_t before = troop.PathNum;
  const bool resendStalled = !walk.AtFirstPoint(before);
  int32_t arrived = 0;
  const auto& units = troop.GetUnits();
  for (size_t i = 0; i < units.size(); ++i) {
    GUnit& unit = *units[i].Unit;
    const CVector point = AIGetCmdParam1(&unit).GetVector();
    if (troop_ai::PlanarDistance(unit.m_Pos, point) < 2.0f * unit.m_ColRadius) {
      ++arrived;
      const int32_t reached = units[i].PathNum;
      troop.PathNum = walk.Forward ? std::max(troop.PathNum, reached) : std::min(troop.PathNum, reached);
    } else if (unit.MaxVelocity <= kStalledSpeed && resendStalled) {
      stalled.push_back(static_cast<int32_t>(i));
    }
  }
  return arrived;
}

// Every 3 seconds the stalled units are sent to their slots around the point again.
void ResendStalled(GTroop& troop, const CVector& point, const CVector& direction, const std::vector<int32_t>& stalled) {
  if (troop.m_TimeOut >= 0.0f) {
    troop.m_TimeOut -= unit_ai::TimeStep();
    return;
  }
  if (!stalled.empty()) troop.MoveUnitsToSlots(point, direction, stalled);
  troop.m_TimeOut = kResendSeconds;
}

GAIParam WalkAlongPath(GObj* object, bool forward) {
  GTroop* troop = AsTroop(object);
  if (!troop || !troop->Path || troop->GetUnits().empty()) return Signal(troop_ai::kNothingToWalk);
  const GAIParam facing = AIGetState1Param1(troop);
  const Walk walk{forward, static_cast<int32_t>(troop->Path->GetPointCount()),
                  facing.GetKind() == GAIPARAM_VECTOR ? facing.GetVector() : troop->FormationDir};
  if (troop->PathNum == kFreshPath) BeginWalk(*troop, walk);
  std::vector<int32_t> stalled;
  const int32_t arrived = CountArrived(*troop, walk, stalled);
  if (!walk.Goes(troop->PathNum)) {
    ResendStalled(*troop, troop->GetPathPoint(walk.LastPoint()), walk.Facing, stalled);
    return Signal(arrived == troop->GetAmount() ? 1 : 0);
  }
  if (stalled.empty() && (arrived > 0 || walk.AtFirstPoint(troop->PathNum))) {
    const int32_t next = troop->PathNum;
    troop->MoveUnitsInFormation(troop->GetPathPoint(next), walk.Direction(*troop, next, false));
    troop->PathNum += walk.Increment();
  }
  const int32_t next = troop->PathNum;
  ResendStalled(*troop, troop->GetPathPoint(next), walk.Direction(*troop, next, true), stalled);
  return Signal(0);
}

}  // namespace

void GTroop::SetUnitPathNums(int32_t pathNum) {
  for (UnitEntry& entry : m_Units) entry.PathNum = pathNum;
}

void GTroop::ReverseUnits() { std::reverse(m_Units.begin(), m_Units.end()); }

GAIParam TroopAIOnStartSearch(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(troop_ai::kSearchNotStarted);
  troop->Path.reset();
  troop->PathNum = kFreshPath;
  if (troop->GetUnits().empty()) return Signal(troop_ai::kSearchNotStarted);
  CVector goal;
  CVector start;
  if (!FindGoal(*troop, AIGetState1Param1(troop), goal) || !FindStart(*troop, AIGetState1Param2(troop), goal, start)) {
    return Signal(troop_ai::kSearchNotStarted);
  }
  troop->Path = std::make_unique<GPathSearch>();
  troop->Path->Start(GUnit::GetPassMap(), start.x, start.y, goal.x, goal.y, 0.0f, kSearchThreshold);
  return Signal(1);
}

GAIParam TroopAIOnPathFind(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(0);
  if (!troop->Path || troop->GetUnits().empty()) return PathFailed(*troop);
  if (GPathSearch::GetTickCounters().troopSteps > GPathSearch::MaxTroopPathStepsPerTick) return Signal(0);
  if (troop->Path->IsSearching()) {
    if (UnitPathBudget::Remaining() > 0) AdvanceSearch(*troop->Path);
    return Signal(0);
  }
  if (troop->Path->GetPointCount() == 0) return PathFailed(*troop);
  troop->PathNum = kFreshPath;
  if (troop->m_Flags & GOBJ_SELECTED) troop->ShowDestinationMarker();
  return Signal(1);
}

GAIParam TroopAIOnMoveAlongPath(GObj* object) { return WalkAlongPath(object, true); }

GAIParam TroopAIOnReturnAlongPath(GObj* object) { return WalkAlongPath(object, false); }

GAIParam TroopAIOnTargetReached(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return Signal(1);
  const GAIParam reached = AIGetState2Param1(troop);
  if (reached.GetKind() == GAIPARAM_ID) {
    const int32_t id = reached.GetInt();
    // Object ids are never negative; the negative recipients mean "none" and "all".
    if (id >= 0 && id != troop->m_ParentID) {
      GAIEvent event;
      event.EventID = GE_OBJECT_ENTERS_OBJECT;
      event.RecipientID = id;
      event.SenderID = troop->m_ObjID;
      event.TimeOut = 0.0f;
      event.Param1 = GAIParam(id);
      PostGameEvent(event);
    }
    troop->NotifySubscribers(GE_OBJECT_ENTERS_OBJECT, 0.0f, GAIParam(id), GAIParam());
  }
  troop->NotifySubscribers(GE_TARGET_REACHED);
  return Signal(1);
}
