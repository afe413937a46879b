/*
 * Drives troops through Update and OnEvent and checks what comes out of them: gold for the player,
 * events for others, log lines, queued commands and their own removal. Events sent are recorded in
 * m_events and packets are collected until TakePackets empties them. Both also fill up while a
 * scene is being built, so tests clear them just before the step they measure. Death needs two
 * things in order: units flagged as destroyed, then an update in which time passes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ArmyTestSupport.h"
#include "Server/gameserver/GameEvents.h"

namespace {

// The resource type that marks an item as gold. The model number 50 used with it below plays no
// part in finding the item.
constexpr int32_t kGold = 0;

class TroopEventsTest : public ArmyTest {
 protected:
  GAIEvent Event(int32_t id, int32_t sender, const GAIParam& param1) {
    GAIEvent event;
    event.EventID = id;
    event.SenderID = sender;
    event.Param1 = param1;
    return event;
  }

  // The "second text" of every log line sent to the local view.
  std::vector<std::string> TakeLogLines() {
    std::vector<std::string> lines;
    for (const SentPacket& packet : TakePackets()) {
      // The size check leaves at least 100 bytes from offset 106, where the text is read up to its
      // zero byte. Packets of other kinds are lost to the caller, as taking them empties the
      // queue.
      if (packet.Command != SRV_CMD_LOG_STAT || packet.Bytes.size() < 206) continue;
      lines.emplace_back(reinterpret_cast<const char*>(packet.Bytes.data() + 106));
    }
    return lines;
  }

  // Only flags the units and leaves the list as it is, so a test can still reach them through
  // GetUnits until the troop's next update.
  static void KillAll(GTroop& troop) {
    for (const GTroop::UnitEntry& entry : troop.GetUnits()) entry.Unit->m_Flags |= GOBJ_DESTROYED;
  }
};

TEST_F(TroopEventsTest, FoundGoldReachesThePlayerAtTheNextTick) {
  GTroop* troop = AddTroop("swords", CVector(0.0f, 0.0f, 0.0f));
  GArmy* army = AddArmy({troop});
  ArmyPlayer* player = GiveToPlayer(*army);
  troop->m_Repository.AddItem(RepositoryItem(50, kGold, 120));
  // An item of another type shows that only the gold leaves: one item remains after the update.
  troop->m_Repository.AddItem(RepositoryItem(51, 3, 2));

  troop->Update(0.1f, 2);
  EXPECT_EQ(troop->m_Repository.FindByResourceType(kGold), -1);
  EXPECT_EQ(troop->m_Repository.GetSize(), 1);
  // The update hands the gold over as a pending change, and the player's total shows it after this
  // call.
  player->ApplyModifiers();
  EXPECT_FLOAT_EQ(player->Gold, 120.0f);

  // A troop without a player keeps its gold.
  GTroop* stray = AddTroop("swords", CVector(20.0f, 0.0f, 0.0f));
  stray->m_Repository.AddItem(RepositoryItem(50, kGold, 7));
  stray->Update(0.1f, 2);
  EXPECT_EQ(stray->m_Repository.GetAmountByResourceType(kGold), 7);
}

TEST_F(TroopEventsTest, TroopDiesAtTheFirstTickWithTimeAfterItsLastUnit) {
  GTroop* troop = AddTroop("swords", CVector(0.0f, 0.0f, 0.0f));
  GTroop* killers = AddTroop("swords", CVector(20.0f, 0.0f, 0.0f), 2);
  GArmy* army = AddArmy({troop});
  GiveToPlayer(*army);
  troop->Update(0.1f, 2);
  EXPECT_FLOAT_EQ(troop->m_TotalHp, 400.0f);
  KillAll(*troop);
  // The attacker is noted as a unit, yet the event expected below names that unit's troop, so the
  // troop has to look up the parent.
  troop->GetUnits().back().Unit->LastAttackerID = killers->GetUnits().front().Unit->m_ObjID;
  TakePackets();
  m_events.Events.clear();

  // A tick of zero length must not remove the troop, even with all its units dead.
  troop->Update(0.0f, 2);
  EXPECT_FALSE(troop->m_Flags & GOBJ_DELETED);
  troop->Update(0.1f, 2);
  EXPECT_TRUE(troop->m_Flags & GOBJ_DELETED);
  ASSERT_EQ(m_events.Count(GE_OBJECT_DIE), 1);
  EXPECT_EQ(m_events.Events[0].RecipientID, army->m_ObjID);
  EXPECT_EQ(m_events.Events[0].Param1, GAIParam(killers->m_ObjID));
  EXPECT_EQ(TakeLogLines(), std::vector<std::string>{"loseT"});

  // The loss is told once; the army drops the troop and goes with it.
  troop->Update(0.1f, 2);
  EXPECT_TRUE(TakeLogLines().empty());
  // The army loses its only troop here and is deleted in the same update.
  army->Update(0.1f, 2);
  EXPECT_TRUE(army->m_Flags & GOBJ_DELETED);
}

TEST_F(TroopEventsTest, TroopWithoutUnitsDiesAtTheNextTick) {
  GTroop* banner = AddTroop("banner", CVector(0.0f, 0.0f, 0.0f));
  // The rule is the same for a troop that never had units: zero time leaves it alone and the next
  // real tick removes it.
  banner->Update(0.0f, 2);
  EXPECT_FALSE(banner->m_Flags & GOBJ_DELETED);
  banner->Update(0.1f, 2);
  EXPECT_TRUE(banner->m_Flags & GOBJ_DELETED);
}

TEST_F(TroopEventsTest, UnitEventsKeepTheTroopsLists) {
  GTroop* troop = AddTroop("swords", CVector(0.0f, 0.0f, 0.0f));
  const int32_t unit = troop->GetUnits()[1].Unit->m_ObjID;
  EXPECT_EQ(troop->OnEvent(Event(GE_FREE, unit, GAIParam())), 1);
  // The same unit reports itself free twice and must still be listed once.
  troop->OnEvent(Event(GE_FREE, unit, GAIParam()));
  EXPECT_EQ(troop->FreeUnitIDs, std::vector<int32_t>{unit});

  // A sensed death is passed on only by a troop of one unit.
  m_events.Events.clear();
  troop->OnEvent(Event(GE_OBJECT_DIE_SENSE, unit, GAIParam()));
  EXPECT_TRUE(m_events.Events.empty());
  troop->RemoveLastUnits(3);
  troop->OnEvent(Event(GE_OBJECT_DIE_SENSE, unit, GAIParam()));
  EXPECT_EQ(m_events.Count(GE_OBJECT_DIE_SENSE), 1);

  // A killer's troop becomes the troop's last attacker.
  GTroop* killers = AddTroop("swords", CVector(20.0f, 0.0f, 0.0f), 2);
  troop->OnEvent(Event(GE_OBJECT_DIE, unit, GAIParam(killers->GetUnits()[2].Unit->m_ObjID)));
  EXPECT_EQ(troop->m_LastAttackerTroop, killers->m_ObjID);
  // No object has this id, so the attacker found before must stay.
  troop->OnEvent(Event(GE_OBJECT_DIE, unit, GAIParam(9999)));
  EXPECT_EQ(troop->m_LastAttackerTroop, killers->m_ObjID);
}

TEST_F(TroopEventsTest, AttackedTroopTurnsAgainstAnEnemyTroopOnly) {
  GTroop* troop = AddTroop("swords", CVector(0.0f, 0.0f, 0.0f));
  GTroop* friends = AddTroop("swords", CVector(20.0f, 0.0f, 0.0f));
  GTroop* enemy = AddTroop("swords", CVector(-20.0f, 0.0f, 0.0f), 2);
  const int32_t unit = troop->GetUnits()[0].Unit->m_ObjID;

  m_events.Events.clear();
  // An attack by a troop of the same side is still passed on, but it brings no enemy notice and no
  // command. The queue has to be empty here for the count of one further down to mean anything.
  troop->OnEvent(Event(GE_UNDER_ATTACK, unit, GAIParam(friends->m_ObjID)));
  EXPECT_EQ(m_events.Count(GE_UNDER_ATTACK), 1);
  EXPECT_EQ(m_events.Count(GE_NOTICE_ENEMY), 0);
  EXPECT_TRUE(troop->m_Commands.empty());

  m_events.Events.clear();
  troop->OnEvent(Event(GE_UNDER_ATTACK, unit, GAIParam(enemy->m_ObjID)));
  EXPECT_EQ(m_events.Count(GE_UNDER_ATTACK), 1);
  EXPECT_EQ(m_events.Events[0].Param1, GAIParam(enemy->m_ObjID));
  EXPECT_GE(m_events.Count(GE_NOTICE_ENEMY), 1);
  // The answer to an enemy is a queued command with the attacker's id as its first parameter.
  ASSERT_EQ(troop->m_Commands.size(), 1u);
  EXPECT_EQ(troop->m_Commands[0].ID, GArmy::kRetaliate);
  EXPECT_EQ(troop->m_Commands[0].Params[0], GAIParam(enemy->m_ObjID));

  // A troop fighting already only passes the attack on.
  GTroop* fighting = AddTroop("swords", CVector(0.0f, 20.0f, 0.0f));
  PutInState(*fighting, "Attack", GAIParam(friends->m_ObjID));
  m_events.Events.clear();
  fighting->OnEvent(Event(GE_UNDER_ATTACK, unit, GAIParam(enemy->m_ObjID)));
  EXPECT_EQ(m_events.Count(GE_UNDER_ATTACK), 1);
  EXPECT_EQ(m_events.Count(GE_NOTICE_ENEMY), 0);
  EXPECT_TRUE(fighting->m_Commands.empty());

  // An attacker that is no object id is ignored.
  m_events.Events.clear();
  // The parameter is text, and even text that reads as a number is not taken for an id, so nothing
  // is passed on.
  troop->OnEvent(Event(GE_UNDER_ATTACK, unit, GAIParam(CStr("3"))));
  EXPECT_TRUE(m_events.Events.empty());
}

}  // namespace
