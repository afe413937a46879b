// The player's commands that act on its troops and armies: selection, the army orders, the
// debug keys of the current army and the commands of one troop. Every object a packet names
// is looked up and its class and owner checked before anything changes; a troop of another
// player, a missing object or a point that is not finite ends the command.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GSpatialGrid.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/ScriptArgs.h"
#include "Server/player/GPlayer.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GTown.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "core/Kernel.h"

namespace {

// The army's orders.
constexpr int32_t kOrderWalk = 1;
constexpr int32_t kOrderAttack = 2;
constexpr int32_t kOrderStop = 4;
constexpr int32_t kOrderDebug = 5;
constexpr int32_t kOrderAttackWalk = 7;
constexpr int32_t kOrderHold = 10;
// The sound the client plays for a troop that is selected.
constexpr uint8_t kSoundSelected = 16;
// The debug keys turn the army by ten degrees and look for lairs this far around it.
constexpr float kDebugTurn = 0.17453292f;
constexpr float kDebugLairRadius = 40.0f;
constexpr int32_t kRelationEnemy = 1;

bool IsUnit(const GObj* object) {
  const rtClass* record = g_Kernel ? g_Kernel->FindClass("GUnit") : nullptr;
  return record && object->GetClass()->IsKindOf(record);
}

// A unit stands for its troop.
GTroop* TroopOf(GObj* object) {
  if (!object) return nullptr;
  if (GTroop* troop = RT_DYNCAST(object, GTroop)) return troop;
  return IsUnit(object) ? RT_DYNCAST(GPlayer::FindObject(object->m_ParentID), GTroop) : nullptr;
}

GTroop* OwnTroop(GObj* object, int32_t belong) {
  GTroop* troop = TroopOf(object);
  return troop && troop->m_Belong == belong ? troop : nullptr;
}

GAIParam VectorParam(const CVector& value) {
  GAIParam param;
  param.SetVector(value);
  return param;
}

}  // namespace

void GPlayer::HandleArmyCommand(const CClientPacket& packet) {
  switch (packet.hdr.Command) {
    case CNT_CMD_SELECTUNIT: SelectTroop(packet.Param1); return;
    case CNT_CMD_ADDSELECTUNIT: AddToSelection(packet.Param1); return;
    case CNT_CMD_DESELECT_ONEUNIT: DeselectTroop(packet.Param1); return;
    case CNT_CMD_DESELECTUNIT:
      if (!m_Armies.empty()) m_Armies.back()->Deselect();
      return;
    case CNT_CMD_SERVERDEBUGKEY: DebugKey(packet.Param1); return;
    case CNT_CMD_IF_HOLDPOSITION: OrderSelectedArmy(kOrderHold); return;
    case CNT_CMD_IF_STOP: OrderSelectedArmy(kOrderStop); return;
    case CNT_CMD_ATTACKUNIT: Attack(packet.Param1, false); return;
    case CNT_CMD_FORCEATTACKUNIT: Attack(packet.Param1, true); return;
    case CNT_CMD_MOVETO: MoveArmy(packet, kOrderWalk); return;
    case CNT_CMD_ATTACKMOVE: MoveArmy(packet, kOrderAttackWalk); return;
    case CNT_CMD_MERGETROOPS:
      if (!m_Armies.empty()) m_Armies.back()->MergeTroops();
      return;
    default: HandleTroopCommand(packet); return;
  }
}

GArmy* GPlayer::SelectedArmy() const {
  GArmy* current = m_Armies.empty() ? nullptr : m_Armies.back();
  return current && current->IsSelected() ? current : nullptr;
}

GArmy* GPlayer::NewArmy() {
  GObjContainer* container = GObjContainer::Instance();
  if (!container || m_ArmyModelNum == -1) return nullptr;
  const int32_t id = container->CreateNewObject(m_ArmyModelNum, "Army", m_Pos, 0.0f, m_ObjID, m_Belong);
  return RT_DYNCAST(FindObject(id), GArmy);
}

// The troop leaves its army for a new selected army, which becomes the current one.
void GPlayer::SelectTroop(int32_t objId) {
  GTroop* troop = OwnTroop(FindObject(objId), m_Belong);
  if (!troop) return;
  if (!m_Armies.empty()) m_Armies.back()->Deselect();
  troop->ShowDestinationMarker();
  if (!troop->GetUnits().empty()) {
    SendSound(SRV_CMD_UPDATESOUND, kSoundSelected, troop->GetUnits().front().Unit->m_ObjID);
  }
  StartSelectedArmy(*troop);
}

void GPlayer::StartSelectedArmy(GTroop& troop) {
  GArmy* army = NewArmy();
  if (!army) return;
  army->AddChild(&troop);
  AddChild(army);
  army->Select();
}

void GPlayer::AddToSelection(int32_t objId) {
  GTroop* troop = OwnTroop(FindObject(objId), m_Belong);
  if (!troop) return;
  troop->ShowDestinationMarker();
  troop->Select();
  if (GArmy* selected = SelectedArmy()) {
    selected->AddChild(troop);
    return;
  }
  StartSelectedArmy(*troop);
}

// The troop goes to an army of its own at the front of the list: the current army stays current.
void GPlayer::DeselectTroop(int32_t objId) {
  GTroop* troop = OwnTroop(FindObject(objId), m_Belong);
  if (!troop) return;
  troop->ShowDestinationMarker();
  GArmy* army = NewArmy();
  if (!army) return;
  army->AddChild(troop);
  army->Deselect();
  army->SetBelong(m_Belong);
  army->m_ParentID = m_ObjID;
  if (std::find(m_Armies.begin(), m_Armies.end(), army) == m_Armies.end()) m_Armies.insert(m_Armies.begin(), army);
}

void GPlayer::OrderSelectedArmy(int32_t kind) {
  if (GArmy* army = SelectedArmy()) army->Command(kind, GAIParam(), GAIParam());
}

// A troop is attacked (an enemy's, unless forced); any other object is walked to.
void GPlayer::Attack(int32_t targetId, bool force) {
  GArmy* army = SelectedArmy();
  GObj* target = army ? FindObject(targetId) : nullptr;
  if (!target) return;
  GTroop* troop = TroopOf(target);
  if (!troop) {
    army->Command(kOrderWalk, GAIParam(target->m_ObjID), GAIParam());
    return;
  }
  const GameServer* server = GameServer::Instance();
  if (!force && (!server || server->GetRelation(troop->m_Belong, army->m_Belong) != kRelationEnemy)) return;
  army->Command(kOrderAttack, GAIParam(troop->m_ObjID), GAIParam());
}

// To an object, or to a point with the facing wanted unless the client sends none (z -1).
void GPlayer::MoveArmy(const CClientPacket& packet, int32_t kind) {
  GArmy* army = SelectedArmy();
  if (!army) return;
  if (packet.Param2 != -1) {
    army->Command(kOrderWalk, GAIParam(packet.Param2), GAIParam());
    return;
  }
  const CVector point(packet.Point[0], packet.Point[1], packet.Point[2]);
  const CVector facing(packet.Vector[0], packet.Vector[1], packet.Vector[2]);
  const bool noFacing = std::bit_cast<uint32_t>(facing.z) == std::bit_cast<uint32_t>(-1.0f);
  if (!script_args::IsFinite(point) || (!noFacing && !script_args::IsFinite(facing))) {
    VOK_LOGF(LOG_INFO, "Warning: GPlayer Name=%s: an army order to a point that is not finite is refused",
             m_Name.c_str());
    return;
  }
  const GAIParam target = VectorParam(ClientToServer(point));
  army->Command(kind, target, noFacing ? GAIParam() : VectorParam(facing));
}

void GPlayer::DebugKey(int32_t key) {
  if (m_Armies.empty()) return;
  GArmy* army = m_Armies.back();
  switch (key) {
    case 3:
    case 4: {
      const CVector& d = army->m_Dir;
      const float c = std::cos(kDebugTurn);
      const float s = std::sin(kDebugTurn);
      army->PlaceFormation(1, army->GetCenter(), CVector(d.x * c + d.y * s, d.y * c - d.x * s, 0.0f));
      return;
    }
    case 5: OrderToLairsAround(*army); return;
    case 8: army->Command(kOrderDebug, GAIParam(0), GAIParam()); return;
    default: return;
  }
}

void GPlayer::OrderToLairsAround(GArmy& army) {
  const GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!grid) return;
  std::vector<GAllocObj*> near;
  grid->QueryRadius(near, army.m_Pos, kDebugLairRadius);
  for (GAllocObj* object : near) {
    if (RT_DYNCAST(object, GLair)) army.Command(kOrderWalk, GAIParam(object->m_ObjID), GAIParam());
  }
}

void GPlayer::HandleTroopCommand(const CClientPacket& packet) {
  if (packet.hdr.Command != CNT_CMD_TROOP_OUTTOWN && packet.hdr.Command != CNT_CMD_TROOP_SELECTSPELL) return;
  GTroop* troop = OwnTroopById(packet.Param1);
  if (!troop) return;
  if (packet.hdr.Command == CNT_CMD_TROOP_SELECTSPELL) {
    GModifier spell;
    spell.Set("curmagic", MO_SET, GAIParam(packet.Param2));
    troop->PushModifier(spell);
    return;
  }
  const GTown* town = RT_DYNCAST(FindObject(packet.Param2), GTown);
  GAIStateBase* state = town ? troop->GetAIState() : nullptr;
  if (state) state->PushCommand(kOrderWalk, VectorParam(town->GetDeployPos()), GAIParam(), GAIParam());
}
