// The troop's formation moves: its units sent to their slots, its centre and pace, a unit that
// missed its slot sent on along the path, where a chaser meets the troop, and the destination
// marker its owner sees.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Server/gameserver/Footprints.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/PassMap.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopFormation.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitRecords.h"
#include "core/Log.h"
#include "core/Random.h"

namespace {

constexpr float kRadiansToDegrees = 57.295776f;
constexpr int32_t kMarkerLifeMs = 1500;
constexpr uint8_t kMarkerState = 32;
constexpr uint8_t kMarkerScale10 = 20;

float HorizontalLength(const CVector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

CVector FlatNormalised(const CVector& v) {
  const float sq = v.x * v.x + v.y * v.y;
  // A vector shorter than about 0.003 gives zero instead of a division by almost nothing; callers
  // must cope with a zero direction.
  return sq > 0.00001f ? CVector(v.x, v.y, 0.0f) * (1.0f / std::sqrt(sq)) : CVector(0.0f, 0.0f, 0.0f);
}

float Random01() { return static_cast<float>(Random::Process().Next()) / static_cast<float>(Random::MAX); }

}  // namespace

// Without a path, or for a negative index, the result is the origin, which looks like a real
// point. Callers therefore check the index against the path first. The height is always 0.
CVector GTroop::GetPathPoint(int32_t i) const {
  CVector p(0.0f, 0.0f, 0.0f);
  if (Path && i >= 0) Path->GetPoint(static_cast<uint32_t>(i), &p.x, &p.y);
  return p;
}

float GTroop::GetDistanceToTarget() const {
  const CVector centre = GetCenter();
  return HorizontalLength(TargetPos - centre);
}

CVector GTroop::GetCenter() const {
  if (m_Units.empty()) return m_Pos;
  // The centre is the mean of the front row, not of the whole troop: for 7 units, the first three.
  // This suits the formation, whose front row is centred on the target point, so
  // GetDistanceToTarget compares like with like.
  const size_t front = std::min(m_Units.size(), static_cast<size_t>(footprints::CeilSqrt(static_cast<int32_t>(m_Units.size()))));
  CVector sum(0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < front; ++i) sum = sum + m_Units[i].Unit->m_Pos;
  return sum * (1.0f / static_cast<float>(front));
}

// A troop of an army that walks a path keeps the army's pace; otherwise its slowest unit's.
float GTroop::GetCurrentSpeed() const {
  const GObjContainer* container = GObjContainer::Instance();
  const PassMap* coarse = GUnit::GetPassMap();
  const CVector centre = GetCenter();
  // Ground slows or speeds the troop by the coarse grid's value at its centre; without a container
  // or grid the factor is 1.
  const float factor =
      container && coarse ? container->m_GameRules.GetSpeedFactor(coarse->GetValueAt(centre.x, centre.y)) : 1.0f;
  // With PathNum at kOwnSpeedPathNum the troop ignores the army's pace even though it has a path.
  const GArmy* army = Path && PathNum != kOwnSpeedPathNum ? GetArmy() : nullptr;
  return factor * (army ? army->GetSpeed() : MaxVelocity);
}

void GTroop::SendUnitTo(UnitEntry& entry, const CVector& point, int32_t pathNum) {
  GAIParam target;
  target.SetVector(point);
  entry.Unit->PushCommand(kGoToCommand, target, GAIParam(), GAIParam());
  // The entry remembers which path point its order belongs to, next to the command itself.
  entry.PathNum = pathNum;
}

// Works on the slots in place, so each search already sees the places given to earlier indexes. A
// slot for which no spot is found stays where it was. The first unit's radius stands for all,
// hence m_Units must not be empty.
void GTroop::PlaceSlots(std::vector<CVector>& slots, const std::vector<int32_t>& indexes, const CVector& target) {
  const float r = m_Units.front().Unit->m_ColRadius;
  for (int32_t g : indexes) {
    CVector& slot = slots[static_cast<size_t>(g)];
    GTroopFormation::FindFormationSpot(slot, slot, slots, r, g, target);
  }
}

void GTroop::MoveUnitsInFormation(const CVector& target, const CVector& direction) {
  if (m_Units.empty()) return;
  // A direction too short to mean anything leaves the troop facing as before.
  if (HorizontalLength(direction) > 0.001f) m_Dir = FlatNormalised(direction);
  TargetPos = target;
  const int32_t n = GetAmount();
  const float s = GetSpacing();
  std::vector<CVector> slots(static_cast<size_t>(n));
  std::vector<int32_t> all(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    slots[static_cast<size_t>(j)] = GTroopFormation::GetFormationSlot(j, n, s, target, m_Dir);
    all[static_cast<size_t>(j)] = j;
  }
  const float chaos = m_pProp ? m_pProp->FormChaos : 0.0f;
  if (chaos > 0.0f) {
    // Each slot shifts along the facing by up to half the spacing either way: with s = 4, between
    // -2 and +2. This happens before PlaceSlots, which can then pull apart slots that the shift
    // brought together.
    for (CVector& slot : slots) slot = slot + m_Dir * ((Random01() - 0.5f) * s);
  }
  PlaceSlots(slots, all, target);
  // A FormChaos of 30 lets 30 of the 100 remainders through. Only destinations are swapped, not
  // the entries in m_Units; the partner may be slot 0 itself, which changes nothing.
  if (static_cast<float>(Random::Process().Next() % 100) < chaos) {
    std::swap(slots[0], slots[static_cast<size_t>(Random::Process().Next() % n)]);
  }
  for (int32_t j = 0; j < n; ++j) SendUnitTo(m_Units[static_cast<size_t>(j)], slots[static_cast<size_t>(j)], PathNum);
}

void GTroop::MoveUnitsToSlots(const CVector& target, const CVector& direction, const std::vector<int32_t>& indexes) {
  if (m_Units.empty()) return;
  if (HorizontalLength(direction) > 0.001f) m_Dir = FlatNormalised(direction);
  TargetPos = target;
  const int32_t n = GetAmount();
  const float s = GetSpacing();
  std::vector<CVector> slots(static_cast<size_t>(n));
  // Units that are not listed keep their current positions as slots, so that the listed ones are
  // placed clear of where the others stand.
  for (int32_t j = 0; j < n; ++j) slots[static_cast<size_t>(j)] = m_Units[static_cast<size_t>(j)].Unit->m_Pos;
  std::vector<int32_t> listed;
  for (int32_t g : indexes) {
    // Indexes outside the troop are dropped here, since they are used below to index both slots
    // and m_Units.
    if (g < 0 || g >= n) continue;
    slots[static_cast<size_t>(g)] = GTroopFormation::GetFormationSlot(g, n, s, target, m_Dir);
    listed.push_back(g);
  }
  PlaceSlots(slots, listed, target);
  for (int32_t g : listed) SendUnitTo(m_Units[static_cast<size_t>(g)], slots[static_cast<size_t>(g)], PathNum);
}

int32_t GTroop::FindUnitIndex(int32_t unitId) const {
  for (size_t i = 0; i < m_Units.size(); ++i) {
    if (m_Units[i].Unit->m_ObjID == unitId) return static_cast<int32_t>(i);
  }
  return -1;
}

void GTroop::RedirectUnit(int32_t unitId) {
  const int32_t index = FindUnitIndex(unitId);
  if (index < 0) return;
  UnitEntry& entry = m_Units[static_cast<size_t>(index)];
  GUnit& unit = *entry.Unit;
  const int32_t count = Path ? static_cast<int32_t>(Path->GetPointCount()) : 0;
  // Only points strictly inside the path qualify: with 5 points, PathNum 1 to 3. Otherwise the
  // unit is ordered to the spot where it already stands.
  if (!Path || !(PathNum > 0 && PathNum < count - 1)) {
    SendUnitTo(entry, unit.m_Pos, 0);
    return;
  }
  const PassMap* fine = GUnit::GetFinePassMap();
  const float s = GetSpacing();
  CVector prev = GetPathPoint(PathNum);
  for (int32_t o = PathNum; o >= 0 && o < count; o += PathNumIncrement) {
    // On the first pass prev equals point, so there is no direction and the slot is the path point
    // itself. Later passes face along the path.
    const CVector point = GetPathPoint(o);
    const CVector slot = GTroopFormation::GetFormationSlot(index, GetAmount(), s, point, point - prev);
    // The unit may enter cells whose value does not exceed its own Priority.
    const bool passable = !fine || fine->GetValueAt(slot.x, slot.y) <= unit.Priority;
    if (unit.Placeable(slot) && passable) {
      // The entry gets o, not the troop's PathNum, because the unit may be sent to a point further
      // along.
      SendUnitTo(entry, slot, o);
      return;
    }
    prev = point;
    // With no increment the loop would test the same point forever.
    if (PathNumIncrement == 0) break;
  }
  CVector free;
  // No slot along the path worked, so any free place near the current path point will do, and
  // failing that the unit's own position.
  if (unit.FindFreePosition(GetPathPoint(PathNum), free)) {
    SendUnitTo(entry, free, PathNum);
  } else {
    SendUnitTo(entry, unit.m_Pos, 0);
  }
}

// Goes through the path points still ahead and picks the one where chaser and troop would come
// closest to arriving together. The troop's pace is the mean m_Velocity of its units, and t is its
// travel time to each point.
CVector GTroop::GetInterceptPoint(const CVector& chaser, float speed) const {
  const CVector centre = GetCenter();
  const int32_t count = Path ? static_cast<int32_t>(Path->GetPointCount()) : 0;
  if (PathNum < 0 || PathNum >= count || m_Units.empty()) return centre;
  float m = 0.0f;
  for (const UnitEntry& entry : m_Units) m += entry.Unit->m_Velocity;
  m /= static_cast<float>(m_Units.size());
  // A troop that hardly moves is met where it stands; this also avoids dividing by a pace near
  // zero.
  if (m < 0.1f) return centre;
  const CVector q(chaser.x, chaser.y, 0.0f);
  CVector point = GetPathPoint(PathNum);
  float t = HorizontalLength(point - centre) / m;
  CVector result = point;
  // The chaser is thought to run straight on for the whole time t, so arriving early counts as a
  // gap too. For a point 10 away at speed 2, t = 4 leaves a gap of 2 and t = 7 one of 4.
  float best = HorizontalLength(point - (q + FlatNormalised(point - q) * (speed * t)));
  CVector previous = point;
  for (int32_t k = PathNum + PathNumIncrement; k >= 0 && k < count && PathNumIncrement != 0; k += PathNumIncrement) {
    point = GetPathPoint(k);
    t += HorizontalLength(point - previous) / m;
    previous = point;
    const float gap = HorizontalLength(point - (q + FlatNormalised(point - q) * (speed * t)));
    // On equal gaps the earlier point of the path wins.
    if (gap < best) {
      best = gap;
      result = point;
    }
  }
  return result;
}

void GTroop::ShowDestinationMarker() {
  const int32_t count = Path ? static_cast<int32_t>(Path->GetPointCount()) : 0;
  const GameServer* server = GameServer::Instance();
  GObjContainer* container = GObjContainer::Instance();
  if (count == 0 || PathNum >= count || !GetPlayer() || !container || (server && server->IsCinematicMode())) return;
  CServerPacket marker = EmptyRecord<CServerPacket>();
  // The marker takes a fresh id, although no object is created for it in the container here.
  marker.hdr.ObjID = container->NewObjID();
  marker.hdr.Command = SRV_CMD_CREATEUNIT;
  const CVector end = GetPathPoint(count - 1);
  CVector client = ServerToClient(end);
  if (ServerEngineServices* engine = GetServerEngineServices()) client.z = engine->GetGroundHeight(client.x, client.y);
  // Positions travel in quarter units, with the rest cut off: 10.3 becomes 41.
  const CVector wire = client * 4.0f;
  marker.Pos[0] = static_cast<uint16_t>(static_cast<int32_t>(wire.x));
  marker.Pos[1] = static_cast<uint16_t>(static_cast<int32_t>(wire.y));
  marker.Pos[2] = static_cast<uint16_t>(static_cast<int32_t>(wire.z));
  // Heading 0 is the direction (0, -1), and (1, 0) gives 90 degrees.
  marker.Heading = static_cast<int16_t>(std::atan2(m_Dir.x, -m_Dir.y) * kRadiansToDegrees);
  marker.PosState = kMarkerState;
  marker.ModelNum = 0xFFFF;
  marker.EngineModel = static_cast<uint16_t>(m_CrossMarker);
  marker.Scale10 = kMarkerScale10;
  marker.ParentID = -1;
  marker.TimeMs = kMarkerLifeMs;
  SendToPlayer(marker.hdr);
}

// Puts the units at their slots directly instead of ordering them to walk; TargetPos stays as it
// was.
void GTroop::MoveTo(const CVector& pos) {
  if (m_Units.empty()) return;
  const int32_t n = GetAmount();
  const float s = GetSpacing();
  for (int32_t i = 0; i < n; ++i) {
    GUnit& unit = *m_Units[static_cast<size_t>(i)].Unit;
    CVector slot = GTroopFormation::GetFormationSlot(i, n, s, pos, m_Dir);
    // A failed search is only logged, and the unit is moved all the same.
    if (!unit.FindFreePosition(slot, slot)) VOK_LOG(LOG_INFO, CStr("Can't move unit") + unit.m_Name);
    unit.MoveTo(slot);
    unit.m_Dir = m_Dir;
  }
}

void GTroop::SetRotation(float radians) {
  GObj::SetRotation(radians);
  const int32_t n = GetAmount();
  if (n == 0) return;
  const float s = GetSpacing();
  // Taken once before the loop, because the centre comes from the front units' positions, which
  // the loop changes.
  const CVector centre = GetCenter();
  for (int32_t i = 0; i < n; ++i) {
    GUnit& unit = *m_Units[static_cast<size_t>(i)].Unit;
    // Unlike MoveTo, this looks for no free position: the units go exactly to their slots.
    unit.MoveTo(GTroopFormation::GetFormationSlot(i, n, s, centre, m_Dir));
    unit.m_Dir = m_Dir;
  }
}
