// The sample level's spells, read from Greenvale's models file as a level load reads them
// with the player library's part living: they load without a log line and show effects of the
// sample world, the archer shoots the fire bolt, what the spells ask of units, troops and
// players is answered from the loaded records and the game's own objects, and the units cast
// and launch the spells' own classes.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Server/gameserver/GActionProperties.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/MagicTargetServices.h"
#include "Server/player/GFlyMagic.h"
#include "Server/player/GPlayer.h"
#include "Server/player/GSelectMagic.h"
#include "Server/player/PlayerServerPart.h"
#include "Server/support/StubServerEngine.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitMagicServices.h"
#include "Server/units/UnitsServerPart.h"
#include "support/EngineTest.h"
#include "support/SampleRoot.h"

namespace {

using testing_support::LogCapture;

// The classes whose record factories SetUp takes away and TearDown puts back.
constexpr const char* kSpellRecordClasses[] = {"GUnit", "GTroop", "GPlayer", "GFlyMagic", "GSelectMagic"};

// Loads the sample level's models with real unit and spell records. The data is not read in SetUp:
// each test calls Load itself, so one can start a log capture first and another can do without the
// data.
class SampleSpells : public testing_support::SampleRootTest {
 protected:
  void SetUp() override {
    SampleRootTest::SetUp();
    ASSERT_TRUE(m_engine.AddServerList("data\\models\\servers.xml"));
    ASSERT_TRUE(m_engine.AddServerList("data\\models\\commonservers.xml"));
    ASSERT_TRUE(m_engine.AddPrefabList("data\\models\\prefabs.xml"));
    m_container.m_Models.DefineGameConstants();
    GObjContainer::SetInstance(&m_container);
    // Registering null hands back the factory that was in place, which is kept for TearDown. This
    // must come before the unit and player registrations below, or it would wipe out what they
    // install.
    for (const char* name : kSpellRecordClasses) m_previous[name] = RegisterModelProperties(name, nullptr);
    UnitsServerPart::RegisterUnitClasses();
    m_part = std::make_unique<PlayerServerPart>();
    m_part->RegisterClasses();
  }
  void TearDown() override {
    // The part goes first, while the container is still the instance; the former factories come
    // back after it, so later tests in the program find the registry as it was.
    m_part.reset();
    for (const auto& [name, factory] : m_previous) RegisterModelProperties(name.c_str(), factory);
    GObjContainer::SetInstance(nullptr);
    SampleRootTest::TearDown();
  }

  void Load() {
    GameDataFiles files({&m_container.m_Models, &m_container.m_GameRules, nullptr, nullptr});
    files.LoadGlobalProperties("data\\maps\\greenvale\\properties.xml");
    files.LoadModels("data\\maps\\greenvale\\models.xml");
  }
  int32_t Num(const char* name) const { return m_container.m_Models.GetModelNum(name); }
  // Null both for an unknown model name and for a record of another type, so one ASSERT_NE covers
  // both. The sign is checked before the cast, because -1 would turn into a huge index.
  template <class Record>
  const Record* RecordOf(const char* name) const {
    const int32_t num = Num(name);
    if (num < 0) return nullptr;
    return dynamic_cast<const Record*>(m_container.m_Models.GetModel(static_cast<uint32_t>(num)).Properties);
  }
  // The effect names a prefab of the sample world.
  bool IsPrefab(const EffectRef& effect) const {
    // Prefab ids count up from kPrefabBase: base + 3 gives index 3, which needs at least four
    // prefabs. An id below the base gives a negative index and is refused.
    const int32_t index = effect.EffectId - ServerEngineServices::kPrefabBase;
    return index >= 0 && index < static_cast<int32_t>(m_engine.Prefabs.size());
  }

  StubServerEngine m_engine;
  GObjContainer m_container;
  std::map<std::string, ModelPropertiesFactory> m_previous;
  std::unique_ptr<PlayerServerPart> m_part;
};

// What the sample file is expected to say of one spell: its model name, its class and the type of
// its single action.
struct SampleSpell {
  const char* name;
  const char* cls;
  const char* actionType;
};

TEST_F(SampleSpells, EachSpellLoadsWithoutALogLineAndShowsPrefabsOfTheWorld) {
  // The capture has to be running before Load, or the lines logged while loading would be missed.
  LogCapture log;
  Load();
  EXPECT_EQ(log.Messages(), std::vector<std::string>());
  const SampleSpell spells[] = {{"FireBolt", "GFlyMagic", "Immediate"},
                                {"Fireball", "GFlyMagic", "Explosion"},
                                {"Heal", "GSelectMagic", "Immediate"},
                                {"SummonWolves", "GFlyMagic", "Spawn"}};
  for (const SampleSpell& expected : spells) {
    SCOPED_TRACE(expected.name);
    const auto* spell = RecordOf<GMagicModelProperties>(expected.name);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(m_container.m_Models.GetModel(static_cast<uint32_t>(Num(expected.name))).Class, CStr(expected.cls));
    EXPECT_GT(spell->ManaCost, 0);
    // The sizes are asserted, not just expected, because the next lines index element 0.
    ASSERT_EQ(spell->StartEffect.size(), 1u);
    EXPECT_TRUE(IsPrefab(spell->StartEffect[0]));
    ASSERT_EQ(spell->Action.size(), 1u);
    EXPECT_EQ(spell->Action[0]->type, CStr(expected.actionType));
    ASSERT_EQ(spell->Action[0]->Effects.size(), 1u);
    EXPECT_TRUE(IsPrefab(spell->Action[0]->Effects[0]));
    EXPECT_TRUE(spell->Restore.empty());
  }
}

// Follows references between records: the archer's first level holds exactly the fire bolt, and
// the summoning's SpawnedLP equals the 2 lp of the wolf pack.
TEST_F(SampleSpells, TheArcherShootsTheFireBoltAndTheSummoningCostsTheWolfPacksLp) {
  Load();
  const auto* archer = RecordOf<GUnitModelProperties>("Archer");
  ASSERT_NE(archer, nullptr);
  EXPECT_EQ(archer->GetLevel(0).RangeMagic.Models, std::vector<int32_t>{Num("FireBolt")});
  MagicTargetServices* targets = GetMagicTargetServices();
  ASSERT_NE(targets, nullptr);
  // The three bits join to 0x40804, and the mask must equal that exactly, with no further bit set.
  const int32_t ranged = 0x4 | 0x800 | 0x40000;  // TYPE_MAN, GROUP_WALKABLE, PROF_RANGE
  EXPECT_EQ(targets->GetUnitTypeMask(Num("Archer")), ranged);
  EXPECT_EQ(targets->GetTroopUnitModel(Num("Archers")), Num("Archer"));
  EXPECT_EQ(targets->GetTroopLP(Num("Archers")), 2);
  EXPECT_EQ(targets->GetTroopLP(Num("WolfPack")), 2);
  EXPECT_EQ(RecordOf<GMagicModelProperties>("SummonWolves")->SpawnedLP, 2);
  // A model of another class is no unit and no troop.
  EXPECT_EQ(targets->GetUnitTypeMask(Num("Archers")), 0);
  // The answer for a wrong model depends on the question: -1 where a model number is asked for, 0
  // for a mask or an lp amount.
  EXPECT_EQ(targets->GetTroopUnitModel(Num("Archer")), -1);
  EXPECT_EQ(targets->GetTroopLP(Num("Heal")), 0);
  EXPECT_EQ(targets->GetTroopUnitModel(-1), -1);
  // The model count is one past the last valid number, as -1 above is one before the first.
  EXPECT_EQ(targets->GetUnitTypeMask(m_container.m_Models.GetModelCount()), 0);
}

// Both owner arguments are 1 throughout, so the model alone decides. A troop and a single unit are
// each tried on both sides: Archers and Swordsman pass, WolfPack and Wolf do not.
TEST_F(SampleSpells, TheHealTakesMenOfItsOwnersTroopsAndNoWolves) {
  Load();
  const auto* heal = RecordOf<GMagicModelProperties>("Heal");
  ASSERT_NE(heal, nullptr);
  EXPECT_TRUE(heal->CanApplyTo(1, 1, Num("Archers")));
  EXPECT_TRUE(heal->CanApplyTo(1, 1, Num("Swordsman")));
  EXPECT_FALSE(heal->CanApplyTo(1, 1, Num("WolfPack")));
  EXPECT_FALSE(heal->CanApplyTo(1, 1, Num("Wolf")));
}

TEST_F(SampleSpells, AUnitsBlockedSpellsAndAPlayersLpComeFromTheObjects) {
  Load();
  MagicTargetServices* targets = GetMagicTargetServices();
  ASSERT_NE(targets, nullptr);
  const int32_t heal = Num("Heal");
  // The two objects are made directly and not added to the container, so the test holds its own
  // reference and gives it up with Release at the end.
  auto* unit = new GUnit();
  unit->AddRef();
  // The item's amount is 2, the count expected back for the heal; the fire bolt was not added and
  // gives 0.
  unit->BlockedMagic.AddItem(RepositoryItem(heal, -1, 2));
  auto* player = new GPlayer();
  player->AddRef();
  player->LP = 7;
  EXPECT_EQ(targets->GetBlockedMagicAmount(*unit, heal), 2);
  EXPECT_EQ(targets->GetBlockedMagicAmount(*unit, Num("FireBolt")), 0);
  // Asking an object of the other class gives 0: a player has no blocked spells, a unit no lp.
  EXPECT_EQ(targets->GetBlockedMagicAmount(*player, heal), 0);
  EXPECT_EQ(targets->GetLP(*player), 7);
  EXPECT_EQ(targets->GetUsedLP(*player), 0);
  EXPECT_EQ(targets->GetLP(*unit), 0);
  EXPECT_EQ(targets->GetUsedLP(*unit), 0);
  unit->Release();
  player->Release();
}

// Drives one shot from the event to the flying spell, then asks the unit-side spell services about
// the same objects. The archer stands at the origin for owner 1 and the target at x = 10 for owner
// 2.
TEST_F(SampleSpells, TheArchersShotIsARealFireBoltFlyingAtItsTarget) {
  // Other tests of this program put stand-ins under the unit's and the spells' names.
  UseTestClasses({GUnit::GetClassRecord(), GMagic::GetClassRecord(), GFlyMagic::GetClassRecord(),
                  GSelectMagic::GetClassRecord()});
  Load();
  const int32_t archerId = m_container.CreateNewObject(Num("Archer"), "archer", CVector(0, 0, 0), 0.0f, -1, 1);
  const int32_t targetId = m_container.CreateNewObject(Num("Swordsman"), "target", CVector(10, 0, 0), 0.0f, -1, 2);
  auto* archer = RT_DYNCAST(m_container.GetEntityByObjID(static_cast<uint32_t>(archerId)), GUnit);
  GObj* target = m_container.GetEntityByObjID(static_cast<uint32_t>(targetId));
  ASSERT_NE(archer, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_FLOAT_EQ(archer->MaxMana, 10.0f);
  // The archer is given its full 10 mana; the 0 checked after the shot shows that the bolt cost
  // all of it.
  archer->Mana = archer->MaxMana;
  // The archer is both sender and recipient, and the target's id travels in Param1.
  GAIEvent shot;
  shot.EventID = GE_MAKE_SHOT;
  shot.RecipientID = archerId;
  shot.SenderID = archerId;
  shot.Param1 = GAIParam(targetId);
  archer->OnEvent(shot);
  EXPECT_FLOAT_EQ(archer->Mana, 0.0f);
  ASSERT_EQ(archer->m_Spells.size(), 1u);
  auto* bolt = RT_DYNCAST(archer->m_Spells[0], GFlyMagic);
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(bolt->m_ModelNum, Num("FireBolt"));
  EXPECT_EQ(bolt->m_Name, CStr("shot"));
  EXPECT_EQ(bolt->m_ParentID, archerId);
  // The exact aim point is left open: it has to lie near the target's x of 10, and the bolt has to
  // move towards positive x.
  EXPECT_GT(bolt->TargetPos.x, 8.0f);
  EXPECT_GT(bolt->StartVelocity.x, 0.0f);

  // The heal takes a man of its owner, not a wolf, and is launched on the chosen object; a
  // death spell flies from the unit's place to it.
  UnitMagicServices* spells = GetUnitMagicServices();
  ASSERT_NE(spells, nullptr);
  // The target was an enemy for the shot; the heal needs it on the archer's side. The wolf below
  // gets the same owner, so its refusal comes from what it is and not from whom it belongs to.
  target->SetBelong(1);
  EXPECT_TRUE(spells->CanCastOn(Num("Heal"), *archer, *target));
  const int32_t wolfId = m_container.CreateNewObject(Num("Wolf"), "wolf", CVector(0, 5, 0), 0.0f, -1, 1);
  EXPECT_FALSE(spells->CanCastOn(Num("Heal"), *archer, *m_container.GetEntityByObjID(static_cast<uint32_t>(wolfId))));
  // The archer's id is passed as the parent, so the heal belongs to its caster as the bolt does.
  const int32_t healId = m_container.CreateNewObject(Num("Heal"), "strike", CVector(0, 0, 0), 0.0f, archerId, 1);
  auto* heal = RT_DYNCAST(m_container.GetEntityByObjID(static_cast<uint32_t>(healId)), GSelectMagic);
  ASSERT_NE(heal, nullptr);
  EXPECT_TRUE(spells->LaunchAt(*heal, CVector(0, 0, 1.5f), *target));
  EXPECT_EQ(heal->ObjIDs.front(), targetId);
  // A spell cast on a chosen object cannot be launched at a place, so this is false, while the
  // flying bolt accepts one. The bolt's y of 2 shows that the new target replaced the one from the
  // shot, whose y was 0.
  EXPECT_FALSE(spells->LaunchTo(*heal, CVector(0, 0, 0), CVector(0, 0, 0)));
  EXPECT_TRUE(spells->LaunchTo(*bolt, CVector(1, 2, 0), CVector(1, 2, 0)));
  EXPECT_FLOAT_EQ(bolt->TargetPos.y, 2.0f);
}

// Needs no models: SetUp has built the part, so both services are there, and destroying it takes
// both away. TearDown then resets an empty pointer, which does nothing.
TEST_F(SampleSpells, ThePartAnswersTheSpellsOnlyWhileItLives) {
  EXPECT_NE(GetMagicTargetServices(), nullptr);
  EXPECT_NE(GetUnitMagicServices(), nullptr);
  m_part.reset();
  EXPECT_EQ(GetMagicTargetServices(), nullptr);
  EXPECT_EQ(GetUnitMagicServices(), nullptr);
}

}  // namespace
