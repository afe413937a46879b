// The army's orders: the commands its troops get, the formation of a move, the merge of its
// troops and the script orders that lead to them.
#include <algorithm>
#include <array>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GBuildingPoints.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitRecords.h"

namespace {

// Compared with the length of a direction on the ground. An order to the army's own position gives
// a zero vector, and OrderFacing then keeps the present facing.
constexpr float kMinFacing = 0.001f;
// A group stands this far behind the rows of the group before it.
constexpr float kGroupGap = 2.0f;

// One block of the formation: the troops of a profession.
struct FormationGroup {
  // A troop fits when its type mask shares at least one bit with this one.
  uint32_t Mask = 0;
  // Holds the largest collision radius among the group's troops, not the breadth of the block. The
  // spacing of the block is derived from it.
  float Width = 0.0f;
  std::vector<GTroop*> Troops;
};

// A squared length up to 0.00001 gives the zero vector, which avoids dividing by almost nothing.
// Callers must cope with a zero direction.
CVector Normalised(const CVector& v) {
  const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
  return sq > 0.00001f ? v * (1.0f / std::sqrt(sq)) : CVector(0.0f, 0.0f, 0.0f);
}

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

GAIParam VectorParam(const CVector& v) {
  GAIParam param;
  param.SetVector(v);
  return param;
}

// The troop must have units, since front() of an empty list is undefined. PlaceFormation checks
// this before it calls. The first unit stands for the whole troop.
uint32_t TypeMaskOf(const GTroop& troop) {
  const GUnit* first = troop.GetUnits().front().Unit;
  return first->m_pProp ? first->m_pProp->m_TypeMask : 0;
}

// Troop l of a group of n in rows of e columns, around the anchor, facing d.
CVector BlockSlot(int32_t l, int32_t n, int32_t e, float s, const CVector& anchor, const CVector& d) {
  // The facing turned a quarter to the left on the ground: (1, 0) gives (0, 1). Columns are
  // counted along it.
  const CVector perp(-d.y, d.x, 0.0f);
  const int32_t partial = n % e;
  const bool fullRow = l < n - partial;
  const int32_t columns = fullRow ? e : partial;
  // In the short last row l % partial may not start at 0, but consecutive indexes still take each
  // column once. With n = 5 and e = 3, troops 3 and 4 get columns 1 and 0. When partial is 0 every
  // row is full, so the division by it never happens.
  const int32_t column = fullRow ? l % e : l % partial;
  const int32_t row = l / e;
  // The anchor is the middle of the front row, and further rows lie behind it against d. Three
  // columns at spacing 4 stand at -4, 0 and +4 along perp, and a short row is centred in the same
  // way.
  return anchor - perp * (static_cast<float>(columns - 1) * s / 2.0f) - d * (static_cast<float>(row) * s) +
         perp * (static_cast<float>(column) * s);
}

}  // namespace

int GArmy::Command(int32_t kind, const GAIParam& p1, const GAIParam& p2) {
  int given = 0;
  uint8_t code = 0;
  if (kind == kWalk || kind == kAttackWalk) {
    code = kWalkSound;
    if (p1.GetKind() == GAIPARAM_VECTOR) {
      const CVector target = p1.GetVector();
      // Without a facing from the caller the army looks along its way, from its present position
      // to the target.
      const CVector direction = p2.GetKind() == GAIPARAM_VECTOR ? p2.GetVector() : target - m_Pos;
      given = PlaceFormation(kind, target, direction) ? 1 : 0;
    } else if (p1.GetKind() == GAIPARAM_ID) {
      given = CommandToObject(kind, p1, p2);
    }
  } else {
    if (kind == kAttack || kind == kHold) code = kAttackSound;
    given = CommandAll(kind, p1, p2);
  }
  // An order no troop took is not acknowledged.
  if (code != 0 && given > 0) Acknowledge(code);
  return given;
}

int GArmy::CommandAll(int32_t kind, const GAIParam& p1, const GAIParam& p2) {
  // The answer is the size of the list, so an army without troops answers 0 and Command stays
  // silent.
  for (GTroop* troop : m_Troops) troop->PushCommand(kind, p1, p2, GAIParam());
  return static_cast<int>(m_Troops.size());
}

int GArmy::CommandToObject(int32_t kind, const GAIParam& p1, const GAIParam& p2) {
  GObjContainer* container = GObjContainer::Instance();
  const int32_t id = p1.GetInt();
  // The sign is tested before the cast, because a negative id would turn into a large unsigned
  // one.
  GObj* object = container && id >= 0 ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
  if (!object) return 0;
  if (object->GetClassName() == CStr("GChest")) return CommandToChest(kind, *object, p1, p2);
  if (object->GetClassName() != CStr("GTown")) return CommandAll(kind, p1, GAIParam());
  // The first troop goes into the town, the others wait at its gate.
  const GBuildingPoints* town = GBuildingPoints::Of(object);
  // An object that offers no building points is approached at its own position instead.
  const GAIParam gate = VectorParam(town ? town->GetDeployPos() : object->m_Pos);
  for (size_t i = 0; i < m_Troops.size(); ++i) m_Troops[i]->PushCommand(kind, i == 0 ? p1 : gate, GAIParam(), GAIParam());
  return static_cast<int>(m_Troops.size());
}

int GArmy::CommandToChest(int32_t kind, GObj& chest, const GAIParam& p1, const GAIParam& p2) {
  GTroop* chosen = StrongestTroop();
  if (!chosen) return 0;
  const CVector facing = p2.GetKind() == GAIPARAM_VECTOR ? p2.GetVector() : chest.m_Pos - m_Pos;
  const CVector direction = Normalised(facing);
  // The formation halts short of the chest. With a chest radius of 1 and a strongest troop of
  // radius 3, the anchor lies 1 + 6 + 1 = 8 before it.
  const CVector anchor = chest.m_Pos - direction * (chest.m_ColRadius + 2.0f * chosen->m_ColRadius + 1.0f);
  // This reorders m_Troops, so the strongest troop is held by pointer and not by index.
  PlaceFormation(kind, anchor, direction);
  // The strongest troop walks on to pick the chest up.
  chosen->PushCommand(kind, p1, GAIParam(), GAIParam());
  return 1;
}

GTroop* GArmy::StrongestTroop() const {
  GTroop* chosen = nullptr;
  float best = 0.0f;
  for (GTroop* troop : m_Troops) {
    // Only a strictly weaker troop is skipped, so troops of strength 0 can still be chosen.
    if (troop->m_Strength < best) continue;
    best = troop->m_Strength;
    chosen = troop;
  }
  return chosen;
}

void GArmy::Acknowledge(uint8_t code) {
  if (!IsSelected()) return;
  const GTroop* chosen = StrongestTroop();
  if (!chosen || chosen->GetUnits().empty()) return;
  const CServerPacket sound = SoundRecord(chosen->GetUnits().front().Unit->m_ObjID, SRV_CMD_UPDATESOUND, code);
  SendToPlayerOf(*this, sound.hdr);
}

CVector GArmy::OrderFacing(const CVector& direction) const {
  const bool longEnough = std::sqrt(direction.x * direction.x + direction.y * direction.y) >= kMinFacing;
  return Normalised(longEnough ? CVector(direction.x, direction.y, 0.0f) : m_Dir);
}

// Sorts the troops into groups, rewrites the list in that order, then lays the groups out one
// behind the other from the target backwards.
bool GArmy::PlaceFormation(int32_t kind, const CVector& target, const CVector& direction) {
  const CVector d = OrderFacing(direction);
  std::array<FormationGroup, 3> groups;
  groups[0].Mask = 0x20000;  // PROF_MELEE
  groups[1].Mask = 0xC0000;  // PROF_RANGE | PROF_MAGE
  // Must stay last: its mask contains the other two and the search takes the first match. A mask
  // of 0x40000 goes to the second group, and 0x10000 reaches this one.
  groups[2].Mask = 0xF0000;  // any profession
  std::vector<GTroop*> ungrouped;
  for (GTroop* troop : m_Troops) {
    // A troop without units gets mask 0 and joins no group, so the placing loop below can rely on
    // a first unit.
    const uint32_t mask = troop->GetUnits().empty() ? 0 : TypeMaskOf(*troop);
    auto group = std::find_if(groups.begin(), groups.end(), [mask](const FormationGroup& g) { return (mask & g.Mask) != 0; });
    if (group == groups.end()) {
      ungrouped.push_back(troop);
      continue;
    }
    group->Width = std::max(group->Width, troop->m_ColRadius);
    group->Troops.push_back(troop);
  }
  // An army that turns about keeps each troop on its side.
  const bool turnAbout = Dot(d, m_Dir) < 0.0f;
  std::vector<GTroop*> ordered;
  for (FormationGroup& group : groups) {
    if (turnAbout) std::reverse(group.Troops.begin(), group.Troops.end());
    ordered.insert(ordered.end(), group.Troops.begin(), group.Troops.end());
  }
  // Counted before the ungrouped troops are appended, because those get no command here and must
  // not make the order count as given.
  const size_t placed = ordered.size();
  ordered.insert(ordered.end(), ungrouped.begin(), ungrouped.end());
  m_Troops = ordered;

  // One row length for all groups, taken from the whole army including the ungrouped troops: 5
  // troops give 3 columns. It is a divisor below, hence at least 1.
  const int32_t e = std::max(1, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(m_Troops.size())))));
  CVector anchor = target;
  int32_t previousCount = 0;
  float previousSpacing = 0.0f;
  const GAIParam facing = VectorParam(d);
  for (const FormationGroup& group : groups) {
    const int32_t n = static_cast<int32_t>(group.Troops.size());
    if (n == 0) continue;
    // Rows of the previous group, rounded up: 4 troops in 3 columns fill 2 rows.
    const int32_t rows = previousCount / e + (previousCount % e > 0 ? 1 : 0);
    // The first group stands on the target itself. Behind 2 rows at spacing 8 the next anchor
    // moves back by 2 + 16 = 18.
    anchor = anchor - d * ((previousCount > 0 ? kGroupGap : 0.0f) + static_cast<float>(rows) * previousSpacing);
    // Two troops of the group's largest radius keep 2 between their edges: radius 3 gives a
    // spacing of 8.
    const float s = (group.Width + 1.0f) * 2.0f;
    for (int32_t l = 0; l < n; ++l) {
      GTroop* troop = group.Troops[static_cast<size_t>(l)];
      CVector slot = BlockSlot(l, n, e, s, anchor, d);
      // When no free place is found the troop is sent to the anchor of its group.
      if (!troop->GetUnits().front().Unit->FindFreePosition(slot, slot)) slot = anchor;
      troop->PushCommand(kind, VectorParam(slot), facing, GAIParam());
    }
    previousCount = n;
    previousSpacing = s;
  }
  return placed > 0;
}

void GArmy::MergeTroops() {
  GTroop* receiver = nullptr;
  for (GTroop* troop : m_Troops) {
    // The strict comparison lets the first of equally large troops win and leaves the receiver
    // null when no troop has units.
    if (troop->GetAmount() > (receiver ? receiver->GetAmount() : 0)) receiver = troop;
  }
  if (!receiver) return;
  // Centre and facing are read before the newcomers join, so the closing walk gathers everybody
  // where the receiver stood.
  const CVector centre = receiver->GetCenter();
  const CVector facing = receiver->m_Dir;
  // The receiver's artifacts are put on again afterwards, so that they act on the newcomers;
  // a merged troop's artifacts come off first and go with its goods.
  const std::vector<int32_t> artifacts = receiver->EndArtifactEffects();
  for (GTroop* troop : m_Troops) {
    if (troop == receiver) continue;
    troop->Deselect();
    troop->UnequipAllArtifacts();
    receiver->m_Loading = true;
    // TakeUnits empties the old troop's list before the units are attached, so no unit is listed
    // by two troops.
    for (GUnit* unit : troop->TakeUnits()) {
      receiver->AttachUnit(unit);
      unit->SetPromoLevel(receiver->PromoLevel);
    }
    receiver->m_Loading = false;
    receiver->m_Repository.TakeAll(troop->m_Repository);
    // The troop is only marked here and stays in m_Troops, which this loop is still walking.
    // RemoveLostTroops takes it off the list later.
    troop->SetDeletedStatus(-1);
  }
  receiver->RecreateArtifacts(artifacts);
  // Pushed straight on the receiver, so neither the formation nor the acknowledgement of Command
  // takes part.
  receiver->PushCommand(kWalk, VectorParam(centre), VectorParam(facing), GAIParam());
  receiver->Select();
}

void GArmy::WalkToName(const CStr& name) {
  GObjContainer* container = GObjContainer::Instance();
  // An unknown name gives null, which WalkToObj ignores.
  WalkToObj(container ? container->GetEntityByObjName(name) : nullptr);
}

void GArmy::WalkToObj(GObj* target) {
  if (target) Command(kWalk, GAIParam(target->m_ObjID), GAIParam());
}

void GArmy::WalkToID(int32_t id) { Command(kWalk, GAIParam(id), GAIParam()); }

void GArmy::WalkToPos(const CVector& pos, const CVector& lookToPos) {
  // The facing is a difference of two points, scaled by 0.1. Points less than 0.01 apart on the
  // ground fall under kMinFacing, and the army keeps its facing.
  Command(kWalk, VectorParam(ClientToServer(pos)), VectorParam((lookToPos - pos) * 0.1f));
}

void GArmy::AttackWalk(const GAIParam& param1, const GAIParam& param2) {
  GAIParam target;
  GAIParam look;
  if (AttackWalkParams(param1, param2, target, look)) Command(kAttackWalk, target, look);
}

void GArmy::AttackObj(GObj* target) {
  if (target) Command(kAttack, GAIParam(target->m_ObjID), GAIParam());
}

// The id goes to the troops unresolved; unlike a walk, an attack does not look the object up here.
void GArmy::AttackID(int32_t id) { Command(kAttack, GAIParam(id), GAIParam()); }

void GArmy::HoldPosition() { Command(kHold, GAIParam(), GAIParam()); }

// An army has no hidden flag: both orders only tell the troops.
void GArmy::Hide() { Command(kHide, GAIParam(), GAIParam()); }

void GArmy::Show() { Command(kHide, GAIParam(), GAIParam()); }

void GArmy::StackOpen() {
  // Sets the flag directly instead of pushing a command, so no sound follows.
  for (GTroop* troop : m_Troops) troop->m_OpenQueue = true;
}

void GArmy::StackClose() {
  for (GTroop* troop : m_Troops) troop->m_OpenQueue = false;
}

void GArmy::StackLoop() {
  for (GTroop* troop : m_Troops) troop->StackLoop();
}
