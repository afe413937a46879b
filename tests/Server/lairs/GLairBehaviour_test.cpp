// The lair's living behaviour: breeding up to its caps, death and revival, defend and grab
// tasks with their hand-out, the alarm to the notified player, the dead lair's spell, and
// what it sends to the clients.

#include <gtest/gtest.h>

#include "LairTestSupport.h"
#include "Server/sites/GLair.h"

namespace {

// Room for two home monsters and one guard, with five seconds between births. The cap for fighters
// is left to the attributes each test adds.
constexpr const char* kCaps = "Troop=\"wolves\" MaxPopulation=\"2\" MaxGuards=\"1\" ReproductTimeOut=\"5\"";
// Packed record fields, read by value.
int32_t Int(int32_t value) { return value; }

// Three circles around the lair: spell to 10, defend to 15, attack to 25. The tests place their
// intruders by these, for example at 12 for the defend zone and at 20 for the attack zone.
constexpr const char* kZones =
    "<zone action=\"defend\" offset=\"0 0 0\" radius=\"15\"/><zone action=\"attack\" offset=\"0 0 0\" radius=\"25\"/>"
    "<zone action=\"spell\" offset=\"0 0 0\" radius=\"10\"/>";

class LairBehaviourTest : public LairTest {
 protected:
  // A text passed in replaces the default as a whole, which is why the tests that add attributes
  // repeat MaxFighters.
  GLair* MakeLair(const std::string& more = "MaxFighters=\"1\"", int32_t population = 1) {
    LoadLairModels(std::string(kCaps) + " " + more, kZones);
    return PlaceLair(CVector(0.0f, 0.0f, 0.0f), population);
  }

  // Ticks until the lair holds one troop more; the ticks it took, -1 when none came in 200 s.
  int32_t TicksToNextMonster(GLair& lair) {
    const int32_t before = lair.GetTroopCount();
    // A tick is a quarter second, so 800 of them make the 200 s.
    for (int32_t tick = 1; tick <= 800; ++tick) {
      Tick(lair);
      if (lair.GetTroopCount() > before) return tick;
    }
    return -1;
  }

  GAIParam ZoneKind(int32_t kind) { return GAIParam(kind); }

  void Enter(GLair& lair, GObj& intruder, int32_t kind) {
    // The event names the first zone as its sender whatever the kind, and the kind itself travels
    // in the second parameter. Nothing here looks at where the intruder stands, so a test can
    // report an entry without moving anything.
    lair.OnEvent(Event(GE_OBJECT_ENTERS_LOCATION, lair.GetZones().front()->m_ObjID, GAIParam(intruder.m_ObjID), ZoneKind(kind)));
  }

  // A status of -1 counts the tasks of the type in every state.
  int32_t CountTasks(GLair& lair, int32_t type, int32_t status = -1) {
    int32_t n = 0;
    for (const GAITask& task : lair.GetTasks().GetTasks()) {
      n += task.TaskType == type && (status == -1 || task.TaskStatus == status) ? 1 : 0;
    }
    return n;
  }

  // Kills the troop as the unit handlers report it: the troop tells its parent, the killer
  // in Param1.
  void Kill(GLair& lair, GTroop& troop, GObj* killer) {
    // The troop is marked as deleted before the lair hears of it. Without a killer the status is
    // -1 and the event's parameter stays empty. The lair changes its state only in the ticks that
    // follow.
    troop.SetDeletedStatus(killer ? killer->m_ObjID : -1);
    GAIEvent death = Event(GE_OBJECT_DIE, troop.m_ObjID, killer ? GAIParam(killer->m_ObjID) : GAIParam());
    lair.OnEvent(death);
  }
};

TEST_F(LairBehaviourTest, BreedingGivesAHomeMonsterThenAGuardThenAFighterAndStopsAtTheCaps) {
  GLair* lair = MakeLair();
  ASSERT_NE(lair, nullptr);
  ASSERT_EQ(lair->GetTroopCount(), 1);
  // The first after 30 s (and the tick that breeds), the next ones every ReproductTimeOut.
  EXPECT_EQ(TicksToNextMonster(*lair), 121);
  EXPECT_EQ(lair->CurPopulation, 2);
  GTroop* home = dynamic_cast<GTroop*>(lair->GetChild(0));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->m_Name, CStr("Den_Monster"));
  EXPECT_EQ(Commands(*home), std::vector<int32_t>{GLair::kHideCommand});

  // Five seconds are 20 ticks, and again one more breeds.
  EXPECT_EQ(TicksToNextMonster(*lair), 21);
  EXPECT_EQ(lair->CurGuards, 1);
  // Children 0 and 1 are the home monsters, so the guard is the third child.
  auto* guard = dynamic_cast<GTroop*>(lair->GetChild(2));
  ASSERT_NE(guard, nullptr);
  ASSERT_EQ(Commands(*guard), std::vector<int32_t>{GLair::kWalkCommand});
  EXPECT_FLOAT_EQ(guard->m_Commands.front().Params.at(0).GetVector().y, lair->GetDeployPos().y);

  EXPECT_EQ(TicksToNextMonster(*lair), 21);
  EXPECT_EQ(lair->CurFighters, 1);
  EXPECT_EQ(TicksToNextMonster(*lair), -1);
  EXPECT_EQ(lair->GetTroopCount(), 4);
  // The countdown stands still while every cap is full.
  EXPECT_FLOAT_EQ(lair->ReproductRemain, 5.0f);
  EXPECT_EQ(lair->m_State, LS_REPRODUCE_WAIT);
}

TEST_F(LairBehaviourTest, KillingTheHomeMonstersAndGuardsKillsTheLairWhichDropsItsTreasureAndNamesItsDestroyer) {
  GLair* lair = MakeLair("MaxFighters=\"1\" DeadModelFile=\"soldier_laden\"", 2);
  ASSERT_NE(lair, nullptr);
  // Two home monsters were placed, and the guard set here makes the third troop.
  lair->SetProperty("CurGuards", GAIParam(1));
  lair->CreateZones();
  ASSERT_EQ(lair->CurGuards, 1);
  lair->m_Repository.AddItem(RepositoryItem(m_container.m_Models.GetModelNum("bones"), 40));
  // 77 is only a recipient's id; no object needs to stand behind it, since the test reads the
  // recorded events.
  lair->Subscribe(GE_OBJECT_DIE, 77);
  GTroop* hunters = AddPack(CVector(30.0f, 0.0f, 0.0f), 1);
  GObj* killer = hunters->GetChild(0);
  std::vector<GTroop*> troops = lair->GetTroops();
  ASSERT_EQ(troops.size(), 3u);
  Kill(*lair, *troops[0], killer);
  Kill(*lair, *troops[1], nullptr);
  Tick(*lair);
  // With two of the three troops gone the lair still lives.
  EXPECT_EQ(lair->m_State, LS_REPRODUCE_WAIT);
  TakeRecords();
  Kill(*lair, *troops[2], killer);
  // The killer was a single unit, but the lair remembers the troop it belongs to, and does so at
  // once, before the next tick.
  EXPECT_EQ(lair->m_Destroyer, hunters->m_ObjID);
  Tick(*lair);
  EXPECT_EQ(lair->m_State, LS_DYING);
  // Dying takes one tick and death comes with the next. Clearing the events in between leaves only
  // what the second of these ticks sends.
  m_events.Events.clear();
  Tick(*lair);
  EXPECT_EQ(lair->m_State, LS_DEAD);
  EXPECT_NE(lair->m_Flags & GOBJ_DESTROYED, 0u);
  EXPECT_TRUE(lair->CountsAsDead());
  EXPECT_EQ(lair->m_EngineModelID, engine_services::ModelNumberByName("soldier_laden"));
  std::vector<GAIEvent> notices;
  for (const GAIEvent& event : m_events.Events) {
    if (event.EventID == GE_OBJECT_DIE && event.RecipientID == 77) notices.push_back(event);
  }
  ASSERT_EQ(notices.size(), 1u);
  const GAIEvent& notice = notices.front();
  EXPECT_EQ(notice.RecipientID, 77);
  EXPECT_EQ(notice.SenderID, lair->m_ObjID);
  EXPECT_EQ(notice.Param1.GetKind(), GAIPARAM_ID);
  EXPECT_EQ(notice.Param1.GetInt(), hunters->m_ObjID);
  // The treasure lies around the deploy point as a chest.
  EXPECT_EQ(CountObjectsOf("GChest"), 1);
  for (const GObj* object : m_container.GetObjects()) {
    if (CStr(object->GetClassName()) != CStr("GChest")) continue;
    EXPECT_LT((object->m_Pos - lair->GetDeployPos()).length(), 6.5f);
  }
  EXPECT_TRUE(lair->m_Repository.IsEmpty());
  bool destroySent = false;
  for (const LairRecord& packet : TakeRecords()) {
    destroySent = destroySent || (packet.Header().Command == SRV_CMD_DESTROYUNIT && packet.Header().ObjID == lair->m_ObjID);
  }
  EXPECT_TRUE(destroySent);
  // The lair is sent away and then marked to be created again, now with its dead model.
  EXPECT_NE(lair->m_Flags & GOBJ_CREATE_PENDING, 0u);
  // Dead lairs breed no more.
  Tick(*lair, 200);
  EXPECT_EQ(lair->GetTroopCount(), 0);
}

TEST_F(LairBehaviourTest, AFighterComingHomeRevivesADeadLair) {
  GLair* lair = MakeLair("MaxFighters=\"1\" DeadModelFile=\"soldier_laden\"", 1);
  ASSERT_NE(lair, nullptr);
  const int32_t living = lair->m_EngineModelID;
  GTroop* fighter = AddPack(CVector(), 1);
  // Full home and no room for guards: the new troop is a fighter.
  lair->SetProperty("MaxPopulation", GAIParam(1));
  lair->SetProperty("MaxGuards", GAIParam(0));
  lair->AddChild(fighter);
  ASSERT_EQ(lair->CurFighters, 1);
  Kill(*lair, *dynamic_cast<GTroop*>(lair->GetChild(0)), nullptr);
  // One tick to start dying and one to be dead.
  Tick(*lair, 2);
  ASSERT_EQ(lair->m_State, LS_DEAD);
  fighter->m_Repository.AddItem(RepositoryItem(m_container.m_Models.GetModelNum("bones"), 5));

  // The sender is the troop that arrives, and the parameter names the lair it enters. The fighter
  // moves over to the home population, its goods go into the lair's store, and the living model
  // comes back.
  lair->OnEvent(Event(GE_OBJECT_ENTERS_OBJECT, fighter->m_ObjID, GAIParam(lair->m_ObjID)));
  EXPECT_EQ(lair->m_State, LS_REPRODUCE_WAIT);
  EXPECT_EQ(lair->CurPopulation, 1);
  EXPECT_EQ(lair->CurFighters, 0);
  EXPECT_EQ(lair->m_EngineModelID, living);
  EXPECT_EQ(lair->m_Repository.GetAmountByModel(m_container.m_Models.GetModelNum("bones")), 5);
  EXPECT_TRUE(fighter->m_Repository.IsEmpty());
  // Still destroyed for its spell zone.
  EXPECT_TRUE(lair->CountsAsDead());
}

TEST_F(LairBehaviourTest, AStrangerAnnouncingItselfHandsOverItsGoodsAndGetsNoOrder) {
  GLair* lair = MakeLair();
  ASSERT_NE(lair, nullptr);
  GTroop* stranger = AddPack(CVector(), 1);
  stranger->m_Repository.AddItem(RepositoryItem(m_container.m_Models.GetModelNum("bones"), 9));
  lair->OnEvent(Event(GE_OBJECT_ENTERS_OBJECT, stranger->m_ObjID, GAIParam(lair->m_ObjID)));
  EXPECT_EQ(lair->m_Repository.GetAmountByModel(m_container.m_Models.GetModelNum("bones")), 9);
  EXPECT_TRUE(Commands(*stranger).empty());
  // Another kind of parameter is not an object id: ignored.
  stranger->m_Repository.AddItem(RepositoryItem(m_container.m_Models.GetModelNum("bones"), 1));
  // The text "1" is not taken as the number 1, so the stranger keeps its one bone.
  GAIParam text(CStr("1"));
  lair->OnEvent(Event(GE_OBJECT_ENTERS_OBJECT, stranger->m_ObjID, text));
  EXPECT_EQ(stranger->m_Repository.GetAmountByModel(m_container.m_Models.GetModelNum("bones")), 1);
}

TEST_F(LairBehaviourTest, AnEnemyInTheDefendZoneGivesOneTaskPerTroopAndIdleMonstersTakeThem) {
  GLair* lair = MakeLair("MaxFighters=\"1\"", 2);
  ASSERT_NE(lair, nullptr);
  // The home population is already at its cap of 2, so this pack fills another place and brings
  // the lair to three troops.
  lair->AddChild(AddPack(CVector(), GObj::kNoPlayer));
  ASSERT_EQ(lair->GetTroopCount(), 3);
  GTroop* enemy = AddPack(CVector(12.0f, 0.0f, 0.0f), 1);
  // It stands where the enemy stands but belongs to nobody, just like the lair's own monsters, so
  // its entry gives no task.
  GTroop* own = AddPack(CVector(12.0f, 0.0f, 0.0f), GObj::kNoPlayer);
  Enter(*lair, *own, ZONE_DEFEND);
  EXPECT_EQ(lair->GetTasks().GetTasks().size(), 0u);
  Enter(*lair, *enemy, ZONE_DEFEND);
  EXPECT_EQ(CountTasks(*lair, TT_DEFEND, TS_AWAIT), 3);
  // Entering again, staying noticed, being reported by every monster: still one task per troop.
  Enter(*lair, *enemy, ZONE_DEFEND);
  for (GTroop* troop : lair->GetTroops()) {
    lair->OnEvent(Event(GE_NOTICE_ENEMY, troop->m_ObjID, GAIParam(enemy->m_ObjID)));
  }
  EXPECT_EQ(lair->GetTasks().GetTasks().size(), 3u);

  // Set close to its end, so that the value of 5 below shows the countdown being put back to
  // ReproductTimeOut while there is something to defend against.
  lair->ReproductRemain = 1.0f;
  Tick(*lair);
  // The first hand-out comes at once: every idle monster takes a task.
  EXPECT_EQ(CountTasks(*lair, TT_DEFEND, TS_PROCESSED), 3);
  for (GTroop* troop : lair->GetTroops()) {
    ASSERT_FALSE(troop->m_Commands.empty());
    EXPECT_EQ(troop->m_Commands.back().ID, GLair::kTaskCommand);
    EXPECT_EQ(troop->m_Commands.back().Params.at(0).GetInt(), enemy->m_ObjID);
    EXPECT_NE(troop->TaskID, -1);
  }
  EXPECT_FLOAT_EQ(lair->ReproductRemain, 5.0f);
  // A fourth intruder task waits for a monster and keeps breeding back.
  GTroop* second = AddPack(CVector(12.0f, 5.0f, 0.0f), 1);
  Enter(*lair, *second, ZONE_DEFEND);
  // The new intruder also gives one task per troop, but all three monsters are busy with the first
  // one.
  EXPECT_EQ(CountTasks(*lair, TT_DEFEND, TS_AWAIT), 3);
  // The next hand-out: 2 s of count-down and the tick that finds it run out.
  Tick(*lair, 9);
  EXPECT_FLOAT_EQ(lair->ReproductRemain, 5.0f);
  EXPECT_EQ(CountTasks(*lair, TT_DEFEND, TS_AWAIT), 3);
  // A home monster coming back ends its task and hides.
  GTroop* back = lair->GetTroops().front();
  lair->OnEvent(Event(GE_OBJECT_ENTERS_OBJECT, back->m_ObjID, GAIParam(lair->m_ObjID)));
  EXPECT_EQ(back->TaskID, -1);
  EXPECT_EQ(back->m_Commands.back().ID, GLair::kHideCommand);
  EXPECT_EQ(CountTasks(*lair, TT_DEFEND, TS_ACCOMPLISHED), 1);
}

TEST_F(LairBehaviourTest, TasksAgainstAVanishedIntruderEndAndWaitingOnesExpire) {
  GLair* lair = MakeLair("MaxFighters=\"1\"", 1);
  ASSERT_NE(lair, nullptr);
  GTroop* enemy = AddPack(CVector(12.0f, 0.0f, 0.0f), 1);
  // Any task number other than -1 makes the only troop count as busy, so the defend task finds no
  // taker.
  lair->GetTroops().front()->TaskID = 99;
  Enter(*lair, *enemy, ZONE_DEFEND);
  Enter(*lair, *enemy, ZONE_ATTACK);
  ASSERT_EQ(lair->GetTasks().GetTasks().size(), 2u);
  // Nobody idle and no fighter: both wait for 60 s, then leave.
  Tick(*lair, 240);
  EXPECT_EQ(lair->GetTasks().GetTasks().size(), 2u);
  Tick(*lair, 2);
  EXPECT_EQ(lair->GetTasks().GetTasks().size(), 0u);

  Enter(*lair, *enemy, ZONE_DEFEND);
  // Both steps are needed for the intruder's id to lead nowhere: the mark for removal and the
  // clearing of the container.
  enemy->Remove();
  m_container.RemoveDeleted();
  Tick(*lair, 8);
  EXPECT_EQ(lair->GetTasks().GetTasks().size(), 0u);
}

TEST_F(LairBehaviourTest, AGrabTaskGoesOnlyToTheFirstIdleFighterWhenItCanInterceptNearTheLair) {
  GLair* lair = MakeLair("MaxFighters=\"2\"", 0);
  ASSERT_NE(lair, nullptr);
  // With both other caps at zero the two packs can only become fighters. The dead state keeps
  // breeding out of the test, while tasks are still handed out.
  lair->SetProperty("MaxPopulation", GAIParam(0));
  lair->SetProperty("MaxGuards", GAIParam(0));
  lair->m_State = LS_DEAD;
  GTroop* first = AddPack(CVector(), GObj::kNoPlayer);
  GTroop* second = AddPack(CVector(), GObj::kNoPlayer);
  lair->AddChild(first);
  lair->AddChild(second);
  ASSERT_EQ(lair->CurFighters, 2);
  // Far beyond every zone: the first fighter cannot intercept it there, and the second is not asked.
  GTroop* far = AddPack(CVector(60.0f, 0.0f, 0.0f), 1);
  Enter(*lair, *far, ZONE_ATTACK);
  Tick(*lair);
  EXPECT_EQ(CountTasks(*lair, TT_GRAB, TS_AWAIT), 1);
  EXPECT_TRUE(Commands(*first).empty());
  EXPECT_TRUE(Commands(*second).empty());

  GTroop* near = AddPack(CVector(20.0f, 0.0f, 0.0f), 1);
  Enter(*lair, *near, ZONE_ATTACK);
  // The first hand-out came at once, so the next is due after 2 s and one tick. The intruder at 20
  // is close enough, and the fighter that could not reach the far one takes this task.
  Tick(*lair, 9);
  EXPECT_EQ(CountTasks(*lair, TT_GRAB, TS_PROCESSED), 1);
  ASSERT_EQ(Commands(*first), std::vector<int32_t>{GLair::kTaskCommand});
  EXPECT_EQ(first->m_Commands.front().Params.at(0).GetInt(), near->m_ObjID);
  EXPECT_TRUE(Commands(*second).empty());
}

TEST_F(LairBehaviourTest, TheNotifiedPlayerHearsTheAlarmOnceAndItsEnd) {
  GLair* lair = MakeLair("MaxFighters=\"1\"", 1);
  ASSERT_NE(lair, nullptr);
  auto* player = new LairPlayerStandIn();
  player->AddRef();
  // Must match PlayerBelongToNotify below, which is how the lair finds whom to tell.
  player->m_Belong = 2;
  m_container.Add(player, -1);
  lair->SetProperty("PlayerBelongToNotify", GAIParam(2));
  GTroop* enemy = AddPack(CVector(12.0f, 0.0f, 0.0f), 1);
  // Keeps the only troop busy, so the task stays waiting and the alarm goes on until it expires.
  lair->GetTroops().front()->TaskID = 5;
  Enter(*lair, *enemy, ZONE_DEFEND);
  TakeRecords();
  // Three ticks rather than one, to show that the alarm is not repeated while it lasts.
  Tick(*lair, 3);
  ASSERT_EQ(m_events.Count(GE_UNDER_ATTACK), 1);
  EXPECT_EQ(m_events.Events.front().RecipientID, player->m_ObjID);
  EXPECT_EQ(m_events.Events.front().SenderID, lair->m_ObjID);
  std::vector<LairRecord> sent = TakeRecords();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header().Command, SRV_CMD_LAIR_ALARM_ON);
  EXPECT_EQ(Int(sent[0].Header().ObjID), lair->m_ObjID);
  // The task times out: the alarm ends.
  Tick(*lair, 250);
  sent = TakeRecords();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header().Command, SRV_CMD_LAIR_ALARM_OFF);
  EXPECT_EQ(Int(sent[0].Header().ObjID), lair->m_ObjID);
  EXPECT_EQ(m_events.Count(GE_UNDER_ATTACK), 1);
}

TEST_F(LairBehaviourTest, ADeadLairCastsItsFirstSpellAtWhatStaysInItsSpellZone) {
  GLair* lair = MakeLair("MaxFighters=\"1\" MagicList=\"bones wolves\"", 1);
  ASSERT_NE(lair, nullptr);
  GTroop* visitor = AddPack(CVector(3.0f, 0.0f, 0.0f), 1);
  const GAIEvent stay = Event(GE_OBJECT_IN_LOCATION, -1, GAIParam(visitor->m_ObjID), ZoneKind(ZONE_SPELL));
  // The lair still lives, so nothing is cast.
  lair->OnEvent(stay);
  EXPECT_TRUE(m_players.Launched.empty());
  lair->m_Flags |= GOBJ_DESTROYED;
  // Now it counts as destroyed, but the visitor is reported in the wrong kind of zone.
  lair->OnEvent(Event(GE_OBJECT_IN_LOCATION, -1, GAIParam(visitor->m_ObjID), ZoneKind(ZONE_DEFEND)));
  EXPECT_TRUE(m_players.Launched.empty());
  lair->OnEvent(stay);
  ASSERT_EQ(m_players.Launched.size(), 1u);
  EXPECT_EQ(m_players.Launched[0].Target, visitor->m_ObjID);
  EXPECT_FLOAT_EQ(m_players.Launched[0].From.z, lair->m_Pos.z + 10.0f);
  GObj* spell = m_container.GetEntityByObjID(static_cast<uint32_t>(m_players.Launched[0].Spell));
  ASSERT_NE(spell, nullptr);
  // "bones" comes first in MagicList, so the spell is made from that model; it belongs to the lair
  // as its child and starts 10 units above it.
  EXPECT_EQ(spell->m_ModelNum, m_container.m_Models.GetModelNum("bones"));
  EXPECT_EQ(spell->m_ParentID, lair->m_ObjID);
  EXPECT_EQ(spell->m_Name, CStr("Magic"));
}

TEST_F(LairBehaviourTest, TheClientsGetTheLairAsAnOwnerlessLairAndItsFiguresOnlyWhenTheyChange) {
  GLair* lair = MakeLair("MaxFighters=\"1\"", 1);
  ASSERT_NE(lair, nullptr);
  lair->m_Belong = 2;
  TakeRecords();
  lair->SendState();
  std::vector<LairRecord> sent = TakeRecords();
  ASSERT_EQ(sent.size(), 1u);
  const auto created = sent[0].As<CServerPacket>();
  EXPECT_EQ(created.hdr.Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(Int(created.NetClass), CLASS_GLAIR);
  // The lair belongs to 2 on the server, yet the clients are told that it belongs to nobody.
  EXPECT_EQ(Int(created.Belong), GObj::kNoPlayer);

  // The first call only creates the lair on the clients, and the figures follow with the second.
  lair->SendState();
  sent = TakeRecords();
  ASSERT_EQ(sent.size(), 1u);
  const auto info = sent[0].As<CLairInfoPacket>();
  EXPECT_EQ(info.hdr.Command, SRV_CMD_LAIRINFO);
  EXPECT_EQ(Int(info.CurPopulation), 1);
  EXPECT_EQ(Int(info.MaxPopulation), 2);
  EXPECT_EQ(Int(info.Time), 30);
  EXPECT_EQ(Int(info.TroopModelNum), m_container.m_Models.GetModelNum("wolves"));
  EXPECT_EQ(Int(info.ModelNum), lair->m_ModelNum);

  lair->SendState();
  EXPECT_TRUE(TakeRecords().empty());
  // A change of the notified player alone sends nothing. The new value goes along with the next
  // figures, which are due once the remaining time changes.
  lair->PlayerBelongToNotify = 4;
  lair->SendState();
  EXPECT_TRUE(TakeRecords().empty());
  // The time is sent in whole seconds, cut and not rounded: 12.9 arrives as 12.
  lair->ReproductRemain = 12.9f;
  lair->SendState();
  sent = TakeRecords();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Int(sent[0].As<CLairInfoPacket>().Time), 12);
  EXPECT_EQ(Int(sent[0].As<CLairInfoPacket>().PlayerBelongToNotify), 4);
}

}  // namespace
