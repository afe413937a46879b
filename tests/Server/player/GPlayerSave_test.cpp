// The player's state in save games and level files, its profile hooks, and what the game
// server asks of it through PlayerServices.

#include "PlayerFixture.h"
#include "Server/gameserver/GMagic.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/support/TestClasses.h"
#include "support/EngineTest.h"

namespace {

// Seven spells A to G, each added with 20 mana, so a full charge is 20 wherever it appears below.
// Tests take one of two ways in: SaveAndLoad sends the whole running game through a file, while
// Load reads a single element as a scene of a chosen version would.
class SaveTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    for (const char* spell : {"A", "B", "C", "D", "E", "F", "G"}) spells.push_back(AddSpell(spell, 20));
  }

  // Saves the running game, drops every object and loads the save again; the loaded player.
  GPlayer* SaveAndLoad(GPlayer& player) {
    const std::string path = m_dir.File("save.xml");
    // The flag is up only while the scene is written, which makes it a save of the running game,
    // and is down again before the load.
    Container().m_RuntimeSave = 1;
    EXPECT_TRUE(m_server->SaveScene(path.c_str()));
    Container().m_RuntimeSave = 0;
    // Taken first, because the player is among the objects marked as deleted below and the
    // reference must not be used after RemoveDeleted.
    const auto id = static_cast<uint32_t>(player.m_ObjID);
    // Each object goes, so whatever the id finds after the load was made from the file. Pointers
    // that a test took before this call are dead; only ids carry over.
    for (GObj* object : Container().GetObjects()) object->m_Flags |= GOBJ_DELETED;
    Container().RemoveDeleted();
    m_server->LoadScene(path.c_str());
    return RT_DYNCAST(Container().GetEntityByObjID(id), GPlayer);
  }

  // The player of the element, read as a scene of the version reads it.
  GPlayer* Load(const std::string& element, int32_t version) {
    XmlFixture xml(element);
    // Must be set before LoadObject, because the version decides how spell lists that are not in
    // the element are treated: version 1 empties the bar, version 2 leaves the model's.
    Container().m_SceneVersion = version;
    const int32_t id = m_server->LoadObject(xml.Document(), xml.Root(), -1);
    return RT_DYNCAST(Container().GetEntityByObjID(static_cast<uint32_t>(id)), GPlayer);
  }

  // A bar of three slots holding A and B, so one slot is free, with G as the common spell. Each
  // call makes a new record.
  GPlayerModelProperties* MageRecord() {
    auto* record = new GPlayerModelProperties();
    record->magic_skill = 8;
    record->quickspell_size = 3;
    record->MagicList = {spells[0], spells[1]};
    record->CommonSpells = {spells[6]};
    return record;
  }

  testing_support::TempDir m_dir;
  std::vector<int32_t> spells;
};

TEST_F(SaveTest, ASaveGameGivesBackTheMagesStateAndCharges) {
  GPlayer* player = CreatePlayer(AddPlayerModel(MageRecord()));
  // The names are turned into model numbers in the order given, C before A. The charges are
  // written after this, so they belong to the new bar and not to the model's.
  player->SetProperty("MagicList", GAIParam(CStr("C A")));
  player->m_QuickCharges = {3.5f, 20.0f};
  player->m_CommonCharges = {7.25f};
  player->Mana = 42.5f;
  player->ElapsedTime = 12;
  player->mprMult = -0.5f;
  player->tpv = 1;
  // Set apart from tpv on purpose of the check: a prev_tpv that is not in the file takes the value
  // of tpv, so equal values could not show that it was saved.
  player->prev_tpv = 0;
  player->MusicState = GPlayer::kMusicFight;
  player->UnderAttackNotificationTimeOut = 7.5f;
  GPlayer* loaded = SaveAndLoad(*player);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Container().m_SceneVersion, 2);
  EXPECT_FLOAT_EQ(loaded->Mana, 42.5f);
  EXPECT_EQ(loaded->ElapsedTime, 12);
  EXPECT_EQ(loaded->MagicList, (std::vector<int32_t>{spells[2], spells[0]}));
  EXPECT_EQ(loaded->m_QuickCharges, (std::vector<float>{3.5f, 20.0f}));
  // The maxima were not set by the test; both come back as the 20 mana of their spells.
  EXPECT_EQ(loaded->m_QuickMaxCharges, (std::vector<float>{20.0f, 20.0f}));
  EXPECT_EQ(loaded->m_CommonCharges, std::vector<float>{7.25f});
  EXPECT_FLOAT_EQ(loaded->mprMult, -0.5f);
  EXPECT_EQ(loaded->tpv, 1);
  EXPECT_EQ(loaded->prev_tpv, 0);
  EXPECT_EQ(loaded->MusicState, GPlayer::kMusicFight);
  EXPECT_FLOAT_EQ(loaded->UnderAttackNotificationTimeOut, 7.5f);
}

TEST_F(SaveTest, ASavedArmyAndSpellComeBackAsThePlayersOwn) {
  GPlayer* player = CreatePlayer(AddPlayerModel(MageRecord()));
  AddModel("Army", "GArmy");
  // Created with -1 as its Belong, so AddChild is what ties the army to the player before the
  // save.
  const int32_t army = Container().CreateEntity(Container().m_Models.GetModelNum("Army"), "Host", CVector(), 0.0f, -1, -1);
  player->AddChild(Container().GetEntityByObjID(static_cast<uint32_t>(army)));
  MagicStandIn* magic = AddObject<MagicStandIn>(1);
  player->AddChild(magic);
  // The id is kept because the pointer does not outlive SaveAndLoad.
  const int32_t spell = magic->m_ObjID;
  GPlayer* loaded = SaveAndLoad(*player);
  ASSERT_NE(loaded, nullptr);
  // The children are back in the player's own lists, each under the id it had before the save.
  ASSERT_EQ(loaded->GetArmies().size(), 1u);
  EXPECT_EQ(loaded->GetArmies()[0]->m_ObjID, army);
  ASSERT_EQ(loaded->GetMagicObjects().size(), 1u);
  EXPECT_EQ(loaded->GetMagicObjects()[0]->m_ObjID, spell);
}

// One saved charge list and what the bar makes of it. A null Charges leaves the attribute out,
// which is not the same as an empty one.
struct ChargeCase {
  const char* Name;
  const char* Charges;
  std::vector<float> Expected;
};

class SavedChargeTest : public SaveTest, public ::testing::WithParamInterface<ChargeCase> {};

// The mage's bar holds A and B (20 mana each).
TEST_P(SavedChargeTest, TheQuickChargesFitTheBar) {
  // Only the model is needed here. The player made with it is removed again, since the element
  // below creates its own from Player1.
  CreatePlayer(AddPlayerModel(MageRecord()))->m_Flags |= GOBJ_DELETED;
  Container().RemoveDeleted();
  const std::string charges = GetParam().Charges ? std::string(" QuickChargeList=\"") + GetParam().Charges + "\"" : "";
  GPlayer* player = Load("<object ModelName=\"Player1\"" + charges + "/>", 2);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->m_QuickCharges, GetParam().Expected);
  EXPECT_EQ(player->m_CommonCharges, std::vector<float>{20.0f}) << "an absent list is filled up";
}

// The bar has two slots. A shorter list keeps 4.5 and fills the second slot to 20, a longer one
// loses its third and fourth values, and an absent one fills both. The words nan and inf are not
// taken as numbers, so that list ends like an absent one.
INSTANTIATE_TEST_SUITE_P(Saves, SavedChargeTest,
                         ::testing::Values(ChargeCase{"Shorter", "4.5", {4.5f, 20.0f}},
                                           ChargeCase{"Longer", "1 2 3 4", {1.0f, 2.0f}},
                                           ChargeCase{"Absent", nullptr, {20.0f, 20.0f}},
                                           ChargeCase{"WordsAreNoCharges", "nan inf", {20.0f, 20.0f}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveTest, ALevelFileSetsTheMagesValuesAndItsNewQuickSlotsStartEmpty) {
  AddPlayerModel(MageRecord());
  // The size of 8 leaves room for the seven known spells, and the unknown name between C and D
  // takes no slot.
  GPlayer* player = Load(R"(<object ModelName="Player1" mana="40" mpr="2.5" maxmana="150" magic_skill="4" )"
                         R"(quickspell_size="8" school_rank="2" cur_exp="12.5" cur_score="30" lp="6" gold="250" )"
                         R"(MagicList="A B C Nothing D E F G" Spells="E F"/>)",
                         1);
  ASSERT_NE(player, nullptr);
  EXPECT_FLOAT_EQ(player->Mana, 40.0f);
  EXPECT_FLOAT_EQ(player->mpr, 2.5f);
  EXPECT_FLOAT_EQ(player->MaxMana, 150.0f);
  EXPECT_EQ(player->Magic_Skill, 4);
  EXPECT_EQ(player->QuickSpell_Size, 8);
  EXPECT_EQ(player->School_Rank, 2);
  EXPECT_FLOAT_EQ(player->Cur_Exp, 12.5f);
  EXPECT_FLOAT_EQ(player->Cur_Score, 30.0f);
  EXPECT_EQ(player->LP, 6);
  EXPECT_EQ(player->Gold, 250);
  EXPECT_EQ(player->MagicList.size(), 7u) << "an unknown name is left out";
  // A and B were in the model's bar and stay full at 20. The five slots that the level file adds
  // start at 0, though their maxima are 20 like the others.
  EXPECT_EQ(player->m_QuickCharges, (std::vector<float>{20.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}))
      << "the model's two slots keep their charges";
  EXPECT_EQ(player->m_QuickMaxCharges, std::vector<float>(7, 20.0f));
  EXPECT_EQ(player->Spells, (std::vector<int32_t>{spells[4], spells[5]}));
}

TEST_F(SaveTest, ALevelFileWithoutSpellListsEmptiesThemAndCutsTheBar) {
  AddPlayerModel(MageRecord());
  // The model has A and B in its bar, yet a version 1 element without MagicList leaves it empty,
  // charges included.
  GPlayer* player = Load(R"(<object ModelName="Player1" mana="nan"/>)", 1);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->MagicList.empty());
  EXPECT_TRUE(player->m_QuickCharges.empty());
  EXPECT_TRUE(player->Spells.empty());
  EXPECT_FLOAT_EQ(player->Mana, 0.0f) << "no number reads as 0";
  // A negative size leaves no slot at all, so both named spells are cut.
  GPlayer* cut = Load(R"(<object ModelName="Player1" quickspell_size="-1" MagicList="A B"/>)", 1);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->MagicList.empty());
}

struct StateCase {
  const char* Name;
  const char* Attributes;
  int32_t Tpv;
  int32_t PrevTpv;
  int32_t Music;
};

class LoadStateTest : public SaveTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(LoadStateTest, TheViewAndMusicFlagsRead) {
  GPlayer* player = CreatePlainPlayer();
  // LoadState is called directly on a bare element, so only the attributes of the case can change
  // the flags.
  XmlFixture xml(std::string("<Runtime ") + GetParam().Attributes + "/>");
  player->LoadState(xml.Document(), xml.Root());
  EXPECT_EQ(player->tpv, GetParam().Tpv);
  EXPECT_EQ(player->prev_tpv, GetParam().PrevTpv);
  EXPECT_EQ(player->MusicState, GetParam().Music);
}

// Absent attributes give 0, 0 and travel music. A tpv of 5 is brought down to 1, and prev_tpv
// follows it when absent but keeps its own value when given. Music names are matched by case:
// attack means the fight music, while Attack falls back to travel.
INSTANTIATE_TEST_SUITE_P(States, LoadStateTest,
                         ::testing::Values(StateCase{"Absent", "", 0, 0, GPlayer::kMusicTravel},
                                           StateCase{"PrevFollowsTpv", "tpv=\"5\" MusicState=\"attack\"", 1, 1,
                                                     GPlayer::kMusicFight},
                                           StateCase{"Both", "tpv=\"0\" prev_tpv=\"1\" MusicState=\"Attack\"", 0, 1,
                                                     GPlayer::kMusicTravel}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Adds a player whose profile knows one level, Greenvale, with 40 mana stored as text. The
// profile's folder is the temporary directory, so a save really writes a file that can be read
// again.
class ProfileHookTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    player = CreatePlainPlayer();
    GProfileObject saved;
    saved.Attributes[CStr("Mana")] = GAIParam(CStr("40"));
    profile.m_Levels[CStr("Greenvale")] = saved;
    profile.m_Folder = m_dir.Path().c_str();
    player->SetProfile(&profile);
  }

  GProfile profile;
  GPlayer* player = nullptr;
};

// A spell whose end is seen: it pays its caster, so what ending changes reaches the stored level.
class EndingSpell : public GMagic {
 public:
  // Finds the player by its object name and sets its gold to 77. That number can appear in the
  // stored level only if the spells end before the player's values are collected.
  void EndEffect() override {
    ++Ends;
    if (auto* owner = RT_DYNCAST(GObjContainer::Instance()->GetEntityByObjName("Player1"), GPlayer)) owner->Gold = 77;
  }
  int Ends = 0;
};

TEST_F(ProfileHookTest, ApplyingNeedsAProfileAndItsLevelAndMovesNothingWithoutAStartLocation) {
  // After this and a refused level the charge flag is still down, so the later check shows that a
  // successful ApplyProfile raises it.
  player->ResendState();
  EXPECT_FALSE(player->ApplyProfile("Elsewhere", true));
  EXPECT_FALSE(player->m_ForceChargeSend);
  // Carries the right name but the wrong class. ApplyProfile must check the class and go on
  // without moving the player, and not fail.
  AddObject<UnitStandIn>(0)->m_Name = "StartLocation";
  EXPECT_TRUE(player->ApplyProfile("Greenvale", false)) << "a StartLocation that is no GLocation is passed by";
  EXPECT_FLOAT_EQ(player->Mana, 40.0f);
  EXPECT_TRUE(player->m_ForceChargeSend);
  // The same level worked a moment ago, so the refusal comes from the profile being gone.
  player->SetProfile(nullptr);
  EXPECT_FALSE(player->ApplyProfile("Greenvale", false));
}

TEST_F(ProfileHookTest, SavingEndsTheSpellsAndAppliesModifiersBeforeStoring) {
  UseTestClasses({GMagic::GetClassRecord()});
  EndingSpell* spell = AddObject<EndingSpell>(1);
  player->AddChild(spell);
  // Only queued here. The stored mana is 55 because SaveProfile applies waiting modifiers before
  // it writes the level.
  player->AddModifier("mana", "= 55");
  const bool saved = player->SaveProfile("Castle", false);
  ASSERT_TRUE(saved);
  EXPECT_EQ(spell->Ends, 1);
  const GProfileObject& stored = profile.m_Levels[CStr("Castle")];
  // The lookup with at throws when the attribute is absent, so a value that was not stored fails
  // the test and is not read as empty.
  EXPECT_EQ(stored.Attributes.at(CStr("Gold")).ToString(), CStr("77"));
  // A float is stored with three decimals, while the whole number above has none.
  EXPECT_EQ(stored.Attributes.at(CStr("Mana")).ToString(), CStr("55.000"));
  // A second profile that shares only the folder, so what it finds must have come from the file on
  // disk.
  GProfile reread;
  reread.m_Folder = profile.m_Folder;
  ASSERT_TRUE(reread.Load(nullptr));
  EXPECT_EQ(reread.m_Levels.count(CStr("Castle")), 1u);
  player->SetProfile(nullptr);
  EXPECT_FALSE(player->SaveProfile("Castle", false));
}

TEST_F(ProfileHookTest, AProfileThatCannotBeWrittenFailsTheSave) {
  // The folder does not exist and the save does not create it, so the write fails and SaveProfile
  // has to pass that on.
  profile.m_Folder = (m_dir.Path() + "/missing").c_str();
  testing_support::LogCapture log;
  EXPECT_FALSE(player->SaveProfile("Castle", false));
}

TEST_F(SaveTest, TheServerReachesThePlayersPeerArmiesAndSpellsThroughItsServices) {
  PlayerServices* services = GetPlayerServices();
  // The test's own player part is the object registered as the services, so the calls below go to
  // it.
  ASSERT_EQ(services, &m_part);
  GPlayer* player = CreatePlainPlayer();
  player->m_PeerId = 4;
  EXPECT_EQ(services->GetPeerId(*player), 4);
  EXPECT_EQ(services->GetFirstArmy(*player), nullptr);
  EXPECT_EQ(services->GetFirstSpell(*player), nullptr);
  MagicStandIn* spell = AddObject<MagicStandIn>(1);
  player->AddChild(spell);
  EXPECT_EQ(services->GetFirstSpell(*player), spell);
  // The id is written to the properties of the player's model, which is where it is read back.
  services->SetModelPlayerId(*player, 7);
  EXPECT_EQ(player->GetModelProperties()->PlayerID, 7);
  // A unit that is no player gets -1 and null as its answers, so a caller need not check the class
  // first.
  UnitStandIn* other = AddObject<UnitStandIn>(1);
  EXPECT_EQ(services->GetPeerId(*other), -1);
  EXPECT_EQ(services->GetFirstArmy(*other), nullptr);
}

}  // namespace
