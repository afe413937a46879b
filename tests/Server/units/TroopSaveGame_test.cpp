// A troop walking in formation, and armies fighting, are saved in the middle of it and loaded
// into a fresh game server: the loaded game saves exactly as the running one did, and running
// on with the same random seed ends where the game would have without the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitsServerPart.h"
#include "BattleField.h"
#include "UnitTestSupport.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "support/EngineTest.h"

namespace {

constexpr const char* kModels =
    "<Models><Unit ModelName=\"walker\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" "
    "DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.5\" WalkSpeed=\"2\" maxhp=\"50\"/><Upgrade maxhp=\"80\"/></Unit>"
    "<Troop ModelName=\"walkers\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
    "<Properties ChildModel=\"walker\" amount=\"9\" RANK_dist=\"1.5\" FormChaos=\"30\"/>"
    "<upgrade xp=\"10\"/></Troop></Models>";

constexpr uint32_t kTickMs = 100;

// The saved file without what a loaded game sets anew on purpose: the artifact lists' changed
// marks (the clients hear of the artifacts again) and the event queue's debug count.
std::string Renewed(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  static const std::regex kRenewed(" (ArtifactListChanged|EventDebugNum)=\"[^\"]*\"");
  return std::regex_replace(text.str(), kRenewed, "");
}
constexpr uint32_t kSeed = 4242;
// Ticks from the save to the end of the walk.
constexpr int kRunOn = 500;

class TroopSaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    Kernel::Instance()->GetFileSystem()->Clear();
    Kernel::Instance()->GetFileSystem()->AddDirectory("data", "*.*");
    GameServer::RegisterGameClasses();
    m_engine.Level.LevelSize = 4;
    m_engine.Level.Path = m_dir.Path().c_str();
    m_engine.Level.ServerGameObj = m_dir.File("models.xml").c_str();
    m_engine.AnimatedModels = {"soldier"};
    std::ofstream(m_dir.File("models.xml"), std::ios::binary) << kModels;
  }

  void TearDown() override {
    StopServer();
    SmartNetManager::g_NetManager = nullptr;
    Kernel::Instance()->GetFileSystem()->Clear();
    std::filesystem::current_path(m_previous);
  }

  void StopServer() {
    if (m_server) m_server->Shutdown();
    m_server.reset();
  }

  void StartLevel(const std::string& saveFile = std::string()) {
    StopServer();
    m_server = std::make_unique<GameServer>([this] { return m_now; });
    m_server->Init();
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr(saveFile.c_str()));
  }

  void Tick(int count) {
    for (int i = 0; i < count; ++i) {
      m_now += kTickMs;
      m_server->Tick();
    }
  }

  GObjContainer& Container() const { return *m_server->GetContainer(); }

  GTroop* Troop() const { return RT_DYNCAST(Container().GetEntityByObjName("troop"), GTroop); }

  std::string Save(const char* name) {
    const std::string path = m_dir.File(name);
    Container().m_RuntimeSave = 1;
    EXPECT_TRUE(m_server->SaveScene(CStr(path.c_str())));
    Container().m_RuntimeSave = 0;
    return Renewed(path);
  }

  // Every unit's position by id.
  std::map<int32_t, CVector> Positions() const {
    std::map<int32_t, CVector> positions;
    for (GObj* object : Container().GetObjects()) {
      if (RT_DYNCAST(object, GUnit)) positions[object->m_ObjID] = object->m_Pos;
    }
    return positions;
  }

  // A troop of nine promoted units, ordered across the map and a part of the way there.
  void StartWalkingTroop() {
    StartLevel();
    Random::Process().Seed(kSeed);
    const int32_t id = Container().CreateNewObject(Container().m_Models.GetModelNum("walkers"), "troop",
                                                   CVector(-20.0f, 0.0f, 0.0f), 0.0f, -1, 1);
    GTroop* troop = RT_DYNCAST(Container().GetEntityByObjID(static_cast<uint32_t>(id)), GTroop);
    ASSERT_NE(troop, nullptr);
    ASSERT_EQ(troop->GetAmount(), 9);
    troop->SetPromoLevel(1);
    troop->MoveUnitsInFormation(CVector(20.0f, 5.0f, 0.0f), CVector(1.0f, 0.0f, 0.0f));
    Tick(40);
  }

  std::filesystem::path m_previous;
  testing_support::TempDir m_dir;
  StubServerEngine m_engine;
  AIServerPart m_ai;
  UnitsServerPart m_units;
  std::unique_ptr<GameServer> m_server;
  uint32_t m_now = 1000;
};

TEST_F(TroopSaveGameTest, AGameSavedInTheMiddleOfAWalkLoadsAndRunsOnAsItWould) {
  StartWalkingTroop();
  const std::map<int32_t, CVector> halfWay = Positions();
  bool walking = false;
  for (const GTroop::UnitEntry& entry : Troop()->GetUnits()) walking = walking || entry.Unit->Path != nullptr;
  ASSERT_TRUE(walking) << "the save is to be made while the units walk";
  Troop()->GetUnits()[0].Unit->PoisoningTimeout = 3.0f;
  const std::string saved = Save("walk.xml");
  Random::Process().Seed(kSeed + 1);
  Tick(kRunOn);
  const std::map<int32_t, CVector> expected = Positions();

  StartLevel(m_dir.File("walk.xml"));
  GTroop* troop = Troop();
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetAmount(), 9);
  ASSERT_EQ(Positions().size(), halfWay.size()) << "every unit is loaded once";
  EXPECT_EQ(troop->PromoLevel, 1);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_EQ(entry.Unit->PromoLevel, 1);
  EXPECT_FLOAT_EQ(troop->GetUnits()[0].Unit->PoisoningTimeout, 3.0f);
  EXPECT_EQ(Save("again.xml"), saved) << "commands, stacks, paths, levels and timers come back as they were";

  Random::Process().Seed(kSeed + 1);
  Tick(kRunOn);
  const std::map<int32_t, CVector> reached = Positions();
  ASSERT_EQ(reached.size(), expected.size());
  for (const auto& [id, pos] : expected) {
    const CVector& other = reached.at(id);
    EXPECT_NEAR(other.x, pos.x, 0.05f) << "unit " << id;
    EXPECT_NEAR(other.y, pos.y, 0.05f) << "unit " << id;
    EXPECT_GT(pos.x, 10.0f) << "unit " << id << " arrived";
  }
}

TEST_F(TroopSaveGameTest, ATroopsRunningPauseGoesOnAfterLoadingAndAnEndedOneStaysEnded) {
  StartWalkingTroop();
  Troop()->SetTimeOut(0.7f);
  Save("paused.xml");
  Troop()->SetTimeOut(0.0f);
  ASSERT_TRUE(Troop()->UpdateTimeOut());
  Save("ended.xml");

  StartLevel(m_dir.File("paused.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_TRUE(Troop()->IsTimeOutSet());
  EXPECT_NEAR(Troop()->m_TimeOut, 0.7f, 0.001f);
  StartLevel(m_dir.File("ended.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_FALSE(Troop()->IsTimeOutSet()) << "an ended pause does not start again";
}

TEST_F(TroopSaveGameTest, ATroopHiddenInASiteStaysHiddenAfterLoadingAndAShownOneStaysShown) {
  StartWalkingTroop();
  Troop()->m_Flags |= GOBJ_HIDDEN;
  Save("hidden.xml");
  Troop()->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  Save("shown.xml");

  StartLevel(m_dir.File("hidden.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_NE(Troop()->m_Flags & GOBJ_HIDDEN, 0u);
  StartLevel(m_dir.File("shown.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_EQ(Troop()->m_Flags & GOBJ_HIDDEN, 0u);
}

}  // namespace

namespace {

// Two armies of three troops each meet in the middle of the field and fight; the game is saved
// while they fight and loaded into a fresh battle field.
class FightSaveGameTest : public WithSampleData<::testing::Test> {
 protected:
  static constexpr uint32_t kFightSeed = 77;
  // The fight goes on for this long; the units stand where they would have for the first few
  // ticks, after which the press of the crowd lets small differences (positions are saved to
  // a thousandth) grow.
  static constexpr int kSameSteps = 3;
  static constexpr int kRunOnTicks = 300;

  static void SetUpFight(battle::BattleField& field) {
    auto* first = field.Add<battle::Player>(1);
    auto* second = field.Add<battle::Player>(2);
    GArmy* swords = field.AddArmy(*first, "Swordsmen", 3, -8.0f);
    GArmy* militia = field.AddArmy(*second, "Militia", 3, 8.0f);
    for (int32_t i = 0; i < 3; ++i) {
      GObj* ours = swords->GetChild(i);
      GObj* theirs = militia->GetChild(i);
      for (int32_t u = 0; u < 9; ++u) {
        ours->GetChild(u)->AttackObj(theirs->GetChild(u));
        theirs->GetChild(u)->AttackObj(ours->GetChild(u));
      }
    }
  }

  // Units that strike at an enemy, or were struck.
  static int32_t Fighting(const battle::BattleField& field) {
    int32_t fighting = 0;
    for (GObj* object : field.Container().GetObjects()) {
      const GUnit* unit = RT_DYNCAST(object, GUnit);
      if (unit && (unit->GetState2Name() == CStr("HandAttack") || unit->hp < unit->maxhp)) ++fighting;
    }
    return fighting;
  }

  // Every unit's hit points and position by id; the dead are gone.
  struct Standing {
    float hp;
    CVector pos;
  };
  static std::map<int32_t, Standing> Survivors(const battle::BattleField& field) {
    std::map<int32_t, Standing> units;
    for (GObj* object : field.Container().GetObjects()) {
      const GUnit* unit = RT_DYNCAST(object, GUnit);
      if (unit && unit->IsAlive()) units[unit->m_ObjID] = {unit->hp, unit->m_Pos};
    }
    return units;
  }

  std::string Save(battle::BattleField& field, const char* name) {
    const std::string path = m_dir.File(name);
    field.Container().m_RuntimeSave = 1;
    EXPECT_TRUE(field.Server().SaveScene(CStr(path.c_str())));
    field.Container().m_RuntimeSave = 0;
    return Renewed(path);
  }

  testing_support::TempDir m_dir;
};

TEST_F(FightSaveGameTest, AGameSavedInTheMiddleOfAFightLoadsAndEndsAsItWould) {
  std::string saved;
  std::map<int32_t, Standing> soon;
  std::map<int32_t, Standing> expected;
  {
    battle::BattleField field(kFightSeed);
    SetUpFight(field);
    int ticks = 0;
    while (Fighting(field) < 12 && ticks < 1500) {
      field.Tick();
      ++ticks;
    }
    ASSERT_GE(Fighting(field), 12) << "the armies are to be fighting when the game is saved";
    saved = Save(field, "fight.xml");
    Random::Process().Seed(kFightSeed + 1);
    for (int i = 0; i < kSameSteps; ++i) field.Tick();
    soon = Survivors(field);
    for (int i = kSameSteps; i < kRunOnTicks; ++i) field.Tick();
    expected = Survivors(field);
  }
  battle::BattleField field(kFightSeed);
  field.Server().LoadScene(CStr(m_dir.File("fight.xml").c_str()));
  // The running game had sent its objects to the view; the loaded one sends them now, and the
  // view takes them.
  field.Server().ReplicateState();
  for (SmartNetManager* net = SmartNetManager::g_NetManager; net && !net->ServerToClient().Empty();) {
    VOK_FREE(net->ServerToClient().Pop());
  }
  EXPECT_EQ(Save(field, "again.xml"), saved) << "commands, stacks, paths, levels and timers come back as they were";
  Random::Process().Seed(kFightSeed + 1);
  for (int i = 0; i < kSameSteps; ++i) field.Tick();
  const std::map<int32_t, Standing> steps = Survivors(field);
  // A save keeps its numbers to three decimals, so a count-down or a unit's tension may come back
  // a rounding step apart and move a unit by some hundredths; the fight's outcome stays.
  ASSERT_EQ(steps.size(), soon.size());
  for (const auto& [id, standing] : soon) {
    ASSERT_EQ(steps.count(id), 1u) << "unit " << id;
    EXPECT_NEAR(steps.at(id).pos.x, standing.pos.x, 0.05f) << "unit " << id;
    EXPECT_NEAR(steps.at(id).pos.y, standing.pos.y, 0.05f) << "unit " << id;
  }
  for (int i = kSameSteps; i < kRunOnTicks; ++i) field.Tick();
  const std::map<int32_t, Standing> reached = Survivors(field);
  ASSERT_EQ(reached.size(), expected.size()) << "the same units survive";
  for (const auto& [id, standing] : expected) EXPECT_EQ(reached.count(id), 1u) << "unit " << id << " survives";
}

}  // namespace
