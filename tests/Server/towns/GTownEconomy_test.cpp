// The town's life on a headless server: growth, prosperity, promotion and decline, the
// harvest work it gives its peasants and the guards it hires.

#include <gtest/gtest.h>

#include <cmath>

#include "Server/ai/GAITask.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "TownTestSupport.h"

namespace {

// Puts one town on a small level, sets its population, stock or tasks by hand, lets time run and
// checks what the town did. Results are read from the town's own fields, its task manager, its
// troops and guards army, and the records sent to clients. Time moves through Tick and TickUntil,
// with four ticks counted as one second. Town decisions spread over several cycles, so a test that
// reads too early sees the task but not yet its executor. SetStock and FindTask work on the live
// town, so StartLevel has to come first.
class TownEconomy : public TownServerTest {
 protected:
  int32_t Stock(const char* model) const { return Town()->m_Repository.GetAmountByModel(Model(model)); }
  void SetStock(const char* model, int32_t amount) {
    Repository& stock = Town()->m_Repository;
    // The whole present amount is taken out first, because AddItem adds to what is there. With 10
    // gold in stock and 500 asked for, the result is 500 and not 510.
    stock.SubtractByModel(Model(model), stock.GetAmountByModel(Model(model)));
    stock.AddItem(RepositoryItem(Model(model), amount));
  }
  // Gives the first task of the type, or null when there is none. The pointer leads to the
  // manager's own task, so tests that keep it see later changes of status and executor.
  const GAITask* FindTask(int32_t type) const {
    for (const GAITask& task : Town()->m_TaskManager.GetTasks()) {
      if (task.TaskType == type) return &task;
    }
    return nullptr;
  }
};

TEST_F(TownEconomy, ATownCopiesItsModelsLevelsAndKnowsTheMines) {
  StartLevel();
  GTown* town = Town();
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->GetLevelCount(), 2);
  EXPECT_EQ(town->CurLevel, 0);
  EXPECT_EQ(town->Prosperity, 50.0f);
  EXPECT_EQ(town->ReproductTimeOut, 30.0f);
  // The level's 20 inhabitants, 3 units of a peasant troop and 4 of a guard troop make 27.
  EXPECT_EQ(town->m_Levels[0].MaxPopulation, 20 + 3 + 4);
  ASSERT_EQ(town->m_KnownMines.size(), 1u);
  EXPECT_EQ(town->m_KnownMines[0].ObjID, Find("Sawmill")->m_ObjID);
  EXPECT_EQ(town->m_KnownMines[0].ResourceType, 3);
  // Its enter zone stands 5 units beside it: the distance from the town to that point.
  const CVector enter = RT_DYNCAST(Find("Sawmill"), GBuilding)->GetEnterPos();
  // The square root of 1625, which is 40 squared plus 5 squared, so the 5 units to the enter zone
  // count in the cost.
  EXPECT_NEAR(town->m_KnownMines[0].Cost, 40.3113f, 0.001f);
  EXPECT_NEAR(town->m_KnownMines[0].Cost, std::hypot(enter.x - town->m_Pos.x, enter.y - town->m_Pos.y), 0.001f);
}

TEST_F(TownEconomy, MissingWoodSendsAPeasantTroopToTheMine) {
  StartLevel();
  GTown* town = Town();
  ASSERT_NE(town, nullptr);
  // Exactly one peasant troop's worth of people, so sending it out leaves the town at 0.
  town->CurPopulation = 3;
  Tick();
  const GAITask* harvest = FindTask(TT_HARVEST);
  ASSERT_NE(harvest, nullptr);
  EXPECT_EQ(harvest->Param1.GetInt(), Find("Sawmill")->m_ObjID);
  // The second parameter holds the goods still to be fetched, here the whole need of 5 wood.
  EXPECT_EQ(harvest->Param2.GetRepository().GetAmountByModel(Model("Wood")), 5);
  // The peasants cost half their price in gold, which the town must hold but keeps.
  for (int second = 0; second < 20 && town->GetTroops().empty(); ++second) Tick(4);
  // The loop above stops at the first troop or after 20 seconds. This assertion tells the two
  // apart and guards the index below.
  ASSERT_EQ(town->GetTroops().size(), 1u);
  // Read just after the troop appears. Three seconds later the stock is higher by one production
  // of 10, which shows that no price was taken.
  const int32_t gold = Stock("Gold");
  EXPECT_GE(gold, town->GetTroops()[0]->GetModelProperties()->Price / 2);
  Tick(4 * 3);
  GTroop* peasants = town->GetTroops()[0];
  EXPECT_EQ(peasants->m_ModelNum, Model("Peasants"));
  EXPECT_EQ(peasants->m_ParentID, town->m_ObjID);
  EXPECT_EQ(peasants->m_Belong, 1);
  EXPECT_EQ(peasants->m_Name, CStr("Greenvale_Peasant"));
  EXPECT_NEAR((peasants->m_Pos - town->GetEnterPos()).length(), 0.0f, 0.01f);
  EXPECT_EQ(town->CurPopulation, 0);
  EXPECT_EQ(Stock("Gold"), gold + 10);
  // Task and troop point at one another: the troop holds the task's id and the task holds the
  // troop's object id.
  EXPECT_EQ(peasants->TaskID, harvest->TaskID);
  EXPECT_EQ(harvest->TaskStatus, TS_PROCESSED);
  EXPECT_EQ(harvest->ExecutorID, peasants->m_ObjID);
  ASSERT_FALSE(peasants->m_Commands.empty());
  // The newest order is the harvest. It names the mine to visit first and the town to bring the
  // goods to second.
  const AICommand& order = peasants->m_Commands.back();
  EXPECT_EQ(order.ID, GTown::kCommandHarvest);
  ASSERT_GE(order.Params.size(), 2u);
  EXPECT_EQ(order.Params[0].GetInt(), Find("Sawmill")->m_ObjID);
  EXPECT_EQ(order.Params[1].GetInt(), town->m_ObjID);
}

TEST_F(TownEconomy, AGuardIsHiredPaidAndSentToTheDeployPoint) {
  StartLevel();
  GTown* town = Town();
  // One guard troop takes 4 of these 10 people, which leaves 6.
  town->CurPopulation = 10;
  // With the need emptied no wood is missing, so no harvest troop takes people or gold from the
  // sums checked below.
  town->SetPropertyById(PROP_TOWN_LEVEL_NEED_RESOURCE, GAIParam(CStr()));
  SetStock("Gold", 500);
  GTroop* raiders = AddTroop("Raiders", CVector(100.0f, 100.0f, 0.0f), 3);
  ASSERT_NE(raiders, nullptr);
  GAITask grab;
  grab.TaskType = TT_GRAB;
  // Long enough for the task to outlast the few seconds this test runs.
  grab.TTL = 60.0f;
  grab.Param1 = GAIParam(raiders->m_ObjID);
  town->m_TaskManager.AddTask(grab);
  // The starting point for the gold sum: one cycle adds 10 and takes half the guard troop's price.
  const int32_t gold = Stock("Gold");
  Tick();
  GArmy* guards = town->FindGuardsArmy();
  ASSERT_NE(guards, nullptr);
  EXPECT_EQ(guards->m_ParentID, town->m_ObjID);
  ASSERT_EQ(guards->GetTroops().size(), 1u);
  GTroop* guard = guards->GetTroops()[0];
  EXPECT_EQ(guard->m_ModelNum, Model("Guards"));
  EXPECT_EQ(guard->m_Name, CStr("Greenvale_Guard"));
  EXPECT_EQ(town->CurPopulation, 10 - 4);
  // Half the troop's price, and the gold the level produced this cycle.
  EXPECT_EQ(Stock("Gold"), gold + 10 - guard->GetModelProperties()->Price / 2);
  ASSERT_FALSE(guard->m_Commands.empty());
  EXPECT_EQ(guard->m_Commands[0].ID, GTown::kCommandWalk);
  EXPECT_NEAR((guard->m_Commands[0].Params[0].GetVector() - town->GetDeployPos()).length(), 0.0f, 0.01f);
  // With every guard hired the army takes the task.
  TickUntil(m_time + 2.5f);
  // Checked from both sides, since the army's task id and the task's executor are separate fields.
  EXPECT_EQ(guards->TaskID, FindTask(TT_GRAB)->TaskID);
  EXPECT_EQ(FindTask(TT_GRAB)->ExecutorID, guards->m_ObjID);
}

TEST_F(TownEconomy, TheTownGrowsAfterItsTimeOutUntilItIsFull) {
  StartLevel();
  GTown* town = Town();
  // Two below the limit of 27, so two growth steps of 30 seconds fill the town and a third must
  // change nothing.
  town->CurPopulation = 25;
  town->SetPropertyById(PROP_TOWN_LEVEL_NEED_RESOURCE, GAIParam(CStr()));
  // Plenty of food keeps hunger out of the test while 150 seconds pass.
  SetStock("Food", 1000);
  // Half a second short of the 30 second time-out, so the population must still be unchanged.
  TickUntil(29.5f);
  EXPECT_EQ(town->CurPopulation, 25);
  TickUntil(31.0f);
  EXPECT_EQ(town->CurPopulation, 26);
  TickUntil(61.0f);
  EXPECT_EQ(town->CurPopulation, 27);
  // Full: 20 free inhabitants and the units of one peasant and one guard troop.
  TickUntil(150.0f);
  EXPECT_EQ(town->CurPopulation, 27);
}

TEST_F(TownEconomy, StockCoveringTheNeedRaisesTheTownAndSendsTheSellList) {
  StartLevel();
  GTown* town = Town();
  SetStock("Food", 1000);
  // The level needs 5 wood. The rise uses them up and leaves 2.
  SetStock("Wood", 7);
  Tick();
  // Throws away the records of the first tick, so that the lists counted below come from the rise
  // alone.
  TakeSent();
  Tick();
  EXPECT_EQ(town->CurLevel, 1);
  // Level 1 starts at 150. The tolerance leaves room for the change of prosperity within the same
  // tick.
  EXPECT_NEAR(town->Prosperity, 150.0f, 0.6f);
  EXPECT_EQ(Stock("Wood"), 2);
  const std::vector<TownSent> sent = TakeSent();
  // Once with the level, once more as the town is made anew with its new model.
  const std::vector<TownSent> lists = Only(sent, SRV_CMD_TOWN_SELLLIST);
  ASSERT_EQ(lists.size(), 4u);
  // Byte 6 tells the two records of a list apart, 0 for the first and 1 for the second.
  EXPECT_EQ(lists[0].Bytes[6], 0);
  EXPECT_EQ(lists[1].Bytes[6], 1);
  EXPECT_EQ(lists[0].Word(7), Model("T1"));
  EXPECT_EQ(lists[1].Word(7), Model("T9"));
  EXPECT_EQ(lists[1].Word(9), Model("Peasants"));
  EXPECT_EQ(lists[1].Word(11), Model("Guards"));
  // The second record fills the places at 7, 9 and 11. The five from 13 to 21 stay empty and hold
  // 0xFFFF.
  for (std::size_t offset = 13; offset < 23; offset += 2) EXPECT_EQ(lists[1].Word(offset), 0xFFFF);
  // The new model replaces the old visual, and the level-up effect shows.
  EXPECT_EQ(town->m_EngineModelID, ServerEngineServices::kStaticModelBase + 1);
  EXPECT_EQ(Only(sent, SRV_CMD_DESTROYUNIT).size(), 1u);
}

TEST_F(TownEconomy, AHungryTownLosesProsperityAndFallsBack) {
  StartLevel();
  GTown* town = Town();
  town->SetPropertyById(PROP_TOWN_CUR_LEVEL, GAIParam(1));
  // Must follow the change of level, which sets prosperity to 150 itself. 100.4 lies just above
  // the border of 100, so one second of hunger carries it across.
  town->Prosperity = 100.4f;
  // Production is gold alone, so nothing feeds the town.
  town->SetPropertyById(PROP_TOWN_LEVEL_PRODUCTION, GAIParam(CStr("Gold 10")));
  Tick(4);
  EXPECT_EQ(town->CurLevel, 0);
  EXPECT_LT(town->Prosperity, 100.0f);
  // Falling back through hunger keeps the prosperity reached. Setting the level by property would
  // have put it at 50.
  EXPECT_GT(town->Prosperity, 99.0f);
}

TEST_F(TownEconomy, APeasantComingHomeUnloadsAndGoesOutAgainUntilTheNeedIsMet) {
  StartLevel();
  GTown* town = Town();
  GTroop* peasants = AddTroop("Peasants", town->GetEnterPos(), 1);
  town->AddChild(peasants);
  GAITask harvest;
  harvest.TaskType = TT_HARVEST;
  // The task is entered as already under way with this troop as executor, so the arrival counts as
  // the return of its own worker.
  harvest.TaskStatus = TS_PROCESSED;
  harvest.ExecutorID = peasants->m_ObjID;
  harvest.Param1 = GAIParam(Find("Sawmill")->m_ObjID);
  Repository wood;
  wood.AddItem(RepositoryItem(Model("Wood"), 5));
  harvest.Param2.SetRepository(wood);
  peasants->TaskID = town->m_TaskManager.AddTask(harvest);
  // The manager's task and not the local one it was made from: the remaining need and the status
  // change here.
  const GAITask& task = town->m_TaskManager.GetTasks().back();
  GAIEvent arrives;
  arrives.EventID = GE_OBJECT_ENTERS_OBJECT;
  arrives.SenderID = peasants->m_ObjID;
  arrives.Param1 = GAIParam(town->m_ObjID);

  // 2 of the 5 wood come home, so 3 remain, the task goes on and the troop keeps it.
  peasants->m_Repository.AddItem(RepositoryItem(Model("Wood"), 2));
  town->OnEvent(arrives);
  EXPECT_EQ(Stock("Wood"), 2);
  EXPECT_TRUE(peasants->m_Repository.IsEmpty());
  EXPECT_EQ(task.Param2.GetRepository().GetAmountByModel(Model("Wood")), 3);
  EXPECT_EQ(peasants->TaskID, task.TaskID);

  // 4 wood against a remaining need of 3. The surplus is unloaded as well, giving 2 + 4 = 6, and
  // the finished task releases the troop.
  peasants->m_Repository.AddItem(RepositoryItem(Model("Wood"), 4));
  town->OnEvent(arrives);
  EXPECT_EQ(Stock("Wood"), 6);
  EXPECT_EQ(task.TaskStatus, TS_ACCOMPLISHED);
  EXPECT_EQ(peasants->TaskID, -1);
  ASSERT_FALSE(peasants->m_Commands.empty());
  EXPECT_EQ(peasants->m_Commands.back().ID, GTown::kCommandWalk);

  // A stranger is sent inside; it keeps its goods.
  GTroop* stranger = AddTroop("Guards", town->GetEnterPos(), 2);
  stranger->m_Repository.AddItem(RepositoryItem(Model("Wood"), 4));
  arrives.SenderID = stranger->m_ObjID;
  town->OnEvent(arrives);
  EXPECT_EQ(Stock("Wood"), 6);
  ASSERT_FALSE(stranger->m_Commands.empty());
  EXPECT_EQ(stranger->m_Commands.back().ID, GTown::kCommandGoInside);
}

TEST_F(TownEconomy, TheGuardsReportTheOutcomeOfTheirTask) {
  StartLevel();
  GTown* town = Town();
  town->CurPopulation = 10;
  SetStock("Gold", 500);
  town->SetPropertyById(PROP_TOWN_LEVEL_NEED_RESOURCE, GAIParam(CStr()));
  GTroop* raiders = AddTroop("Raiders", CVector(100.0f, 100.0f, 0.0f), 3);
  GAIEvent notice;
  notice.EventID = GE_NOTICE_ENEMY;
  // The raiders report themselves. The town answers 1 but makes no task, as the sender is not one
  // of its own.
  notice.SenderID = raiders->m_ObjID;
  notice.Param1 = GAIParam(raiders->m_ObjID);
  EXPECT_EQ(town->OnEvent(notice), 1);
  EXPECT_EQ(FindTask(TT_GRAB), nullptr);
  GTroop* peasants = AddTroop("Peasants", town->GetEnterPos(), 1);
  town->AddChild(peasants);
  // The same notice from a troop of the town does create the task.
  notice.SenderID = peasants->m_ObjID;
  town->OnEvent(notice);
  ASSERT_NE(FindTask(TT_GRAB), nullptr);
  // The first cycle hires the guard, the next gives the army the task.
  TickUntil(3.0f);
  GArmy* guards = town->FindGuardsArmy();
  ASSERT_NE(guards, nullptr);
  const GAITask* grab = FindTask(TT_GRAB);
  ASSERT_EQ(guards->TaskID, grab->TaskID);

  GAIEvent lost;
  lost.EventID = GE_ENEMY_LOST;
  lost.SenderID = guards->m_ObjID;
  // An id that is not the raiders'. The task is broken off all the same, and both it and the army
  // become free again.
  lost.Param1 = GAIParam(raiders->m_ObjID + 100);
  EXPECT_EQ(town->OnEvent(lost), 1);
  EXPECT_EQ(grab->TaskStatus, TS_BREAKED);
  EXPECT_EQ(grab->ExecutorID, -1);
  EXPECT_EQ(guards->TaskID, -1);
  // Another 2.5 seconds give the town time to hand the broken task to the same army once more.
  TickUntil(5.5f);
  ASSERT_EQ(guards->TaskID, grab->TaskID);
  lost.EventID = GE_ENEMY_DESTROYED;
  lost.Param1 = GAIParam(raiders->m_ObjID);
  town->OnEvent(lost);
  EXPECT_EQ(grab->TaskStatus, TS_ACCOMPLISHED);
}

}  // namespace
