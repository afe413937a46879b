// The sample level's game beside its battle, on a headless server with every part of the game,
// its triggers and its data read from the source tree: the town's peasants fetch gold from the
// mine and wood from the woods, the town grows a level, and player 1's mage does what a player
// does through his client's commands: he learns and casts spells, summons a wolf pack that takes
// his orders, buys a troop in the town, a statistic and both perks.

#include <gtest/gtest.h>

#include <algorithm>

#include "Server/gameserver/GObjContainer.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/player/GPlayer.h"
#include "Server/sites/GTown.h"
#include "Server/support/QueuedCommand.h"
#include "Server/support/SampleDataFolder.h"
#include "Server/support/SampleLevelServer.h"
#include "Server/units/GArmy.h"
#include "Server/units/GTroop.h"
#include "Server/units/GTroopModelProperties.h"
#include "support/EngineTest.h"

namespace {

constexpr uint32_t kGameSeed = 7;
constexpr float kGameStep = SampleLevelServer::kTickMs * 0.001f;
// The town has stored what its next level needs within this much game time.
constexpr float kGrowthDeadline = 600.0f;
// The fire bolt's and the summoning's levels cost 100 and 400 experience to learn.
constexpr float kLearnCosts = 100.0f + 400.0f;
constexpr int32_t kSpyPerk = 1;
constexpr int32_t kToughnessPerk = 4;

class SampleLevelGame : public testing::Test {
 protected:
  SampleLevelGame() : m_server(SampleLevelServer::Level::Sample, kGameSeed) {}

  GObjContainer& Objects() const { return m_server.Container(); }
  GPlayer& Mage() const { return *RT_DYNCAST(Objects().GetEntityByObjName("Player1"), GPlayer); }
  GTown& Town() const { return *RT_DYNCAST(Objects().GetEntityByObjName("Greenvale"), GTown); }
  int32_t Model(const char* name) const { return Objects().m_Models.GetModelNum(CStr(name)); }
  int32_t Stock(const char* goods) const { return Town().m_Repository.GetAmountByModel(Model(goods)); }

  // The mage's client sends the command; the next tick carries it out.
  void Send(uint8_t command, int32_t arg1, int32_t arg2 = 0, int32_t arg3 = 0, const CVector& point = CVector()) {
    QueueClientCommand(command, arg1, arg2, arg3, point);
    Tick();
  }
  // A cast from the spell book at the ground beside the mage.
  void CastBeside(const char* spell) {
    const CVector target = GObj::ServerToClient(Mage().m_Pos + CVector(12.0f, 12.0f, 0.0f));
    Send(CNT_CMD_CAST_TO_AREA, Model(spell), 0, 2, target);
  }
  void Tick() {
    m_server.Tick();
    m_time += kGameStep;
  }
  void RunFor(float seconds) {
    for (const float end = m_time + seconds; m_time < end;) Tick();
  }
  const GTroop* PlayersTroopOf(const char* model) const {
    for (const GArmy* army : Mage().GetArmies()) {
      for (const GTroop* troop : army->GetTroops()) {
        if (troop->m_ModelNum == Model(model) && troop->IsAlive()) return troop;
      }
    }
    return nullptr;
  }

  SampleDataFolder m_data;
  SampleLevelServer m_server;
  float m_time = 0.0f;
};

TEST_F(SampleLevelGame, ThePeasantsFetchGoldAndWoodAndTheTownGrowsALevel) {
  ASSERT_EQ(Town().CurLevel, 0);
  int32_t gold = Stock("Gold");
  int32_t biggestDelivery = 0;
  int32_t wood = 0;
  while (Town().CurLevel == 0 && m_time < kGrowthDeadline) {
    Tick();
    biggestDelivery = std::max(biggestDelivery, Stock("Gold") - gold);
    gold = Stock("Gold");
    wood = std::max(wood, Stock("Wood"));
  }
  // The town makes two gold a cycle of its own: a load of fifty is the mine's.
  EXPECT_GE(biggestDelivery, 50) << "the mine never paid";
  EXPECT_GE(wood, 20) << "no wood came from the woods";
  EXPECT_EQ(Town().CurLevel, 1) << "the town did not grow within " << m_time << " s";
}

TEST_F(SampleLevelGame, TheMageLearnsAndCastsSpellsAndBuysATroopAStatisticAndThePerks) {
  GPlayer& mage = Mage();
  const float experience = mage.Cur_Exp;
  ASSERT_GE(experience, kLearnCosts);
  Send(CNT_CMD_LEARNSPELL, Model("FireBolt"));
  Send(CNT_CMD_LEARNSPELL, Model("SummonWolves"));
  EXPECT_EQ(mage.Spells, (std::vector<int32_t>{Model("FireBolt"), Model("SummonWolves")}));
  EXPECT_FLOAT_EQ(mage.Cur_Exp, experience - kLearnCosts);

  const float mana = mage.Mana;
  CastBeside("FireBolt");
  EXPECT_NEAR(mage.Mana, mana - 10.0f, 1.0f) << "the fire bolt was not cast";
  // The summoning costs 60 mana: the mage waits until he has it.
  RunFor(12.0f);
  ASSERT_GE(mage.Mana, 60.0f);
  CastBeside("SummonWolves");
  RunFor(5.0f);
  const GTroop* pack = PlayersTroopOf("WolfPack");
  ASSERT_NE(pack, nullptr) << "no wolf pack came";
  ASSERT_NE(pack->GetMatrix(), nullptr) << "the pack has no decision file";
  // The pack takes its master's orders.
  const CVector start = pack->m_Pos;
  Send(CNT_CMD_SELECTUNIT, pack->m_ObjID);
  Send(CNT_CMD_MOVETO, 0, -1, 0, GObj::ServerToClient(start + CVector(20.0f, 0.0f, 0.0f)));
  RunFor(10.0f);
  EXPECT_GT(pack->m_Pos.x - start.x, 10.0f) << "the wolves did not walk";

  // A troop of swordsmen from the town joins his armies, for gold that goes to the town. The
  // price is worked out from the troop's strength when the models are read (the file's "Price"
  // of 100 gives way to it): nine swordsmen cost 50.
  const auto* swordsmen = dynamic_cast<const GTroopModelProperties*>(
      Objects().m_Models.GetModel(static_cast<uint32_t>(Model("Swordsmen"))).Properties);
  ASSERT_NE(swordsmen, nullptr);
  EXPECT_EQ(swordsmen->Price, 50);
  const int32_t gold = mage.Gold;
  const int32_t stock = Stock("Gold");
  const int32_t leadership = mage.GetUsedLP();
  QueueClientCommand(CNT_CMD_BUYTROOP, Town().m_ObjID, Model("Swordsmen"));
  m_server.Server().ProcessClientCommands();
  EXPECT_EQ(mage.Gold, gold - swordsmen->Price);
  EXPECT_EQ(Stock("Gold"), stock + swordsmen->Price);
  EXPECT_EQ(mage.GetUsedLP(), leadership + swordsmen->lp);
  Tick();

  // The first statistic raises the mana ceiling by ten at the mage's next update.
  const float ceiling = mage.MaxMana;
  Send(CNT_CMD_BUYSTATS, 0);
  Tick();
  EXPECT_FLOAT_EQ(mage.MaxMana, ceiling + 10.0f);

  const float beforePerks = mage.Cur_Exp;
  Send(CNT_CMD_GOT_PERK, kToughnessPerk);
  Send(CNT_CMD_GOT_PERK, kSpyPerk);
  ASSERT_EQ(mage.GetPerks().size(), 2u);
  EXPECT_EQ(mage.GetPerks()[0].Name, CStr("Toughness"));
  EXPECT_EQ(mage.GetPerks()[1].Name, CStr("Spy"));
  EXPECT_FLOAT_EQ(mage.Cur_Exp, beforePerks - 25.0f - 40.0f);
}

}  // namespace
