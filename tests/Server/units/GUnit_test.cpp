/*
 * Follows a unit through its life on the server: creation from model data, promotion, poison,
 * frost and death, the change of its look, the records it sends, resurrection and leaving the
 * grids when hidden. Tests place a unit, change its fields directly and then drive it with Update
 * for the rules or SendState for the network. Sent packets pile up until TakePackets drains them,
 * so each count covers only what went out since the last drain. Tests of the veteran must call
 * LoadLevels before they add the unit.
 */
#include "Server/units/GUnit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "UnitTestSupport.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

class GUnitTest : public UnitTest {
 protected:
  // The veteran is scaled by 1.5. Its first upgrade raises maxhp and WalkSpeed, its second gives
  // only maxhp, so the top level is 2.
  void LoadLevels() {
    LoadModels("<Models>" +
               UnitModel("spell", "") +
               UnitModel("veteran", "ColRadius=\"0.4\" AngleSpeed=\"180\" maxhp=\"60\" WalkSpeed=\"2\" BlockedMagic=\"spell\"",
                         "<Upgrade maxhp=\"90\" WalkSpeed=\"3\" BlockedMagic=\"\"/><Upgrade maxhp=\"120\"/>", "1.5") +
               "</Models>");
  }
};

TEST_F(GUnitTest, CreationAppliesTheFirstLevelScaledByTheModel) {
  LoadLevels();
  GUnit* unit = AddUnit("veteran", CVector(1.0f, 2.0f, 7.0f));
  EXPECT_EQ(unit->PromoLevel, 0);
  EXPECT_FLOAT_EQ(unit->hp, 60.0f);
  EXPECT_FLOAT_EQ(unit->maxhp, 60.0f);
  // The radius is scaled, 0.4 * 1.5 = 0.6, while the turning speed and hit points stay as the
  // model gives them. The height of 7 passed at creation ends as 0.
  EXPECT_FLOAT_EQ(unit->m_ColRadius, 0.6f);
  EXPECT_FLOAT_EQ(unit->m_Mass, 0.6f);
  EXPECT_FLOAT_EQ(unit->AngleSpeed, 180.0f);
  EXPECT_EQ(unit->m_EngineModelID, ServerEngineServices::kAnimatedModelBase);
  EXPECT_FLOAT_EQ(unit->m_Pos.z, 0.0f);
  EXPECT_EQ(unit->BlockedMagic.GetAmountByModel(0), 1);
  EXPECT_TRUE(unit->m_Flags & GOBJ_VISIBLE);
}

TEST_F(GUnitTest, UnitOfAModelWithoutRecordKeepsItsDefaultsAndSaysSo) {
  // The entry is added straight to the model list with no properties, so initialisation returns 0,
  // the level stays at -1 and the hit points at 100.
  m_container.m_Models.AddModel(GModelEntry{"bare", 0x2000, "soldier", 1.0f, 4, "GUnit"});
  LogCapture log;
  auto* unit = new GUnit();
  unit->AddRef();
  // The name has to be set before initialisation, because the warning quotes it.
  unit->m_Name = "lonely";
  unit->m_ModelNum = 0;
  m_container.Add(unit, -1);
  EXPECT_EQ(unit->InitFromProperties(), 0);
  EXPECT_TRUE(log.Contains("Warning: GUnit Name=lonely. Properties undefined!"));
  EXPECT_EQ(unit->PromoLevel, -1);
  EXPECT_FLOAT_EQ(unit->hp, 100.0f);
}

TEST_F(GUnitTest, PromotionAddsTheLevelDifferencesAndKeepsModifiersInForce) {
  LoadLevels();
  GUnit* unit = AddUnit("veteran", CVector(0.0f, 0.0f, 0.0f));
  // The modifier makes WalkSpeed 3; promotion adds the difference of the levels, 3 - 2 = 1, giving
  // 4. Assigning the new level's value would give 3 and lose the modifier. Hit points stay at 30:
  // only the maximum rises.
  unit->WalkSpeed += 1.0f;
  unit->hp = 30.0f;
  unit->SetPromoLevel(1);
  EXPECT_EQ(unit->PromoLevel, 1);
  EXPECT_FLOAT_EQ(unit->WalkSpeed, 4.0f);
  EXPECT_FLOAT_EQ(unit->maxhp, 90.0f);
  EXPECT_FLOAT_EQ(unit->hp, 30.0f);
  // Level 1 inherits the blocked spell of level 0: taken off once and given again.
  EXPECT_EQ(unit->BlockedMagic.GetAmountByModel(0), 1);
  // A level beyond the last one is cut to it.
  unit->SetPromoLevel(7);
  EXPECT_EQ(unit->PromoLevel, 2);
  EXPECT_FLOAT_EQ(unit->maxhp, 120.0f);
}

TEST_F(GUnitTest, PoisoningCostsHitPointsUntilItEndsAndItsEffectGoesTheUpdateAfter) {
  m_container.m_GameRules.PoisonedMult = 2.0f;
  m_container.m_GameRules.Effects[GameRules::EFFECT_POISONED].EffectId = 0x2001;
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  AddTroop(*unit);
  unit->PoisoningTimeout = 3.0f;
  // Twelve updates of 0.25 s use up the 3 s exactly, as 0.25 has no rounding error in a float. The
  // cost is 3 * 2 = 6 hit points, and the effect is still attached until one more update, which
  // costs nothing.
  for (int i = 0; i < 12; ++i) unit->Update(0.25f, 2);
  EXPECT_NEAR(unit->hp, 94.0f, 1e-3f);
  EXPECT_FLOAT_EQ(unit->PoisoningTimeout, 0.0f);
  EXPECT_NE(unit->PoisonEffectID, -1);
  unit->Update(0.25f, 2);
  EXPECT_EQ(unit->PoisonEffectID, -1);
  EXPECT_NEAR(unit->hp, 94.0f, 1e-3f);
}

TEST_F(GUnitTest, FrozenLivingUnitStandsStill) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  AddTroop(*unit);
  unit->FreezingTimeout = 1.0f;
  // The action and velocity are set as if the unit were walking, so the zeros afterwards come from
  // the frost.
  unit->m_ActionID = 2;
  unit->m_Velocity = 1.5f;
  unit->Update(0.1f, 2);
  EXPECT_EQ(unit->m_ActionID, 0);
  EXPECT_FLOAT_EQ(unit->m_Velocity, 0.0f);
  EXPECT_NEAR(unit->FreezingTimeout, 0.9f, 1e-5f);
}

TEST_F(GUnitTest, DeadOrExpiredUnitGetsTheDieCommandOnce) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  AddTroop(*unit);
  unit->hp = 0.0f;
  unit->Update(0.1f, 2);
  ASSERT_EQ(unit->m_Commands.size(), 1u);
  EXPECT_EQ(unit->m_Commands[0].ID, GUnit::kDieCommand);
  EXPECT_EQ(unit->m_Commands[0].Params[0].GetInt(), 0);
  // The flag marks the death as handled. The queue is emptied by hand so that a second die command
  // would show.
  unit->m_Flags |= GOBJ_DESTROYED;
  unit->m_Commands.clear();
  unit->Update(0.1f, 2);
  EXPECT_TRUE(unit->m_Commands.empty());

  GUnit* expiring = AddSoldier(CVector(5.0f, 0.0f, 0.0f));
  AddTroop(*expiring);
  expiring->LifeLimitedByTTL = true;
  // The first update leaves 0.05 s, the second takes it below zero and gives the die command. Its
  // parameter is 1 here and 0 for a unit out of hit points, and the last attacker is forgotten.
  expiring->m_TTL = 0.15f;
  expiring->LastAttackerID = 3;
  expiring->Update(0.1f, 2);
  EXPECT_TRUE(expiring->m_Commands.empty());
  expiring->Update(0.1f, 2);
  ASSERT_EQ(expiring->m_Commands.size(), 1u);
  EXPECT_EQ(expiring->m_Commands[0].Params[0].GetInt(), 1);
  EXPECT_EQ(expiring->LastAttackerID, -1);
}

TEST_F(GUnitTest, LadenTroopSwitchesTheLookWithOneDestroy) {
  LoadModels("<Models>" + UnitModel("carrier", "LadenModelFile=\"soldier_laden\"") + "</Models>");
  GUnit* unit = AddUnit("carrier", CVector(0.0f, 0.0f, 0.0f));
  TestTroop* troop = AddTroop(*unit);
  unit->SendState();
  // The first create is drained here, so that what follows the change of look is counted alone.
  TakePackets();
  troop->Goods.AddItem(RepositoryItem(0, 3));
  // The second update finds the look already switched and must not send another destroy. The
  // create for the new look waits for the next SendState.
  unit->Update(0.1f, 2);
  unit->Update(0.1f, 2);
  EXPECT_EQ(unit->m_EngineModelID, ServerEngineServices::kAnimatedModelBase + 1);
  std::vector<SentPacket> sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, SRV_CMD_DESTROYUNIT);
  unit->SendState();
  sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, SRV_CMD_CREATEUNIT);
}

TEST_F(GUnitTest, RecordsGoOutOnlyOnChange) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  m_container.m_GameRules.DeletedUnit = 0.0f;
  unit->SendState();
  std::vector<SentPacket> sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, SRV_CMD_CREATEUNIT);
  EXPECT_EQ(sent[0].PackType, PACKET_SERVER);
  // The create asked the clients to keep the unit a while after a delete; one update follows
  // without that, and nothing more while nothing changes.
  unit->SendState();
  unit->SendState();
  unit->SendState();
  sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Command, SRV_CMD_UPDATEUNIT);
  // A change of position alone goes out as the position record; a change of action below needs the
  // full server record.
  unit->MoveTo(CVector(1.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(unit->m_Pos.x, 1.0f);
  unit->SendState();
  unit->SendState();
  sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].PackType, PACKET_POSITION);
  unit->m_ActionID = 2;
  unit->SendState();
  unit->SendState();
  sent = TakePackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].PackType, PACKET_SERVER);
  EXPECT_EQ(sent[0].Command, SRV_CMD_UPDATEUNIT);
}

TEST_F(GUnitTest, ServerRecordCarriesTheUnitClassAndSight) {
  GUnit* unit = AddSoldier(CVector(0.0f, 0.0f, 0.0f));
  unit->SendState();
  ASSERT_FALSE(m_net.ServerToClient().Empty());
  SimpleNetPacket* packet = m_net.ServerToClient().Pop();
  CServerPacket record;
  // The packet's bytes are copied into a full server record, so the packet must be at least that
  // large. The cast to void* tells the compiler that a raw copy over a class object is meant.
  std::memcpy(static_cast<void*>(&record), packet, sizeof(record));
  EXPECT_EQ(record.NetClass, 1);
  EXPECT_EQ(record.ClassValue, 20);
  EXPECT_EQ(record.PosState & 0x40, 0x40);
  // EXPECT_EQ takes its arguments by reference; the copy gives it a plain local to bind to.
  const int32_t timeMs = record.TimeMs;
  EXPECT_EQ(timeMs, 1000);
  // Pop hands the packet over, so the test has to free it.
  VOK_FREE(packet);
}

TEST_F(GUnitTest, ResurrectionBringsTheFirstLevelBackWithEmptyAI) {
  LoadLevels();
  GUnit* unit = AddUnit("veteran", CVector(0.0f, 0.0f, 0.0f));
  unit->SetPromoLevel(2);
  unit->hp = -4.0f;
  unit->m_Flags |= GOBJ_DESTROYED;
  // A pending die command stands in the queue so that its absence afterwards shows that the queue
  // was cleared.
  unit->PushCommand(GUnit::kDieCommand, GAIParam(0), GAIParam(), GAIParam());
  unit->Ressurection();
  EXPECT_EQ(unit->PromoLevel, 0);
  EXPECT_FLOAT_EQ(unit->hp, 60.0f);
  EXPECT_TRUE(unit->m_Commands.empty());
  EXPECT_EQ(unit->m_Flags & GOBJ_DESTROYED, 0u);
}

}  // namespace

namespace {

TEST_F(GUnitTest, UnitHiddenBetweenTwoTicksLeavesBothGridsAtItsNextUpdate) {
  GUnit* unit = AddSoldier(CVector(10.0f, 10.0f, 0.0f));
  // Both grids must hold the unit first, or the empty values after hiding would prove nothing.
  ASSERT_EQ(m_fine.GetValueAt(10.0f, 10.0f), PRIORITY_UNIT_STAY);
  ASSERT_GT(unit->GetCellLinkCount(), 0u);
  // Setting the flag touches neither grid; the next Update takes the unit off both, and the first
  // one after the flag is cleared marks the footprint again.
  unit->m_Flags |= GOBJ_HIDDEN;
  unit->Update(0.1f, 2);
  EXPECT_EQ(m_fine.GetValueAt(10.0f, 10.0f), 0);
  EXPECT_EQ(unit->GetCellLinkCount(), 0u);
  unit->m_Flags &= ~static_cast<uint32_t>(GOBJ_HIDDEN);
  unit->Update(0.1f, 2);
  EXPECT_EQ(m_fine.GetValueAt(10.0f, 10.0f), PRIORITY_UNIT_STAY);
}

}  // namespace
