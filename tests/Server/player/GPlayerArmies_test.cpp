// The player's armies: troops adopted at the start of the game, armies taken in, the current
// army, spell objects and the leadership the armies take.

#include "PlayerFixture.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/units/GUnit.h"

namespace {

// Calls a GPlayer of player 1 directly, through AddChild, RemoveChild and OnEvent, and through
// server ticks where time matters. The player sorts what it takes into the lists behind GetArmies
// and GetMagicObjects, the last army being the current one. The tests compare those lists with
// m_ParentID and m_Belong of the objects, so both sides of each link are checked. A parent id of
// -1 marks an object that nobody holds.
class ArmyTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Registered before the game starts, because the player must then make a GArmy for a loose
    // troop.
    army = AddModel("Army", "GArmy");
    player = CreatePlainPlayer();
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests use
    // player unchecked.
    ASSERT_NE(player, nullptr);
  }

  // Gives null when the parent is no GArmy, so callers assert the result before they use it.
  GArmy* ArmyOf(const GObj* troop) const {
    return RT_DYNCAST(Container().GetEntityByObjID(static_cast<uint32_t>(troop->m_ParentID)), GArmy);
  }

  void Start() {
    GAIEvent start;
    start.EventID = GE_GAME_START;
    EXPECT_EQ(player->OnEvent(start), 1);
  }

  int32_t army = -1;
  GPlayer* player = nullptr;
};

TEST_F(ArmyTest, AtTheStartEveryOwnTroopJoinsAnArmyOnceAndTheArmiesTakeTheOwnedPerks) {
  GPerk perk;
  perk.ID = 4;
  perk.ServerSide = false;
  // Added before there are troops, so they can get the perk only from the adoption in Start.
  player->AddPerk(perk, false);
  GArmy* placed = AddObject<GArmy>(1);
  TroopStandIn* first = AddObject<TroopStandIn>(1);
  TroopStandIn* second = AddObject<TroopStandIn>(1);
  placed->AddChild(first);
  placed->AddChild(second);
  TroopStandIn* loose = AddObject<TroopStandIn>(1);
  TroopStandIn* foreign = AddObject<TroopStandIn>(2);
  Start();
  // Two armies for three own troops: first and second stay in placed, loose gets a new one behind
  // it.
  ASSERT_EQ(player->GetArmies().size(), 2u);
  EXPECT_EQ(player->GetArmies()[0], placed);
  EXPECT_EQ(placed->GetTroops(), (std::vector<GTroop*>{first, second})) << "its troops stay in it";
  EXPECT_EQ(placed->m_ParentID, player->m_ObjID);
  GArmy* made = ArmyOf(loose);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(player->GetArmies()[1], made);
  EXPECT_EQ(made->m_Belong, 1);
  EXPECT_EQ(made->m_ParentID, player->m_ObjID);
  EXPECT_EQ(foreign->m_ParentID, -1);
  // The one-entry list fails on a second offer as well as on a missing one.
  EXPECT_EQ(first->PerksOffered, std::vector<int32_t>{4});
  EXPECT_EQ(loose->PerksOffered, std::vector<int32_t>{4});
  EXPECT_EQ(player->GetChild(1), made);
  // One past the end and a negative index both give null.
  EXPECT_EQ(player->GetChild(2), nullptr);
  EXPECT_EQ(player->GetChild(-1), nullptr);
}

// A town keeps its peasants and its army of guards, a lair its monsters: a load of a saved game
// starts the game again, and the mage must not take them from their site then.
TEST_F(ArmyTest, AtTheStartTheTroopsThatASiteKeepsStayWithIt) {
  // Site, peasant and guards all belong to player 1, so only their parent ids set them apart from
  // free troops.
  GObj* site = AddObject<GObj>(1);
  TroopStandIn* peasant = AddObject<TroopStandIn>(1);
  peasant->m_ParentID = site->m_ObjID;
  GArmy* guards = AddObject<GArmy>(1);
  guards->m_ParentID = site->m_ObjID;
  TroopStandIn* guard = AddObject<TroopStandIn>(1);
  guards->AddChild(guard);
  Start();
  EXPECT_TRUE(player->GetArmies().empty());
  EXPECT_EQ(peasant->m_ParentID, site->m_ObjID);
  EXPECT_EQ(guards->m_ParentID, site->m_ObjID);
  EXPECT_EQ(guard->m_ParentID, guards->m_ObjID);
}

// The host's mage of a scene without a player object of its own belongs to no player, as the
// monsters of a lair do.
TEST_F(ArmyTest, AMageOfNoPlayerAdoptsNoNeutralTroop) {
  // Player and monster now have equal owners, so a plain comparison of m_Belong would adopt the
  // monster.
  player->m_Belong = GObj::kNoPlayer;
  TroopStandIn* monster = AddObject<TroopStandIn>(GObj::kNoPlayer);
  Start();
  EXPECT_TRUE(player->GetArmies().empty());
  EXPECT_EQ(monster->m_ParentID, -1);
}

TEST_F(ArmyTest, ASelectedArmyStaysTheCurrentOneWhenAnotherJoins) {
  TroopStandIn* first = AddObject<TroopStandIn>(1);
  player->AddChild(first);
  GObj* selected = player->GetArmies().back();
  selected->m_Flags |= GOBJ_SELECTED;
  GArmy* other = AddObject<GArmy>(3);
  player->AddChild(other);
  ASSERT_EQ(player->GetArmies().size(), 2u);
  // The newcomer goes in before the selected army, since the back of the list is the current one.
  EXPECT_EQ(player->GetArmies().back(), selected);
  EXPECT_EQ(other->m_Belong, 1);
}

TEST_F(ArmyTest, TheUsedLeadershipIsTheSumOfTheArmiesAndDeadArmiesLeave) {
  GArmy* a = AddObject<GArmy>(1);
  GArmy* b = AddObject<GArmy>(1);
  const int32_t lps[] = {1, 2, 4};
  for (int32_t i = 0; i < 3; ++i) {
    TroopStandIn* troop = AddObject<TroopStandIn>(1);
    // Distinct powers of two show any troop left out or counted twice: b holds 1, a holds 2 + 4,
    // together 7.
    troop->lp = lps[i];
    (i == 0 ? b : a)->AddChild(troop);
  }
  player->AddChild(a);
  player->AddChild(b);
  EXPECT_EQ(player->GetUsedLP(), 7);
  player->SendState();
  EXPECT_EQ(+TakePackets(SRV_CMD_PLAYERRESOURCE).at(0).As<CPlayerResourcePacket>().ArmyTotal, 7);
  GAIEvent died;
  died.EventID = GE_OBJECT_DIE;
  died.SenderID = a->m_ObjID;
  player->OnEvent(died);
  EXPECT_EQ(player->GetArmies(), std::vector<GArmy*>{b});
  EXPECT_TRUE(player->RemoveChild(b));
  EXPECT_EQ(b->m_ParentID, -1);
  // The second removal finds nothing to remove and reports it.
  EXPECT_FALSE(player->RemoveChild(b));
}

TEST_F(ArmyTest, GoldThatATroopFindsReachesThePlayerAtTheNextTick) {
  GArmy* own = AddObject<GArmy>(1);
  TroopStandIn* troop = AddObject<TroopStandIn>(1);
  troop->AttachUnit(AddObject<GUnit>(1));
  own->AddChild(troop);
  player->AddChild(own);
  const int32_t before = player->Gold;
  m_now += 100;
  m_server->Tick();
  // The next tick empties the troop's repository, and only the one after it adds the 120 to the
  // player's gold.
  troop->m_Repository.AddItem(RepositoryItem(7, 0, 120));
  m_now += 100;
  m_server->Tick();
  EXPECT_TRUE(troop->m_Repository.IsEmpty()) << "the troop hands its gold on";
  EXPECT_EQ(player->Gold, before) << "the player's modifiers wait for its own update";
  m_now += 100;
  m_server->Tick();
  EXPECT_EQ(player->Gold, before + 120);
  EXPECT_FALSE(troop->m_Flags & GOBJ_DELETED);
}

TEST_F(ArmyTest, SpellObjectsBecomeThePlayersOwn) {
  MagicStandIn* spell = AddObject<MagicStandIn>(7);
  player->AddChild(spell);
  // Adding the same spell twice must leave one entry.
  player->AddChild(spell);
  EXPECT_EQ(player->GetMagicObjects(), std::vector<GObj*>{spell});
  EXPECT_EQ(spell->m_ParentID, player->m_ObjID);
  EXPECT_EQ(spell->m_Belong, 1);
  EXPECT_TRUE(player->GetArmies().empty());
  EXPECT_TRUE(player->RemoveChild(spell));
  EXPECT_TRUE(player->GetMagicObjects().empty());
}

}  // namespace
