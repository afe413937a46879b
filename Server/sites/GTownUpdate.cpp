// The town's step: growth, prosperity, promotion and decline, the production cycle, and the
// work it hands its peasants and guards.

#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/AbandonedTasks.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownHelpers.h"
#include "Server/sites/GTownModelProperties.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"

namespace {

using town_helpers::FindObject;
using town_helpers::VectorValue;

// Without a kernel or its configuration the level is 0, which keeps the debug display off.
int32_t TownDebugLevel() {
  if (!g_Kernel || !g_Kernel->m_engineCfg) return 0;
  return g_Kernel->GetEngineCfg().m_TownDebug.GetInt();
}

// The stock holds at least each item's amount of its model; an empty list is covered.
bool Covers(const Repository& stock, const Repository& list) {
  // Each entry is checked alone and by model, so two entries of 5 of one model are both met by a
  // stock of 5.
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    const RepositoryItem item = list.GetItem(i);
    if (stock.GetAmountByModel(item.ModelNum) < item.Amount) return false;
  }
  return true;
}

// Covers accepts an empty list, so WaitStep needs this test as well; otherwise a level without
// needs would promote at once.
bool HasPositiveItem(const Repository& list) {
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    if (list.GetAmountAt(i) > 0) return true;
  }
  return false;
}

GAIParam OneItem(const RepositoryItem& item) {
  Repository repository;
  repository.AddItem(item);
  GAIParam value;
  value.SetRepository(repository);
  return value;
}

// Milliseconds of an effect's seconds, kept within the int32 range.
int32_t EffectMs(float seconds) {
  const float ms = seconds * 1000.0f;
  // Written as a negation so that NaN ends here too, with zero and negative times.
  if (!(ms > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31. The int32 maximum itself would round up to 2^31 as
  // a float, and the cast would overflow.
  return ms >= 2147483520.0f ? 2147483520 : static_cast<int32_t>(ms);
}

}  // namespace

// Growth, quests and the state run at each step, production and task work when the timer runs out.
// The town is off the grid from the first line to the last, so an early return in between would
// leave it unlinked.
void GTown::Update(float dt, int32_t /*kind*/) {
  UnlinkFromGrid();
  if (TownDebugLevel() >= 2) DrawDebug();
  ApplyModifiers();
  // Must come before the quests' own update, which drops the quests that timed out; after it their
  // closing could no longer be sent.
  ExpireQuests();
  DynamicQuests.Update(dt);
  m_TaskManager.Update(dt);
  LookForNeededGoods(dt);
  StateStep(dt);
  if (UpdateTimeOut()) {
    Produce();
    WorkTasks();
    SetTimeOut(kProductionPeriod);
  }
  LinkToGrid();
}

// A lair quest whose lair is gone leaves the offer; it and the quests that ran out are
// withdrawn from the clients once, and the list drops them at its update.
void GTown::ExpireQuests() {
  for (GAITask& quest : DynamicQuests.GetTasks()) {
    if (quest.TaskStatus != TS_AWAIT || quest.TaskType != TT_GRAB) continue;
    // The second number of the list is the lair's id. A shorter list has no target and times the
    // quest out.
    const std::vector<int32_t> list = quest.Param1.GetNumList();
    const GObj* target = list.size() > 1 ? FindObject(list[1]) : nullptr;
    if (!target || (target->m_Flags & (GOBJ_HIDDEN | GOBJ_DESTROYED | GOBJ_DELETED))) quest.TaskStatus = TS_TIMED_OUT;
  }
  // This second pass also catches quests whose status was set elsewhere, not just those marked
  // above.
  for (const GAITask& quest : DynamicQuests.GetTasks()) {
    if (quest.TaskStatus == TS_TIMED_OUT) SendQuestClosed(quest);
  }
}

void GTown::LookForNeededGoods(float dt) {
  // The step that brings the timer to zero or below still returns: with 0.1 left and a step of
  // 0.25 it ends at -0.15, and the search runs at the next step.
  if (NewDesireRemain > 0.0f) {
    NewDesireRemain -= dt;
    return;
  }
  NewDesireRemain = kDesirePeriod;
  const GTownLevel* level = CurrentLevel();
  const int32_t count = level ? level->NeedResource.GetSize() : 0;
  // Must stay ahead of the modulo below, which would divide by zero.
  if (count == 0) return;
  // A random start varies which need comes first while each is still visited once: with 3 needs
  // and start 2 the order is 2, 0, 1.
  const int32_t start = Random::Process().Next() % count;
  for (int32_t n = 0; n < count; ++n) {
    const RepositoryItem item = level->NeedResource.GetItem((start + n) % count);
    // A need of 50 with 20 in stock asks for 30; needs already met add no task.
    const int32_t missing = item.Amount - m_Repository.GetAmountByModel(item.ModelNum);
    if (missing <= 0) continue;
    GAITask task;
    task.TTL = kTaskTTL;
    task.Param2 = OneItem(RepositoryItem(item.ModelNum, item.ResourceType, missing));
    const int32_t mine = FindCheapestMine(item.ResourceType);
    // With no mine found the goods have to be brought, and Param1 holds -1.
    task.TaskType = mine != -1 ? TT_HARVEST : TT_BRING;
    task.Param1 = GAIParam(mine);
    m_TaskManager.AddTask(task);
  }
}

// One state is handled per step: a birth, promotion or reduction chosen by WaitStep happens at the
// next step and then returns to waiting. States without a case, such as TS_DEFEND and TS_DEAD, do
// nothing here.
void GTown::StateStep(float dt) {
  switch (m_State) {
    case TS_REPRODUCE_WAIT: WaitStep(dt); break;
    case TS_REPRODUCE:
      ReproductRemain = ReproductTimeOut;
      ++CurPopulation;
      m_State = TS_REPRODUCE_WAIT;
      break;
    case TS_PROMOTE: Promote(); break;
    case TS_REDUCE: Reduce(); break;
    case TS_DYING: Die(); break;
    default: break;
  }
}

// The checks run in rising priority, because a later one overwrites m_State: promotion beats a
// birth, and reduction beats both.
void GTown::WaitStep(float dt) {
  const GTownLevel* level = CurrentLevel();
  if (!level) return;
  ReproductRemain -= dt;
  // In a full town the remaining time keeps falling below zero, so a birth follows as soon as
  // there is room. The limit counts the units in service and the people not yet hired.
  if (ReproductRemain <= 0.0f && CountUnits() + CurPopulation < level->MaxPopulation) m_State = TS_REPRODUCE;
  if (CurLevel + 1 < GetLevelCount() && HasPositiveItem(level->NeedResource) &&
      Covers(m_Repository, level->NeedResource)) {
    m_State = TS_PROMOTE;
  }
  // A level that consumes nothing counts as fed, so its prosperity rises.
  const bool fed = Covers(m_Repository, level->Consumption);
  Prosperity += (fed ? 1.0f : -1.0f) * ProsperityRegeneration * dt;
  // Each level has a band of 100 points: at level 1 the ceiling is 200, and falling below 100
  // reduces the town.
  Prosperity = std::min(std::max(Prosperity, 0.0f), static_cast<float>(CurLevel + 1) * 100.0f);
  if (CurLevel > 0 && Prosperity < static_cast<float>(CurLevel) * 100.0f) m_State = TS_REDUCE;
}

void GTown::Promote() {
  if (const GTownLevel* level = CurrentLevel()) {
    // The needs are those of the level being left, so they are paid before CurLevel goes up.
    for (int32_t i = 0; i < level->NeedResource.GetSize(); ++i) {
      const RepositoryItem item = level->NeedResource.GetItem(i);
      m_Repository.SubtractByModel(item.ModelNum, item.Amount);
    }
  }
  ++CurLevel;
  // The middle of the new band, for example 250 at level 2, so the town has 50 points to lose
  // before it would be reduced again.
  Prosperity = static_cast<float>(CurLevel) * 100.0f + 50.0f;
  if (CurrentLevel()) AnnounceLevel(true);
  m_State = TS_REPRODUCE_WAIT;
}

// Relies on WaitStep choosing this state just above level 0. Prosperity is left alone: a fall to
// 199 from level 2 lies near the ceiling of level 1.
void GTown::Reduce() {
  --CurLevel;
  if (CurrentLevel()) AnnounceLevel(true);
  m_State = TS_REPRODUCE_WAIT;
}

void GTown::Die() {
  m_Repository.DropToGround(GetDeployPos());
  m_Flags |= GOBJ_DESTROYED;
  NotifySubscribers(GE_OBJECT_DIE, 0.0f, GAIParam(), GAIParam());
  // StateStep has no case for TS_DEAD, so the stock is dropped and the death announced once.
  m_State = TS_DEAD;
}

// Clients get the new sell list, and if the level has an engine model of its own, the old model is
// destroyed and a creation requested. With -1 the present model stays. That creation makes
// SendState send the sell list again.
void GTown::AnnounceLevel(bool withEffect) {
  SendSellList();
  const GTownLevel* level = CurrentLevel();
  if (level && level->EngineModelID != -1) {
    m_EngineModelID = level->EngineModelID;
    SendModelDestroy();
    m_Flags |= GOBJ_CREATE_PENDING;
  }
  const GTownModelProperties* model = TownModel();
  if (!withEffect || !model) return;
  const EffectRef& effect = model->TownLevelUpEffect;
  ShowTimedEffect(effect.EffectId, m_Pos, EffectMs(effect.TimeOut));
}

int GTown::ApplyModifier(const GModifier& modifier) {
  if (GBuilding::ApplyModifier(modifier) == 1) return 1;
  if (modifier.PropertyName != CStr("curlevel")) return 0;
  // The level is worked on as a float copy, so nothing reaches CurLevel before it has been
  // limited.
  float level = static_cast<float>(CurLevel);
  modifier.ApplyToFloat(level, level);
  // A result beyond the ladder, or no number at all, ends on its nearest rung.
  const float top = static_cast<float>(std::max(GetLevelCount() - 1, 0));
  // With 5 levels the top is 4, so 9 becomes 4 and -2 becomes 0. NaN keeps the present level. This
  // has to precede the cast, which is undefined for values out of range; a fraction is then cut,
  // 1.9 to 1.
  const float clamped = std::isnan(level) ? static_cast<float>(CurLevel) : std::min(std::max(level, 0.0f), top);
  SetCurLevel(static_cast<int32_t>(clamped));
  AnnounceLevel(false);
  return 1;
}

// Consumption comes first, so goods made in this round cannot feed the same round.
void GTown::Produce() {
  const GTownLevel* level = CurrentLevel();
  if (!level) return;
  for (int32_t i = 0; i < level->Consumption.GetSize(); ++i) m_Repository.Subtract(level->Consumption.GetItem(i));
  for (int32_t i = 0; i < level->Production.GetSize(); ++i) m_Repository.AddItem(level->Production.GetItem(i));
}

// A peasant whose harvest order ended (an attack in between, or a trip that found nothing)
// is free again, and its task waits for the next free peasant.
void GTown::WorkTasks() {
  // Runs before the loop, so that tasks and peasants set free here can be matched again in the
  // same pass.
  ReleaseAbandonedTasks(m_TaskManager, {TT_HARVEST}, kCommandHarvest);
  for (GAITask& task : m_TaskManager.GetTasks()) {
    if (task.TaskStatus != TS_AWAIT && task.TaskStatus != TS_BREAKED) continue;
    if (task.TaskType == TT_HARVEST) WorkHarvestTask(task);
    if (task.TaskType == TT_GRAB) WorkGrabTask(task);
  }
}

void GTown::WorkHarvestTask(GAITask& task) {
  Repository goods = task.Param2.GetRepository();
  RepositoryItem item = goods.GetItem(0);
  const GTownLevel* level = CurrentLevel();
  // The need is looked up again, since level and stock may have changed after the task was made.
  // Without a current level it is 0 and the task ends.
  const int32_t need = level ? level->NeedResource.GetAmountByModel(item.ModelNum) : 0;
  const int32_t missing = need - m_Repository.GetAmountByModel(item.ModelNum);
  if (missing <= 0) {
    task.TaskStatus = TS_ACCOMPLISHED;
    return;
  }
  // The order shrinks or grows to the present shortage: a need of 50 with 35 now in stock leaves
  // 15.
  item.Amount = missing;
  goods.SetItem(0, item);
  task.Param2.SetRepository(goods);
  for (GTroop* troop : GetTroops()) {
    // A TaskID of -1 marks a free troop. The first one found gets the order, and task and troop
    // then note each other's id.
    if (troop->TaskID != -1) continue;
    troop->PushCommand(kCommandHarvest, task.Param1, GAIParam(m_ObjID), GAIParam());
    task.TaskStatus = TS_PROCESSED;
    task.ExecutorID = troop->m_ObjID;
    troop->TaskID = task.TaskID;
    break;
  }
  // Reached whether or not a troop was free; the newcomer is not given this task here.
  HirePeasant();
}

void GTown::WorkGrabTask(GAITask& task) {
  GObj* target = FindObject(task.Param1.GetInt());
  // A target that is gone, or is no troop, ends the task, but the guard is still brought closer to
  // full strength.
  if (!target || target->GetClassName() != CStr("GTroop")) {
    task.TaskStatus = TS_ACCOMPLISHED;
    HireGuard();
    return;
  }
  GBuilding* lair = RT_DYNCAST(target->GetOwner(), GBuilding);
  // A target owned by an enemy lair that allows dynamic quests is also offered as a quest, beside
  // the town's own attempt with its guards.
  if (lair && lair->GetClassName() == CStr("GLair") && RelationTo(*lair) == GRelationship::LEVEL_ENEMY &&
      lair->m_DynamicQuestMode != 0) {
    OfferDynamicQuest(TT_GRAB, GAIParam(lair->m_ObjID), GAIParam());
  }
  GArmy* guards = FindGuardsArmy();
  // The guards leave when they have no other task and there is no guard model left to hire. Until
  // then the task keeps its status and each pass tries to hire one more.
  if (guards && guards->TaskID == -1 && NextGuardModel() == -1) {
    guards->Command(kArmyCommandTask, GAIParam(target->m_ObjID), GAIParam());
    task.TaskStatus = TS_PROCESSED;
    task.ExecutorID = guards->m_ObjID;
    guards->TaskID = task.TaskID;
    return;
  }
  HireGuard();
}

void GTown::HirePeasant() {
  if (GTroop* troop = Hire(NextPeasantModel(), "_Peasant", false)) AddChild(troop);
}

void GTown::HireGuard() {
  GTroop* troop = Hire(NextGuardModel(), "_Guard", true);
  if (!troop) return;
  troop->PushCommand(kCommandWalk, VectorValue(GetDeployPos()), GAIParam(), GAIParam());
  if (GArmy* guards = FindGuardsArmy()) {
    guards->AddChild(troop);
    return;
  }
  // Not checked for null: Hire returns no troop without a container, so one exists here.
  GObjContainer* container = GObjContainer::Instance();
  Object* created = g_Kernel ? g_Kernel->New("GArmy") : nullptr;
  GArmy* army = RT_DYNCAST(created, GArmy);
  if (!army) {
    // A new object starts without references.
    if (created) {
      // Taking one reference and giving it back makes the unwanted object delete itself.
      created->AddRef();
      created->Release();
    }
    return;
  }
  army->AddRef();
  army->m_Name = "Guards";
  container->Add(army, -1);
  army->AddChild(troop);
  AddChild(army);
}

// The guard's price is paid once the troop exists; a peasant's must only be at hand.
GTroop* GTown::Hire(int32_t modelNum, const char* suffix, bool paid) {
  const GTroopModelProperties* model = TownTroopModel(modelNum);
  GObjContainer* container = GObjContainer::Instance();
  if (!model || !container) return nullptr;
  const GTownLevel* level = CurrentLevel();
  // Troops are free unless the level produces gold; then they cost half the model's price, rounded
  // down: 75 gives 37.
  int32_t cost = 0;
  if (level && level->Production.GetAmountAt(level->Production.FindByResourceType(RT_GOLD)) > 0) {
    cost = static_cast<int32_t>(static_cast<float>(model->Price) * 0.5f);
  }
  // The town needs enough people not yet hired to fill the whole troop, and the gold even for a
  // peasant who does not pay it.
  if (model->Amount > CurPopulation || cost > m_Repository.GetAmountByResourceType(RT_GOLD)) return nullptr;
  const CStr name = m_Name + suffix;
  const int32_t id =
      container->CreateNewObject(modelNum, name.c_str(), GetEnterPos(), GetAngle(), m_ObjID, m_Belong);
  GTroop* troop = RT_DYNCAST(FindObject(id), GTroop);
  if (!troop) return nullptr;
  if (paid) m_Repository.SubtractByResourceType(RT_GOLD, cost);
  // The people move from the unhired count into the troop, by the amount it really has.
  CurPopulation -= troop->GetAmount();
  return troop;
}
