// The player's commands to one troop and about a troop's units, sent through the local view's
// queue as the client sends them: each with a valid and an invalid argument, and a troop of
// another player that the commands do not reach.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "PlayerFixture.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GameEvents.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/sites/GTown.h"
#include "Server/support/QueuedCommand.h"
#include "Server/units/GUnit.h"
#include "support/EngineTest.h"

namespace {

// Own troops A and B, each in an army of its own; B's army is current and selected. Unit U
// belongs to A. X is a troop of player 2 (an enemy), F one of player 3 (a friend), R a rock.
class TroopCommandTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    AddModel("Army", "GArmy");
    player = CreatePlainPlayer();
    ASSERT_NE(player, nullptr);
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    a = Troop("A", 1);
    b = Troop("B", 1);
    x = Troop("X", 2);
    f = Troop("F", 3);
    player->AddChild(a);
    player->AddChild(b);
    player->GetArmies().back()->Select();
    unit = AddUnit(CVector(0.0f, 0.0f, 0.0f), 1);
    unit->m_ParentID = a->m_ObjID;
    rock = AddObject<UnitStandIn>(0);
    rock->m_Name = "R";
    XmlFixture relations(
        "<relationship MinPlayerID=\"0\" MaxPlayerID=\"5\" DefaultTolerance=\"enemy\">"
        "<set forwhom=\"3\" who=\"1\" tolerance=\"ally\"/></relationship>");
    GameServer::GetRelationship()->Load(relations.Document(), relations.Root());
    TakePackets();
  }

  TroopStandIn* Troop(const char* name, int32_t belong) {
    TroopStandIn* troop = AddObject<TroopStandIn>(belong);
    troop->m_Name = name;
    return troop;
  }

  // The player's client sends the command; the server routes it.
  void Command(uint8_t command, int32_t arg1, int32_t arg2, const CVector& point = CVector(),
               const CVector& facing = CVector(0.0f, 0.0f, -1.0f)) {
    CClientPacket packet;
    packet.hdr.ObjID = -1;
    packet.hdr.Command = command;
    packet.Param1 = arg1;
    packet.Param2 = arg2;
    const float values[6] = {point.x, point.y, point.z, facing.x, facing.y, facing.z};
    std::copy(values, values + 3, packet.Point);
    std::copy(values + 3, values + 6, packet.Vector);
    SmartNetManager::g_NetManager->ClientToServer().PushCopy(&packet.hdr);
    m_server->ProcessClientCommands();
  }

  GPlayer* player = nullptr;
  TroopStandIn* a = nullptr;
  TroopStandIn* b = nullptr;
  TroopStandIn* x = nullptr;
  TroopStandIn* f = nullptr;
  UnitStandIn* unit = nullptr;
  UnitStandIn* rock = nullptr;
};

TEST_F(TroopCommandTest, ATroopTakesTheChosenSpellAndLeavesATownForItsDeployPoint) {
  Command(CNT_CMD_TROOP_SELECTSPELL, a->m_ObjID, 12);
  Command(CNT_CMD_TROOP_SELECTSPELL, x->m_ObjID, 12);
  ASSERT_EQ(a->m_Modifiers.size(), 1u);
  EXPECT_EQ(a->m_Modifiers[0].PropertyName, CStr("curmagic"));
  EXPECT_EQ(a->m_Modifiers[0].Value.GetInt(), 12);
  EXPECT_TRUE(x->m_Modifiers.empty()) << "another player's troop is not reached";
  GTown* town = AddObject<GTown>(2);
  town->m_Pos = CVector(4.0f, 5.0f, 0.0f);
  Command(CNT_CMD_TROOP_OUTTOWN, a->m_ObjID, rock->m_ObjID);
  Command(CNT_CMD_TROOP_OUTTOWN, x->m_ObjID, town->m_ObjID);
  Command(CNT_CMD_TROOP_OUTTOWN, a->m_ObjID, town->m_ObjID);
  EXPECT_TRUE(x->m_Commands.empty());
  ASSERT_EQ(a->m_Commands.size(), 1u);
  EXPECT_EQ(a->m_Commands[0].ID, 1);
  ASSERT_EQ(a->m_Commands[0].Params.size(), 1u);
  const CVector deploy = a->m_Commands[0].Params[0].GetVector();
  EXPECT_EQ(deploy.x, town->GetDeployPos().x);
  EXPECT_EQ(deploy.y, town->GetDeployPos().y);
}

TEST_F(TroopCommandTest, AnOfferThatTheTownDoesNotTakeAsAQuestTellsItsSubscribers) {
  GTown* town = AddObject<GTown>(2);
  town->Subscribe(GE_QUEST_SUBSCRIBE, 99);
  m_events.Pending.clear();
  for (int32_t target : {rock->m_ObjID, town->m_ObjID}) {
    QueueClientCommand(CNT_CMD_TOWNQUEST_SUBSCRIBE, target, 5, -1);
    m_server->ProcessClientCommands();
  }
  ASSERT_EQ(m_events.Pending.size(), 1u) << "a rock is no town";
  EXPECT_EQ(m_events.Pending[0].EventID, GE_QUEST_SUBSCRIBE);
  EXPECT_EQ(m_events.Pending[0].Param1.GetInt(), 5);
  EXPECT_EQ(m_events.Pending[0].Param2.GetInt(), player->m_ObjID);
}

// Troop A has a living and a dead unit; the armed spell G of the player's book acts on every
// target of A's model (the first of the table).
class OverrollTest : public TroopCommandTest {
 protected:
  void SetUp() override {
    TroopCommandTest::SetUp();
    for (GUnit* unit : {&living, &dead}) {
      unit->AddRef();
      unit->AddRef();
      Container().Add(unit, -1);
      a->AttachUnit(unit);
    }
    dead.m_Flags |= GOBJ_DESTROYED;
    auto* record = new GMagicModelProperties();
    record->Action.push_back(std::make_unique<GActionProperties>());
    record->Action.back()->AllTargets = true;
    a->m_ModelNum = 0;
    spell = AddModel("G", "GSelectMagic", record);
    player->Spells = {spell};
  }

  std::string Marks() const {
    return std::to_string((living.m_Flags & GOBJ_POS_STATE_4) != 0) + std::to_string((dead.m_Flags & GOBJ_POS_STATE_4) != 0);
  }

  void Overroll(int32_t troop, int32_t model, int32_t source) {
    QueueClientCommand(CNT_CMD_OVERROLLUNIT, troop, model, source);
    m_server->ProcessClientCommands();
  }

  GUnit living;
  GUnit dead;
  int32_t spell = -1;
};

TEST_F(OverrollTest, TheLivingUnitsThatTheArmedSpellActsOnAreMarkedAndOthersCleared) {
  Overroll(a->m_ObjID, spell, 2);
  EXPECT_EQ(Marks(), "10");
  Overroll(a->m_ObjID, spell, 0);
  EXPECT_EQ(Marks(), "10") << "a spell not on the bar changes nothing";
  Overroll(a->m_ObjID, spell, 7);
  EXPECT_EQ(Marks(), "10") << "an unknown source changes nothing";
  Overroll(a->m_ObjID, -1, 0);
  EXPECT_EQ(Marks(), "00") << "no armed spell clears the marks";
  Overroll(rock->m_ObjID, spell, 2);
  EXPECT_EQ(Marks(), "00");
}

}  // namespace
