// Flying spells: where a ballistic or a straight launch lands, the aim ahead of a moving
// unit, the stops at the ground and at an enemy avatar, the targets where the spell stops,
// and a flight saved halfway.

#include "Server/player/GFlyMagic.h"

#include <cmath>
#include <string>
#include <vector>

#include "../../gameserver/XmlFixture.h"
#include "SpellTestSupport.h"
#include "support/EngineTest.h"

namespace spells_test {
namespace {

class FlyTest : public SpellTest {
 protected:
  // A flying spell model of the flight values; it hurts enemies once where it stops.
  int32_t FlyModel(float gravitation, float velocity, const char* more = "") {
    return AddSpellModel(("fly" + std::to_string(m_models++)).c_str(), "GFlyMagic",
                         "<Model><Properties StartEffect=\"fx_start\" Gravitation=\"" + std::to_string(gravitation) +
                             "\" HorizontalVelocity=\"" + std::to_string(velocity) + "\" " + more +
                             "><Action target=\"enemy\" hp=\"- 1.0\"/></Properties></Model>");
  }

  GFlyMagic* Spell(int32_t model, int32_t parentId = -1, int32_t belong = 1) {
    return CreateSpell<GFlyMagic>(model, CVector(), parentId, belong);
  }

  // Steps the spell until it stops; the number of steps, or -1 when it never stopped.
  static int FlyUntilReached(GFlyMagic& spell, float dt, int limit = 200) {
    for (int step = 1; step <= limit; ++step) {
      spell.MoveStep(dt);
      if (spell.Reached) return step;
    }
    return -1;
  }

  int m_models = 0;
};

void ExpectNear(const CVector& actual, const CVector& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct FlightCase {
  const char* Name;
  float Gravitation;
  float Velocity;
  CVector Start;
  CVector Target;
  float Dt;
  CVector StartVelocity;
  // Steps until it stops; 0 when the count rests on a float comparison at a boundary.
  int Steps;
  CVector Landing;
};

class FlightTest : public FlyTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(FlightTest, LandsWhereTheClosedFormSays) {
  const FlightCase& c = GetParam();
  GFlyMagic* spell = Spell(FlyModel(c.Gravitation, c.Velocity));
  spell->Launch(c.Start, c.Target);
  ExpectNear(spell->StartVelocity, c.StartVelocity, 1e-3f);
  ExpectNear(spell->m_Pos, c.Start, 1e-6f);
  const int steps = FlyUntilReached(*spell, c.Dt);
  if (c.Steps) {
    EXPECT_EQ(steps, c.Steps);
  }
  EXPECT_GT(steps, 0);
  ExpectNear(spell->m_Pos, c.Landing, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Flights, FlightTest,
                         ::testing::Values(
                             // 28 units at the same height: up at 9.8, the peak 4.9 above after 1 s; the first step
                             // past 2 s is below the ground.
                             FlightCase{"BallisticLevel", -9.8f, 14.0f, CVector(0, 0, 0), CVector(28, 0, 0), 0.3f,
                                        CVector(14, 0, 9.8f), 7, CVector(29.4f, 0, 0)},
                             // Passes the target point (higher than the start) after 1 s and stops on it.
                             FlightCase{"BallisticUphill", -9.8f, 14.0f, CVector(0, 0, 0), CVector(0, -14, 2), 0.25f,
                                        CVector(0, -14, 6.9f), 0, CVector(0, -14, 2)},
                             FlightCase{"Straight", 0.0f, 10.0f, CVector(0, 0, 1), CVector(20, 0, 1), 0.5f,
                                        CVector(10, 0, 0), 5, CVector(20, 0, 1)},
                             // Aimed below the ground: it stops where its path meets the ground.
                             FlightCase{"StraightIntoTheGround", 0.0f, 10.0f, CVector(0, 0, 2), CVector(20, 0, -2),
                                        0.25f, CVector(9.80581f, 0, -1.96116f), 5, CVector(12.25726f, 0, 0)},
                             // A unit's death spell starts and ends at the unit: no arc, and no division by zero.
                             FlightCase{"DeathSpellOnTheGround", -9.8f, 14.0f, CVector(5, 5, 0), CVector(5, 5, 0), 0.1f,
                                        CVector(0, 0, 0), 1, CVector(5, 5, 0)},
                             FlightCase{"DeathSpellAboveTheGround", -9.8f, 14.0f, CVector(5, 5, 3), CVector(5, 5, 3),
                                        0.1f, CVector(0, 0, 0), 1, CVector(5, 5, 3)},
                             // Straight down onto the ground below.
                             FlightCase{"BallisticStraightDown", -9.8f, 14.0f, CVector(5, 5, 3), CVector(5, 5, 0), 0.1f,
                                        CVector(0, 0, -14), 3, CVector(5, 5, 0)}),
                         [](const ::testing::TestParamInfo<FlightCase>& info) { return std::string(info.param.Name); });

TEST_F(FlyTest, TheArcPeaksHalfwayAndAWeakGravitationStillBendsAStraightFlight) {
  GFlyMagic* arc = Spell(FlyModel(-9.8f, 14.0f));
  arc->Launch(CVector(0, 0, 0), CVector(28, 0, 0));
  arc->MoveStep(0.5f);
  arc->MoveStep(0.5f);
  ExpectNear(arc->m_Pos, CVector(14, 0, 4.9f), 1e-4f);
  EXPECT_NEAR(arc->m_Velocity, 14.0f, 1e-4f);
  ExpectNear(arc->m_Dir, CVector(1, 0, 0), 1e-4f);
  // 0.005 counts as straight at the launch, but the step adds it.
  GFlyMagic* weak = Spell(FlyModel(0.005f, 10.0f));
  weak->Launch(CVector(0, 0, 1), CVector(20, 0, 1));
  ExpectNear(weak->StartVelocity, CVector(10, 0, 0), 1e-6f);
  weak->MoveStep(1.0f);
  ExpectNear(weak->m_Pos, CVector(10, 0, 1.0025f), 1e-5f);
}

TEST_F(FlyTest, AGroundAboveTheStartStopsTheSpellAtItsHeight) {
  m_engine.GroundHeight = 5.0f;  // client units: half a server unit
  GFlyMagic* spell = Spell(FlyModel(0.0f, 10.0f));
  spell->Launch(CVector(0, 0, 0.6f), CVector(20, 0, 0.2f));
  const int steps = FlyUntilReached(*spell, 0.25f);
  // Below 0.5 once 0.6 - 0.2 t < 0.5: after 0.5 s of the 2 s to the target.
  EXPECT_EQ(steps, 3);
  EXPECT_NEAR(spell->m_Pos.z, 0.5f, 1e-6f);
  EXPECT_NEAR(spell->m_Pos.x, 7.5f, 1e-2f);
}

TEST_F(FlyTest, AreaModePlacesTheSpellAtItsTargetAndItActsThereAtOnce) {
  GFlyMagic* spell = Spell(FlyModel(-9.8f, 14.0f, "AreaMode=\"1\" TargetRadius=\"2\""));
  GUnit* enemy = AddUnit(4, CVector(20, 20, 0));
  spell->Launch(CVector(0, 0, 0), CVector(20, 21, 0));
  spell->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_TRUE(spell->Reached);
  ExpectNear(spell->m_Pos, CVector(20, 21, 0), 1e-6f);
  EXPECT_EQ(enemy->m_Modifiers.size(), 1u);
  EXPECT_EQ(spell->Targets, std::vector<int32_t>{enemy->m_ObjID});
}

TEST_F(FlyTest, ASpellOfAPlayerStopsAtTheFirstAvatarOfAnotherOwner) {
  GPlayer* caster = AddPlayer(1, CVector(-40, -40, 0));
  AddPlayer(1, CVector(5, 0, 1));   // its own avatar does not stop it
  AddPlayer(2, CVector(10, 0, 1));  // an ally's does: its owner differs
  GFlyMagic* spell = Spell(FlyModel(0.0f, 10.0f), caster->m_ObjID);
  spell->Launch(CVector(0, 0, 1), CVector(30, 0, 1));
  EXPECT_TRUE(spell->PlayerOwned);
  EXPECT_EQ(FlyUntilReached(*spell, 0.5f), 2);
  ExpectNear(spell->m_Pos, CVector(10, 0, 1), 1e-5f);
  // A spell that no player cast flies on.
  GFlyMagic* wild = Spell(FlyModel(0.0f, 10.0f));
  wild->Launch(CVector(0, 0, 1), CVector(30, 0, 1));
  EXPECT_FALSE(wild->PlayerOwned);
  EXPECT_EQ(FlyUntilReached(*wild, 0.5f), 7);
  ExpectNear(wild->m_Pos, CVector(30, 0, 1), 1e-5f);
}

TEST_F(FlyTest, TheTargetsAreTheObjectsOfTheTargetClassesInTheRadiusWithTheTroopsOfUnits) {
  GTroop* troop = AddTroop(4);
  GUnit* near = AddUnit(4, CVector(10.5f, 0, 0), troop);
  GUnit* far = AddUnit(4, CVector(20, 0, 0), troop);
  GFlyMagic* troops = Spell(FlyModel(0.0f, 10.0f, "TargetClasses=\"GTroop\" TargetRadius=\"1\""));
  troops->Launch(CVector(0, 0, 0), CVector(10, 0, 0));
  for (int i = 0; i < 3 && !troops->Reached; ++i) troops->Update(0.5f, GameServer::kUpdateKind);
  EXPECT_EQ(troops->Targets, std::vector<int32_t>{troop->m_ObjID});
  EXPECT_EQ(troop->m_Modifiers.size(), 1u);
  EXPECT_TRUE(near->m_Modifiers.empty());
  GFlyMagic* units = Spell(FlyModel(0.0f, 10.0f, "TargetRadius=\"1\""));
  units->Launch(CVector(0, 0, 0), CVector(10, 0, 0));
  for (int i = 0; i < 3 && !units->Reached; ++i) units->Update(0.5f, GameServer::kUpdateKind);
  EXPECT_EQ(units->Targets, std::vector<int32_t>{near->m_ObjID});
  EXPECT_EQ(near->m_Modifiers.size(), 1u);
  EXPECT_TRUE(far->m_Modifiers.empty());
  // Its one action has run: the next update ends it.
  units->Update(0.5f, GameServer::kUpdateKind);
  EXPECT_NE(units->m_Flags & GOBJ_DELETED, 0u);
}

struct LeadCase {
  const char* Name;
  CVector Position;
  CVector Direction;
  float Speed;
  // Where the spell is aimed, before the spread (up to 0.2) and the lift of half its radius.
  CVector Aim;
};

class LeadTest : public FlyTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(LeadTest, AUnitIsAimedAtWhereItWillMeetTheSpell) {
  const LeadCase& c = GetParam();
  GUnit* unit = AddUnit(4, c.Position);
  unit->m_Dir = c.Direction;
  unit->m_Velocity = c.Speed;
  GFlyMagic* spell = Spell(FlyModel(-9.8f, 14.0f, "TargetRadius=\"0.5\""));
  spell->LaunchAtObject(CVector(0, 0, 0), unit->m_ObjID);
  EXPECT_NEAR(spell->TargetPos.x, c.Aim.x, 0.201f);
  EXPECT_NEAR(spell->TargetPos.y, c.Aim.y, 0.201f);
  EXPECT_NEAR(spell->TargetPos.z, c.Aim.z + 0.25f, 1e-4f);
  EXPECT_EQ(TakeEffects(), std::vector<int32_t>{kStart});

  // The unit walks on while the spell flies: they meet where the spell comes down.
  const float dt = 0.05f;
  int steps = 0;
  while (!spell->Reached && steps++ < 200) {
    unit->m_Pos = unit->m_Pos + unit->m_Dir * (unit->m_Velocity * dt);
    spell->MoveStep(dt);
  }
  ASSERT_TRUE(spell->Reached);
  const CVector apart = spell->m_Pos - unit->m_Pos;
  EXPECT_LT(std::hypot(apart.x, apart.y), 0.2f + c.Speed * dt + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Units, LeadTest,
    ::testing::Values(LeadCase{"Standing", CVector(10, 0, 0), CVector(0, -1, 0), 0.0f, CVector(10, 0, 0)},
                      LeadCase{"Across", CVector(20, 0, 0), CVector(0, 1, 0), 5.0f, CVector(20, 7.6472f, 0)},
                      LeadCase{"Away", CVector(10, 0, 0), CVector(1, 0, 0), 2.0f, CVector(11.6667f, 0, 0)},
                      LeadCase{"Toward", CVector(10, 0, 0), CVector(-1, 0, 0), 2.0f, CVector(8.75f, 0, 0)},
                      LeadCase{"AwayAndAcross", CVector(0, -12, 0), CVector(0.6f, -0.8f, 0), 4.0f,
                               CVector(2.7188f, -15.6251f, 0)}),
    [](const ::testing::TestParamInfo<LeadCase>& info) { return std::string(info.param.Name); });

TEST_F(FlyTest, AUnitAsFastAsTheSpellOrAnotherObjectIsAimedAtWhereItStands) {
  GUnit* unit = AddUnit(4, CVector(10, 0, 1));
  unit->m_Dir = CVector(1, 0, 0);
  unit->m_Velocity = 14.0f;
  GFlyMagic* spell = Spell(FlyModel(-9.8f, 14.0f));
  spell->LaunchAtObject(CVector(0, 0, 0), unit->m_ObjID);
  EXPECT_NEAR(spell->TargetPos.x, 10.0f, 0.201f);
  EXPECT_NEAR(spell->TargetPos.z, 1.25f, 1e-4f);
  GPlayer* avatar = AddPlayer(4, CVector(-10, 3, 0));
  avatar->m_Velocity = 5.0f;
  GFlyMagic* other = Spell(FlyModel(-9.8f, 14.0f));
  other->LaunchAtObject(CVector(0, 0, 0), avatar->m_ObjID);
  EXPECT_NEAR(other->TargetPos.x, -10.0f, 0.201f);
  EXPECT_NEAR(other->TargetPos.y, 3.0f, 0.201f);
}

TEST_F(FlyTest, AModelWhoseSpellWouldNotMoveForwardFliesAtTheDefaultSpeed) {
  for (const char* velocity : {"0", "-5", "nan"}) {
    testing_support::LogCapture log;
    const int32_t model = AddSpellModel(
        velocity, "GFlyMagic", std::string("<Model><Properties HorizontalVelocity=\"") + velocity + "\"/></Model>");
    EXPECT_TRUE(log.Contains("HorizontalVelocity")) << velocity;
    GFlyMagic* spell = Spell(model);
    spell->Launch(CVector(0, 0, 1), CVector(28, 0, 1));
    EXPECT_EQ(FlyUntilReached(*spell, 0.5f), 5) << velocity;
  }
}

TEST_F(FlyTest, ALaunchAtAnObjectThatIsNotThereLeavesTheSpellUnlaunched) {
  GFlyMagic* spell = Spell(FlyModel(0.0f, 10.0f));
  spell->LaunchToName(CVector(100, 100, 0), "nobody");
  spell->LaunchToID(CVector(100, 100, 0), 4711);
  EXPECT_FLOAT_EQ(spell->StartVelocity.length(), 0.0f);
  EXPECT_TRUE(TakeEffects().empty());
  // Scripts give client coordinates: the map's corner is the server's -64, -64.
  AddUnit(4, CVector(0, 0, 0))->m_Name = "target";
  spell->LaunchToName(CVector(0, 0, 10), "target");
  ExpectNear(spell->StartPos, CVector(-64, -64, 1), 1e-4f);
  spell->LaunchToPos(CVector(640, 640, 0), CVector(840, 640, 0));
  ExpectNear(spell->StartPos, CVector(0, 0, 0), 1e-4f);
  ExpectNear(spell->TargetPos, CVector(20, 0, 0), 1e-4f);
}

TEST_F(FlyTest, AFlightSavedHalfwayLandsWhereItWouldHaveAndStillStopsAtEnemies) {
  GPlayer* caster = AddPlayer(1, CVector(-40, -40, 0));
  const int32_t model = FlyModel(-9.8f, 14.0f);
  GFlyMagic* spell = Spell(model, caster->m_ObjID);
  spell->Launch(CVector(0, 0, 0), CVector(28, 5, 0));
  for (int i = 0; i < 9; ++i) spell->MoveStep(0.1f);
  XmlFixture state("<Object/>");
  spell->SaveState(state.Document(), state.Root());
  EXPECT_STREQ(state.Root()->GetAttribute("PlayerOwned"), "1");
  EXPECT_STREQ(state.Root()->GetAttribute("Reached"), "0");

  // A loaded game makes the spell from its model again, then reads its state.
  GFlyMagic* loaded = Spell(model);
  loaded->LoadState(state.Document(), state.Root());
  EXPECT_TRUE(loaded->PlayerOwned);
  const int left = FlyUntilReached(*spell, 0.1f);
  EXPECT_EQ(FlyUntilReached(*loaded, 0.1f), left);
  ExpectNear(loaded->m_Pos, spell->m_Pos, 1e-3f);

  // Halfway again, now with an enemy avatar ahead of both.
  GFlyMagic* second = Spell(model, caster->m_ObjID);
  second->Launch(CVector(0, 0, 0), CVector(28, 0, 0));
  for (int i = 0; i < 5; ++i) second->MoveStep(0.1f);
  XmlFixture halfway("<Object/>");
  second->SaveState(halfway.Document(), halfway.Root());
  GFlyMagic* reloaded = Spell(model);
  reloaded->LoadState(halfway.Document(), halfway.Root());
  AddPlayer(4, CVector(14, 0, 4.9f));
  EXPECT_EQ(FlyUntilReached(*reloaded, 0.1f), 5);
  ExpectNear(reloaded->m_Pos, CVector(14, 0, 4.9f), 1e-3f);
}

TEST_F(FlyTest, AStateWithoutTheOwnerFlagLoadsASpellThatIsNoPlayers) {
  GFlyMagic* spell = Spell(FlyModel(0.0f, 10.0f));
  spell->PlayerOwned = true;
  XmlFixture state("<Object FlightTime=\"1.5\" StartVelocity=\"1 2 3\" Reached=\"7\"/>");
  spell->LoadState(state.Document(), state.Root());
  EXPECT_FALSE(spell->PlayerOwned);
  EXPECT_TRUE(spell->Reached);
  EXPECT_FLOAT_EQ(spell->FlightTime, 1.5f);
  ExpectNear(spell->StartVelocity, CVector(1, 2, 3), 0.0f);
}

}  // namespace
}  // namespace spells_test
