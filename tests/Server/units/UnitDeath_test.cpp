// A unit's dying: the handlers one by one, and a unit of the sample game's decision file that
// loses its hit points going through sense, fall, corpse and deletion, or vanishing at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitCombatSupport.h"
#include "support/SampleRoot.h"

namespace combat_test {
namespace {

// Runs the death handlers first by direct calls and then through whole unit updates, reading the
// outcome from the unit's flags, the recorded events and the recorded spell launches. A step of
// 0.125 s against an animation of 0.5 s makes a fall four steps long, and the expected call and
// tick counts rest on that. The sample fixture adds the game's data folder, so that its units own
// a decision matrix and pass from one dying state to the next by themselves. That folder must be
// entered before the unit fixture is set up and left after it is torn down.
class DeathTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    SetTimeStep(0.125f);
    m_engine.AnimationSeconds = 0.5f;
  }
};

TEST_F(DeathTest, SenseMarksTheUnitDyingChoosesAFallAndReleasesTheFirstLevelsFlyingSpells) {
  const int32_t fire = AddSpellModel("fire", "GFlyMagic");
  // Curse stands in the unit's list between two flying spells, but its class does not derive from
  // GFlyMagic, so sense must pass over it and still reach frost.
  const int32_t curse = AddSpellModel("curse", "GSelectMagic");
  const int32_t frost = AddSpellModel("frost", "GFlyMagic");
  GUnit* unit = AddFighter("martyr", "DeathMagicList=\"fire curse frost\"", 1, CVector(3.0f, 4.0f, 0.0f),
                           "<Upgrade maxhp=\"120\" DeathMagicList=\"curse\"/><Upgrade maxhp=\"140\"/>");
  // At level 2 the unit has passed an upgrade whose list is curse alone. The launches of fire and
  // frost below show that the list of the first level is used.
  unit->SetPromoLevel(2);
  ASSERT_EQ(unit->PromoLevel, 2);
  // Both flags are set beforehand so that their clearing can be seen.
  unit->m_Flags |= GOBJ_SELECTED | GOBJ_POS_STATE_4;
  // The die command's first parameter picks the way to die: 0 gives a fall and signal 1, while 1
  // in the next test gives a vanishing and signal 2.
  unit->PushCommand(GUnit::kDieCommand, GAIParam(0), GAIParam(), GAIParam());
  EXPECT_EQ(UnitAIOnDeathSense(unit).GetInt(), 1);
  EXPECT_EQ(unit->m_Flags & (GOBJ_SELECTED | GOBJ_POS_STATE_4), 0u);
  EXPECT_NE(unit->m_Flags & GOBJ_DESTROYED, 0u);
  // Either fall is accepted, so the test does not depend on the random seed.
  EXPECT_TRUE(unit->m_ActionID == 8 || unit->m_ActionID == 9);
  EXPECT_EQ(m_events.Count(GE_OBJECT_DIE_SENSE), 1);
  ASSERT_EQ(m_magic.Launches.size(), 2u);
  const int32_t models[] = {fire, frost};
  for (size_t i = 0; i < 2; ++i) {
    const RecordingMagic::Launch& launch = m_magic.Launches[i];
    GObj* spell = m_container.GetEntityByObjID(static_cast<uint32_t>(launch.SpellID));
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->m_ModelNum, models[i]);
    EXPECT_EQ(spell->m_Name, CStr("deathmagic"));
    EXPECT_EQ(spell->m_ParentID, unit->m_ObjID);
    EXPECT_FLOAT_EQ(launch.From.x, 3.0f);
    EXPECT_FLOAT_EQ(launch.To.y, 4.0f);
  }
  // Shows that curse was registered as a model, so its missing launch is not due to a missing
  // model.
  EXPECT_NE(curse, -1);
}

TEST_F(DeathTest, AVanishingUnitSensesItsDeathWithoutAFallOrSpells) {
  AddSpellModel("fire", "GFlyMagic");
  GUnit* unit = AddFighter("ghost", "DeathMagicList=\"fire\"", 1, CVector(0.0f, 0.0f, 0.0f));
  // A mark that must survive: a vanishing unit gets no fall look of 8 or 9.
  unit->m_ActionID = 3;
  unit->PushCommand(GUnit::kDieCommand, GAIParam(1), GAIParam(), GAIParam());
  EXPECT_EQ(UnitAIOnDeathSense(unit).GetInt(), 2);
  EXPECT_NE(unit->m_Flags & GOBJ_DESTROYED, 0u);
  EXPECT_EQ(unit->m_ActionID, 3);
  EXPECT_EQ(m_events.Count(GE_OBJECT_DIE_SENSE), 1);
  EXPECT_TRUE(m_magic.Launches.empty());

  // No object with this id is made here; the number just has to come back in the die event.
  unit->LastAttackerID = 77;
  EXPECT_EQ(UnitAIOnDeathDisapear(unit).GetInt(), 0);
  EXPECT_NE(unit->m_Flags & GOBJ_DELETED, 0u);
  ASSERT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
  EXPECT_EQ(m_events.Events.back().Param1.GetInt(), 77);
}

TEST_F(DeathTest, TheFallTellsWhoKilledAndTheCorpseLiesTheGameRulesTime) {
  GUnit* unit = AddFighter("fallen", "", 1, CVector(0.0f, 0.0f, 0.0f));
  // Two steps of 0.125 s. The unit is not yet deleted after the first call of lying and must be
  // after the third.
  m_container.m_GameRules.Corpse = 0.25f;
  // Sense is skipped here, so the fall's look is set by hand.
  unit->m_ActionID = 8;
  const Run fall = RunUntilSignal(UnitAIOnDeathFall, *unit);
  EXPECT_EQ(fall.Signal, 1);
  EXPECT_EQ(fall.Calls, 5);
  ASSERT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
  // Nobody damaged the unit: the killer is none.
  EXPECT_EQ(m_events.Events.back().Param1.GetKind(), GAIPARAM_ID);
  EXPECT_EQ(m_events.Events.back().Param1.GetInt(), -1);

  EXPECT_EQ(UnitAIOnDeathLie(unit).GetInt(), 0);
  EXPECT_FLOAT_EQ(unit->fov, 1.0f);
  EXPECT_EQ(unit->m_Flags & GOBJ_DELETED, 0u);
  EXPECT_EQ(UnitAIOnDeathLie(unit).GetInt(), 0);
  EXPECT_EQ(UnitAIOnDeathLie(unit).GetInt(), 0);
  EXPECT_NE(unit->m_Flags & GOBJ_DELETED, 0u);
  // The fall has already posted the die event, and lying must not post a second one.
  EXPECT_EQ(m_events.Count(GE_OBJECT_DIE), 1);

  unit->m_Flags |= GOBJ_HIDDEN;
  EXPECT_EQ(UnitAIOnDead(unit).GetInt(), 0);
  EXPECT_EQ(unit->Priority, PRIORITY_UNIT_DEAD);
  EXPECT_EQ(unit->m_Flags & GOBJ_HIDDEN, 0u);
}

// The sample game's data folder for a fixture of the unit tests.
class SampleRoot : public testing_support::SampleRootTest {
 public:
  // The test base class leaves TestBody pure virtual, and a fixture held as a plain member needs
  // some body to be instantiated.
  void TestBody() override {}
  // SetUp and TearDown are protected in the fixture; these two let another fixture call them at
  // the right moments.
  void Enter() { SetUp(); }
  void Leave() { TearDown(); }
};

class SampleDeathTest : public DeathTest {
 protected:
  void SetUp() override {
    m_root.Enter();
    DeathTest::SetUp();
    m_container.m_GameRules.Corpse = 1.0f;
  }
  void TearDown() override {
    DeathTest::TearDown();
    m_root.Leave();
  }

  GUnit* AddSampleUnit(const char* name) {
    LoadModels(std::string("<Models><Unit ModelName=\"") + name +
               "\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" DecisionMatrix=\"unit.txt\">"
               "<Properties ColRadius=\"0.5\" maxhp=\"50\"/></Unit></Models>");
    GUnit* unit = AddUnit(name, CVector(0.0f, 0.0f, 0.0f));
    // The troop becomes the unit's parent, to which the die event is addressed.
    AddTroop(*unit);
    // Not an ASSERT, because that returns without a value and this method must return the unit.
    EXPECT_NE(unit->GetMatrix(), nullptr);
    return unit;
  }

  // Ticks until the unit is deleted (at most the count); the dying states it stood in at the
  // ends of the ticks, in order, each once.
  std::vector<std::string> RunToDeletion(GUnit& unit, int32_t ticks) {
    std::vector<std::string> states;
    for (int32_t tick = 0; tick < ticks && (unit.m_Flags & GOBJ_DELETED) == 0; ++tick) {
      unit.Update(0.125f, 2);
      // Read after the update, so a state entered and left within one tick goes unrecorded.
      const std::string state = unit.GetState1Name().c_str();
      const bool dying = state.rfind("Death", 0) == 0;
      if (dying && (states.empty() || states.back() != state)) states.push_back(state);
      // Counted from 0: a last tick of 12 means that thirteen updates were run.
      m_lastTick = tick;
    }
    return states;
  }

  SampleRoot m_root;
  int32_t m_lastTick = 0;
};

TEST_F(SampleDeathTest, AUnitWithoutHitPointsSensesFallsLiesAndIsDeleted) {
  GUnit* unit = AddSampleUnit("doomed");
  GUnit* killer = AddFighter("killer", "", 2, CVector(2.0f, 0.0f, 0.0f));
  unit->Update(0.125f, 2);
  // 80 points against 50 hit points, so a single blow kills.
  Deal(*unit, "hp_melee", MO_SUB, 80.0f, killer->m_ObjID);
  const std::vector<std::string> states = RunToDeletion(*unit, 100);
  // The sense runs on the tick the death command arrives and hands over to the fall at once.
  EXPECT_EQ(states, (std::vector<std::string>{"DeathFall", "DeathLie"}));
  EXPECT_NE(unit->m_Flags & GOBJ_DELETED, 0u);
  // One tick to take the command, the fall of 0.5 s and the corpse's second, give or take a
  // tick at each change of state.
  EXPECT_GE(m_lastTick, 12);
  EXPECT_LE(m_lastTick, 16);
  EXPECT_EQ(m_events.Count(GE_OBJECT_DIE_SENSE), 1);
  ASSERT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
  for (const GAIEvent& event : m_events.Events) {
    if (event.EventID != GE_OBJECT_DIE) continue;
    EXPECT_EQ(event.Param1.GetInt(), killer->m_ObjID);
    EXPECT_EQ(event.RecipientID, unit->m_ParentID);
  }
}

TEST_F(SampleDeathTest, ACriticalKillMakesTheUnitVanishAtOnce) {
  GUnit* unit = AddSampleUnit("gibbed");
  GUnit* killer = AddFighter("butcher", "", 2, CVector(2.0f, 0.0f, 0.0f));
  unit->Update(0.125f, 2);
  // Same amount as in the test before; the modifier's name alone turns the fall into a vanishing.
  Deal(*unit, "hp_critical", MO_SUB, 80.0f, killer->m_ObjID);
  const std::vector<std::string> states = RunToDeletion(*unit, 10);
  EXPECT_EQ(states, (std::vector<std::string>{"DeathDisapear"}));
  EXPECT_LE(m_lastTick, 1);
  EXPECT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
}

}  // namespace
}  // namespace combat_test
