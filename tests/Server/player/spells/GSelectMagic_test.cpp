// Targeted spells: the objects they choose, the ids they keep, and their work on the targets
// that still exist.

#include "Server/player/GSelectMagic.h"

#include <string>
#include <vector>

#include "../../gameserver/XmlFixture.h"
#include "SpellTestSupport.h"
#include "support/EngineTest.h"

namespace spells_test {
namespace {

// An enemy troop of three units (player 4) and a spell model per test.
class SelectTest : public SpellTest {
 protected:
  void SetUp() override {
    SpellTest::SetUp();
    m_troop = AddTroop(4);
    // The order in m_units is also the order within the troop, which the expected lists below rely
    // on.
    for (int i = 0; i < 3; ++i) m_units.push_back(AddUnit(4, CVector(), m_troop));
  }

  GSelectMagic* Spell(const char* properties) {
    // The counter gives each model a name of its own, so one test can create several spells with
    // different properties. The caster is player 1, an enemy of the units' player.
    const int32_t model = AddSpellModel(("spell" + std::to_string(m_models++)).c_str(), "GSelectMagic",
                                        std::string("<Model><Properties StartEffect=\"fx_start\" ") + properties +
                                            "><Action target=\"enemy\" hp=\"- 1.0\"/></Properties></Model>");
    return CreateSpell<GSelectMagic>(model, CVector(), -1, 1);
  }

  std::vector<int32_t> UnitIds(std::initializer_list<int> indexes) const {
    std::vector<int32_t> ids;
    // Keeps the order of the indexes, so a comparison with ObjIDs checks the order of the targets
    // too.
    for (int index : indexes) ids.push_back(m_units[static_cast<std::size_t>(index)]->m_ObjID);
    return ids;
  }

  GTroop* m_troop = nullptr;
  std::vector<GUnit*> m_units;
  int m_models = 0;
};

TEST_F(SelectTest, AChosenUnitBringsItsWholeTroopFirstItself) {
  GSelectMagic* spell = Spell("TargetClasses=\"GUnit\"");
  spell->SelectTargets(CVector(), {m_units[1]});
  // The chosen unit comes first and the others follow in troop order: choosing 1 of 0, 1, 2 gives
  // 1, 0, 2.
  EXPECT_EQ(spell->ObjIDs, UnitIds({1, 0, 2}));
  // The start effect is shown once for the choice, not once for each of the three units.
  EXPECT_EQ(TakeEffects(), std::vector<int32_t>{kStart});
  GSelectMagic* alone = Spell("TargetClasses=\"GUnit\" TroopExtend=\"0\"");
  alone->SelectTargets(CVector(), {m_units[1]});
  EXPECT_EQ(alone->ObjIDs, UnitIds({1}));
}

TEST_F(SelectTest, AChosenTroopGivesItselfAndItsFirstUnitThenWithTroopExtendTheOthers) {
  GSelectMagic* troopOnly = Spell("TargetClasses=\"GUnit GTroop\" TroopExtend=\"0\"");
  troopOnly->SelectTargets(CVector(), {m_troop});
  // The order is fixed: the troop's own id, then its first unit, and with troop extension the
  // remaining units after that.
  std::vector<int32_t> expected{m_troop->m_ObjID, m_units[0]->m_ObjID};
  EXPECT_EQ(troopOnly->ObjIDs, expected);
  GSelectMagic* extended = Spell("TargetClasses=\"GUnit GTroop\" TroopExtend=\"1\"");
  extended->SelectTargets(CVector(), {m_troop});
  expected = {m_troop->m_ObjID, m_units[0]->m_ObjID, m_units[1]->m_ObjID, m_units[2]->m_ObjID};
  EXPECT_EQ(extended->ObjIDs, expected);
  // A unit chosen by a spell of troops gives its troop.
  GSelectMagic* parent = Spell("TargetClasses=\"GTroop\"");
  parent->SelectTargets(CVector(), {m_units[2]});
  EXPECT_EQ(parent->ObjIDs, std::vector<int32_t>{m_troop->m_ObjID});
}

TEST_F(SelectTest, ChoosingTheSameObjectTwiceKeepsOneId) {
  GSelectMagic* spell = Spell("TargetClasses=\"GUnit\" TroopExtend=\"0\"");
  // Covers a repetition within one call and, below, one across two calls.
  spell->SelectTargets(CVector(), {m_units[0], m_units[0]});
  spell->SelectTargets(CVector(), {m_units[0]});
  EXPECT_EQ(spell->ObjIDs, UnitIds({0}));
}

TEST_F(SelectTest, ASpellWorksOnTheTargetsThatStillExistAndEndsAfterItsActions) {
  GSelectMagic* spell = Spell("TargetClasses=\"GUnit\"");
  spell->LaunchToID(m_units[0]->m_ObjID);
  // Deleted between launch and update. ObjIDs was filled at launch with all three units, and the
  // update builds Targets from those that still exist.
  m_units[2]->SetDeletedStatus(-1);
  spell->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_EQ(spell->Targets, UnitIds({0, 1}));
  EXPECT_EQ(m_units[0]->m_Modifiers.size(), 1u);
  EXPECT_EQ(m_units[2]->m_Modifiers.size(), 0u);
  EXPECT_EQ(spell->m_Flags & GOBJ_DELETED, 0u);
  // An action without a timeout acts in the first update alone, and the next update finds nothing
  // left to do and ends the spell.
  spell->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_NE(spell->m_Flags & GOBJ_DELETED, 0u);
  // It never tells the clients about itself.
  TakePackets();
  spell->SendState();
  EXPECT_TRUE(TakePackets().empty());
}

TEST_F(SelectTest, ALaunchAtNoObjectShowsTheStartAndEndsAfterItsActionsTimedOut) {
  GSelectMagic* spell = Spell("");
  // No object has this id. Unlike a launch at a barred unit, the spell still shows its start and
  // lives through its usual two updates.
  spell->LaunchToID(12345);
  EXPECT_TRUE(spell->ObjIDs.empty());
  EXPECT_EQ(TakeEffects(), std::vector<int32_t>{kStart});
  spell->Update(0.1f, GameServer::kUpdateKind);
  spell->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_NE(spell->m_Flags & GOBJ_DELETED, 0u);
}

TEST_F(SelectTest, TheChosenIdsAreSavedOnlyWhenThereAreAnyAndNegativeOnesAreNotLoaded) {
  GSelectMagic* spell = Spell("");
  XmlFixture state("<Object/>");
  spell->SaveState(state.Document(), state.Root());
  // With no ids the attribute is left out altogether rather than written empty.
  EXPECT_EQ(state.Root()->GetAttribute("ObjIDs"), nullptr);
  spell->AddObjID(4);
  spell->AddObjID(9);
  spell->SaveState(state.Document(), state.Root());
  EXPECT_STREQ(state.Root()->GetAttribute("ObjIDs"), "4 9");
  GSelectMagic* loaded = Spell("");
  XmlFixture saved("<Object ObjIDs=\"4 -1 7\"/>");
  loaded->LoadState(saved.Document(), saved.Root());
  // The ids 4 and 7 are kept without any such objects having been created here: loading drops
  // negative ids but does not check for existence.
  EXPECT_EQ(loaded->ObjIDs, (std::vector<int32_t>{4, 7}));
}

TEST_F(SpellTest, ASpellOfAModelWithoutARecordWarnsAndEndsInItsFirstUpdate) {
  const int32_t model = AddModel("bare", "GSelectMagic");
  // The warning is logged while the spell is created, so the capture must already be in place.
  testing_support::LogCapture log;
  auto* spell = CreateSpell<GSelectMagic>(model, CVector(), -1, 1);
  ASSERT_NE(spell, nullptr);
  EXPECT_TRUE(log.Contains("Warning: GFlyMagic properties undefined!"));
  // With no record there are no actions to run, so one update is enough to end the spell, where
  // the spells above needed two.
  spell->Update(0.1f, GameServer::kUpdateKind);
  EXPECT_NE(spell->m_Flags & GOBJ_DELETED, 0u);
}

}  // namespace
}  // namespace spells_test
