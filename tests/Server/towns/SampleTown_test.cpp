// The sample level's town and wolf den on a headless server, their data read from the source
// tree, with the program's seed and a tenth of a second a tick: the town feeds itself, grows,
// sends its peasants to the gold mine and hires guards against an enemy on its square; the den
// breeds up to its caps and replaces a lost monster; and a saved game loads as it was saved.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GLair.h"
#include "Server/support/SampleDataFolder.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "TownTestSupport.h"
#include "core/Random.h"
#include "support/SavedScene.h"

namespace {

using testing_support::LogCapture;

constexpr uint32_t kSeed = 7;
constexpr uint32_t kStepMs = 100;

class SampleTown : public TownServerTest {
 protected:
  void SetUp() override {
    TownServerTest::SetUp();
    // Other tests of the program stand in for the lair.
    UseTestClasses({GLair::GetClassRecord()});
    m_sampleLevel = true;
    m_tickMs = kStepMs;
    m_data = std::make_unique<SampleDataFolder>();
    ASSERT_TRUE(SampleDataFolder::ServeGreenvale(m_engine));
    Random::Process().Seed(kSeed);
  }

  void TearDown() override {
    TownServerTest::TearDown();
    m_data.reset();
  }

  GLair* Den() const { return RT_DYNCAST(Find("WolfDen"), GLair); }
  int32_t Gold() const { return Town()->m_Repository.GetAmountByModel(Model("Gold")); }

  // Ticks until the condition holds or the game time reaches the seconds; true when it holds.
  template <class Condition>
  bool TickUntilOr(float seconds, Condition condition) {
    while (!condition() && m_time < seconds) Tick();
    return condition();
  }

  std::unique_ptr<SampleDataFolder> m_data;
};

TEST_F(SampleTown, TheVillageGrowsSendsItsPeasantsForGoldAndPaysAGuardAgainstAnEnemyOnItsSquare) {
  LogCapture log;
  StartLevel();
  GTown* town = Town();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->m_Belong, 1);
  ASSERT_EQ(town->GetLevelCount(), 3);
  EXPECT_EQ(town->m_Levels[0].Name, CStr("Village"));
  // The zones lie south-west of the town, on the open ground by the road.
  GObj* square = Find("Greenvale_square");
  ASSERT_NE(square, nullptr);
  EXPECT_NEAR(GObj::ServerToClient(square->m_Pos).x, 1066.13f, 0.01f);
  EXPECT_NEAR(GObj::ServerToClient(square->m_Pos).y, 1093.41f, 0.01f);
  EXPECT_NE(Find("Greenvale_enter"), nullptr);
  EXPECT_NE(Find("Greenvale_deploy"), nullptr);
  for (const char* name : {"Food", "Wood", "Gold", "Peasants", "Swordsmen", "Archers"}) {
    EXPECT_FALSE(log.Contains(std::string("No model <") + name + ">")) << name;
  }

  // The village makes food and a little gold, and hires its peasants once it has three
  // inhabitants and the half price of a troop at hand; they go for gold to the mine.
  ASSERT_TRUE(TickUntilOr(120.0f, [town] { return !town->GetTroops().empty(); }));
  EXPECT_EQ(town->GetTroops()[0]->m_Name, CStr("Greenvale_Peasant"));
  EXPECT_GT(town->m_Repository.GetAmountByModel(Model("Food")), 0);
  EXPECT_GE(Gold(), 50);
  GTroop* peasants = town->GetTroops()[0];
  const int32_t gold = Model("Gold");
  ASSERT_TRUE(TickUntilOr(240.0f, [peasants, gold] { return peasants->m_Repository.GetAmountByModel(gold) > 0; }));
  int32_t before = Gold();
  ASSERT_TRUE(TickUntilOr(360.0f, [&] {
    if (peasants->m_Repository.GetAmountByModel(gold) == 0) return true;
    before = Gold();
    return false;
  }));
  EXPECT_GE(Gold(), before + 50) << "the load went into the town's stock";

  // Nine free inhabitants make a guard troop. By then the peasants have brought the wood and
  // gold of the village's need from the woods and the mine: it has grown into a town.
  ASSERT_TRUE(TickUntilOr(480.0f, [town] { return town->CurPopulation >= 9; }));
  ASSERT_EQ(town->CurLevel, 1);
  EXPECT_EQ(town->m_Levels[1].Name, CStr("Town"));
  EXPECT_EQ(town->FindGuardsArmy(), nullptr) << "no one has threatened the town yet";
  GTroop* raiders = AddTroop("Swordsmen", square->m_Pos, 2);
  ASSERT_NE(raiders, nullptr);
  before = Gold();
  const int32_t population = town->CurPopulation;
  ASSERT_TRUE(TickUntilOr(m_time + 5.0f, [town] { return town->FindGuardsArmy() != nullptr; }));
  GArmy* guards = town->FindGuardsArmy();
  ASSERT_EQ(guards->GetTroops().size(), 1u);
  EXPECT_EQ(guards->GetTroops()[0]->m_Name, CStr("Greenvale_Guard"));
  EXPECT_EQ(guards->m_Belong, 1);
  EXPECT_EQ(town->CurPopulation, population - 9);
  const auto* model = dynamic_cast<const GTroopModelProperties*>(
      Container()->m_Models.GetModel(static_cast<uint32_t>(Model("Swordsmen"))).Properties);
  ASSERT_NE(model, nullptr);
  // The production cycle that hires adds the level's gold first.
  const int32_t made = town->m_Levels[1].Production.GetAmountByResourceType(RT_GOLD);
  EXPECT_EQ(Gold(), before + made - static_cast<int32_t>(static_cast<float>(model->Price) * 0.5f));
}

// Peasants whose harvest order is gone (other orders took its place) or who stand idle with
// the task's id are free again, and the next production cycle sends them to the mine again.
TEST_F(SampleTown, PeasantsNoLongerHarvestingAreFreedAndTakeTheHarvestAgain) {
  struct Case {
    const char* name;
    void (*interrupt)(GTroop& peasants, const GTown& town);
  };
  const Case cases[] = {
      {"orders replaced",
       [](GTroop& peasants, const GTown& town) {
         GAIParam point;
         point.SetVector(town.GetDeployPos());
         peasants.PushCommand(GTown::kCommandWalk, point, GAIParam(), GAIParam());
       }},
      {"idle with the task id", [](GTroop& peasants, const GTown&) { peasants.Reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLevel();
    GTown* town = Town();
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(TickUntilOr(120.0f, [town] { return !town->GetTroops().empty(); }));
    GTroop* peasants = town->GetTroops()[0];
    ASSERT_TRUE(TickUntilOr(m_time + 5.0f, [peasants] { return peasants->TaskID != -1; }));
    const int32_t taskId = peasants->TaskID;
    // The town has a harvest task for the mine and one for the woods: a freed peasant may take
    // either of them again.
    const auto harvesting = [&] {
      TaskManager::Iterator task;
      if (!town->m_TaskManager.FindTask(peasants->TaskID, task) || task->TaskStatus != TS_PROCESSED) return false;
      const bool ordered = !peasants->m_Commands.empty() && peasants->m_Commands.front().ID == GTown::kCommandHarvest;
      return task->ExecutorID == peasants->m_ObjID && ordered;
    };
    ASSERT_TRUE(harvesting());
    Tick(5);

    c.interrupt(*peasants, *town);
    Tick();
    EXPECT_TRUE(TickUntilOr(m_time + 2.5f, harvesting));
    TaskManager::Iterator left;
    if (peasants->TaskID != taskId && town->m_TaskManager.FindTask(taskId, left)) {
      EXPECT_NE(left->ExecutorID, peasants->m_ObjID) << "the task it left no longer names it";
    }
  }
}

TEST_F(SampleTown, TheDenBreedsAGuardAndAFighterAndReplacesALostHomeMonster) {
  StartLevel();
  GLair* den = Den();
  ASSERT_NE(den, nullptr);
  ASSERT_EQ(den->GetTroops().size(), 2u);
  EXPECT_EQ(den->CurPopulation, 2);
  EXPECT_EQ(den->m_Belong, GObj::kNoPlayer);
  // A new den breeds its first monster after half a minute, the next one a minute later.
  ASSERT_TRUE(TickUntilOr(40.0f, [den] { return den->CurGuards == 1; }));
  EXPECT_NEAR(m_time, 30.0f, 0.25f);
  const float guardAt = m_time;
  ASSERT_TRUE(TickUntilOr(120.0f, [den] { return den->CurFighters == 1; }));
  EXPECT_NEAR(m_time, guardAt + den->ReproductTimeOut, 0.25f);
  ASSERT_EQ(den->GetTroops().size(), 4u);
  TickUntil(200.0f);
  EXPECT_EQ(den->GetTroops().size(), 4u) << "full dens breed no more";

  GTroop* lost = den->GetTroops()[0];
  const float lostAt = m_time;
  lost->SetDeletedStatus(-1);
  GAIEvent death;
  death.EventID = GE_OBJECT_DIE;
  death.SenderID = lost->m_ObjID;
  den->OnEvent(death);
  EXPECT_EQ(den->CurPopulation, 1);
  TickUntil(lostAt + den->ReproductTimeOut - 0.5f);
  EXPECT_EQ(den->CurPopulation, 1);
  TickUntil(lostAt + den->ReproductTimeOut + 0.5f);
  EXPECT_EQ(den->CurPopulation, 2);
  // The home monsters come first among the den's troops.
  const std::vector<GTroop*> troops = den->GetTroops();
  ASSERT_EQ(troops.size(), 4u);
  int32_t born = 0;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(troops[i], lost);
    born += std::string(troops[i]->m_Name.c_str()) == "WolfDen_Monster" ? 1 : 0;
  }
  EXPECT_EQ(born, 1);
}

// The program's save and load: a saved game, loaded and run on for a second, saves as it was,
// but for what that second moved on. It is saved before the den's first guard goes out, while
// everything stands where it was put; the chests lie down again after a load.
TEST_F(SampleTown, ASavedGameLoadsAsItWasSaved) {
  StartLevel();
  TickUntil(25.0f);
  Save(m_dir.File("first.xml"));
  StartLevel(m_dir.File("first.xml"));
  TickUntil(1.0f);
  Save(m_dir.File("second.xml"));
  const std::string saved = testing_support::ReadFile(m_dir.File("first.xml"));
  const std::string again = testing_support::ReadFile(m_dir.File("second.xml"));
  using saved_scene::kLair;
  using saved_scene::kTown;
  using saved_scene::OwnAmount;
  using saved_scene::OwnNumber;
  ASSERT_NE(saved.find(kTown), std::string::npos);
  ASSERT_NE(saved.find(kLair), std::string::npos);
  saved_scene::ExpectSameScene(again, saved);
  // The count-downs ran on by the second, and the town was fed; a load puts the town's
  // prosperity at the middle of its level. The time-out of the town's production cycle is no
  // part of its saved state, so a loaded town makes its goods at once.
  for (const char* name : {"ReproductRemain", "NewDesireRemain"}) {
    EXPECT_NEAR(OwnNumber(again, kTown, name), OwnNumber(saved, kTown, name) - 1.0, 0.0015) << name;
  }
  EXPECT_NEAR(OwnNumber(again, kLair, "ReproductRemain"), OwnNumber(saved, kLair, "ReproductRemain") - 1.0, 0.0015);
  EXPECT_NEAR(OwnNumber(again, kTown, "Prosperity"), 50.55, 0.0015);
  EXPECT_GT(OwnAmount(saved, kTown, "Gold"), 0);
  EXPECT_EQ(OwnAmount(again, kTown, "Gold"), OwnAmount(saved, kTown, "Gold") + 2);
  EXPECT_EQ(OwnAmount(again, kTown, "Food"), OwnAmount(saved, kTown, "Food") + 1);
}

}  // namespace
