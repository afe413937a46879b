/*
 * Runs a troop's gathering: it looks for a free chest near the troop, keeps the troop at its first
 * unit while it harvests, and times the stays inside a mine or a destination. A stay spans many
 * calls of one handler: the first starts the time-out and hides the units, later ones only advance
 * it, and the call in which it runs out ends the stay and gives the final signal. The troop's
 * time-out and its running flag carry the stay from call to call.
 */
#include "Server/units/TroopResourceHandlers.h"

#include <vector>

#include "Server/ai/AIGenericFunctions.h"
#include "Server/gameserver/ChestServices.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/TroopAIHandlers.h"
#include "Server/units/UnitAIHandlers.h"

namespace {

constexpr int32_t kLoadFailed = 2;

using troop_ai::AsTroop;
using troop_ai::FindObject;

// Null without a container or for a model number outside its table; the test for a negative number
// has to come before the cast to unsigned.
const GModelProperties* ModelRecord(const GObj& object) {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container || object.m_ModelNum < 0 || object.m_ModelNum >= container->m_Models.GetModelCount()) return nullptr;
  return container->m_Models.GetModel(static_cast<uint32_t>(object.m_ModelNum)).Properties;
}

float HarvestTime() {
  const GObjContainer* container = GObjContainer::Instance();
  return container ? container->m_GameRules.ResourceHarvest : 0.0f;
}

void HideUnits(GTroop& troop) {
  for (const GTroop::UnitEntry& entry : troop.GetUnits()) {
    if (GAIStateBase* state = entry.Unit->GetAIState()) state->PushCommand(troop_ai::kUnitHide, {}, {}, {});
  }
}

void PostEntering(const GTroop& troop, int32_t siteId) {
  GameEventQueue* queue = GetGameEventQueue();
  if (!queue) return;
  GAIEvent event;
  event.EventID = GE_OBJECT_ENTERS_OBJECT;
  event.RecipientID = siteId;
  event.SenderID = troop.m_ObjID;
  event.Param1.SetId(siteId);
  queue->Post(event);
}

// The first call of a stay starts its time-out; true when it did.
bool BeginStay(GTroop& troop) {
  // A time-out already set means the stay is under way, so the caller hides the units only once
  // per stay.
  if (troop.IsTimeOutSet()) return false;
  troop.m_TimeOut = HarvestTime();
  troop.m_Flags |= GOBJ_TIMEOUT_RUNNING;
  return true;
}

void EndStay(GTroop& troop) {
  troop.m_TimeOut = -1.0f;
  troop.m_Flags &= ~static_cast<uint32_t>(GOBJ_TIMEOUT_RUNNING);
}

// Adds the mine's load to the troop's goods; false when the object gives none.
bool LoadFrom(GTroop& troop, int32_t mineId) {
  // The mine is looked up when the stay ends, so one that vanished in the meantime gives no load.
  GObj* mine = FindObject(mineId);
  if (!mine || mine->GetClassName() != CStr("GMine")) return false;
  const GModelProperties* record = ModelRecord(*mine);
  int32_t resourceModel = -1;
  int32_t amount = 0;
  if (!record || !record->GetMineLoad(resourceModel, amount) || resourceModel == -1) return false;
  troop.m_Repository.AddItem(RepositoryItem(resourceModel, amount));
  return true;
}

// A chest lying on the ground that any unit may take.
bool IsFreeChest(GObj& object) {
  ChestServices* chests = GetChestServices();
  return chests && object.GetClassName() == CStr("GChest") && chests->CanTake(object, false);
}

}  // namespace

GAIParam TroopAIOnHarvest(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return unit_ai::Signal(0);
  troop_ai::ClearHidden(*troop);
  if (troop->GetUnits().empty()) return unit_ai::Signal(0);
  troop_ai::MoveToLeadPoint(*troop);
  troop->m_Dir = troop_ai::LeadUnit(*troop).m_Dir;
  return unit_ai::Signal(0);
}

GAIParam TroopAIOnLookingForThing(GObj* object) {
  GTroop* troop = AsTroop(object);
  GSpatialGrid* grid = GSpatialGrid::GetInstance();
  if (!troop || troop->GetUnits().empty() || !grid) return unit_ai::Signal(2);
  const GUnitLevelProperties* level = troop->GetUnits().front().Unit->GetLevelRecord();
  if (!level) return unit_ai::Signal(2);
  std::vector<GAllocObj*> found;
  grid->QueryRadius(found, troop->GetCenter(), level->AttackRadius);
  for (GAllocObj* candidate : found) {
    // The first free chest in the order of the grid's answer is taken, which need not be the
    // nearest.
    if (!IsFreeChest(*candidate)) continue;
    troop->SetState2Param(0, GAIParam(candidate->m_ObjID));
    return unit_ai::Signal(1);
  }
  return unit_ai::Signal(2);
}

GAIParam TroopAIOnResourceLoading(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return unit_ai::Signal(0);
  // WalkAlongPath reads this number as a path not yet walked, so the next walk sets its direction
  // and unit order anew through BeginWalk.
  troop->PathNum = GTroop::kOwnSpeedPathNum;
  const int32_t mineId = AIGetState1Param1(troop).GetInt();
  if (BeginStay(*troop)) {
    PostEntering(*troop, mineId);
    HideUnits(*troop);
  }
  if (!troop->UpdateTimeOut()) return unit_ai::Signal(0);
  EndStay(*troop);
  return unit_ai::Signal(LoadFrom(*troop, mineId) ? 1 : kLoadFailed);
}

GAIParam TroopAIOnResourceUnloading(GObj* object) {
  GTroop* troop = AsTroop(object);
  if (!troop) return unit_ai::Signal(0);
  troop->PathNum = GTroop::kOwnSpeedPathNum;
  const int32_t siteId = AIGetState1Param1(troop).GetInt();
  if (BeginStay(*troop)) HideUnits(*troop);
  if (!troop->UpdateTimeOut()) return unit_ai::Signal(0);
  EndStay(*troop);
  // Unlike at a mine, the site hears of the troop only once the stay is over.
  PostEntering(*troop, siteId);
  return unit_ai::Signal(1);
}
