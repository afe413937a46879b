// Spell model records: what they read from the models file, the target masks, the names they
// resolve with the blocking actions they add, and the tests of whether a spell may act on a
// target.

#include "Server/gameserver/GMagicModelProperties.h"

#include <string>
#include <vector>

#include "../../gameserver/XmlFixture.h"
#include "Server/player/GSelectMagic.h"
#include "SpellTestSupport.h"
#include "support/EngineTest.h"

namespace spells_test {
namespace {

using Props = GMagicModelProperties;

// The XML does hold an ApplyGroup for orcs, yet ApplyGroups is expected empty: in a model that
// lacks a Properties element the groups are not read either, so the spell falls back to having no
// group restriction.
TEST_F(SpellTest, AModelWithoutPropertiesKeepsEveryDefault) {
  const Props& model =
      SpellModel(AddSpellModel("plain", "GSelectMagic", "<Model><ApplyGroup race=\"TYPE_ORC\"/></Model>"));
  EXPECT_EQ(model.ManaCost, 50);
  EXPECT_EQ(model.MagicSchool, -1);
  EXPECT_EQ(model.Level, -1);
  EXPECT_EQ(model.TroopExtend, 1);
  EXPECT_EQ(model.TargetClasses, (std::vector<CStr>{"GUnit", "GPlayer"}));
  EXPECT_TRUE(model.ApplyGroups.empty());
  EXPECT_TRUE(model.StartEffect.empty());
  EXPECT_TRUE(model.Action.empty());
  EXPECT_TRUE(model.Restore.empty());
}

TEST_F(SpellTest, AModelReadsItsPropertiesActionsAndTargetGroups) {
  // The input is deliberately uneven. Two spaces separate the target classes, which must not yield
  // an empty class name, and a Restore stands between the two Actions, which must reach its own
  // list without disturbing the order of the Actions.
  const Props& model =
      SpellModel(AddSpellModel("curse", "GSelectMagic",
                               "<Model>"
                               "<Properties ManaCost=\"30\" MagicSchool=\"2\" Level=\"3\" Power=\"7\" "
                               "TroopExtend=\"0\" TargetClasses=\"GTroop  GUnit\" StartEffect=\"fx_start 3\">"
                               "<Action type=\"Immediate\" target=\"enemy\" hp=\"- 1\"/>"
                               "<Restore type=\"toCreator\"/>"
                               "<Action type=\"Dispel\" target=\"ally\"/>"
                               "</Properties>"
                               "<ApplyGroup race=\"TYPE_ELF\"/><ApplyGroup/>"
                               "</Model>"));
  EXPECT_EQ(model.ManaCost, 30);
  EXPECT_EQ(model.MagicSchool, 2);
  EXPECT_EQ(model.Level, 3);
  EXPECT_EQ(model.Power, 7);
  EXPECT_EQ(model.TroopExtend, 0);
  EXPECT_EQ(model.TargetClasses, (std::vector<CStr>{"GTroop", "GUnit"}));
  // One attribute value carries both the effect name and its time: "fx_start 3" becomes the id
  // kStart and a TimeOut of 3.0.
  ASSERT_EQ(model.StartEffect.size(), 1u);
  EXPECT_EQ(model.StartEffect[0].EffectId, kStart);
  EXPECT_FLOAT_EQ(model.StartEffect[0].TimeOut, 3.0f);
  ASSERT_EQ(model.Action.size(), 2u);
  EXPECT_STREQ(model.Action[0]->type.c_str(), "Immediate");
  EXPECT_STREQ(model.Action[1]->type.c_str(), "Dispel");
  ASSERT_EQ(model.Restore.size(), 1u);
  EXPECT_STREQ(model.Restore[0]->type.c_str(), "toCreator");
  // The first group names a race alone, so the elf bit 0x8 is joined by all group and profession
  // bits, because a field that is left out restricts nothing. The second group has no attributes
  // and therefore gets all 20 bits, 0xFFFFF.
  EXPECT_EQ(model.ApplyGroups, (std::vector<int32_t>{0x8 | Props::kGroupBits | Props::kProfessionBits, 0xFFFFF}));
  EXPECT_EQ(model.GetApplyGroupList(), std::vector<int32_t>{1});
  EXPECT_TRUE(model.IsTargetClass("GTroop"));
  EXPECT_FALSE(model.IsTargetClass("GPlayer"));
  // Class names are compared with regard to case.
  EXPECT_FALSE(model.IsTargetClass("gtroop"));
}

// One row of the mask table. Name becomes part of the test's name, so it must be unique among the
// rows and made of letters, digits or underscores. Attributes is pasted as it stands into an
// ApplyGroup element, and Mask is the whole value expected, not just the bits of interest.
struct MaskCase {
  const char* Name;
  const char* Attributes;
  int32_t Mask;
};

class TargetMaskTest : public SpellTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(TargetMaskTest, ReadsRaceGroupAndProfessionIntoTheirBits) {
  // A bare element is enough here, since ReadTargetMask is static and needs no registered model.
  XmlFixture element(std::string("<ApplyGroup ") + GetParam().Attributes + "/>");
  EXPECT_EQ(Props::ReadTargetMask(element.Root()), GetParam().Mask);
}

// The mask has three fields side by side: eleven race bits in 0x7FF, five group bits in 0xF800 and
// four profession bits in 0xF0000. Together they make 0xFFFFF. These two constants are the values
// a field takes when its attribute is absent or empty.
constexpr int32_t kAnyGroup = 0xF800;
constexpr int32_t kAnyProfession = 0xF0000;

// An empty attribute and one holding unknown names differ sharply. The empty one fills its field
// with ones, while the unknown one leaves it at zero. So "TYPE_DRAGON" with "PROF_COOK" and no
// group gives 0xF800: no race, any group, no profession. A unit with a race bit could never lie
// within such a mask.
INSTANTIATE_TEST_SUITE_P(
    Masks, TargetMaskTest,
    ::testing::Values(
        MaskCase{"NoAttributes", "", 0xFFFFF},
        MaskCase{"EmptyAttributes", "race=\"\" group=\"\" profession=\"\"", 0xFFFFF},
        MaskCase{"TwoRaces", "race=\"TYPE_ORC TYPE_MAN\"", 0x2 | 0x4 | kAnyGroup | kAnyProfession},
        MaskCase{"EveryRace",
                 "race=\"TYPE_DECOR TYPE_ORC TYPE_MAN TYPE_ELF TYPE_GOBLIN TYPE_DWARF TYPE_UNDEAD TYPE_ANIMAL "
                 "TYPE_CHAOS TYPE_ENERGY TYPE_NATURE\" group=\"GROUP_FLY\" profession=\"PROF_MAGE\"",
                 0x7FF | 0x2000 | 0x80000},
        MaskCase{"EveryGroup",
                 "race=\"TYPE_DECOR\" group=\"GROUP_WALKABLE GROUP_HOVER GROUP_FLY GROUP_CAVALERY GROUP_MECHANICAL\"",
                 0x1 | 0xF800 | kAnyProfession},
        MaskCase{"EveryProfession",
                 "group=\"GROUP_HOVER\" profession=\"PROF_CIVILIAN PROF_MELEE PROF_RANGE PROF_MAGE\"",
                 0x7FF | 0x1000 | 0xF0000},
        // Names are looked up in their own field only; unknown names add nothing.
        MaskCase{"NameOfAnotherField", "race=\"GROUP_FLY\"", kAnyGroup | kAnyProfession},
        MaskCase{"UnknownNames", "race=\"TYPE_DRAGON\" profession=\"PROF_COOK\"", kAnyGroup}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.Name); });

// Names are resolved while the spell model is being added, so the models it refers to have to be
// registered first. "haste" is the first model of the test and gets number 0, which is why
// RequiredMagicNums is expected to hold 0.
TEST_F(SpellTest, ResolvingNamesCountsSpawnedLpAndAddsTheBlockingActions) {
  AddSpellModel("haste", "GSelectMagic", "<Model/>");
  const int32_t slow = AddSpellModel("slow", "GSelectMagic", "<Model/>");
  const int32_t unit = AddUnitModel("orc", 0);
  AddTroopModel("orcs", unit, 6);
  // The capture has to start before "shield" is added, because the error about the unknown name is
  // logged during that call.
  testing_support::LogCapture log;
  const int32_t shield = AddSpellModel("shield", "GSelectMagic",
                                       "<Model><Properties BlockedMagic=\"slow ghost\" RequiredMagic=\"haste\" "
                                       "TargetPrototype=\"orc\">"
                                       "<Action type=\"Spawn\" target=\"all\" modelname=\"orcs\"/>"
                                       "<Restore type=\"Immediate\" target=\"all\"/>"
                                       "</Properties></Model>");
  EXPECT_TRUE(log.Contains("Error: No model <ghost> registered"));
  const Props& model = SpellModel(shield);
  // The 6 comes from the troop model "orcs", which the Spawn action names.
  EXPECT_EQ(model.SpawnedLP, 6);
  // The unregistered "ghost" is reported and left out, and the rest of the list is still resolved:
  // "slow ghost" yields the number of "slow" alone.
  EXPECT_EQ(model.BlockedMagicNums, std::vector<int32_t>{slow});
  EXPECT_EQ(model.RequiredMagicNums, std::vector<int32_t>{0});
  EXPECT_EQ(model.TargetPrototypeNums, std::vector<int32_t>{unit});
  // The blocking action goes last among the actions, the unblocking one first among the
  // restores; neither makes the spell castable on anyone.
  ASSERT_EQ(model.Action.size(), 2u);
  // The XML holds one Action and one Restore, so the second entry in both lists is one that was
  // added because BlockedMagic names a known spell.
  ASSERT_EQ(model.Restore.size(), 2u);
  const std::string own = std::to_string(shield);
  const std::string barred = std::to_string(slow);
  // The two added actions have the same form and differ in the operation alone: MO_ADD puts the
  // numbers on the target when the spell acts, and MO_SUB takes the same numbers off again when it
  // restores. If the two lists of modifiers ever diverged, a bar would outlast its spell.
  for (const auto& [action, operation] :
       {std::pair{model.Action[1].get(), MO_ADD}, std::pair{model.Restore[0].get(), MO_SUB}}) {
    EXPECT_STREQ(action->type.c_str(), "Immediate");
    EXPECT_TRUE(action->AllTargets);
    // AllTargets and Targeting are separate on purpose: the action reaches whatever the spell
    // hits, but does not count when CanApplyTo looks for a permitted relation.
    EXPECT_FALSE(action->Targeting);
    EXPECT_FLOAT_EQ(action->period, 1.0f);
    EXPECT_FLOAT_EQ(action->timeout, 0.0f);
    const std::string op = std::to_string(operation);
    EXPECT_EQ(DescribeModifiers(action->Modifiers),
              (std::vector<std::string>{"appliedmagic " + op + " " + own, "blockedmagic " + op + " " + barred}));
    // Even a single spell number is held as a list, the same kind of value that several numbers
    // would need.
    EXPECT_EQ(action->Modifiers[0].Value.GetKind(), GAIPARAM_NUM_LIST);
  }
  EXPECT_STREQ(model.Restore[1]->type.c_str(), "Immediate");
}

// Players 1 and 2 are allies, 1 and 4 enemies. The unit models carry their type masks.
class CanApplyToTest : public SpellTest {
 protected:
  void SetUp() override {
    SpellTest::SetUp();
    // A unit's mask carries one bit from each of the three fields. The orc's is 0x2 | 0x800 |
    // 0x20000 = 0x20802 and the elf's is 0x20808, so the two differ in race alone and any
    // difference in the results comes from that.
    m_orc = AddUnitModel("orc", 0x2 | 0x800 | 0x20000);
    m_elf = AddUnitModel("elf", 0x8 | 0x800 | 0x20000);
    m_orcs = AddTroopModel("orcs", m_orc, 3);
    m_elves = AddTroopModel("elves", m_elf, 3);
    // A model of neither unit nor troop class, without a type mask.
    m_tower = AddModel("tower", "GObj");
  }

  // The starting value -1 names no model, and CanApplyTo refuses it, so a number that was never
  // set cannot pass by accident.
  int32_t m_orc = -1;
  int32_t m_elf = -1;
  int32_t m_orcs = -1;
  int32_t m_elves = -1;
  int32_t m_tower = -1;
};

TEST_F(CanApplyToTest, AUnitPassesWhenItsMaskLiesWithinATargetGroup) {
  // The group's mask is 0x2 | 0x4 | 0xF800 | 0xF0000 = 0xFF806. The orc's 0x20802 has no bit
  // outside it and passes, while the elf's 0x20808 has the bit 0x8 outside it and fails. The
  // action targets enemies, and players 1 and 4 are enemies, so the relation never decides the
  // outcome here.
  const Props& model = SpellModel(AddSpellModel("fear", "GSelectMagic",
                                                "<Model><Properties><Action target=\"enemy\"/></Properties>"
                                                "<ApplyGroup race=\"TYPE_ORC TYPE_MAN\"/></Model>"));
  EXPECT_TRUE(model.CanApplyTo(1, 4, m_orc));
  EXPECT_FALSE(model.CanApplyTo(1, 4, m_elf));
  // A troop is tested by its unit model.
  EXPECT_TRUE(model.CanApplyTo(1, 4, m_orcs));
  EXPECT_FALSE(model.CanApplyTo(1, 4, m_elves));
  // Other classes pass the groups.
  EXPECT_TRUE(model.CanApplyTo(1, 4, m_tower));
  // A model number outside the table is refused.
  EXPECT_FALSE(model.CanApplyTo(1, 4, 999));
  EXPECT_FALSE(model.CanApplyTo(1, 4, -1));
}

TEST_F(CanApplyToTest, APrototypeOrNoTargetGroupLetsEveryUnitPass) {
  // The elf passes although the ApplyGroup admits orcs alone: a match with the prototype is enough
  // by itself.
  const Props& prototype =
      SpellModel(AddSpellModel("charm", "GSelectMagic",
                               "<Model><Properties TargetPrototype=\"elf\"><Action target=\"enemy\"/>"
                               "</Properties><ApplyGroup race=\"TYPE_ORC\"/></Model>"));
  EXPECT_TRUE(prototype.CanApplyTo(1, 4, m_elf));
  // The prototype names the unit model, not the troop's.
  EXPECT_FALSE(prototype.CanApplyTo(1, 4, m_elves));
  // With no ApplyGroup the list of masks is empty, and an empty list means no restriction rather
  // than no match.
  const Props& open = SpellModel(
      AddSpellModel("bolt", "GSelectMagic", "<Model><Properties><Action target=\"enemy\"/></Properties></Model>"));
  EXPECT_TRUE(open.CanApplyTo(1, 4, m_elf));
}

TEST_F(CanApplyToTest, TheRelationsOfTheTargetingActionsDecide) {
  // The target model is the same orc throughout and no groups are set, so the pair of players
  // alone decides. "enemy" refuses an ally and also the caster's own player.
  const Props& enemyOnly = SpellModel(
      AddSpellModel("fire", "GSelectMagic", "<Model><Properties><Action target=\"enemy\"/></Properties></Model>"));
  EXPECT_TRUE(enemyOnly.CanApplyTo(1, 4, m_orc));
  EXPECT_FALSE(enemyOnly.CanApplyTo(1, 2, m_orc));
  EXPECT_FALSE(enemyOnly.CanApplyTo(1, 1, m_orc));
  // Restores count as well as actions. The Action alone would refuse player 2, as above, and it is
  // the Restore for "all" that lets the ally pass.
  const Props& restoreAll =
      SpellModel(AddSpellModel("mark", "GSelectMagic",
                               "<Model><Properties><Action target=\"enemy\"/><Restore target=\"all\"/>"
                               "</Properties></Model>"));
  EXPECT_TRUE(restoreAll.CanApplyTo(1, 2, m_orc));
  // The blocking actions target everyone but make nothing castable.
  AddSpellModel("slow", "GSelectMagic", "<Model/>");
  const Props& blocking = SpellModel(AddSpellModel("ward", "GSelectMagic",
                                                   "<Model><Properties BlockedMagic=\"slow\"><Action target=\"ally\"/>"
                                                   "</Properties></Model>"));
  EXPECT_TRUE(blocking.CanApplyTo(1, 2, m_orc));
  EXPECT_FALSE(blocking.CanApplyTo(1, 4, m_orc));
  // An Action without a target permits no relation at all, so even an enemy is refused.
  const Props& none =
      SpellModel(AddSpellModel("dud", "GSelectMagic", "<Model><Properties><Action/></Properties></Model>"));
  EXPECT_FALSE(none.CanApplyTo(1, 4, m_orc));
}

// Spell "ward" bars spell "slow" from the units it acts on until its Restore list runs.
class BlockingTest : public SpellTest {
 protected:
  void SetUp() override {
    SpellTest::SetUp();
    // "slow" keeps the default TroopExtend of 1, while "slow_alone" sets it to 0. That difference
    // is what the tests compare. Both must be registered before "ward", whose BlockedMagic names
    // are resolved when it is added.
    m_slow =
        AddSpellModel("slow", "GSelectMagic",
                      "<Model><Properties StartEffect=\"fx_start\"><Action target=\"enemy\"/></Properties></Model>");
    m_slowAlone = AddSpellModel("slow_alone", "GSelectMagic",
                                "<Model><Properties TroopExtend=\"0\"><Action target=\"enemy\"/></Properties></Model>");
    m_ward = AddSpellModel("ward", "GSelectMagic",
                           "<Model><Properties BlockedMagic=\"slow slow_alone\" TroopExtend=\"0\">"
                           "<Action target=\"ally\" timeout=\"1\"/></Properties></Model>");
    // The order of the additions matters: m_first is the troop's first unit, the one that stands
    // for the troop in a test without troop extension.
    m_troop = AddTroop(2);
    m_first = AddUnit(2, CVector(), m_troop);
    m_second = AddUnit(2, CVector(), m_troop);
  }

  // The position and the null second argument are the same in all queries, so answers differ by
  // spell, target and the bars in force.
  bool CanAffect(int32_t spell, GObj* target) { return SpellModel(spell).CanAffect(CVector(), nullptr, target); }

  // A spell's Update merely queues modifiers on the unit. They have to be applied before CanAffect
  // can see a bar set or lifted.
  void ApplyAll() {
    for (GObj* unit : std::vector<GObj*>{m_first, m_second}) unit->ApplyModifiers();
  }

  int32_t m_slow = -1;
  int32_t m_slowAlone = -1;
  int32_t m_ward = -1;
  GTroop* m_troop = nullptr;
  GUnit* m_first = nullptr;
  GUnit* m_second = nullptr;
};

TEST_F(BlockingTest, ABlockingSpellBarsTheListedSpellsUntilItsRestoresRun) {
  EXPECT_TRUE(CanAffect(m_slow, m_second));
  auto* ward = CreateSpell<GSelectMagic>(m_ward, CVector(), -1, 1);
  ASSERT_NE(ward, nullptr);
  ward->LaunchToID(m_first->m_ObjID);
  ward->Update(0.1f, GameServer::kUpdateKind);
  ApplyAll();
  // The ward acts on the first unit alone; "slow" extends its test to the whole troop.
  EXPECT_FALSE(CanAffect(m_slow, m_first));
  EXPECT_FALSE(CanAffect(m_slow, m_second));
  EXPECT_FALSE(CanAffect(m_slow, m_troop));
  // Without troop extension the bar counts for the unit itself: the first unit is refused and the
  // second, in the same troop, still passes.
  EXPECT_FALSE(CanAffect(m_slowAlone, m_first));
  EXPECT_TRUE(CanAffect(m_slowAlone, m_second));
  // A troop is tested by its first unit.
  EXPECT_FALSE(CanAffect(m_slowAlone, m_troop));
  // Other classes are never barred.
  EXPECT_TRUE(CanAffect(m_slow, AddPlayer(2, CVector())));

  // The ward's action lasts 1 s, about ten steps of 0.1 s, before the restores run and the spell
  // ends. The limit of 30 steps keeps the test from hanging, and the check after the loop tells a
  // real end from a reached limit.
  for (int tick = 0; tick < 30 && !(ward->m_Flags & GOBJ_DELETED); ++tick) ward->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_NE(ward->m_Flags & GOBJ_DELETED, 0u);
  // The restore has just queued the removal of the bar, which takes effect when the modifiers are
  // applied.
  ApplyAll();
  EXPECT_TRUE(CanAffect(m_slow, m_first));
  EXPECT_TRUE(CanAffect(m_slowAlone, m_first));
}

TEST_F(BlockingTest, ATargetedSpellOnABarredUnitEndsWithoutActingOrShowingItsStart) {
  auto* ward = CreateSpell<GSelectMagic>(m_ward, CVector(), -1, 1);
  // The ward goes on the second unit and "slow" is launched at the first, so the refusal also
  // proves that troop extension is respected at launch.
  ward->LaunchToID(m_second->m_ObjID);
  ward->Update(0.1f, GameServer::kUpdateKind);
  ApplyAll();
  // Drops whatever the ward sent, so that the effects read at the end can come from "slow" alone.
  TakePackets();
  auto* slow = CreateSpell<GSelectMagic>(m_slow, CVector(), -1, 4);
  slow->LaunchToID(m_first->m_ObjID);
  // The spell is marked deleted by the launch itself, with no Update in between.
  EXPECT_NE(slow->m_Flags & GOBJ_DELETED, 0u);
  EXPECT_TRUE(slow->ObjIDs.empty());
  EXPECT_TRUE(TakeEffects().empty());
}

}  // namespace
}  // namespace spells_test
