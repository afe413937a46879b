// Magic actions: their descriptions read from XML, their timing, and what each type does to
// the targets, the creator, the targets' players and the place of the spell.

#include "Server/gameserver/GAction.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../gameserver/XmlFixture.h"
#include "Server/gameserver/GActionProperties.h"
#include "SpellTestSupport.h"
#include "script/ScriptServerSetup.h"
#include "script/vokScriptServer.h"
#include "support/EngineTest.h"

namespace spells_test {
namespace {

// Parses the text, loads its root element into new properties and hands them to the caller. The
// XML fixture is gone on return, so the tests rest on the properties keeping what they read after
// the document has been destroyed.
std::unique_ptr<GActionProperties> Describe(const std::string& xml) {
  XmlFixture element(xml);
  auto properties = std::make_unique<GActionProperties>();
  properties->LoadFromXML(element.Document(), element.Root());
  return properties;
}

// The modifiers waiting on an object.
std::vector<std::string> Queued(const GObj& object) { return DescribeModifiers(object.m_Modifiers); }

// One element and the values expected from it. Relations holds numbers in the order of the names
// in the target attribute: enemy is 1, neutral 2, ally 3. A modifier is described as name,
// operation and value, so hp="- 5" gives "hp 3 5", while "+ 5" gives operation 2 and a bare value
// operation 0.
struct DescriptionCase {
  const char* Name;
  const char* Xml;
  const char* Type;
  float Period;
  float TimeOut;
  bool AllTargets;
  std::vector<int32_t> Relations;
  std::vector<std::string> Modifiers;
};

class ActionDescriptionTest : public SpellTest, public ::testing::WithParamInterface<DescriptionCase> {};

// Targeting is expected to be true in each case, even without a target attribute. Whom the action
// reaches therefore shows in AllTargets and Relations: both false and empty means nobody, as a
// later test confirms by running such actions.
TEST_P(ActionDescriptionTest, ReadsTheAttributesOfTheElement) {
  const DescriptionCase& c = GetParam();
  const auto properties = Describe(c.Xml);
  EXPECT_STREQ(properties->type.c_str(), c.Type);
  EXPECT_FLOAT_EQ(properties->period, c.Period);
  EXPECT_FLOAT_EQ(properties->timeout, c.TimeOut);
  EXPECT_EQ(properties->AllTargets, c.AllTargets);
  EXPECT_EQ(properties->Relations, c.Relations);
  EXPECT_TRUE(properties->Targeting);
  EXPECT_EQ(DescribeModifiers(properties->Modifiers), c.Modifiers);
}

// A missing attribute and an empty one can differ. Without type the action is Immediate, but
// type="" stays empty; without target it reaches nobody, but target="" means the same as "all".
// Period has no such difference: empty, zero and negative values all become 1, so an action always
// has a positive period.
INSTANTIATE_TEST_SUITE_P(
    Elements, ActionDescriptionTest,
    ::testing::Values(
        DescriptionCase{"Defaults", "<Action/>", "Immediate", 1.0f, 0.0f, false, {}, {}},
        DescriptionCase{
            "Full",
            "<Action type=\"Explosion\" timeout=\"2.5\" period=\"0.5\" target=\"enemy neutral\" hp=\"- 5\"/>",
            "Explosion",
            0.5f,
            2.5f,
            false,
            {1, 2},
            {"hp 3 5"}},
        DescriptionCase{"ZeroPeriod", "<Action period=\"0\"/>", "Immediate", 1.0f, 0.0f, false, {}, {}},
        DescriptionCase{"NegativePeriod", "<Action period=\"-3\"/>", "Immediate", 1.0f, 0.0f, false, {}, {}},
        DescriptionCase{
            "EmptyPeriodAndTimeOut", "<Action period=\"\" timeout=\"\"/>", "Immediate", 1.0f, 0.0f, false, {}, {}},
        DescriptionCase{"EmptyTarget", "<Action target=\"\"/>", "Immediate", 1.0f, 0.0f, true, {}, {}},
        DescriptionCase{"AllTarget", "<Action target=\"all\"/>", "Immediate", 1.0f, 0.0f, true, {}, {}},
        // An unknown name has the default level: enemy.
        DescriptionCase{
            "UnknownRelation", "<Action target=\"ally friend\"/>", "Immediate", 1.0f, 0.0f, false, {3, 1}, {}},
        // Names are exact: "Type" is a property, and property names are lower-cased.
        DescriptionCase{"CapitalType",
                        "<Action Type=\"x\" HP=\"+ 5\"/>",
                        "Immediate",
                        1.0f,
                        0.0f,
                        false,
                        {},
                        {"type 0 x", "hp 2 5"}},
        DescriptionCase{"EmptyType", "<Action type=\"\"/>", "", 1.0f, 0.0f, false, {}, {}}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.Name); });

// The Effect attribute packs three parts into one string: the effect's name, resolved here to its
// id, then its time in seconds, then a flag letter. Neither Effect nor script ends up among the
// modifiers by way of this check; they have fields of their own.
TEST_F(SpellTest, AnActionReadsItsEffectsAndScript) {
  const auto properties = Describe("<Action Effect=\"fx_heal 2.7 L\" script=\"OnHeal\"/>");
  ASSERT_EQ(properties->Effects.size(), 1u);
  EXPECT_EQ(properties->Effects[0].EffectId, kHeal);
  EXPECT_FLOAT_EQ(properties->Effects[0].TimeOut, 2.7f);
  EXPECT_EQ(properties->Effects[0].Flags, EffectRef::FLAG_L);
  EXPECT_STREQ(properties->script.c_str(), "OnHeal");
}

// The last argument of AddTroopModel is the troop's LP, which is what GetSpawnedLP should add up
// from the modelname modifiers.
TEST_F(SpellTest, ASpawnCountsTheLpOfTheTroopsItCreates) {
  const int32_t unit = AddUnitModel("archer", 0);
  AddTroopModel("archers", unit, 4);
  AddTroopModel("knights", unit, 7);
  EXPECT_EQ(Describe("<Action type=\"Spawn\" modelname=\"archers\"/>")->GetSpawnedLP(), 4);
  // XML accepts both attributes because they differ in case, but property names are lower-cased,
  // so both become modelname and both count: 7 + 4 = 11.
  EXPECT_EQ(Describe("<Action type=\"Spawn\" modelname=\"knights\" ModelName=\"archers\"/>")->GetSpawnedLP(), 11);
  // A unit is no troop; an unknown model and another type count nothing.
  EXPECT_EQ(Describe("<Action type=\"Spawn\" modelname=\"archer\"/>")->GetSpawnedLP(), 0);
  EXPECT_EQ(Describe("<Action type=\"Spawn\" modelname=\"nothing\"/>")->GetSpawnedLP(), 0);
  // Without a type the action is Immediate, so the same modelname that counted 4 for a Spawn
  // counts 0.
  EXPECT_EQ(Describe("<Action modelname=\"archers\"/>")->GetSpawnedLP(), 0);
}

// The spell an action runs for: a placed object of a spell model, cast by a caster of owner 1.
class ActionTest : public SpellTest {
 protected:
  // Sets the values later tests calculate with: the spell belongs to owner 1, has the caster as
  // parent, stands at (10, 10, 0) and has a radius of 4. Towards owner 1 the tests treat owner 2
  // as an ally, 3 as neutral, and 4 and 5 as enemies.
  void SetUp() override {
    SpellTest::SetUp();
    m_caster = AddHostPlayer(1, CVector(-30.0f, -30.0f, 0.0f));
    m_spellModel = AddModel("bolt", "GObj");
    m_spell = new GAllocObj();
    m_spell->AddRef();
    m_spell->m_ModelNum = m_spellModel;
    m_spell->m_ParentID = m_caster->m_ObjID;
    m_spell->m_Belong = 1;
    m_spell->m_Pos = CVector(10.0f, 10.0f, 0.0f);
    m_spell->m_ColRadius = 4.0f;
    Container().Add(m_spell, -1);
  }

  // Runs a fresh action of the description once with a tick of 0.1 s.
  void RunOnce(const std::string& xml, const std::vector<GObj*>& targets) {
    // Kept in the fixture so that the description outlives the action built from it. The next call
    // replaces it, by which time the earlier action is gone.
    m_description = Describe(xml);
    // A new action fires on its first Execute whatever its period, so several RunOnce calls in one
    // test each fire once, with no waiting in between.
    GAction action(*m_description);
    // 0 means not finished. Even with a time out of 0 the first update fires and returns 0; the
    // end is reported by a later update.
    EXPECT_EQ(action.Execute(0.1f, targets, *m_spell), 0);
  }

  GPlayer* m_caster = nullptr;
  int32_t m_spellModel = -1;
  GAllocObj* m_spell = nullptr;
  std::unique_ptr<GActionProperties> m_description;
};

// Times and the expected result of each update in turn. The length of Updates also sets how many
// updates the test runs.
struct TimingCase {
  const char* Name;
  float TimeOut;
  float Period;
  float Dt;
  // Per update: 'F' fires, '.' waits, 'E' reports finished.
  const char* Updates;
};

class ActionTimingTest : public ActionTest, public ::testing::WithParamInterface<TimingCase> {};

// Counts firings by their effect: nothing updates the target during the loop, so its modifiers
// pile up and a longer queue means the action fired.
TEST_P(ActionTimingTest, FiresAtOnceThenOncePerPeriodWhileTheTimeOutLasts) {
  const TimingCase& c = GetParam();
  m_description = Describe("<Action target=\"all\" hp=\"1.5\"/>");
  // Set directly on the loaded properties, so the cases test the timing alone and not the reading
  // of numbers from text.
  m_description->timeout = c.TimeOut;
  m_description->period = c.Period;
  GAction action(*m_description);
  GUnit* target = AddUnit(4, CVector());
  std::string seen;
  for (std::size_t i = 0; i < std::strlen(c.Updates); ++i) {
    const std::size_t before = target->m_Modifiers.size();
    const int finished = action.Execute(c.Dt, {target}, *m_spell);
    // The finished result is looked at first, so an 'E' says nothing about whether the queue grew
    // in that update.
    seen += finished ? 'E' : (target->m_Modifiers.size() > before ? 'F' : '.');
  }
  EXPECT_EQ(seen, c.Updates);
}

// Time runs from the first update, whose own Dt does not count. With time out 2.5, period 1 and Dt
// 0.5 the updates fall at 0, 0.5, 1 and so on: it fires at 0, 1 and 2, still waits at 2.5 and is
// finished at 3. The end comes once the time is past the time out, not when it equals it, which is
// why PeriodOfATick fires a fifth time at exactly 1.0.
INSTANTIATE_TEST_SUITE_P(Timing, ActionTimingTest,
                         ::testing::Values(TimingCase{"TimeOutTwoAndAHalf", 2.5f, 1.0f, 0.5f, "F.F.F.EE"},
                                           TimingCase{"TimeOutZeroFiresOnce", 0.0f, 1.0f, 0.1f, "FEE"},
                                           TimingCase{"PeriodOfATick", 1.0f, 0.25f, 0.25f, "FFFFFE"},
                                           TimingCase{"PeriodLongerThanTheTimeOut", 1.0f, 5.0f, 0.5f, "F..E"}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.Name); });

// One target for each reason to be passed over: wrong relation (ally, own), hidden, or destroyed.
// The three enemies are of different classes, since the modifier goes to all of them but the
// effect does not.
TEST_F(ActionTest, ImmediateChangesTheLivingTargetsOfTheRelationsAndShowsTheEffectsOnCharacters) {
  GUnit* enemy = AddUnit(4, CVector());
  GUnit* ally = AddUnit(2, CVector());
  GUnit* own = AddUnit(1, CVector());
  GUnit* hidden = AddUnit(4, CVector());
  hidden->m_Flags |= GOBJ_HIDDEN;
  GUnit* dead = AddUnit(4, CVector());
  dead->m_Flags |= GOBJ_DESTROYED;
  GPlayer* enemyPlayer = AddPlayer(5, CVector());
  GTroop* enemyTroop = AddTroop(4);
  // Empties the packets collected so far, so that TakeEffects below sees those of the action
  // alone.
  TakePackets();
  RunOnce("<Action type=\"Immediate\" target=\"enemy\" Effect=\"fx_fire\" hp=\"- 5\"/>",
          {enemy, ally, own, hidden, dead, enemyPlayer, enemyTroop});
  for (GObj* changed : std::vector<GObj*>{enemy, enemyPlayer, enemyTroop}) {
    // An ASSERT rather than an EXPECT, because the next lines index the first modifier and must
    // not run on an empty queue.
    ASSERT_EQ(Queued(*changed), std::vector<std::string>{"hp 3 5"});
    // The sender is the spell's parent, not the spell; the spell itself is recorded through its
    // model number.
    EXPECT_EQ(changed->m_Modifiers[0].SenderID, m_caster->m_ObjID);
    EXPECT_EQ(changed->m_Modifiers[0].MagicModelNum, m_spellModel);
  }
  for (GObj* untouched : std::vector<GObj*>{ally, own, hidden, dead}) EXPECT_TRUE(untouched->m_Modifiers.empty());
  // The unit and the player show the effect; the troop does not.
  EXPECT_EQ(TakeEffects(), (std::vector<int32_t>{kFire, kFire}));
}

TEST_F(ActionTest, AllTargetsIncludesAlliesAndTheCastersOwnWhileNoTargetAttributeActsOnNone) {
  GUnit* ally = AddUnit(2, CVector());
  GUnit* own = AddUnit(1, CVector());
  GUnit* neutral = AddUnit(3, CVector());
  RunOnce("<Action target=\"all\" hp=\"2.0\"/>", {ally, own, neutral});
  for (GObj* unit : std::vector<GObj*>{ally, own, neutral}) EXPECT_EQ(unit->m_Modifiers.size(), 1u);
  // Neither all targets nor any relation is set, so these three runs must leave the counts at 1
  // from the run before.
  RunOnce("<Action hp=\"2.0\"/>", {ally, own, neutral});
  RunOnce("<Action type=\"Explosion\" hp=\"2.0\"/>", {ally, own, neutral});
  RunOnce("<Action type=\"Dispel\"/>", {ally, own, neutral});
  for (GObj* unit : std::vector<GObj*>{ally, own, neutral}) {
    EXPECT_EQ(unit->m_Modifiers.size(), 1u);
    // Dispel adds no modifier but marks its targets as deleted, so the count above would not
    // notice it.
    EXPECT_EQ(unit->m_Flags & GOBJ_DELETED, 0u);
  }
  // The unit of the caster's own side is not matched by "ally": its count stays at 1 while the
  // other two rise to 2.
  RunOnce("<Action target=\"neutral ally\" hp=\"2.0\"/>", {ally, own, neutral});
  EXPECT_EQ(ally->m_Modifiers.size(), 2u);
  EXPECT_EQ(own->m_Modifiers.size(), 1u);
  EXPECT_EQ(neutral->m_Modifiers.size(), 2u);
}

// The creator is changed although it is hidden and is no enemy, and the enemy in the target list
// is left alone: neither the relations nor the flags tested for Immediate apply here.
TEST_F(ActionTest, ToCreatorChangesTheSpellsParentWithoutTests) {
  GUnit* enemy = AddUnit(4, CVector());
  m_caster->m_Flags |= GOBJ_HIDDEN;
  TakePackets();
  RunOnce("<Action type=\"toCreator\" target=\"enemy\" Effect=\"fx_heal\" mana=\"+ 10\"/>", {enemy});
  EXPECT_EQ(Queued(*m_caster), std::vector<std::string>{"mana 2 10"});
  EXPECT_TRUE(enemy->m_Modifiers.empty());
  EXPECT_EQ(TakeEffects(), std::vector<int32_t>{kHeal});
  // A creator that is gone receives nothing.
  m_spell->m_ParentID = 999;
  RunOnce("<Action type=\"toCreator\" mana=\"+ 10\"/>", {enemy});
  // Still 1, from the first run: the parent id 999 finds no object, and the action does not fall
  // back on the spell's owner.
  EXPECT_EQ(m_caster->m_Modifiers.size(), 1u);
}

// The player is reached through the target's troop. Two units of one troop give two modifiers and
// two effects, the destroyed unit included, while the unit without a troop gives none. No target
// attribute is set, so relations play no part.
TEST_F(ActionTest, ToPlayerChangesTheOwningPlayerOfEachTargetOncePerTarget) {
  GPlayer* enemyPlayer = AddPlayer(4, CVector());
  GTroop* troop = AddTroop(4, enemyPlayer);
  GUnit* first = AddUnit(4, CVector(), troop);
  GUnit* second = AddUnit(4, CVector(), troop);
  second->m_Flags |= GOBJ_DESTROYED;
  GUnit* loose = AddUnit(4, CVector());
  TakePackets();
  RunOnce("<Action type=\"toPlayer\" Effect=\"fx_fire\" gold=\"- 20\"/>", {first, second, loose});
  EXPECT_EQ(Queued(*enemyPlayer), (std::vector<std::string>{"gold 3 20", "gold 3 20"}));
  EXPECT_TRUE(first->m_Modifiers.empty());
  EXPECT_TRUE(loose->m_Modifiers.empty());
  EXPECT_EQ(TakeEffects(), (std::vector<int32_t>{kFire, kFire}));
}

// Value is the text after the minus sign and Amount what must be subtracted. A single number falls
// from full at the centre to 0 at the rim: 10 at half the radius gives 10 * (1 - 0.5) = 5. A pair
// runs from its second number at the centre to its first at the rim.
struct ExplosionCase {
  const char* Name;
  const char* Value;
  // Distance from the spell, in radii (4 units).
  float Distance;
  float Amount;
};

class ExplosionTest : public ActionTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, HurtsByDistanceFromTheSpellWithinTheBounds) {
  const ExplosionCase& c = GetParam();
  // Places the target along x: a Distance of 0.5 with radius 4 is 2 units from the spell.
  GUnit* target = AddUnit(4, m_spell->m_Pos + CVector(c.Distance * m_spell->m_ColRadius, 0.0f, 0.0f));
  RunOnce(std::string("<Action type=\"Explosion\" target=\"enemy\" hp=\"- ") + c.Value + "\"/>", {target});
  ASSERT_EQ(target->m_Modifiers.size(), 1u);
  const GModifier& queued = target->m_Modifiers[0];
  EXPECT_STREQ(queued.PropertyName.c_str(), "hp");
  // The sign lives in the operation and the amount stays positive. A negative amount would add hp,
  // which is why 10.0 at 1.5 radii is held at 0 instead of -5, and "4 10" at 2 radii at 4 instead
  // of -2.
  EXPECT_EQ(queued.Operation, MO_SUB);
  // A range is queued as one calculated number too, not as a pair.
  EXPECT_EQ(queued.Value.GetKind(), GAIPARAM_FLOAT);
  EXPECT_NEAR(queued.Value.GetFloat(), c.Amount, 1e-4f);
  EXPECT_EQ(queued.SenderID, m_caster->m_ObjID);
  EXPECT_EQ(queued.MagicModelNum, m_spellModel);
}

INSTANTIATE_TEST_SUITE_P(Amounts, ExplosionTest,
                         ::testing::Values(ExplosionCase{"FloatAtTheCentre", "10.0", 0.0f, 10.0f},
                                           ExplosionCase{"FloatAtHalfTheRadius", "10.0", 0.5f, 5.0f},
                                           ExplosionCase{"RangeAtTheRim", "4 10", 1.0f, 4.0f},
                                           ExplosionCase{"RangeAtTheCentre", "4 10", 0.0f, 10.0f},
                                           // Beyond the radius a damage does not turn into a cure.
                                           ExplosionCase{"FloatBeyondTheRadius", "10.0", 1.5f, 0.0f},
                                           ExplosionCase{"RangeBeyondTheRadius", "4 10", 2.0f, 4.0f}),
                         [](const ::testing::TestParamInfo<ExplosionCase>& info) {
                           return std::string(info.param.Name);
                         });

// A value needs a decimal point to be scaled by distance: "- 10" is logged and dropped, while "-
// 3.0" is applied in full because the target stands at the centre. One bad modifier does not stop
// the others.
TEST_F(ActionTest, AnExplosionShowsItsEffectsOnTheSpellAndSkipsAValueWithoutAFraction) {
  GUnit* target = AddUnit(4, m_spell->m_Pos);
  TakePackets();
  testing_support::LogCapture log;
  RunOnce("<Action type=\"Explosion\" target=\"enemy\" Effect=\"fx_fire\" hp=\"- 10\" mana=\"- 3.0\"/>", {target});
  EXPECT_TRUE(log.Contains("Inapplicable  Modifier hp"));
  EXPECT_EQ(Queued(*target), std::vector<std::string>{"mana 3 3.000"});
  const std::vector<SentPacket> sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(+sent[0].Server().EngineModel, kFire);
  // No parent object: the effect is not attached to the target. The unary plus gives EXPECT_EQ a
  // copy instead of a reference into the packet.
  EXPECT_EQ(+sent[0].Server().ParentID, -1);
}

// Spawn needs no targets. The new object is found by the name "Spawn", takes the spell's position,
// direction and owner, and has the caster, not the spell, as its parent.
TEST_F(ActionTest, SpawnCreatesTheModelAtTheSpellForTheCastersSide) {
  const int32_t wolf = AddModel("wolf", "GAllocObj");
  m_spell->m_Dir = CVector(1.0f, 0.0f, 0.0f);
  TakePackets();
  RunOnce("<Action type=\"Spawn\" Effect=\"fx_heal\" modelname=\"wolf\" hp=\"5.0\"/>", {});
  GObj* spawned = Container().GetEntityByObjName("Spawn");
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->m_ModelNum, wolf);
  EXPECT_FLOAT_EQ(spawned->m_Pos.x, 10.0f);
  EXPECT_FLOAT_EQ(spawned->m_Pos.y, 10.0f);
  EXPECT_EQ(spawned->m_ParentID, m_caster->m_ObjID);
  EXPECT_EQ(spawned->m_Belong, 1);
  // Facing +x is 90 degrees.
  EXPECT_NEAR(spawned->GetAngle(), 90.0f, 0.01f);
  EXPECT_EQ(TakeEffects(), std::vector<int32_t>{kHeal});
}

// The archers cost 4 LP. With 6 LP and 3 used, 3 are free and the troop is refused; with 7 LP
// exactly 4 are free, which is enough.
TEST_F(ActionTest, ATroopBeyondThePlayersLpIsRefusedWithTheMessageAndTheWarningAndTriedAgain) {
  const int32_t unit = AddUnitModel("archer", 0);
  const int32_t troopModel = AddTroopModel("archers", unit, 4);
  m_caster->LP = 6;
  m_caster->UsedLP = 3;
  // The time out of 5 keeps the action running after the refusal, so that there is a second try.
  m_description = Describe("<Action type=\"Spawn\" timeout=\"5\" Effect=\"fx_fire\" modelname=\"archers\"/>");
  GAction action(*m_description);
  TakePackets();
  EXPECT_EQ(action.Execute(0.1f, {}, *m_spell), 0);
  EXPECT_EQ(Container().GetEntityByObjName("Spawn"), nullptr);
  const std::vector<SentPacket> refused = TakePackets();
  // Exactly two packets, the message and the warning: a refused spawn does not show its effect.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].Header().Command, SRV_CMD_LOG_DYN);
  int32_t textId = 0;
  // The id follows six leading bytes, an offset not aligned for an int32_t, so it is copied out
  // rather than read through a cast pointer.
  std::memcpy(&textId, refused[0].Bytes.data() + 6, sizeof(textId));
  EXPECT_EQ(textId, 9905);
  // The warning: a server record of no object with the sound LOW_LP.
  const std::vector<uint8_t> expected = {0xFF,
                                         0xFF,
                                         0xFF,
                                         0xFF,
                                         SRV_CMD_PLAYER_SOUND,
                                         PACKET_SERVER,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0xFF,
                                         0xFF,
                                         0xFF,
                                         0xFF,
                                         0,
                                         0,
                                         0xFF,
                                         0xFF,
                                         0xFF,
                                         0xFF,
                                         1,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0};
  EXPECT_EQ(refused[1].Bytes, expected);

  m_caster->LP = 7;
  EXPECT_EQ(action.Execute(0.5f, {}, *m_spell), 0);  // within the period: no firing
  EXPECT_EQ(Container().GetEntityByObjName("Spawn"), nullptr);
  // The refused try started a period like any firing: 0.5 + 0.5 reaches the default period of 1,
  // and the spawn is tried again.
  EXPECT_EQ(action.Execute(0.5f, {}, *m_spell), 0);
  GObj* troop = Container().GetEntityByObjName("Spawn");
  ASSERT_NE(troop, nullptr);
  EXPECT_EQ(troop->m_ModelNum, troopModel);
  // The link goes both ways: the player lists the troop among its children and the troop names the
  // player as parent.
  EXPECT_EQ(m_caster->Children, std::vector<int32_t>{troop->m_ObjID});
  EXPECT_EQ(troop->m_ParentID, m_caster->m_ObjID);
  EXPECT_EQ(TakeEffects(), std::vector<int32_t>{kFire});
}

// The troop costs 0 LP, so a shortage of LP cannot be what stops it; owner 4 simply has no player
// to receive it.
TEST_F(ActionTest, ATroopForAnOwnerWithoutAPlayerIsNotSpawned) {
  AddTroopModel("archers", AddUnitModel("archer", 0), 0);
  m_spell->m_Belong = 4;
  RunOnce("<Action type=\"Spawn\" modelname=\"archers\"/>", {});
  EXPECT_EQ(Container().GetEntityByObjName("Spawn"), nullptr);
  // Unlike a refusal for lack of LP, this one sends neither message nor warning.
  EXPECT_TRUE(TakePackets().empty());
}

// Hidden and destroyed objects, which Immediate passes over, are removed here; the relation still
// protects the ally. Removal sets GOBJ_DELETED, so the pointers can still be read after the run.
TEST_F(ActionTest, DispelRemovesTargetsOfTheRelationsEvenHiddenOrDead) {
  GUnit* hidden = AddUnit(4, CVector());
  hidden->m_Flags |= GOBJ_HIDDEN;
  GUnit* dead = AddUnit(4, CVector());
  dead->m_Flags |= GOBJ_DESTROYED;
  GUnit* ally = AddUnit(2, CVector());
  TakePackets();
  RunOnce("<Action type=\"Dispel\" target=\"enemy\" Effect=\"fx_fire\"/>", {hidden, dead, ally});
  EXPECT_NE(hidden->m_Flags & GOBJ_DELETED, 0u);
  EXPECT_NE(dead->m_Flags & GOBJ_DELETED, 0u);
  EXPECT_EQ(ally->m_Flags & GOBJ_DELETED, 0u);
  EXPECT_EQ(TakeEffects(), (std::vector<int32_t>{kFire, kFire}));
}

TEST_F(ActionTest, EachFiringCallsTheScriptWithTheSpellAndLogsItsErrors) {
  vokScriptServer* scripts = StartScriptServer(*g_Kernel);
  ASSERT_NE(scripts, nullptr);
  // The script keeps its findings in globals, which a later chunk can read: the number of calls
  // and the id of the spell it was given.
  ASSERT_EQ(scripts->RunString("calls = 0 function OnBolt(spell) calls = calls + 1 seen = spell:GetID() end", "t"),
            SCRIPT_SUCCESS);
  GUnit* target = AddUnit(4, CVector());
  RunOnce("<Action type=\"Immediate\" target=\"enemy\" script=\"OnBolt\" hp=\"1.0\"/>", {target});
  funcStack stack;
  ASSERT_EQ(scripts->RunString("function Result() return calls, seen end", "t"), SCRIPT_SUCCESS);
  // The 2 is the number of results wanted from Result: calls and seen.
  ASSERT_EQ(scripts->CallFunction("Result", stack, 2), SCRIPT_SUCCESS);
  ASSERT_EQ(stack.m_numOutArgs, 2);
  // Both results are checked as one sum: one call plus the spell's id.
  EXPECT_FLOAT_EQ(stack.m_out[0].GetFloat() + stack.m_out[1].GetFloat(), 1.0f + static_cast<float>(m_spell->m_ObjID));
  // A missing function is an error of the log; the action's work still happens.
  testing_support::LogCapture log;
  RunOnce("<Action type=\"Immediate\" target=\"enemy\" script=\"NoSuchFunction\" hp=\"1.0\"/>", {target});
  EXPECT_TRUE(log.Contains("(NoSuchFunction/ @ 0): no such function"));
  // One modifier from each run, so the failed script call did not hold back the second.
  EXPECT_EQ(target->m_Modifiers.size(), 2u);
  StopScriptServer(*g_Kernel);
}

}  // namespace
}  // namespace spells_test
