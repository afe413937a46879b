// The unit's search for the nearest enemy ahead of it.
#include "Server/gameserver/DebugDraw.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "core/EngineCfg.h"

namespace {

// Picks the nearest enemy from the spatial grid within a circle set ahead of the unit, and tells
// the subscribers when the find is a unit. Relation, then kind and height, narrow the grid's
// answer before distances are compared.
constexpr int32_t kRelationEnemy = 1;
constexpr uint32_t kProfessionMage = 0x80000;
constexpr float kMaxHeightAbove = 5.0f;
constexpr float kSearchBound = 2048.0f;

bool IsCandidate(GUnit& unit, GAllocObj& other) {
  if (GUnit* target = dynamic_cast<GUnit*>(&other)) {
    if (target->m_Flags & (GOBJ_DESTROYED | GOBJ_DELETED)) return false;
    // Only height above the unit is limited: a target 5 or more higher is passed over, one far
    // below is not.
    return target->m_Pos.z - unit.m_Pos.z < kMaxHeightAbove;
  }
  return other.GetClassName() == CStr("GPlayer") && unit.m_pProp && (unit.m_pProp->m_TypeMask & kProfessionMage);
}

}  // namespace

int32_t GUnit::FindEnemy(float radius) {
  if (GameServer::ConfigInt(&EngineCfg::m_UnitDebug) == 4) {
    SendDebugCircle(m_Pos + m_Dir * (radius * 0.5f), radius, static_cast<int32_t>(0xffff0000u));
  }
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  const GRelationship* relations = GameServer::GetRelationship();
  if (!grid || !relations) return -1;
  // With a unit-length m_Dir and radius 20, the circle reaches 30 ahead and 10 behind.
  const CVector centre = m_Pos + m_Dir * (radius * 0.5f);
  std::vector<GAllocObj*> near;
  grid->QueryRadius(near, centre, radius);
  GAllocObj* best = nullptr;
  float bestDistance = kSearchBound;
  for (GAllocObj* other : near) {
    // The relation first: in a crowd most are friends, and the class test costs more.
    if (other == this || relations->GetRelation(m_Belong, other->m_Belong) != kRelationEnemy) continue;
    if (!IsCandidate(*this, *other)) continue;
    // Distance is measured from the unit, not from the circle's centre; on a tie the first one
    // found stays.
    const float distance = (other->m_Pos - m_Pos).length();
    if (distance >= bestDistance) continue;
    bestDistance = distance;
    best = other;
  }
  if (!best) return -1;
  if (dynamic_cast<GUnit*>(best)) NotifySubscribers(GE_NOTICE_ENEMY, 0.0f, GAIParam(best->m_ParentID), GAIParam());
  return best->m_ObjID;
}
