// The town with the troops and players around it: prices and guard targets on its square,
// trade offers, quests against enemy lairs, script quests and the troops players buy.

#include <gtest/gtest.h>

#include "Server/ai/GAITask.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/support/TestClasses.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "TownTestSupport.h"

namespace {

inline constexpr char kPlayerName[] = "GPlayer";
// The class names are arrays with static storage because a string literal cannot be a template
// argument.
inline constexpr char kLairName[] = "GLair";

// A player as the town sees one: an object of the class GPlayer, controlled by the host.
class PlayerStandIn : public NamedStandIn<PlayerStandIn, kPlayerName, GObj> {};
class LairStandIn : public NamedStandIn<LairStandIn, kLairName, GBuilding> {};

// Registers itself for as long as it lives, with neutral answers to each call. Copying is deleted
// because a copy's destructor would clear the registration while the original is still in use.
class HostPlayers final : public PlayerServices {
 public:
  HostPlayers() { SetPlayerServices(this); }
  ~HostPlayers() override { SetPlayerServices(nullptr); }
  HostPlayers(const HostPlayers&) = delete;
  HostPlayers& operator=(const HostPlayers&) = delete;
  int32_t GetPeerId(GObj&) override { return 0; }
  void SetModelPlayerId(GObj&, int32_t) override {}
  GObj* GetFirstArmy(GObj&) override { return nullptr; }
  GObj* GetFirstSpell(GObj&) override { return nullptr; }
  void EndSpellEffect(GObj&) override {}
};

class TownTrade : public TownServerTest {
 protected:
  void SetUp() override {
    TownServerTest::SetUp();
    // Done after the base SetUp, which registers the game's own classes.
    UseTestClasses({PlayerStandIn::GetClassRecord(), LairStandIn::GetClassRecord()});
  }

  // Sets the side before the object enters the container, so that the container never holds it
  // without one. Callers use m_ObjID only after this returns.
  template <class T>
  T* AddObject(int32_t belong) {
    auto* object = new T();
    object->AddRef();
    object->m_Belong = belong;
    Container()->Add(object, -1);
    return object;
  }
  GObj* AddPlayer(int32_t belong) { return AddObject<PlayerStandIn>(belong); }
  // A troop of the player that stands on the town's square.
  GTroop* TroopOnSquare(const char* model, GObj& player) {
    GTroop* troop = AddTroop(model, SquarePos(), player.m_Belong);
    // Ties the troop to one player object and not just to a side, which matters when two players
    // share a side, as in the trade test.
    troop->m_ParentID = player.m_ObjID;
    return troop;
  }
  CVector SquarePos() const { return Find("Greenvale_square")->m_Pos; }
  // Returns the first task of the type, or null. The pointer leads into the list itself, so it
  // shows later status changes but must not be used once the task is dropped.
  const GAITask* FindTask(TaskManager& list, int32_t type) const {
    for (const GAITask& task : list.GetTasks()) {
      if (task.TaskType == type) return &task;
    }
    return nullptr;
  }

  // Built before SetUp and destroyed after TearDown, so the host is registered through the
  // server's whole life, its shutdown included.
  HostPlayers m_players;
};

// The scene makes side 3 an enemy of side 1 and leaves the other pairs neutral, so only the
// player's side leads to the price of -3 and the grab task.
TEST_F(TownTrade, AnEnemyTroopOnTheSquareBecomesAGuardTargetAndSeesHostilePrices) {
  StartLevel();
  GObj* enemy = AddPlayer(3);
  GTroop* troop = TroopOnSquare("Guards", *enemy);
  Tick(2);
  EXPECT_EQ(troop->m_TownID, Town()->m_ObjID);
  EXPECT_EQ(troop->m_UnitPrice, -3);
  EXPECT_EQ(troop->m_UpgradePrice, -3);
  const GAITask* grab = FindTask(Town()->m_TaskManager, TT_GRAB);
  ASSERT_NE(grab, nullptr);
  EXPECT_EQ(grab->Param1.GetInt(), troop->m_ObjID);
}

TEST_F(TownTrade, PricesFollowTheTroopsKindAndSize) {
  StartLevel();
  GObj* neutral = AddPlayer(2);
  GTroop* served = TroopOnSquare("Guards", *neutral);
  // Raiders are TYPE_ORC and stand in neither level's sell list, while Guards are TYPE_MAN and on
  // the village's list. Both troops are neutral, so the relation cannot explain the different
  // prices.
  GTroop* stranger = TroopOnSquare("Raiders", *neutral);
  // Guards have four units and a price of 100, so with one unit gone the troop is quoted 100 / 4 =
  // 25 for a unit.
  served->RemoveLastUnits(1);
  stranger->RemoveLastUnits(1);
  Tick(2);
  // The troop's price for four units, at recruit level and neutral relation (both 1 by default).
  EXPECT_EQ(served->m_UnitPrice, served->GetModelProperties()->Price / 4);
  EXPECT_EQ(stranger->m_UnitPrice, -2);
  for (const GAITask& task : Town()->m_TaskManager.GetTasks()) EXPECT_NE(task.TaskType, TT_GRAB);
}

// The zones report no troop of the town's own player; a trigger or script may still tell it.
TEST_F(TownTrade, AnOwnTroopGetsTheTownAndNothingElse) {
  StartLevel();
  GObj* own = AddPlayer(1);
  GTroop* troop = TroopOnSquare("Guards", *own);
  troop->RemoveLastUnits(1);
  // The same load brings a neutral troop a trade offer in the next test; here the list of dynamic
  // quests must stay empty.
  troop->m_Repository.AddItem(RepositoryItem(Model("Wood"), 10));
  GAIEvent enters;
  enters.EventID = GE_OBJECT_ENTERS_LOCATION;
  enters.SenderID = Find("Greenvale_square")->m_ObjID;
  enters.Param1 = GAIParam(troop->m_ObjID);
  enters.Param2 = GAIParam(ZONE_SQUARE);
  EXPECT_EQ(Town()->OnEvent(enters), 1);
  EXPECT_EQ(troop->m_TownID, Town()->m_ObjID);
  EXPECT_EQ(troop->m_UnitPrice, -1);
  EXPECT_TRUE(Town()->m_TaskManager.GetTasks().empty());
  EXPECT_TRUE(Town()->DynamicQuests.GetTasks().empty());
  // A first parameter of another kind is no object.
  enters.Param1.SetFloat(static_cast<float>(troop->m_ObjID));
  // Cleared so that the last check can tell an ignored event from the id left by the first one.
  troop->m_TownID = -1;
  EXPECT_EQ(Town()->OnEvent(enters), 0);
  EXPECT_EQ(troop->m_TownID, -1);
}

TEST_F(TownTrade, ATroopCarryingWoodIsOfferedATradeThatOnlyItsPlayerTakes) {
  StartLevel();
  GTown* town = Town();
  // The village level lists ten gold as production, which would upset the exact gold counts below,
  // so the property is replaced before the first tick.
  town->SetPropertyById(PROP_TOWN_LEVEL_PRODUCTION, GAIParam(CStr()));
  town->m_Repository.AddItem(RepositoryItem(Model("Gold"), 3));
  GObj* trader = AddPlayer(2);
  GObj* other = AddPlayer(2);
  GTroop* troop = TroopOnSquare("Guards", *trader);
  troop->m_Repository.AddItem(RepositoryItem(Model("Wood"), 10));
  TakeSent();
  Tick(2);
  const GAITask* offer = FindTask(town->DynamicQuests, TT_HARVEST);
  ASSERT_NE(offer, nullptr);
  // A trade is in progress from the start, unlike a lair quest, which waits for someone to take
  // it.
  EXPECT_EQ(offer->TaskStatus, TS_PROCESSED);
  const Repository goods = offer->Param2.GetRepository();
  EXPECT_EQ(goods.GetAmountByModel(Model("Wood")), 10);
  EXPECT_EQ(goods.GetAmountByModel(Model("Gold")), 3);
  const std::vector<TownSent> sent = TakeSent();
  const std::vector<TownSent> info = Only(sent, SRV_CMD_TOWNQUEST_INFO);
  ASSERT_EQ(info.size(), 1u);
  // The record is checked by byte offset: the text id at 6, the task id at 26, the troop's model
  // at 35 and the goods as text from 64. A change to the packet's layout must be followed here.
  EXPECT_EQ(info[0].Int(6), GTown::kTextTradeOffer);
  EXPECT_EQ(info[0].Int(10), 2);
  EXPECT_EQ(info[0].Int(26), offer->TaskID);
  EXPECT_EQ(info[0].Int(31), 5);
  EXPECT_EQ(info[0].Int(35), Model("Guards"));
  EXPECT_EQ(info[0].Int(60), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[0].Bytes[64])), "Wood 10");
  EXPECT_EQ(Only(sent, SRV_CMD_LOG_MBX_DYN).size(), 1u);

  // Both players are of side 2, so the refusal depends on the player object that the troop's
  // m_ParentID names.
  EXPECT_FALSE(town->SubscribeQuest(offer->TaskID, other->m_ObjID));
  EXPECT_EQ(offer->TaskStatus, TS_PROCESSED);
  // The goods change hands inside this call, with no tick between: ten wood go to the town and its
  // three gold to the troop.
  EXPECT_TRUE(town->SubscribeQuest(offer->TaskID, trader->m_ObjID));
  EXPECT_EQ(town->m_Repository.GetAmountByModel(Model("Wood")), 10);
  EXPECT_EQ(town->m_Repository.GetAmountByModel(Model("Gold")), 0);
  EXPECT_EQ(troop->m_Repository.GetAmountByModel(Model("Gold")), 3);
  EXPECT_EQ(troop->m_Repository.GetAmountByModel(Model("Wood")), 0);
  EXPECT_FALSE(town->SubscribeQuest(12345, trader->m_ObjID));
  EXPECT_FALSE(town->SubscribeQuest(-1, trader->m_ObjID));
}

TEST_F(TownTrade, ALairQuestIsTakenOnceAndRewardsTheKiller) {
  StartLevel();
  GTown* town = Town();
  GObj* hero = AddPlayer(1);
  GObj* rival = AddPlayer(2);
  LairStandIn* lair = AddObject<LairStandIn>(3);
  TakeSent();
  // Offering the same lair twice must leave one task and send one message.
  town->OfferDynamicQuest(TT_GRAB, GAIParam(lair->m_ObjID), GAIParam());
  town->OfferDynamicQuest(TT_GRAB, GAIParam(lair->m_ObjID), GAIParam());
  ASSERT_EQ(town->DynamicQuests.GetTasks().size(), 1u);
  // A reference into the list, so the later checks see the status and executor change without
  // another search.
  const GAITask& quest = town->DynamicQuests.GetTasks().front();
  EXPECT_EQ(quest.TaskStatus, TS_AWAIT);
  std::vector<TownSent> sent = TakeSent();
  ASSERT_EQ(Only(sent, SRV_CMD_TOWNQUEST_INFO).size(), 1u);
  EXPECT_EQ(Only(sent, SRV_CMD_TOWNQUEST_INFO)[0].Int(6), GTown::kTextLairQuest);
  EXPECT_EQ(Only(sent, SRV_CMD_TOWNQUEST_INFO)[0].Int(35), lair->m_ObjID);
  EXPECT_EQ(Only(sent, SRV_CMD_TOWNQUEST_INFO)[0].Int(93), GTown::kLairQuestReward);
  ASSERT_EQ(Only(sent, SRV_CMD_LOG_MBX_DYN).size(), 1u);

  EXPECT_TRUE(town->SubscribeQuest(quest.TaskID, hero->m_ObjID));
  EXPECT_FALSE(town->SubscribeQuest(quest.TaskID, rival->m_ObjID));
  EXPECT_EQ(quest.ExecutorID, hero->m_ObjID);
  sent = TakeSent();
  EXPECT_EQ(Only(sent, SRV_CMD_TOWNQUEST_INFO).size(), 1u);
  // Byte 30 is 1 when a quest is shown and 0 when it is closed; taking the quest sends the closing
  // form.
  EXPECT_EQ(Only(sent, SRV_CMD_TOWNQUEST_INFO)[0].Bytes[30], 0);
  EXPECT_EQ(Only(sent, SRV_CMD_STARTQUEST).size(), 1u);
  EXPECT_EQ(Only(sent, SRV_CMD_SETMARK).size(), 1u);

  // The event is built by hand: the sender is the dead lair and the first parameter its killer.
  // The reward arrives as a "gold" modifier on the player and not as goods.
  GAIEvent death;
  death.EventID = GE_OBJECT_DIE;
  death.SenderID = lair->m_ObjID;
  death.Param1 = GAIParam(hero->m_ObjID);
  town->OnEvent(death);
  EXPECT_EQ(quest.TaskStatus, TS_ACCOMPLISHED);
  ASSERT_EQ(hero->m_Modifiers.size(), 1u);
  EXPECT_EQ(hero->m_Modifiers[0].PropertyName, CStr("gold"));
  EXPECT_EQ(hero->m_Modifiers[0].Value.GetInt(), GTown::kLairQuestReward);
  sent = TakeSent();
  EXPECT_EQ(Only(sent, SRV_CMD_COMPLETEQUEST).size(), 1u);
  EXPECT_EQ(Only(sent, SRV_CMD_DELETEMARK).size(), 1u);
}

TEST_F(TownTrade, AQuestWhoseLairIsGoneIsWithdrawnOnceAndDropped) {
  StartLevel();
  GTown* town = Town();
  LairStandIn* lair = AddObject<LairStandIn>(3);
  town->OfferDynamicQuest(TT_GRAB, GAIParam(lair->m_ObjID), GAIParam());
  // Copied, because the task is gone from the list by the time the id is compared.
  const int32_t taskId = town->DynamicQuests.GetTasks().front().TaskID;
  // No quests while the town's switch is off.
  town->m_DynamicQuestMode = 0;
  town->OfferDynamicQuest(TT_GRAB, GAIParam(AddObject<LairStandIn>(3)->m_ObjID), GAIParam());
  EXPECT_EQ(town->DynamicQuests.GetTasks().size(), 1u);
  TakeSent();
  // Hiding the lair is enough for the town to count it as gone. Three ticks give the town time to
  // drop the task, and still just one closing message may be sent.
  lair->m_Flags |= GOBJ_HIDDEN;
  Tick(3);
  EXPECT_TRUE(town->DynamicQuests.GetTasks().empty());
  const std::vector<TownSent> closed = Only(TakeSent(), SRV_CMD_TOWNQUEST_INFO);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].Int(26), taskId);
  EXPECT_EQ(closed[0].Bytes[30], 0);
  EXPECT_FALSE(town->SubscribeQuest(taskId, AddPlayer(1)->m_ObjID));
}

TEST_F(TownTrade, ScriptQuestsAreShownOnceAndClosedOnce) {
  StartLevel();
  GTown* town = Town();
  TakeSent();
  town->StartQuest(5);
  town->StartQuest(5);
  std::vector<TownSent> sent = Only(TakeSent(), SRV_CMD_TOWNQUEST_INFO);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Int(6), 5);
  // A script quest has no task, so its id is -1 and its number travels in the text field; the
  // bytes after the flag stay zero.
  EXPECT_EQ(sent[0].Int(26), -1);
  EXPECT_EQ(sent[0].Bytes[30], 1);
  for (std::size_t i = 31; i < sent[0].Bytes.size(); ++i) EXPECT_EQ(sent[0].Bytes[i], 0) << i;
  town->DeleteQuest(5);
  town->DeleteQuest(5);
  sent = Only(TakeSent(), SRV_CMD_TOWNQUEST_INFO);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Bytes[30], 0);
}

TEST_F(TownTrade, ABoughtTroopLeavesByTheDeployPoint) {
  StartLevel();
  GTown* town = Town();
  // Goods, a negative number and a number beyond the models are each refused with -1.
  EXPECT_EQ(town->CreateTroop(Model("Gold"), 2), -1);
  EXPECT_EQ(town->CreateTroop(-1, 2), -1);
  EXPECT_EQ(town->CreateTroop(100000, 2), -1);
  const int32_t id = town->CreateTroop(Model("Guards"), 2);
  GTroop* troop = RT_DYNCAST(Container()->GetEntityByObjID(static_cast<uint32_t>(id)), GTroop);
  ASSERT_NE(troop, nullptr);
  EXPECT_EQ(troop->m_Belong, 2);
  EXPECT_EQ(troop->m_ParentID, -1);
  EXPECT_EQ(troop->m_TownID, town->m_ObjID);
  EXPECT_EQ(troop->m_Name, CStr("Guards") + CStr::format_("%d", id));
  // Checked before any tick, so the troop still stands at the enter point with its walk to the
  // deploy point as its single command.
  EXPECT_NEAR((troop->m_Pos - town->GetEnterPos()).length(), 0.0f, 0.01f);
  ASSERT_EQ(troop->m_Commands.size(), 1u);
  EXPECT_EQ(troop->m_Commands[0].ID, GTown::kCommandWalk);
  EXPECT_NEAR((troop->m_Commands[0].Params[0].GetVector() - town->GetDeployPos()).length(), 0.0f, 0.01f);
}

}  // namespace
