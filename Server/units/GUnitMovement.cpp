// The unit's movement: separation from the units it overlaps, moves that push the units in the
// way, standing tests on the fine grid, path following, turning and the free-place search.
#include <algorithm>
#include <cmath>

#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitTroop.h"
#include "core/EngineCfg.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// A push chain (a unit moved into others that it pushes on) stops at this depth: the units
// beyond are not pushed and the move only happens where the unit can stand.
constexpr int32_t kMaxPushDepth = 8;
// A chain started by one unit's step compares at most this many pairs of units: in a press
// of units (a crafted save stacks a hundred on one point) each push would otherwise push all
// the others in turn. The units beyond the budget are not pushed.
constexpr uint64_t kPushChainPairBudget = 4096;
// The separation of one unit takes at most this many of the units overlapping it; units kept
// apart never overlap so many.
constexpr size_t kMaxSeparationNeighbours = 32;
// Rings of the free-position search: at most 50 units out, and never more rings than a unit
// of radius 0.25 searches (a smaller unit searches less far).
constexpr float kFreeSearchReach = 50.0f;
constexpr int32_t kMaxFreeRings = 200;

int32_t g_PushDepth = 0;
uint64_t g_ChainPairTests = 0;
uint64_t g_TotalPairTests = 0;

float HorizontalLength(const CVector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The horizontal part of v, normalised; zero when it is (almost) zero.
CVector HorizontalDirection(const CVector& v) {
  const float sq = v.x * v.x + v.y * v.y;
  if (sq <= 0.00001f) return CVector(0.0f, 0.0f, 0.0f);
  const float inv = 1.0f / std::sqrt(sq);
  return CVector(v.x * inv, v.y * inv, 0.0f);
}

bool IsGone(const GObj& unit) { return (unit.m_Flags & (GOBJ_DESTROYED | GOBJ_DELETED)) != 0; }

int32_t ConfigValue(CVar EngineCfg::*key) { return GameServer::ConfigInt(key); }

const std::vector<const rtClass*>& UnitClasses() {
  static const std::vector<const rtClass*> classes = {GUnit::GetClassRecord()};
  return classes;
}

// The units of the grid whose spheres meet the sphere at p.
void UnitsNear(const CVector& p, float radius, std::vector<GAllocObj*>& out) {
  out.clear();
  if (const GSpatialGrid* grid = GSpatialGrid::GetInstance()) grid->QueryRadiusByClass(out, p, radius, UnitClasses());
}

// The push of j on i: along the horizontal line from j to i, by the overlap in the share of
// j's mass.
CVector PushOf(const GObj& i, const CVector& iPos, const GObj& j) {
  const CVector d = HorizontalDirection(iPos - j.m_Pos);
  const float overlap = i.m_ColRadius + j.m_ColRadius - HorizontalLength(iPos - j.m_Pos);
  return d * (overlap * j.m_Mass / (i.m_Mass + j.m_Mass));
}

// A line between each two consecutive points of the path.
void DrawPath(const GPathSearch& path, int32_t colour, float z) {
  for (uint32_t i = 1; i < path.GetPointCount(); ++i) {
    CVector a(0.0f, 0.0f, z);
    CVector b(0.0f, 0.0f, z);
    path.GetPoint(i - 1, &a.x, &a.y);
    path.GetPoint(i, &b.x, &b.y);
    SendDebugLine(a, b, colour);
  }
}

bool Overlap(const CVector& a, float ra, const GObj& b) { return (a - b.m_Pos).length() < ra + b.m_ColRadius; }

}  // namespace

bool GUnit::Placeable(const CVector& p) const { return !GSpatialGrid::GetInstance() || CanPlaceAt(p); }

bool GUnit::CanStandAt(const CVector& p) const {
  if (!s_Fine) return true;
  const float r = m_ColRadius;
  const CVector points[5] = {p, {p.x + r, p.y, p.z}, {p.x - r, p.y, p.z}, {p.x, p.y + r, p.z}, {p.x, p.y - r, p.z}};
  for (const CVector& point : points) {
    if (s_Fine->GetValueAt(point.x, point.y) > Priority) return false;
  }
  return true;
}

uint64_t GUnit::GetSeparationPairTests() { return g_TotalPairTests; }

CVector GUnit::Separate() {
  if (g_PushDepth == 0) g_ChainPairTests = 0;
  if (g_ChainPairTests >= kPushChainPairBudget) return CVector(0.0f, 0.0f, 0.0f);
  std::vector<GAllocObj*> near;
  UnitsNear(m_Pos, m_ColRadius, near);
  std::vector<GUnit*> units;
  units.reserve(std::min(near.size(), kMaxSeparationNeighbours) + 1);
  for (GAllocObj* object : near) {
    if (units.size() == kMaxSeparationNeighbours) break;
    units.push_back(static_cast<GUnit*>(object));
  }
  units.push_back(this);
  const uint64_t pairs = static_cast<uint64_t>(units.size()) * units.size();
  g_ChainPairTests += pairs;
  g_TotalPairTests += pairs;
  std::vector<CVector> shift(units.size(), CVector(0.0f, 0.0f, 0.0f));
  for (size_t i = 0; i < units.size(); ++i) {
    const GUnit& a = *units[i];
    if (IsGone(a)) continue;
    for (size_t j = 0; j < units.size(); ++j) {
      const GUnit& b = *units[j];
      if (i == j || b.Priority < a.Priority || !a.Intersects(b)) continue;
      shift[i] = shift[i] + PushOf(a, a.m_Pos, b);
    }
  }
  if (g_PushDepth < kMaxPushDepth) {
    ++g_PushDepth;
    for (size_t i = 0; i + 1 < units.size() && g_ChainPairTests < kPushChainPairBudget; ++i) {
      if (IsGone(*units[i]) || dot(shift[i], shift[i]) <= 0.000001f) continue;
      units[i]->MoveTo(units[i]->m_Pos + shift[i]);
    }
    --g_PushDepth;
  }
  return shift.back();
}

void GUnit::MoveStep(float /*dt*/) {
  if (ConfigValue(&EngineCfg::m_DirDebug) > 0) {
    const CVector lift(0.0f, 0.0f, 0.4f);
    SendDebugLine(m_Pos + m_Dir + lift, m_Pos + lift, static_cast<int32_t>(0xff00ff00u));
  }
  if (ConfigValue(&EngineCfg::m_RadiusDebug) > 0) {
    SendDebugCircle(m_Pos + CVector(0.0f, 0.0f, 0.4f), m_ColRadius, static_cast<int32_t>(0xff8f8f00u));
  }
  m_Velocity = std::min(m_Velocity, MaxVelocity);
  if ((m_Flags & (GOBJ_DESTROYED | GOBJ_HIDDEN | GOBJ_DELETED)) || Placeable(m_Pos)) {
    return;
  }
  const CVector target = m_Pos + Separate();
  if (!CanStandAt(target)) return;
  m_Pos = target;
  SnapToGround();
}

void GUnit::MoveTo(const CVector& pos) {
  LeaveGrids();
  CVector target = pos;
  // A loaded unit takes its saved place back, even in the press of a fight.
  if (!m_Loading && !Placeable(target)) {
    const CVector old = m_Pos;
    m_Pos = target;
    target = target + Separate();
    m_Pos = old;
  }
  if (CanStandAt(target) || m_Loading) {
    m_Pos = target;
    SnapToGround();
  }
  EnterGrids();
}

int32_t GUnit::TurnTo(float dt, const CVector& direction) {
  if (HorizontalLength(direction) < 0.001f) return MOVE_DONE;
  const CVector dir = HorizontalDirection(direction);
  const float c = std::clamp(m_Dir.x * dir.x + m_Dir.y * dir.y, -1.0f, 1.0f);
  const float step = dt * AngleSpeed * kDegreesToRadians;
  if (std::acos(c) > step) {
    SetRotation(dir.y * m_Dir.x - dir.x * m_Dir.y >= 0.0f ? step : -step);
    return MOVE_GOING;
  }
  m_Dir = CVector(dir.x, dir.y, 0.0f);
  return MOVE_DONE;
}

void GUnit::TurnToward(float dt, const CVector& dir, float c) {
  const float step = dt * AngleSpeed * kDegreesToRadians;
  if (std::acos(c) > step) {
    SetRotation(dir.y * m_Dir.x - dir.x * m_Dir.y >= 0.0f ? step : -step);
  } else {
    m_Dir = dir;
  }
}

CVector GUnit::CrowdPush(const CVector& p) {
  std::vector<GAllocObj*> near;
  UnitsNear(p, m_ColRadius, near);
  CVector push(0.0f, 0.0f, 0.0f);
  for (GAllocObj* object : near) {
    if (object == this || IsGone(*object) || !Overlap(p, m_ColRadius, *object)) continue;
    push = push + PushOf(*this, p, *object);
  }
  return push;
}

int32_t GUnit::StepToward(float dt, const CVector& target, bool lastPoint) {
  const CVector d(target.x - m_Pos.x, target.y - m_Pos.y, 0.0f);
  const float distance = HorizontalLength(d);
  const float reach = lastPoint ? 0.05f : m_ColRadius;
  if (distance <= reach + Tension) {
    ++PathNum;
    Tension = 0.0f;
    return MOVE_GOING;
  }
  const CVector dir = HorizontalDirection(d);
  const float c = std::clamp(m_Dir.x * dir.x + m_Dir.y * dir.y, -1.0f, 1.0f);
  m_Velocity = std::max(c * MaxVelocity, 0.0f);
  TurnToward(dt, dir, c);
  CVector n = m_Pos + CVector(m_Dir.x, m_Dir.y, 0.0f) * (m_Velocity * dt);
  PickUpThings(n);
  if (Placeable(n)) {
    Tension = 0.0f;
  } else {
    const CVector push = CrowdPush(n);
    if (HorizontalLength(push) > 0.01f) {
      Tension += 0.1f;
      const float width = m_ColRadius;
      if (Tension > 1.0f && s_Fine && s_Fine->IsSegmentBlocked(m_Pos.x, m_Pos.y, target.x, target.y, width, Priority)) {
        return MOVE_FAILED;
      }
      n = n + push;
    } else {
      Tension = 0.0f;
    }
  }
  if (s_Fine && s_Fine->GetValueAt(n.x, n.y) > Priority) return MOVE_FAILED;
  if (m_Velocity * dt >= distance) {
    m_Pos = CVector(target.x, target.y, m_Pos.z);
    m_Velocity = 0.0f;
  } else {
    m_Pos = n;
  }
  SnapToGround();
  return MOVE_GOING;
}

void GUnit::EndOfPath() {
  const GAIParam command = GetCommandParam1();
  CVector goal;
  if (command.GetKind() == GAIPARAM_VECTOR) {
    goal = command.GetVector();
  } else {
    float x = 0.0f;
    float y = 0.0f;
    Path->GetPoint(Path->GetPointCount() - 1, &x, &y);
    goal = CVector(x, y, 0.0f);
  }
  const bool reached = HorizontalLength(goal - m_Pos) <= 0.05f;
  if (!reached && ConfigValue(&EngineCfg::m_UnitDebug) > 1) {
    SendDebugText(m_Pos, 10.0f, 2.0f, static_cast<int32_t>(0xff00ffffu), "UnitNeedsNewPosition ");
  }
  NotifySubscribers(reached ? GE_TARGET_REACHED : GE_TARGET_UNREACHED);
  Tension = 0.0f;
}

int32_t GUnit::FollowPath(float dt) {
  if (!Path) return MOVE_FAILED;
  if (ConfigValue(&EngineCfg::m_RadiusDebug) > 0) {
    const GAIParam command = GetCommandParam1();
    if (command.GetKind() == GAIPARAM_VECTOR) SendDebugCell(command.GetVector(), static_cast<int32_t>(0xff0000ffu), 1.3f);
  }
  const int32_t count = static_cast<int32_t>(Path->GetPointCount());
  if (PathNum >= 0 && PathNum < count) {
    if (ConfigValue(&EngineCfg::m_LocalPathDebug) > 0) DrawPath(*Path, static_cast<int32_t>(0xffffff00u), m_Pos.z);
    float x = 0.0f;
    float y = 0.0f;
    Path->GetPoint(static_cast<uint32_t>(PathNum), &x, &y);
    return StepToward(dt, CVector(x, y, m_Pos.z), PathNum == count - 1);
  }
  if (count == 0) return MOVE_FAILED;
  EndOfPath();
  return MOVE_DONE;
}

float GUnit::GetFormationSpeed() {
  GUnitTroop* troop = GetTroop();
  if (!troop) return 0.0f;
  const float speed = troop->GetTroopSpeed();
  const uint32_t count = Path ? Path->GetPointCount() : 0;
  if (PathNum < 0 || static_cast<uint32_t>(PathNum) >= count) return speed;
  const float l = troop->GetDistanceToTarget();
  if (l < 1.0f) return speed;
  float x = 0.0f;
  float y = 0.0f;
  Path->GetPoint(static_cast<uint32_t>(PathNum), &x, &y);
  const float ahead = HorizontalLength(CVector(x - m_Pos.x, y - m_Pos.y, 0.0f)) +
                      Path->GetRemainingLength(static_cast<uint32_t>(PathNum) + 1);
  const float r = ahead / l;
  if (r < 0.3f) return speed * 0.3f;
  return speed * std::min(r, 1.5f);
}

bool GUnit::FindFreePosition(const CVector& in, CVector& out) {
  if (Placeable(in) && CanStandAt(in)) {
    out = in;
    return true;
  }
  if (!(m_ColRadius > 0.0f)) return false;
  const float rings = std::min(kFreeSearchReach / m_ColRadius, static_cast<float>(kMaxFreeRings));
  for (int32_t i = 1; static_cast<float>(i) <= rings; ++i) {
    const float ringRadius = m_ColRadius * static_cast<float>(i);
    float bestScore = 0.0f;
    bool found = false;
    for (int32_t d = 0; d < 8; ++d) {
      const CVector p = in + footprints::DropDirections()[d] * ringRadius;
      if (!Placeable(p) || !CanStandAt(p)) continue;
      const float score = HorizontalLength(p - m_Pos) + ringRadius;
      if (found && score >= bestScore) continue;
      bestScore = score;
      out = p;
      found = true;
    }
    if (found) return true;
  }
  return false;
}
