// A troop walking in formation, and armies fighting, are saved in the middle of it and loaded
// into a fresh game server: every army, troop and unit of the loaded game holds the running
// one's values, field by field, and running on with the same random seed ends where the game
// would have without the save.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Server/ai/AIServerPart.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/support/ModelsFileLevel.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitsServerPart.h"
#include "BattleField.h"
#include "UnitTestSupport.h"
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

// An object's fields by name, each as text; numbers as a save keeps them, to a thousandth.
using Fields = std::map<std::string, std::string>;

std::string Text(float value) { return CStr::format_("%.3f", static_cast<double>(value)).c_str(); }
std::string Text(const CVector& v) { return Text(v.x) + " " + Text(v.y) + " " + Text(v.z); }
std::string Text(int32_t value) { return std::to_string(value); }
std::string Text(const std::vector<int32_t>& ids) {
  std::string text;
  for (int32_t id : ids) text += std::to_string(id) + " ";
  return text;
}

// The AI state: the states of both levels, the commands and the current one.
void AddAIFields(const GAIState& ai, Fields& fields) {
  fields["State2"] = ai.GetState2Name().c_str();
  fields["State1"] = ai.GetState1Name().c_str();
  std::string commands;
  for (const AICommand& command : ai.m_Commands) commands += std::to_string(command.ID) + " ";
  fields["Commands"] = commands;
  fields["CurCommand"] = Text(ai.m_CurCommand);
  fields["Stack2"] = Text(static_cast<int32_t>(ai.m_Stack2.size()));
  fields["Stack1"] = Text(static_cast<int32_t>(ai.m_Stack1.size()));
}

// The flags but the one a loaded object raises so that the views make it anew.
std::string FlagsText(const GObj& object) { return Text(static_cast<int32_t>(object.m_Flags & ~GOBJ_CREATE_PENDING)); }

Fields UnitFields(const GUnit& unit) {
  Fields fields = {
      {"Pos", Text(unit.m_Pos)}, {"Dir", Text(unit.m_Dir)}, {"Flags", FlagsText(unit)}, {"hp", Text(unit.hp)},
      {"maxhp", Text(unit.maxhp)}, {"Mana", Text(unit.Mana)}, {"Armor", Text(unit.Armor)},
      {"PromoLevel", Text(unit.PromoLevel)}, {"Priority", Text(static_cast<int32_t>(unit.Priority))},
      {"PathNum", Text(unit.PathNum)}, {"PathPoints", Text(unit.Path ? static_cast<int32_t>(unit.Path->GetPointCount()) : -1)},
      {"Tension", Text(unit.Tension)}, {"MaxVelocity", Text(unit.MaxVelocity)}, {"AttackRadius", Text(unit.AttackRadius)},
      {"StrikeNumber", Text(unit.StrikeNumber)}, {"LastEnemyID", Text(unit.LastEnemyID)},
      {"LastAttackerID", Text(unit.LastAttackerID)}, {"CurMagic", Text(unit.CurMagic)},
      {"ThinkDelay", Text(unit.ThinkDelay)}, {"PoisoningTimeout", Text(unit.PoisoningTimeout)},
      {"TimeOut", Text(unit.m_TimeOut)}, {"Parent", Text(unit.m_ParentID)}, {"Belong", Text(unit.m_Belong)},
  };
  AddAIFields(unit, fields);
  return fields;
}

Fields TroopFields(const GTroop& troop) {
  std::vector<int32_t> units;
  for (const GTroop::UnitEntry& entry : troop.GetUnits()) units.push_back(entry.Unit->m_ObjID);
  std::vector<int32_t> pathNums;
  for (const GTroop::UnitEntry& entry : troop.GetUnits()) pathNums.push_back(entry.PathNum);
  Fields fields = {
      {"Units", Text(units)}, {"UnitPathNums", Text(pathNums)}, {"Selected", Text(static_cast<int32_t>(troop.m_Flags & GOBJ_SELECTED))},
      {"PromoLevel", Text(troop.PromoLevel)}, {"Cur_Exp", Text(troop.Cur_Exp)}, {"lp", Text(troop.lp)},
      {"TaskID", Text(troop.TaskID)}, {"PathNum", Text(troop.PathNum)}, {"PathNumIncrement", Text(troop.PathNumIncrement)},
      {"TargetPos", Text(troop.TargetPos)}, {"FreeUnitIDs", Text(troop.FreeUnitIDs)},
      {"KnownTroopIDs", Text(troop.KnownTroopIDs)}, {"FormationDir", Text(troop.FormationDir)},
      {"MaxVelocity", Text(troop.MaxVelocity)}, {"Goods", Text(troop.m_Repository.GetSize())},
      {"Parent", Text(troop.m_ParentID)}, {"Belong", Text(troop.m_Belong)},
  };
  // An ended count-down has no time left to keep.
  fields["TimeOut"] = troop.IsTimeOutSet() ? Text(troop.m_TimeOut) : "ended";
  AddAIFields(troop, fields);
  return fields;
}

Fields ArmyFields(const GArmy& army) {
  std::vector<int32_t> troops;
  for (const GTroop* troop : army.GetTroops()) troops.push_back(troop->m_ObjID);
  return {{"Troops", Text(troops)}, {"Selected", Text(static_cast<int32_t>(army.m_Flags & GOBJ_SELECTED))},
          {"TaskID", Text(army.TaskID)}, {"LastDamageObjID", Text(army.LastDamageObjID)},
          {"Parent", Text(army.m_ParentID)}, {"Belong", Text(army.m_Belong)}};
}

// Every army, troop and unit of the game by id, with its class.
std::map<int32_t, Fields> Snapshot(const GObjContainer& container) {
  std::map<int32_t, Fields> objects;
  for (GObj* object : container.GetObjects()) {
    if (object->GetClass() == GUnit::GetClassRecord()) {
      objects[object->m_ObjID] = UnitFields(*static_cast<GUnit*>(object));
    } else if (object->GetClass() == GTroop::GetClassRecord()) {
      objects[object->m_ObjID] = TroopFields(*static_cast<GTroop*>(object));
    } else if (object->GetClass() == GArmy::GetClassRecord()) {
      objects[object->m_ObjID] = ArmyFields(*static_cast<GArmy*>(object));
    } else {
      continue;
    }
    objects[object->m_ObjID]["Class"] = object->GetClassName();
  }
  return objects;
}

std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> numbers;
  for (double n = 0.0; in >> n;) numbers.push_back(n);
  return numbers;
}

// Equal texts, or numbers a rounding step apart: positions go to the save in the clients'
// coordinates, to a thousandth of those.
bool Same(const std::string& loaded, const std::string& running) {
  if (loaded == running) return true;
  const std::vector<double> a = Numbers(loaded);
  const std::vector<double> b = Numbers(running);
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) > 0.0015) return false;
  }
  return true;
}

// The loaded game holds the same objects as the running one did, each field as it was.
void ExpectSameObjects(const std::map<int32_t, Fields>& loaded, const std::map<int32_t, Fields>& running) {
  ASSERT_EQ(loaded.size(), running.size()) << "every object is loaded once";
  for (const auto& [id, fields] : running) {
    ASSERT_EQ(loaded.count(id), 1u) << "object " << id;
    for (const auto& [name, value] : fields) {
      EXPECT_TRUE(Same(loaded.at(id).at(name), value))
          << fields.at("Class") << " " << id << " " << name << ": " << loaded.at(id).at(name) << " loaded, " << value << " running";
    }
  }
}

constexpr uint32_t kSeed = 4242;
// Ticks from the save to the end of the walk.
constexpr int kRunOn = 500;

class TroopSaveGameTest : public ::testing::Test {
 protected:
  void StartLevel(const std::string& saveFile = std::string()) { m_level.Start(saveFile); }
  void Tick(int count) { m_level.Tick(count, kTickMs); }

  GObjContainer& Container() const { return m_level.Container(); }

  GTroop* Troop() const { return RT_DYNCAST(Container().GetEntityByObjName("troop"), GTroop); }

  // The objects as they were saved.
  std::map<int32_t, Fields> Save(const char* name) {
    const std::string path = m_level.File(name);
    Container().m_RuntimeSave = 1;
    EXPECT_TRUE(m_level.Server().SaveScene(CStr(path.c_str())));
    Container().m_RuntimeSave = 0;
    return Snapshot(Container());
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

  AIServerPart m_ai;
  UnitsServerPart m_units;
  ModelsFileLevel m_level{kModels};
};

TEST_F(TroopSaveGameTest, AGameSavedInTheMiddleOfAWalkLoadsAndRunsOnAsItWould) {
  StartWalkingTroop();
  const std::map<int32_t, CVector> halfWay = Positions();
  bool walking = false;
  for (const GTroop::UnitEntry& entry : Troop()->GetUnits()) walking = walking || entry.Unit->Path != nullptr;
  ASSERT_TRUE(walking) << "the save is to be made while the units walk";
  GUnit* first = Troop()->GetUnits()[0].Unit;
  first->PoisoningTimeout = 3.0f;
  first->LastAttackerID = Troop()->GetUnits()[1].Unit->m_ObjID;
  first->CurMagic = 2;
  first->ThinkDelay = 0.75f;
  Troop()->Select();
  const std::map<int32_t, Fields> saved = Save("walk.xml");
  Random::Process().Seed(kSeed + 1);
  Tick(kRunOn);
  const std::map<int32_t, CVector> expected = Positions();

  StartLevel(m_level.File("walk.xml"));
  GTroop* troop = Troop();
  ASSERT_NE(troop, nullptr);
  ASSERT_EQ(troop->GetAmount(), 9);
  ASSERT_EQ(Positions().size(), halfWay.size()) << "every unit is loaded once";
  EXPECT_EQ(troop->PromoLevel, 1);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_EQ(entry.Unit->PromoLevel, 1);
  EXPECT_FLOAT_EQ(troop->GetUnits()[0].Unit->PoisoningTimeout, 3.0f);
  ExpectSameObjects(Snapshot(Container()), saved);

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

  StartLevel(m_level.File("paused.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_TRUE(Troop()->IsTimeOutSet());
  EXPECT_NEAR(Troop()->m_TimeOut, 0.7f, 0.001f);
  StartLevel(m_level.File("ended.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_FALSE(Troop()->IsTimeOutSet()) << "an ended pause does not start again";
}

TEST_F(TroopSaveGameTest, ATroopHiddenInASiteStaysHiddenAfterLoadingAndAShownOneStaysShown) {
  StartWalkingTroop();
  Troop()->m_Flags |= GOBJ_HIDDEN;
  Save("hidden.xml");
  Troop()->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  Save("shown.xml");

  StartLevel(m_level.File("hidden.xml"));
  ASSERT_NE(Troop(), nullptr);
  EXPECT_NE(Troop()->m_Flags & GOBJ_HIDDEN, 0u);
  StartLevel(m_level.File("shown.xml"));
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

  // The objects as they were saved.
  std::map<int32_t, Fields> Save(battle::BattleField& field, const char* name) {
    const std::string path = m_dir.File(name);
    field.Container().m_RuntimeSave = 1;
    EXPECT_TRUE(field.Server().SaveScene(CStr(path.c_str())));
    field.Container().m_RuntimeSave = 0;
    return Snapshot(field.Container());
  }

  testing_support::TempDir m_dir;
};

TEST_F(FightSaveGameTest, AGameSavedInTheMiddleOfAFightLoadsAndEndsAsItWould) {
  std::map<int32_t, Fields> saved;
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
    // The first army is selected, as its player's last selection left it.
    for (GObj* object : field.Container().GetObjects()) {
      if (GArmy* army = RT_DYNCAST(object, GArmy)) {
        army->Select();
        break;
      }
    }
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
  ExpectSameObjects(Snapshot(field.Container()), saved);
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
