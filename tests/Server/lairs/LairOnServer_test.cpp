// A lair on a running game server: its monsters are driven by the sample game's decision files
// ("monster.txt" for the packs, "unit.txt" for the wolves), its zones sense an enemy troop and
// the hand-out sends an idle monster at it; a saved game brings the lair back as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../units/BattleField.h"
#include "Server/sites/GLair.h"
#include "Server/sites/GLocation.h"
#include "Server/sites/SitesServerPart.h"
#include "support/EngineTest.h"
#include "support/SampleRoot.h"

namespace {

constexpr const char* kDenModels =
    "<Models>"
    "<Unit ModelName=\"DenWolf\" ModelFile=\"soldier\" Type=\"TYPE_ANIMAL\" Class=\"GUnit\" Scale=\"1\" "
    "Profession=\"PROF_MELEE\" DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.6\" maxhp=\"60\" WalkSpeed=\"2.5\" "
    "RunSpeed=\"6\" fov=\"22\" AttackRadius=\"15\" Attack=\"55\" MeleeDamage=\"5 9\" AttackDelay=\"1.5\"/></Unit>"
    "<Troop ModelName=\"DenPack\" ModelFile=\"soldier\" Type=\"TYPE_ANIMAL\" Class=\"GTroop\" Scale=\"1\" "
    "DecisionMatrix=\"monster.txt\"><Properties ChildModel=\"DenWolf\" amount=\"3\" RANK_dist=\"1.5\" lp=\"1\"/></Troop>"
    "<Site ModelName=\"Den\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GLair\" Scale=\"1\">"
    "<Properties Troop=\"DenPack\" MaxPopulation=\"2\" MaxGuards=\"0\" MaxFighters=\"0\">"
    "<zone action=\"defend\" offset=\"0 0 0\" radius=\"25\"/></Properties></Site>"
    "<Site ModelName=\"Nest\" ModelFile=\"soldier\" Type=\"TYPE_DECOR\" Class=\"GLair\" Scale=\"1\">"
    "<Properties Troop=\"DenPack\" MaxPopulation=\"2\" MaxGuards=\"1\" MaxFighters=\"1\"/></Site>"
    "</Models>";

class LairOnServerTest : public testing_support::SampleRootTest {
 protected:
  void SetUp() override {
    SampleRootTest::SetUp();
    NewField();
  }
  // A new server with the battle's models and the den's.
  void NewField() {
    m_field.reset();
    m_field = std::make_unique<battle::BattleField>(11);
    m_field->LoadModels(kDenModels);
  }
  void TearDown() override {
    m_field.reset();
    SampleRootTest::TearDown();
  }

  GObjContainer& Container() const { return m_field->Container(); }

  // A den of nobody at the position, made as the level loader makes it.
  GLair* PlaceDen(const CVector& pos, const char* model = "Den") {
    const int32_t id = Container().CreateEntity(Container().m_Models.GetModelNum(model), model, pos, 0.0f, -1, -1);
    auto* lair = dynamic_cast<GLair*>(Container().GetEntityByObjID(static_cast<uint32_t>(id)));
    if (!lair) return nullptr;
    lair->m_Belong = GObj::kNoPlayer;
    lair->CreateZones();
    return lair;
  }

  // The troop's outer state is the attack on the task's target.
  static bool GoesFor(const GTroop& troop, const GTroop& target) {
    if (troop.GetState2Name() != CStr("Grab") || troop.m_Stack2.empty()) return false;
    const std::vector<GAIParam>& params = troop.m_Stack2.back().Params;
    return !params.empty() && params.front().GetInt() == target.m_ObjID;
  }

  // True when a unit of the troop has an attack order (command 3) against a unit of the enemy.
  static bool Attacks(const GTroop& troop, const GTroop& enemy) {
    for (const GTroop::UnitEntry& entry : troop.GetUnits()) {
      for (const AICommand& command : entry.Unit->m_Commands) {
        if (command.ID != 3 || command.Params.empty()) continue;
        for (const GTroop::UnitEntry& target : enemy.GetUnits()) {
          if (target.Unit->m_ObjID == command.Params.front().GetInt()) return true;
        }
      }
    }
    return false;
  }

  GLair* FindDen(const char* name = "Den") const {
    return dynamic_cast<GLair*>(Container().GetEntityByObjName(name));
  }

  static std::vector<int32_t> TroopIds(const GLair& lair) {
    std::vector<int32_t> ids;
    for (GTroop* troop : lair.GetTroops()) ids.push_back(troop->m_ObjID);
    return ids;
  }

  static int32_t LiveDefendTasks(GLair& lair) {
    int32_t n = 0;
    for (const GAITask& task : lair.GetTasks().GetTasks()) {
      const bool live = task.TaskStatus == TS_AWAIT || task.TaskStatus == TS_BREAKED || task.TaskStatus == TS_PROCESSED;
      n += task.TaskType == TT_DEFEND && live ? 1 : 0;
    }
    return n;
  }

  int32_t CountTroops() const {
    int32_t n = 0;
    for (const GObj* object : Container().GetObjects()) n += CStr(object->GetClassName()) == CStr("GTroop") ? 1 : 0;
    return n;
  }

  SitesServerPart m_sites;
  std::unique_ptr<battle::BattleField> m_field;
};

TEST_F(LairOnServerTest, AnIdleMonsterGoesForAnEnemyInTheDefendZoneWithinTwoSecondsAndAttacksIt) {
  GLair* lair = PlaceDen(CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(lair, nullptr);
  ASSERT_EQ(lair->GetTroopCount(), 2);
  // The monsters settle at home first.
  for (int i = 0; i < 30; ++i) m_field->Tick();

  auto* player = m_field->Add<battle::Player>(1);
  GArmy* army = m_field->AddArmy(*player, "Militia", 1, 16.0f);
  ASSERT_NE(army, nullptr);
  auto* enemy = dynamic_cast<GTroop*>(army->GetChild(0));
  ASSERT_NE(enemy, nullptr);

  // The zone senses the troop in the next tick; the lair hands tasks out every 2 s, and the
  // monster that takes one goes for the intruder (its outer state Grab, the intruder its target).
  int32_t ticks = 0;
  GTroop* hunter = nullptr;
  size_t mostTasks = 0;
  while (!hunter && ticks < 20) {
    m_field->Tick();
    ++ticks;
    mostTasks = std::max(mostTasks, lair->GetTasks().GetTasks().size());
    for (GTroop* monster : lair->GetTroops()) {
      if (GoesFor(*monster, *enemy)) hunter = monster;
    }
  }
  ASSERT_NE(hunter, nullptr) << "no monster went for the intruder in " << ticks << " ticks";
  // One defend task per troop of the lair.
  EXPECT_EQ(mostTasks, 2u);
  // After its menace the monster's wolves are ordered at the intruder's units.
  bool attacked = false;
  for (int i = 0; i < 30 && !attacked; ++i) {
    m_field->Tick();
    mostTasks = std::max(mostTasks, lair->GetTasks().GetTasks().size());
    attacked = Attacks(*hunter, *enemy);
  }
  EXPECT_TRUE(attacked);

  // A besieged lair: the enemy stays for ten seconds and its task list does not grow.
  for (int i = 0; i < 100; ++i) {
    m_field->Tick();
    mostTasks = std::max(mostTasks, lair->GetTasks().GetTasks().size());
  }
  EXPECT_LE(mostTasks, 2u);
}

TEST_F(LairOnServerTest, ASavedGameBringsBackTheSameTroopsAndZonesAndNoMore) {
  GLair* lair = PlaceDen(CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(lair, nullptr);
  for (int i = 0; i < 10; ++i) m_field->Tick();
  std::vector<int32_t> troops;
  for (GTroop* troop : lair->GetTroops()) troops.push_back(troop->m_ObjID);
  std::vector<int32_t> zones;
  for (GLocation* zone : lair->GetZones()) zones.push_back(zone->m_ObjID);
  ASSERT_EQ(troops.size(), 2u);
  ASSERT_EQ(zones.size(), 3u);
  lair->ReproductRemain = 12.0f;
  testing_support::TempDir dir;
  Container().m_RuntimeSave = 1;
  ASSERT_TRUE(m_field->Server().SaveScene(dir.File("save.xml").c_str()));

  NewField();
  m_field->Server().LoadScene(dir.File("save.xml").c_str());
  GLair* loaded = FindDen();
  ASSERT_NE(loaded, nullptr);
  std::vector<int32_t> loadedTroops;
  for (GTroop* troop : loaded->GetTroops()) loadedTroops.push_back(troop->m_ObjID);
  std::vector<int32_t> loadedZones;
  for (GLocation* zone : loaded->GetZones()) loadedZones.push_back(zone->m_ObjID);
  std::sort(troops.begin(), troops.end());
  std::sort(loadedTroops.begin(), loadedTroops.end());
  EXPECT_EQ(loadedTroops, troops);
  EXPECT_EQ(loadedZones, zones);
  EXPECT_EQ(CountTroops(), 2);
  EXPECT_EQ(loaded->CurPopulation, 2);
  EXPECT_FLOAT_EQ(loaded->ReproductRemain, 12.0f);
  EXPECT_EQ(loaded->GetZones()[0]->m_FeedBackParam.GetInt(), ZONE_DEFEND);
}

// Once the intruder is gone the monsters' attacks end: their tasks are released, the alarm
// ends and the home monsters go back inside, instead of standing guard outside for good.
TEST_F(LairOnServerTest, AfterTheFightTheTasksAreReleasedTheAlarmEndsAndTheMonstersGoHome) {
  GLair* lair = PlaceDen(CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(lair, nullptr);
  for (int i = 0; i < 30; ++i) m_field->Tick();
  auto* player = m_field->Add<battle::Player>(1);
  lair->PlayerBelongToNotify = player->m_Belong;
  GArmy* army = m_field->AddArmy(*player, "Militia", 1, 16.0f);
  ASSERT_NE(army, nullptr);
  auto* enemy = dynamic_cast<GTroop*>(army->GetChild(0));
  ASSERT_NE(enemy, nullptr);
  bool hunted = false;
  for (int i = 0; i < 40 && !hunted; ++i) {
    m_field->Tick();
    for (GTroop* monster : lair->GetTroops()) hunted = hunted || GoesFor(*monster, *enemy);
  }
  ASSERT_TRUE(hunted);
  EXPECT_TRUE(lair->m_AlarmSent);

  enemy->Remove();
  army->Remove();
  bool home = false;
  int32_t ticks = 0;
  for (; ticks < 300 && !home; ++ticks) {
    m_field->Tick();
    home = true;
    for (GTroop* monster : lair->GetTroops()) home = home && monster->GetState2Name() == CStr("Hidden");
  }
  EXPECT_TRUE(home) << "the monsters were not all inside " << ticks << " ticks after the fight";
  EXPECT_EQ(LiveDefendTasks(*lair), 0);
  EXPECT_FALSE(lair->m_AlarmSent);
  for (GTroop* monster : lair->GetTroops()) EXPECT_EQ(monster->TaskID, -1);
}

// A den with room for another home monster, a guard and a fighter: each troop comes back in
// its own role and place, not in the first role with room.
TEST_F(LairOnServerTest, ASavedGameKeepsEachTroopsRoleWhenTheHomeIsNotFull) {
  GLair* lair = PlaceDen(CVector(0.0f, 0.0f, 0.0f), "Nest");
  ASSERT_NE(lair, nullptr);
  ASSERT_EQ(lair->GetTroopCount(), 2);
  for (int k = 0; k < 2; ++k) {
    const int32_t id = Container().CreateNewObject(Container().m_Models.GetModelNum("DenPack"), "Extra", CVector(),
                                                   0.0f, -1, GObj::kNoPlayer);
    lair->AddChild(Container().GetEntityByObjID(static_cast<uint32_t>(id)));
  }
  GTroop* first = lair->GetTroops().front();
  ASSERT_TRUE(lair->RemoveChild(first));
  first->Remove();
  for (int i = 0; i < 10; ++i) m_field->Tick();
  ASSERT_EQ(lair->CurPopulation, 1);
  ASSERT_EQ(lair->CurGuards, 1);
  ASSERT_EQ(lair->CurFighters, 1);
  const std::vector<int32_t> troops = TroopIds(*lair);
  ASSERT_EQ(troops.size(), 3u);
  testing_support::TempDir dir;
  Container().m_RuntimeSave = 1;
  ASSERT_TRUE(m_field->Server().SaveScene(dir.File("save.xml").c_str()));

  NewField();
  m_field->Server().LoadScene(dir.File("save.xml").c_str());
  GLair* loaded = FindDen("Nest");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(TroopIds(*loaded), troops);
  EXPECT_EQ(loaded->CurPopulation, 1);
  EXPECT_EQ(loaded->CurGuards, 1);
  EXPECT_EQ(loaded->CurFighters, 1);
}

}  // namespace
