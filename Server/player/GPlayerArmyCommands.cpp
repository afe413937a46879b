// The player's orders to its armies: troops selected into armies, the current army's moves,
// attacks, holds and stops, the merge of its troops, and the army debug keys. The current army
// is the last of m_Armies; a refused order changes nothing and answers nothing.

#include <bit>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GSpatialGrid.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/player/GPlayer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitRecords.h"

namespace {

constexpr uint8_t kSoundSelect = 16;
// The facing step of debug keys 3 and 4, in radians.
constexpr float kTurnStep = 0.17453292f;
// Debug key 5 sends the army to the lairs within this distance.
constexpr float kLairReach = 40.0f;
constexpr int32_t kDebugTurnLeft = 3;
constexpr int32_t kDebugTurnRight = 4;
constexpr int32_t kDebugLairs = 5;
constexpr int32_t kDebugHide = 8;
// A facing word of the move commands that says "no facing".
constexpr uint32_t kNoFacing = std::bit_cast<uint32_t>(-1.0f);

// The troop of an object: a unit's troop, a troop itself, none for anything else.
GTroop* TroopOf(GObj* object) {
  if (object && object->GetClass() == GUnit::GetClassRecord()) object = magic::FindObject(object->m_ParentID);
  return object && object->GetClass() == GTroop::GetClassRecord() ? static_cast<GTroop*>(object) : nullptr;
}

GAIParam VectorParam(const CVector& v) {
  GAIParam param;
  param.SetVector(v);
  return param;
}

}  // namespace

GArmy* GPlayer::CurrentArmy() const { return m_Armies.empty() ? nullptr : m_Armies.back(); }

GArmy* GPlayer::NewArmyOf(GObj& troop) {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || m_ArmyModelNum == -1) return nullptr;
  const int32_t id = container->CreateNewObject(m_ArmyModelNum, "Army", m_Pos, 0.0f, m_ObjID, m_Belong);
  GArmy* army = id == -1 ? nullptr : RT_DYNCAST(container->GetEntityByObjID(static_cast<uint32_t>(id)), GArmy);
  if (!army) return nullptr;
  army->SetBelong(m_Belong);
  army->AddChild(&troop);
  return army;
}

void GPlayer::SelectTroop(uint8_t command, int32_t objectId) {
  // Selecting puts the troop into an army of the player's, as adopting does.
  GTroop* troop = TroopOf(magic::FindObject(objectId));
  if (!troop || !IsFreeTroop(*troop)) return;
  GArmy* current = CurrentArmy();
  if (command == CNT_CMD_SELECTUNIT && current) current->Deselect();
  troop->ShowDestinationMarker();
  if (command == CNT_CMD_SELECTUNIT && !troop->GetUnits().empty()) {
    Send(SoundRecord(troop->GetUnits().front().Unit->m_ObjID, SRV_CMD_UPDATESOUND, kSoundSelect).hdr);
  }
  if (command == CNT_CMD_ADDSELECTUNIT) {
    troop->Select();
    if (current && current->IsSelected()) {
      current->AddChild(troop);
      return;
    }
  }
  GArmy* army = NewArmyOf(*troop);
  if (!army) return;
  if (command == CNT_CMD_DESELECT_ONEUNIT) {
    // The current army stays current.
    army->Deselect();
    m_Armies.insert(m_Armies.begin(), army);
    return;
  }
  AddChild(army);
  army->Select();
}

void GPlayer::OrderArmy(const CClientPacket& packet) {
  GArmy* army = CurrentArmy();
  if (!army) return;
  const uint8_t command = packet.hdr.Command;
  if (command == CNT_CMD_MERGETROOPS) {
    army->MergeTroops();
    return;
  }
  if (!army->IsSelected()) return;
  switch (command) {
    case CNT_CMD_IF_HOLDPOSITION: army->Command(GArmy::kHold, GAIParam(), GAIParam()); return;
    case CNT_CMD_IF_STOP: army->Command(GArmy::kStop, GAIParam(), GAIParam()); return;
    case CNT_CMD_ATTACKUNIT:
    case CNT_CMD_FORCEATTACKUNIT: Attack(*army, packet); return;
    default: Move(*army, packet); return;
  }
}

void GPlayer::Attack(GArmy& army, const CClientPacket& packet) {
  GObj* target = magic::FindObject(packet.Param1);
  if (!target) return;
  const GTroop* troop = TroopOf(target);
  if (!troop) {
    army.Command(GArmy::kWalk, GAIParam(target->m_ObjID), GAIParam());
    return;
  }
  if (army.m_Flags & GOBJ_VISIBLE) return;
  const bool enemy = magic::Relations().GetRelation(troop->m_Belong, army.m_Belong) == GRelationship::LEVEL_ENEMY;
  if (packet.hdr.Command == CNT_CMD_ATTACKUNIT && !enemy) return;
  army.Command(GArmy::kAttack, GAIParam(troop->m_ObjID), GAIParam());
}

void GPlayer::Move(GArmy& army, const CClientPacket& packet) {
  if (packet.Param2 != -1) {
    army.Command(GArmy::kWalk, GAIParam(packet.Param2), GAIParam());
    return;
  }
  const int32_t kind = packet.hdr.Command == CNT_CMD_MOVETO ? GArmy::kWalk : GArmy::kAttackWalk;
  const GAIParam point = VectorParam(ClientToServer(CVector(packet.Point[0], packet.Point[1], packet.Point[2])));
  // A copy: the packet's words need not be aligned.
  const float facingZ = packet.Vector[2];
  const bool facing = std::bit_cast<uint32_t>(facingZ) != kNoFacing;
  army.Command(kind, point, facing ? VectorParam(CVector(packet.Vector[0], packet.Vector[1], packet.Vector[2])) : GAIParam());
}

void GPlayer::ArmyDebugKey(int32_t key) {
  GArmy* army = CurrentArmy();
  if (!army) return;
  if (key == kDebugTurnLeft || key == kDebugTurnRight) {
    const float c = std::cos(kTurnStep);
    const float s = std::sin(kTurnStep);
    const CVector& d = army->m_Dir;
    army->PlaceFormation(GArmy::kWalk, army->GetCenter(), CVector(d.x * c + d.y * s, d.y * c - d.x * s, 0.0f));
  } else if (key == kDebugLairs) {
    const GSpatialGrid* grid = GSpatialGrid::GetInstance();
    std::vector<GAllocObj*> near;
    if (grid) grid->QueryRadius(near, army->m_Pos, kLairReach);
    for (const GAllocObj* object : near) {
      if (CStr(object->GetClassName()) == CStr("GLair")) army->Command(GArmy::kWalk, GAIParam(object->m_ObjID), GAIParam());
    }
  } else if (key == kDebugHide) {
    army->Command(GArmy::kHide, GAIParam(0), GAIParam());
  }
}
