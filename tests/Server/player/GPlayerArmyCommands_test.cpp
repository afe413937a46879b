// The player's orders to its armies as its client sends them: selection into armies, moves,
// attacks, holds, stops and merges of the current army.

#include <bit>
#include <cstring>

#include "PlayerFixture.h"
#include "Server/units/GUnit.h"
#include "Server/units/GUnitModelProperties.h"

namespace {

class ArmyCommandTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    player = CreatePlainPlayer();
    ASSERT_NE(player, nullptr);
    player->m_ArmyModelNum = AddModel("Army", "GArmy");
    m_melee.m_TypeMask = 0x20000;
    TakePackets();
  }

  // A troop of the owner with units of their own ids.
  TroopStandIn* AddTroop(int32_t belong, int32_t units = 2) {
    TroopStandIn* troop = AddObject<TroopStandIn>(belong);
    for (int32_t i = 0; i < units; ++i) {
      GUnit* unit = AddObject<GUnit>(belong);
      unit->m_Pos = CVector(static_cast<float>(i), 0.0f, 0.0f);
      unit->m_pProp = &m_melee;
      troop->AttachUnit(unit);
    }
    return troop;
  }

  void Send(uint8_t command, int32_t arg1 = 0, int32_t arg2 = -1) {
    CClientPacket packet;
    packet.hdr.Command = command;
    packet.Param1 = arg1;
    packet.Param2 = arg2;
    player->HandleClientCommand(packet);
  }

  // A move to the client point, with a facing unless none is given.
  void SendMove(uint8_t command, const CVector& point, const CVector* facing) {
    CClientPacket packet;
    packet.hdr.Command = command;
    packet.Param2 = -1;
    std::memcpy(packet.Point, &point.x, sizeof(packet.Point));
    const CVector none(0.0f, 0.0f, -1.0f);
    std::memcpy(packet.Vector, facing ? &facing->x : &none.x, sizeof(packet.Vector));
    player->HandleClientCommand(packet);
  }

  GArmy* Current() const { return player->GetArmies().empty() ? nullptr : player->GetArmies().back(); }

  static int32_t LastCommand(const GTroop& troop) { return troop.m_Commands.empty() ? -1 : troop.m_Commands.back().ID; }

  GPlayer* player = nullptr;
  // The units fight in melee.
  GUnitModelProperties m_melee;
};

TEST_F(ArmyCommandTest, SelectingAUnitPutsItsWholeTroopIntoANewSelectedArmy) {
  TroopStandIn* first = AddTroop(1);
  TroopStandIn* second = AddTroop(1);
  Send(CNT_CMD_SELECTUNIT, first->GetUnits()[1].Unit->m_ObjID);
  GArmy* army = Current();
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->GetTroops(), std::vector<GTroop*>{first});
  EXPECT_TRUE(army->IsSelected());
  EXPECT_TRUE(first->GetUnits()[0].Unit->m_Flags & GOBJ_SELECTED);
  EXPECT_EQ(army->m_ParentID, player->m_ObjID);
  const auto sounds = TakePackets(SRV_CMD_UPDATESOUND);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].ObjID, first->GetUnits()[0].Unit->m_ObjID);
  EXPECT_EQ(+sounds[0].As<CServerPacket>().Action, 16);

  Send(CNT_CMD_SELECTUNIT, second->m_ObjID);
  ASSERT_EQ(player->GetArmies().size(), 2u);
  EXPECT_FALSE(army->IsSelected());
  EXPECT_EQ(Current()->GetTroops(), std::vector<GTroop*>{second});

  // Another player's troop, an object that is no troop and an unknown id change nothing.
  TroopStandIn* foreign = AddTroop(2);
  UnitStandIn* loose = AddUnit(CVector(0.0f, 0.0f, 0.0f), 1);
  for (int32_t id : {foreign->m_ObjID, loose->m_ObjID, 9999}) Send(CNT_CMD_SELECTUNIT, id);
  EXPECT_EQ(player->GetArmies().size(), 2u);
  EXPECT_TRUE(Current()->IsSelected());
}

// Selecting takes only the player's free troops, as adopting does: a troop that a town keeps
// in its army stays there.
TEST_F(ArmyCommandTest, ATroopATownKeepsCannotBeSelected) {
  GObj* town = AddObject<GObj>(1);
  GArmy* garrison = AddObject<GArmy>(1);
  garrison->m_ParentID = town->m_ObjID;
  TroopStandIn* kept = AddTroop(1);
  garrison->AddChild(kept);
  for (uint8_t command : {CNT_CMD_SELECTUNIT, CNT_CMD_ADDSELECTUNIT, CNT_CMD_DESELECT_ONEUNIT}) {
    Send(command, kept->m_ObjID);
    EXPECT_TRUE(player->GetArmies().empty()) << +command;
    EXPECT_EQ(kept->m_ParentID, garrison->m_ObjID) << +command;
  }
}

// A dead player belongs to nobody, as the neutral troops do; it owns none of them.
TEST_F(ArmyCommandTest, ADeadPlayerOrdersNoTroopOfNobody) {
  player->SetBelong(GObj::kNoPlayer);
  TroopStandIn* neutral = AddTroop(GObj::kNoPlayer);
  for (uint8_t command : {CNT_CMD_SELECTUNIT, CNT_CMD_ADDSELECTUNIT, CNT_CMD_DESELECT_ONEUNIT}) {
    Send(command, neutral->m_ObjID);
  }
  EXPECT_TRUE(player->GetArmies().empty());
  Send(CNT_CMD_TROOP_DISBAND, neutral->m_ObjID);
  EXPECT_FALSE(neutral->m_Flags & GOBJ_DELETED);
  EXPECT_FALSE(neutral->m_Flags & GOBJ_SELECTED);
}

TEST_F(ArmyCommandTest, AddingAndTakingOutTroopsOfTheSelection) {
  TroopStandIn* first = AddTroop(1);
  TroopStandIn* second = AddTroop(1);
  TroopStandIn* third = AddTroop(1);
  // Nothing selected: the troop starts a new army, silently.
  Send(CNT_CMD_ADDSELECTUNIT, first->m_ObjID);
  GArmy* army = Current();
  ASSERT_NE(army, nullptr);
  EXPECT_TRUE(army->IsSelected());
  EXPECT_TRUE(TakePackets(SRV_CMD_UPDATESOUND).empty());
  Send(CNT_CMD_ADDSELECTUNIT, second->m_ObjID);
  EXPECT_EQ(army->GetTroops(), (std::vector<GTroop*>{first, second}));
  EXPECT_TRUE(second->m_Flags & GOBJ_SELECTED);

  // A troop taken out gets an army of its own at the front; the current army stays current.
  Send(CNT_CMD_DESELECT_ONEUNIT, second->m_ObjID);
  ASSERT_EQ(player->GetArmies().size(), 2u);
  EXPECT_EQ(Current(), army);
  EXPECT_EQ(army->GetTroops(), std::vector<GTroop*>{first});
  EXPECT_EQ(player->GetArmies().front()->GetTroops(), std::vector<GTroop*>{second});
  EXPECT_FALSE(second->m_Flags & GOBJ_SELECTED);

  Send(CNT_CMD_DESELECTUNIT);
  EXPECT_FALSE(army->IsSelected());
  Send(CNT_CMD_ADDSELECTUNIT, third->m_ObjID);
  EXPECT_EQ(player->GetArmies().size(), 3u);
  EXPECT_EQ(Current()->GetTroops(), std::vector<GTroop*>{third});
}

TEST_F(ArmyCommandTest, TheSelectedArmyMovesHoldsAndStops) {
  TroopStandIn* troop = AddTroop(1);
  Send(CNT_CMD_SELECTUNIT, troop->m_ObjID);
  GArmy* army = Current();
  ASSERT_NE(army, nullptr);
  const CVector facing(10.0f, 0.0f, 0.0f);
  const struct {
    uint8_t command;
    const CVector* facing;
    int32_t kind;
  } moves[] = {
      {CNT_CMD_MOVETO, &facing, GArmy::kWalk},
      {CNT_CMD_ATTACKMOVE, nullptr, GArmy::kAttackWalk},
  };
  const float h = GObj::HalfLevelExtent();
  for (const auto& move : moves) {
    SendMove(move.command, CVector(400.0f, 500.0f, 0.0f), move.facing);
    ASSERT_EQ(LastCommand(*troop), move.kind);
    const CVector slot = troop->m_Commands.back().Params[0].GetVector();
    EXPECT_NEAR(slot.x, 40.0f - h, 2.0f);
    EXPECT_NEAR(slot.y, 50.0f - h, 2.0f);
  }
  // A move onto an object walks to it whatever the command.
  Send(CNT_CMD_ATTACKMOVE, 0, player->m_ObjID);
  EXPECT_EQ(LastCommand(*troop), GArmy::kWalk);
  EXPECT_EQ(troop->m_Commands.back().Params[0], GAIParam(player->m_ObjID));
  Send(CNT_CMD_IF_HOLDPOSITION);
  EXPECT_EQ(LastCommand(*troop), GArmy::kHold);
  Send(CNT_CMD_IF_STOP);
  EXPECT_EQ(LastCommand(*troop), GArmy::kStop);

  // An army that is not selected takes no order.
  Send(CNT_CMD_DESELECTUNIT);
  troop->m_Commands.clear();
  SendMove(CNT_CMD_MOVETO, CVector(400.0f, 500.0f, 0.0f), &facing);
  Send(CNT_CMD_IF_STOP);
  EXPECT_TRUE(troop->m_Commands.empty());
}

TEST_F(ArmyCommandTest, AttacksGoAgainstEnemyTroopsUnlessForced) {
  // Without a relations table every other player is an enemy.
  TroopStandIn* troop = AddTroop(1);
  TroopStandIn* enemy = AddTroop(2);
  TroopStandIn* own = AddTroop(1);
  Send(CNT_CMD_SELECTUNIT, troop->m_ObjID);
  // An army shows nothing of its own, though its model names an engine model; one that is
  // shown takes no attack order.
  ASSERT_FALSE(Current()->m_Flags & GOBJ_VISIBLE);
  Current()->m_Flags |= GOBJ_VISIBLE;
  Send(CNT_CMD_ATTACKUNIT, enemy->m_ObjID);
  EXPECT_TRUE(troop->m_Commands.empty());
  Current()->m_Flags &= ~static_cast<uint32_t>(GOBJ_VISIBLE);

  Send(CNT_CMD_ATTACKUNIT, enemy->GetUnits()[1].Unit->m_ObjID);
  ASSERT_EQ(LastCommand(*troop), GArmy::kAttack);
  EXPECT_EQ(troop->m_Commands.back().Params[0], GAIParam(enemy->m_ObjID));
  troop->m_Commands.clear();
  Send(CNT_CMD_ATTACKUNIT, own->m_ObjID);
  EXPECT_TRUE(troop->m_Commands.empty());
  Send(CNT_CMD_FORCEATTACKUNIT, own->m_ObjID);
  EXPECT_EQ(LastCommand(*troop), GArmy::kAttack);
  // Anything else is walked to.
  Send(CNT_CMD_ATTACKUNIT, player->m_ObjID);
  EXPECT_EQ(LastCommand(*troop), GArmy::kWalk);
}

TEST_F(ArmyCommandTest, MergeAndDebugKeysWorkOnTheCurrentArmy) {
  TroopStandIn* big = AddTroop(1, 3);
  TroopStandIn* small = AddTroop(1, 1);
  Send(CNT_CMD_SELECTUNIT, big->m_ObjID);
  Send(CNT_CMD_ADDSELECTUNIT, small->m_ObjID);
  Send(CNT_CMD_DESELECTUNIT);
  // Debug key 8 tells the troops to hide, selected or not.
  Send(CNT_CMD_SERVERDEBUGKEY, 8);
  EXPECT_EQ(LastCommand(*small), GArmy::kHide);
  Send(CNT_CMD_MERGETROOPS);
  EXPECT_EQ(big->GetAmount(), 4);
  EXPECT_EQ(small->GetAmount(), 0);
  EXPECT_TRUE(small->m_Flags & GOBJ_DELETED);
}

}  // namespace
