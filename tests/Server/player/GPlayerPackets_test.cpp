// The player's packets: each of the info, resource and charge packets only when its bytes
// change, the spell school while the book is open, statistic prices and the avatar.

#include "PlayerFixture.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/net/packets/PacketReader.h"

namespace {

// Reduces the packets to their command bytes in the order they were sent, so one comparison checks
// kind, count and order together.
std::vector<uint8_t> Commands(const std::vector<Sent>& sent) {
  std::vector<uint8_t> commands;
  for (const Sent& packet : sent) commands.push_back(packet.Command);
  return commands;
}

// Gives each test a player made from a record of its own: a bar of two quick slots, 300 gold, Heal
// as the common spell. Creating it queues no packet that TakePackets returns, so the first
// SendState of a test starts from nothing sent. Fireball and Heal are of school 1 and Frost is of
// school 2, which the spell book tests sort by.
class PacketTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    fireball = AddSpell("Fireball", 25, 1);
    frost = AddSpell("Frost", 40, 2);
    heal = AddSpell("Heal", 10, 1);
    auto* record = new GPlayerModelProperties();
    record->quickspell_size = 2;
    record->magic_skill = 3;
    record->gold = 300;
    record->lp = 4;
    record->CommonSpells = {heal};
    player = CreatePlayer(AddPlayerModel(record));
    ASSERT_NE(player, nullptr);
  }

  int32_t fireball = -1;
  int32_t frost = -1;
  int32_t heal = -1;
  GPlayer* player = nullptr;
};

TEST_F(PacketTest, TheFirstSendTellsEverythingAndAnIdlePlayerSendsNothingAfterIt) {
  // The exact list of commands below also shows that adding a unit sends nothing of its own.
  AddUnit(CVector(3.0f, 0.0f, 0.0f), 1);
  player->SendState();
  EXPECT_EQ(Commands(TakePackets()),
            (std::vector<uint8_t>{SRV_CMD_PLAYERINFO, SRV_CMD_PLAYERRESOURCE, SRV_CMD_PLAYERCHARGE}));
  // Full mana inside the mana field, full charges: within a second nothing changes.
  for (int tick = 0; tick < 9; ++tick) {
    // The clock moves by hand, before Tick reads it and ReplicateState sends. Nine steps of 100
    // stop at 900, short of the first whole second, so the time played stays 0 in the packet's
    // bytes.
    m_now += 100;
    m_server->Tick();
    m_server->ReplicateState();
  }
  EXPECT_TRUE(TakePackets().empty());
  // The time played is the one thing that moves: one resource packet per whole second.
  for (int tick = 0; tick < 30; ++tick) {
    // Together with the nine steps before, this reaches 3900. Whole seconds are passed at 1000,
    // 2000 and 3000, which makes three packets, the last with 3 in Further.
    m_now += 100;
    m_server->Tick();
    m_server->ReplicateState();
  }
  const auto sent = TakePackets();
  EXPECT_EQ(Commands(sent), std::vector<uint8_t>(3, SRV_CMD_PLAYERRESOURCE));
  // The unary plus makes a plain value of the field, so the macro's reference parameter binds to a
  // temporary and not to the field inside the record.
  EXPECT_EQ(+sent.back().As<CPlayerResourcePacket>().Further, 3);
}

TEST_F(PacketTest, TheInfoPacketCarriesTheBarCutToItsSizeAndTheSkills) {
  // Three spells against a bar of two: Heal falls off the end, and the slots from the third on
  // read -1.
  player->MagicList = {fireball, frost, heal};
  player->FlySpeed = 1.5f;
  // The fraction is cut, not rounded: 120.9 arrives as 120.
  player->MaxMana = 120.9f;
  // One rank on the player fills all three SchoolRank entries of the packet.
  player->School_Rank = 3;
  player->SendState();
  const auto infos = TakePackets(SRV_CMD_PLAYERINFO);
  ASSERT_EQ(infos.size(), 1u);
  const auto info = infos[0].As<CPlayerInfoPacket>();
  EXPECT_EQ(+info.hdr.ObjID, player->m_ObjID);
  const int16_t expected[8] = {static_cast<int16_t>(fireball), static_cast<int16_t>(frost), -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(+info.QuickSpells[i], expected[i]) << i;
  EXPECT_EQ(+info.PlayerNum, 1);
  EXPECT_EQ(+info.ModelNum, player->m_ModelNum);
  float flySpeed = 0.0f;
  // Read from the raw bytes and not through the struct, which pins the speed to offset 28 of the
  // packet. Copying also avoids reading a float through a pointer that may not be aligned.
  std::memcpy(&flySpeed, infos[0].Bytes.data() + 28, sizeof(float));
  EXPECT_FLOAT_EQ(flySpeed, 1.5f);
  EXPECT_EQ(+info.Lp, 4);
  EXPECT_EQ(+info.MaxMana, 120);
  EXPECT_FLOAT_EQ(+info.Mpr, 5.0f);
  EXPECT_EQ(+info.QuickSpellSize, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+info.SchoolRank[i], 3);
}

TEST_F(PacketTest, ResourcesTravelInWholeUnitsAndHundredsOfExperience) {
  // Each value sits just off a unit to show the cut: 57.9 mana gives 57, 1299 experience gives 12
  // hundreds, and a score of 250 gives 2.
  player->Mana = 57.9f;
  player->Cur_Exp = 1299.0f;
  player->Cur_Score = 250.0f;
  player->ElapsedTime = 77;
  player->SendState();
  const auto resource = TakePackets(SRV_CMD_PLAYERRESOURCE).at(0).As<CPlayerResourcePacket>();
  // The info packet names the player's object, while the resource and charge packets carry -1
  // there.
  EXPECT_EQ(+resource.hdr.ObjID, -1);
  EXPECT_EQ(+resource.Mana, 57);
  EXPECT_EQ(+resource.Gold, 300);
  EXPECT_EQ(+resource.Experience, 12);
  EXPECT_EQ(+resource.Score, 2);
  EXPECT_EQ(+resource.Further, 77);
  // 1250 still makes 12 hundreds and 57.1 still makes 57, so the new bytes equal the last ones
  // sent and the packet is held back.
  player->Cur_Exp = 1250.0f;
  player->Mana = 57.1f;
  player->SendState();
  EXPECT_TRUE(TakePackets().empty()) << "changes below the packet's units send nothing";
}

TEST_F(PacketTest, ChargesTravelInWholePercentAndAForcedSendGoesOnceEvenUnchanged) {
  player->MagicList = {fireball};
  // The bar, the maxima and the charges are parallel lists, one entry per slot. Fireball holds
  // 12.5 of 25, which is 50 percent. Heal, the common spell, costs 10 and holds 2.5, which is 25
  // percent.
  player->m_QuickMaxCharges = {25.0f};
  player->m_QuickCharges = {12.5f};
  player->m_CommonCharges = {2.5f};
  player->SendState();
  const auto charge = TakePackets(SRV_CMD_PLAYERCHARGE).at(0).As<CPlayerChargePacket>();
  EXPECT_EQ(+charge.hdr.ObjID, -1);
  EXPECT_EQ(+charge.QuickCharge[0], 50);
  EXPECT_EQ(+charge.QuickCharge[1], 0);
  EXPECT_EQ(+charge.CommonCharge[0], 25);
  EXPECT_EQ(+charge.CommonCharge[1], 0);
  // The first of the two sends takes the flag down again, so the second finds unchanged bytes and
  // stays silent.
  player->m_ForceChargeSend = true;
  player->SendState();
  player->SendState();
  EXPECT_EQ(Commands(TakePackets()), std::vector<uint8_t>{SRV_CMD_PLAYERCHARGE});
}

TEST_F(PacketTest, APeerTakingThePlayerHearsItsWholeStateAgain) {
  player->SendState();
  TakePackets();
  // Nothing about the player changes here. The three packets come because the assignment makes the
  // player forget what it last sent.
  m_part.AssignPlayerPeer(player, 0, true);
  player->SendState();
  EXPECT_EQ(TakePackets().size(), 3u);
  m_part.AssignPlayerPeer(player, -2, false);
  // The new gold would make a resource packet due, so its absence below comes from the free slot
  // and not from unchanged bytes.
  player->Gold = 5;
  player->SendState();
  // The avatar goes to every client but the slot's own, as every tick.
  EXPECT_EQ(Commands(TakePackets()), std::vector<uint8_t>{SRV_CMD_UPDATEUNIT}) << "a free slot's own records reach no client";
}

TEST_F(PacketTest, TheOpenSpellBookStreamsTheFirstFifteenSpellsOfTheSchool) {
  // Even turns add Fireball and odd ones Frost, ten of each, and Heal then goes in front. School 1
  // therefore lists Heal at 0 and Fireball at 1 to 10, with -1 in the last four entries, while
  // school 2 lists ten Frosts. The order of the player's list is kept.
  for (int i = 0; i < 20; ++i) player->Spells.push_back(i % 2 ? frost : fireball);
  player->Spells.insert(player->Spells.begin(), heal);
  player->SendState();
  TakePackets();
  player->m_SpellBookOpen = true;
  player->m_School = 1;
  player->SendState();
  player->SendState();
  const auto schools = TakePackets(SRV_CMD_MAGICINFO);
  ASSERT_EQ(schools.size(), 2u) << "every send while the book is open";
  const auto school = schools[0].As<CMagicInfoPacket>();
  EXPECT_EQ(+school.hdr.ObjID, 1) << "the player's Belong";
  EXPECT_EQ(+school.School, 1);
  EXPECT_EQ(+school.Spells[0], heal);
  for (int i = 1; i < 11; ++i) EXPECT_EQ(+school.Spells[i], fireball) << i;
  for (int i = 11; i < 15; ++i) EXPECT_EQ(+school.Spells[i], -1) << i;
  player->m_School = 2;
  player->SendState();
  const auto frosts = TakePackets(SRV_CMD_MAGICINFO).at(0).As<CMagicInfoPacket>();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(+frosts.Spells[i], frost) << i;
}

TEST_F(PacketTest, ASpellOfTheModelFilesIsListedUnderItsOwnSchool) {
  // Here the school comes from a record filled by the test and not from AddSpell. Spark is of
  // school 2 and takes the first entry; Fireball is of school 1 and is left out, so the next entry
  // is -1.
  auto* record = new GMagicModelProperties();
  record->MagicSchool = 2;
  record->Level = 0;
  const int32_t spark = AddModel("Spark", "GFlyMagic", record);
  player->Spells = {spark, fireball};
  player->m_SpellBookOpen = true;
  player->m_School = 2;
  player->SendState();
  const auto school = TakePackets(SRV_CMD_MAGICINFO).at(0).As<CMagicInfoPacket>();
  EXPECT_EQ(+school.Spells[0], spark);
  EXPECT_EQ(+school.Spells[1], -1);
}

TEST_F(PacketTest, StatisticPricesReachTheClientAndIndexesOutOfRangeAreIgnored) {
  GStatSkill skill;
  // Two statistics make 0 and 1 the valid indexes. The mage is created after the rules are set,
  // and its cost list ends up with one entry for each.
  Container().m_GameRules.PlayerStats = {skill, skill};
  GPlayer* mage = CreatePlayer(player->m_ModelNum);
  TakePackets();
  mage->SetStatCost(1, 150);
  // 2 is one past the end and -1 lies below the start. Neither may send a packet or touch the
  // list.
  mage->SetStatCost(2, 99);
  mage->SetStatCost(-1, 99);
  const auto costs = TakePackets(SRV_CMD_PLAYER_STATCOST);
  ASSERT_EQ(costs.size(), 1u);
  const auto cost = costs[0].As<CClientPacket>();
  EXPECT_EQ(+cost.hdr.ObjID, mage->m_ObjID);
  EXPECT_EQ(+cost.Param1, 1);
  EXPECT_EQ(+cost.Param2, 150);
  // The client's reader takes the record as it comes.
  EXPECT_EQ(CheckPacket(&cost.hdr, sizeof(cost)), nullptr);
  EXPECT_EQ(mage->GetStatCosts(), (std::vector<int32_t>{0, 150}));
}

TEST_F(PacketTest, TheOwnClientSeesTheAvatarOnlyInThirdPersonView) {
  player->SendState();
  EXPECT_TRUE(TakePackets(SRV_CMD_UPDATEUNIT).empty()) << "the own client is left out";
  player->tpv = 1;
  player->SendState();
  const auto updates = TakePackets(SRV_CMD_UPDATEUNIT);
  ASSERT_EQ(updates.size(), 1u);
  const auto avatar = updates[0].As<CServerPacket>();
  EXPECT_EQ(+avatar.hdr.ObjID, player->m_ObjID);
  EXPECT_EQ(+avatar.NetClass, CLASS_GPLAYER);
  // The avatar's packet carries 1000 here, not the player's own Belong of 1.
  EXPECT_EQ(+avatar.Belong, 1000);
  player->SendState();
  EXPECT_EQ(TakePackets(SRV_CMD_UPDATEUNIT).size(), 1u) << "every tick: a peer that takes its slot later sees an idle mage";
  // Leaving the view sends one destroy packet for the avatar, and the send after it is silent
  // because the change has already been told.
  player->tpv = 0;
  player->SendState();
  EXPECT_EQ(Commands(TakePackets()), std::vector<uint8_t>{SRV_CMD_DESTROYUNIT});
  player->SendState();
  EXPECT_TRUE(TakePackets().empty());
}

}  // namespace
