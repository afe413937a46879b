// What the town hears: troops on its square (prices, trade offers, guard targets), deaths of
// its troops and of its quests' lairs, the outcome of its guards' tasks, enemies its troops
// notice, troops coming home, and the game's start, when it learns the mines.

#include <algorithm>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GameServer.h"
#include "Server/sites/GMineModelProperties.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GTown.h"
#include "Server/sites/GTownHelpers.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"

namespace {

using town_helpers::FindObject;
using town_helpers::QuestSubject;
using town_helpers::VectorValue;

// Values below zero are reasons, not amounts of gold, so code that reads m_UnitPrice or
// m_UpgradePrice has to test the sign first. This one covers a troop at full size, a troop that
// left the square and an upgrade that is not open.
constexpr int32_t kPriceNotOnOffer = -1;
constexpr int32_t kPriceNotServed = -2;
constexpr int32_t kPriceHostile = -3;

GTroop* FindTroop(int32_t id) {
  GObj* object = FindObject(id);
  return object && object->GetClassName() == CStr("GTroop") ? static_cast<GTroop*>(object) : nullptr;
}

// Expects a task whose Param2 holds goods, with the wanted model in the first slot.
int32_t GoodsModel(const GAITask& task) { return task.Param2.GetRepository().GetItem(0).ModelNum; }

void SetGoodsAmount(GAITask& task, int32_t amount) {
  // Edits a copy, so the changed item has to go back through SetItem and SetRepository to reach
  // the task.
  Repository goods = task.Param2.GetRepository();
  RepositoryItem item = goods.GetItem(0);
  item.Amount = amount;
  goods.SetItem(0, item);
  task.Param2.SetRepository(goods);
}

}  // namespace

int32_t GTown::RelationTo(const GObj& other) const {
  const GRelationship* relations = GameServer::GetRelationship();
  // Without a relationship table everybody counts as neutral, so no troop is then treated as an
  // enemy or as the town's own.
  return relations ? relations->GetRelation(other.m_Belong, m_Belong) : GRelationship::LEVEL_NEUTRAL;
}

bool GTown::IsChildTroop(int32_t id) const {
  for (int32_t child : m_TroopIDs) {
    if (child == id) return true;
  }
  return false;
}

int GTown::OnEvent(const GAIEvent& event) {
  const int result = GBuilding::OnEvent(event);
  switch (event.EventID) {
    case GE_GAME_START: RefreshKnownMines(); return 1;
    case GE_OBJECT_ENTERS_LOCATION:
    case GE_OBJECT_LEAVES_LOCATION:
    case GE_OBJECT_IN_LOCATION: {
      // The town hears its zones as their parent; Param2, the location's m_FeedBackParam, tells
      // the square from the others.
      if (event.Param1.GetKind() != GAIPARAM_ID || event.Param2.GetInt() != ZONE_SQUARE) return result;
      GTroop* troop = FindTroop(event.Param1.GetInt());
      if (!troop) return result;
      const bool own = RelationTo(*troop) == GRelationship::LEVEL_OWN;
      if (event.EventID == GE_OBJECT_ENTERS_LOCATION) OnSquareEnter(*troop);
      if (event.EventID == GE_OBJECT_IN_LOCATION) OnSquareStay(*troop);
      if (event.EventID == GE_OBJECT_LEAVES_LOCATION) {
        OnSquareLeave(*troop);
        return result;
      }
      return own ? 1 : result;
    }
    case GE_OBJECT_DIE: OnObjectDie(event); return result;
    case GE_ENEMY_LOST:
    case GE_ENEMY_DESTROYED: OnGuardTaskEnd(event); return 1;
    case GE_UNDER_ATTACK: return 1;
    case GE_NOTICE_ENEMY:
      // Only sightings by troops listed in m_TroopIDs count; the enemy in Param1 becomes the
      // target of the grab task.
      if (IsChildTroop(event.SenderID)) {
        GAITask task;
        task.TaskType = TT_GRAB;
        task.TTL = kTaskTTL;
        task.Param1 = event.Param1;
        m_TaskManager.AddTask(task);
      }
      return 1;
    case GE_OBJECT_ENTERS_OBJECT: {
      if (event.Param1.GetKind() != GAIPARAM_ID || event.Param1.GetInt() != m_ObjID) return result;
      if (GTroop* troop = FindTroop(event.SenderID)) OnTroopArrives(*troop);
      return result;
    }
    default: return result;
  }
}

void GTown::OnSquareEnter(GTroop& troop) {
  troop.m_TownID = m_ObjID;
  const int32_t relation = RelationTo(troop);
  if (relation == GRelationship::LEVEL_OWN) return;
  bool offered = false;
  if (const GTownLevel* level = CurrentLevel()) {
    for (int32_t i = 0; i < level->NeedResource.GetSize(); ++i) {
      const int32_t model = level->NeedResource.GetItem(i).ModelNum;
      const int32_t index = troop.m_Repository.FindByModel(model);
      const int32_t carried = troop.m_Repository.GetAmountAt(index);
      if (carried <= 0) continue;
      Repository offer;
      offer.AddItem(troop.m_Repository.GetItem(index));
      // The price is half the carried amount, rounded down and capped by the town's gold: 41
      // carried gives 20, or 15 when the town has only 15. The goods take the offer's first slot,
      // the gold follows.
      const int32_t gold = std::min(carried / 2, m_Repository.GetAmountByResourceType(RT_GOLD));
      const RepositoryItem price = RepositoryItem::FromResourceType(RT_GOLD, gold);
      if (price.ModelNum != -1) offer.AddItem(price);
      GAIParam offerValue;
      offerValue.SetRepository(offer);
      OfferDynamicQuest(TT_HARVEST, GAIParam(troop.m_ObjID), offerValue);
      offered = true;
    }
  }
  // An enemy that carries goods the town needs is offered a trade instead; only one without them
  // becomes a target.
  if (!offered && relation == GRelationship::LEVEL_ENEMY) {
    GAITask task;
    task.TaskType = TT_GRAB;
    task.TTL = kTaskTTL;
    task.Param1 = GAIParam(troop.m_ObjID);
    m_TaskManager.AddTask(task);
  }
  SetPrices(troop, relation);
}

// Prices are set again while the troop stays, since its size, its promotion or the relation may
// have changed since it entered.
void GTown::OnSquareStay(GTroop& troop) {
  troop.m_TownID = m_ObjID;
  const int32_t relation = RelationTo(troop);
  if (relation != GRelationship::LEVEL_OWN) SetPrices(troop, relation);
}

void GTown::OnSquareLeave(GTroop& troop) {
  troop.m_UnitPrice = kPriceNotOnOffer;
  troop.m_UpgradePrice = kPriceNotOnOffer;
  // Withdraws the open trade offers for this troop by marking them timed out; the entries stay in
  // the list, and quests of other types are untouched.
  for (GAITask& quest : DynamicQuests.GetTasks()) {
    if (quest.TaskStatus == TS_PROCESSED && quest.TaskType == TT_HARVEST && QuestSubject(quest) == troop.m_ObjID) {
      quest.TaskStatus = TS_TIMED_OUT;
    }
  }
}

void GTown::SetPrices(GTroop& troop, int32_t relation) {
  // Decided before the model lookups, so an enemy gets its code even where the checks below would
  // return and leave the old prices.
  if (relation == GRelationship::LEVEL_ENEMY) {
    troop.m_UnitPrice = kPriceHostile;
    troop.m_UpgradePrice = kPriceHostile;
    return;
  }
  GObjContainer* container = GObjContainer::Instance();
  const GTroopModelProperties* model = TownTroopModel(troop.m_ModelNum);
  if (!container || !model || m_ModelNum < 0 || m_ModelNum >= container->m_Models.GetModelCount()) return;
  const GameRules& rules = container->m_GameRules;
  const bool served = container->m_Models.GetModel(static_cast<uint32_t>(m_ModelNum)).TypeBits ==
                      container->m_Models.GetModel(static_cast<uint32_t>(troop.m_ModelNum)).TypeBits;
  const float relationFactor = rules.RelationMult(relation);
  if (troop.GetAmount() >= model->Amount) {
    troop.m_UnitPrice = kPriceNotOnOffer;
  } else if (!served) {
    troop.m_UnitPrice = kPriceNotServed;
  } else {
    // The troop is below full size here, so Amount is greater than its unit count and cannot be
    // zero. A price of 205 for 10 units gives 20.5 each; the casts keep the fraction that integer
    // division would drop.
    const float each = static_cast<float>(model->Price) / static_cast<float>(model->Amount);
    troop.m_UnitPrice = GameRules::PriceOf(each * rules.LevelMult(troop.PromoLevel) * relationFactor);
  }
  if (model->NextModelNum == -1) return;
  const GTroopModelProperties* next = TownTroopModel(model->NextModelNum);
  if (!served) {
    troop.m_UpgradePrice = kPriceNotServed;
  } else if (next && troop.PromoLevel == 2) {
    // Charges the price difference per unit of the next model for each unit in the troop: 300
    // against 200 over 10 units is 10 each, so 8 units cost 80 before the multipliers.
    const float each = static_cast<float>(next->Price - model->Price) / static_cast<float>(next->Amount);
    troop.m_UpgradePrice = GameRules::PriceOf(each * relationFactor * rules.RecruitMult * rules.UpgradeMult *
                                   static_cast<float>(troop.GetAmount()));
  } else {
    troop.m_UpgradePrice = kPriceNotOnOffer;
  }
}

void GTown::OnObjectDie(const GAIEvent& event) {
  const int32_t dead = event.SenderID;
  // The dead child's tasks are marked broken as its id goes, and the iterator that erase returns
  // keeps the walk valid.
  for (std::vector<int32_t>* list : {&m_ArmyIDs, &m_TroopIDs}) {
    for (auto it = list->begin(); it != list->end();) {
      if (*it != dead) {
        ++it;
        continue;
      }
      m_TaskManager.SetStatusByExecutor(dead, TS_BREAKED);
      it = list->erase(it);
    }
  }
  if (GObj* object = FindObject(dead)) GBuilding::RemoveChild(object);
  for (GAITask& quest : DynamicQuests.GetTasks()) {
    // Settles open lair quests whose target has died; the loop goes on after a match, and Param1
    // names the killer for the reward.
    if (quest.TaskStatus != TS_PROCESSED || quest.TaskType != TT_GRAB || QuestSubject(quest) != dead) continue;
    quest.TaskStatus = TS_ACCOMPLISHED;
    RewardQuestTaker(quest, event.Param1.GetInt());
  }
}

void GTown::OnGuardTaskEnd(const GAIEvent& event) {
  GArmy* guards = FindGuardsArmy();
  TaskManager::Iterator task;
  if (!guards || guards->m_ObjID != event.SenderID || !m_TaskManager.FindTask(guards->TaskID, task)) return;
  // Param1 is compared with the task's target to choose the outcome. On a mismatch the executor is
  // cleared as well, so the broken task no longer names the army.
  if (task->Param1.GetInt() == event.Param1.GetInt()) {
    task->TaskStatus = TS_ACCOMPLISHED;
  } else {
    task->TaskStatus = TS_BREAKED;
    task->ExecutorID = -1;
  }
  guards->TaskID = -1;
}

void GTown::OnTroopArrives(GTroop& troop) {
  // Unloading comes first because the missing amount below is measured against the stock. With 100
  // needed, 30 in stock and 50 brought in, 20 are missing: that becomes the task's new amount and
  // the troop keeps the task. Bringing 70 would have completed it.
  if (troop.GetOwner() == this) m_Repository.TakeAll(troop.m_Repository);
  if (!IsChildTroop(troop.m_ObjID)) {
    troop.PushCommand(kCommandGoInside, GAIParam(), GAIParam(), GAIParam());
    return;
  }
  TaskManager::Iterator task;
  if (!m_TaskManager.FindTask(troop.TaskID, task)) return;
  const int32_t model = GoodsModel(*task);
  const GTownLevel* level = CurrentLevel();
  const int32_t need = level ? level->NeedResource.GetAmountByModel(model) : 0;
  const int32_t missing = need - m_Repository.GetAmountByModel(model);
  if (missing > 0) {
    SetGoodsAmount(*task, missing);
    return;
  }
  m_TaskManager.SetStatusByExecutor(troop.m_ObjID, TS_ACCOMPLISHED);
  troop.TaskID = -1;
  troop.PushCommand(kCommandWalk, VectorValue(GetDeployPos()), GAIParam(), GAIParam());
}

void GTown::RefreshKnownMines() {
  std::erase_if(m_KnownMines, [](const TownMineEntry& mine) { return FindObject(mine.ObjID) == nullptr; });
  GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  for (GObj* object : container->GetObjects()) {
    if (!object || object->GetClassName() != CStr("GMine")) continue;
    const bool known = std::any_of(m_KnownMines.begin(), m_KnownMines.end(),
                                   [object](const TownMineEntry& mine) { return mine.ObjID == object->m_ObjID; });
    if (known) continue;
    GBuilding* mine = RT_DYNCAST(object, GBuilding);
    if (!mine) continue;
    const auto* model = dynamic_cast<const GMineModelProperties*>(mine->m_ModelProperties);
    const CVector enter = mine->GetEnterPos();
    const float cost = std::hypot(enter.x - m_Pos.x, enter.y - m_Pos.y);
    // Cost and resource type are taken once, when the mine is first learnt; an enter point 30 and
    // 40 away along the two axes costs 50. ResolveModelNames must have run by then, because the
    // type is copied and a known mine is not read again.
    m_KnownMines.push_back({object->m_ObjID, model ? model->ResourceType : -1, cost, 0.0f});
  }
}
