// What the player buys in a town, through the local view's queue: a unit for a troop in the
// town and its upgrade, each check in its order with its message box, and a troop of another
// player that the purchases do not reach.

#include <string>

#include "PlayerFixture.h"
#include "Server/param/Repository.h"
#include "Server/sites/GChestModelProperties.h"
#include "Server/sites/GTown.h"
#include "Server/units/GTroopModelProperties.h"
#include "support/EngineTest.h"

namespace {

// Militia (3 units for 90 gold, upgrade to Guard: 2 units for 150), elite, stands in the
// player's town; the player has 100 gold and 5 leadership. Gold is a chest model.
class PurchaseTest : public PlayerTest {
 protected:
  // The order matters: Guard is made before Militia, whose record needs its model number, and the
  // town before the troops, which store its id. Gold and leadership are set after the level is
  // loaded, so the tests start from exactly these numbers.
  void SetUp() override {
    PlayerTest::SetUp();
    // Added ahead of this fixture's other models. The troop purchase test passes model number 0
    // and counts on it being the army.
    AddModel("Army", "GArmy");
    const int32_t footman = AddModel("Footman", "GUnit");
    guard = TroopModel("Guard", 2, 150, -1, footman);
    militia = TroopModel("Militia", 3, 90, guard, footman);
    auto* gold = new GChestModelProperties();
    // Type 0 is the resource that Describe and the tests read from the town's repository.
    gold->ResourceType = 0;
    AddModel("Gold", "GChest", gold);
    player = CreatePlainPlayer();
    ASSERT_NE(player, nullptr);
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    player->Gold = 100;
    player->LP = 5;
    town = AddObject<GTown>(1);
    troop = NewTroop(1);
    foreign = NewTroop(2);
    // Drops what the setup sent, so the first Describe of a test shows only what its own command
    // caused.
    TakePackets();
  }

  int32_t TroopModel(const char* name, int32_t amount, int32_t price, int32_t next, int32_t unit) {
    auto* record = new GTroopModelProperties();
    record->Amount = amount;
    record->Price = price;
    record->lp = 2;
    record->NextModelNum = next;
    // Both records carry this name, the Guard's own included. The tests tell them apart by
    // NextModelNum, which is -1 for the Guard.
    record->NextLevel = "Guard";
    record->UnitModelNum = unit;
    return AddModel(name, "GTroop", record);
  }

  // Makes a Militia troop for the given side and ties it to the town. The prices are written in
  // after creation, so each test starts from 30 for a unit and 40 for the upgrade. PromoLevel 2 is
  // what the upgrade asks for; at 1 it is refused.
  GTroop* NewTroop(int32_t belong) {
    const int32_t id = Container().CreateEntity(militia, "T", CVector(), 0.0f, -1, belong);
    auto* made = RT_DYNCAST(Container().GetEntityByObjID(static_cast<uint32_t>(id)), GTroop);
    made->m_Belong = belong;
    made->m_TownID = town->m_ObjID;
    made->m_UnitPrice = 30;
    made->m_UpgradePrice = 40;
    made->PromoLevel = 2;
    return made;
  }

  // Gold, the town's gold, the troop's prices and what the client was sent.
  std::string Describe() {
    // Builds one line of text, so a single comparison shows that a refused purchase changed
    // nothing and what the client was told. TakePackets empties the queue, so each call covers
    // only the time since the one before.
    std::string text = "gold=" + std::to_string(player->Gold) +
                       " town=" + std::to_string(town->GetRepository()->GetAmountByResourceType(0)) +
                       " unit=" + std::to_string(troop->m_UnitPrice) + " up=" + std::to_string(troop->m_UpgradePrice);
    for (const Sent& sent : TakePackets()) {
      text += " sent" + std::to_string(sent.Command);
      // The message box number travels in the QuestID field of this packet.
      if (sent.Command == SRV_CMD_MBX) text += "(" + std::to_string(sent.As<CTownQuestInfoPacket>().QuestID) + ")";
      if (sent.Command == SRV_CMD_PLAYER_SOUND) text += "(" + std::to_string(sent.As<CServerPacket>().Action) + ")";
    }
    return text;
  }

  int32_t Troops() {
    int32_t count = 0;
    for (GObj* object : Container().GetObjects()) count += RT_DYNCAST(object, GTroop) ? 1 : 0;
    return count;
  }

  GPlayer* player = nullptr;
  GTown* town = nullptr;
  GTroop* troop = nullptr;
  GTroop* foreign = nullptr;
  int32_t guard = -1;
  int32_t militia = -1;
};

// Starts with the same space that Describe puts before each packet, so it can be joined directly
// to the expected text.
const std::string kMbx = " sent" + std::to_string(SRV_CMD_MBX);

TEST_F(PurchaseTest, AUnitIsBoughtOnlyWhereTheTownSellsItAndThePlayerHasTheGold) {
  struct Case {
    int32_t UnitPrice;
    int32_t Gold;
    std::string Expected;
  };
  // A negative unit price is not an amount but the reason for a refusal: -1, -2 and -3 each bring
  // their own box, and -7 brings none. In the last case 29 gold does not reach the price of 30,
  // which gives a box followed by a sound.
  const Case cases[] = {
      {-1, 100, "gold=100 town=0 unit=-1 up=40" + kMbx + "(9916)"},
      {-3, 100, "gold=100 town=0 unit=-3 up=40" + kMbx + "(9918)"},
      {-2, 100, "gold=100 town=0 unit=-2 up=40" + kMbx + "(9917)"},
      {-7, 100, "gold=100 town=0 unit=-7 up=40"},
      {30, 29, "gold=29 town=0 unit=30 up=40" + kMbx + "(9904) sent16(0)"},
  };
  for (const Case& c : cases) {
    troop->m_UnitPrice = c.UnitPrice;
    player->Gold = c.Gold;
    Command(CNT_CMD_TROOP_BUYUNIT, troop->m_ObjID);
    EXPECT_EQ(Describe(), c.Expected) << c.UnitPrice;
  }
  // The last case left 29 gold, so both values are put back before the checks on the target.
  player->Gold = 100;
  troop->m_UnitPrice = 30;
  Command(CNT_CMD_TROOP_BUYUNIT, foreign->m_ObjID);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40") << "another player's troop";
  Command(CNT_CMD_TROOP_BUYUNIT, town->m_ObjID);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40") << "no troop";
  Command(CNT_CMD_TROOP_BUYUNIT, troop->m_ObjID);
  // Read after the purchase, since the next price depends on whether the troop has now reached the
  // Militia's three units. If it has, the price turns to -1; otherwise it is 30 times both
  // multipliers, cut to a whole number.
  const int32_t units = troop->GetAmount();
  EXPECT_EQ(player->Gold, 70);
  // What the player pays goes to the town: 100 falls to 70, and the repository holds 30.
  EXPECT_EQ(town->GetRepository()->GetAmountByResourceType(0), 30);
  const GameRules& rules = Container().m_GameRules;
  EXPECT_EQ(troop->m_UnitPrice, units < 3 ? static_cast<int32_t>(30.0f * rules.OwnMult * rules.EliteMult) : -1)
      << "the next unit's price for an elite troop in its own town";
}

TEST_F(PurchaseTest, AnUpgradeIsCheckedInOrderAndPaid) {
  // Each step breaks one condition and mends it before the next, so the box in the answer belongs
  // to that condition alone.
  troop->PromoLevel = 1;
  Command(CNT_CMD_TROOP_UPGRADE, troop->m_ObjID);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40" + kMbx + "(9913)");
  troop->PromoLevel = 2;
  troop->m_TownID = -1;
  Command(CNT_CMD_TROOP_UPGRADE, troop->m_ObjID);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40" + kMbx + "(9911)");
  troop->m_TownID = town->m_ObjID;
  // A price of -1 gives the same box as a troop without a town, 9911, while -3 and -2 have boxes
  // of their own.
  for (const auto& [price, text] : {std::pair{-1, 9911}, {-3, 9914}, {-2, 9912}}) {
    troop->m_UpgradePrice = price;
    Command(CNT_CMD_TROOP_UPGRADE, troop->m_ObjID);
    EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=" + std::to_string(price) + kMbx + "(" + std::to_string(text) + ")");
  }
  troop->m_UpgradePrice = 40;
  Command(CNT_CMD_TROOP_UPGRADE, foreign->m_ObjID);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40");
  // With every condition met, 40 gold moves from the player to the town and the troop's model
  // becomes the Guard.
  Command(CNT_CMD_TROOP_UPGRADE, troop->m_ObjID);
  EXPECT_EQ(player->Gold, 60);
  EXPECT_EQ(town->GetRepository()->GetAmountByResourceType(0), 40);
  EXPECT_EQ(troop->m_ModelNum, guard);
  EXPECT_EQ(troop->m_UpgradePrice, -1);
  Command(CNT_CMD_TROOP_UPGRADE, troop->m_ObjID);
  const std::string last = Describe();
  // Only the tail is compared, since the text also holds what the successful upgrade sent. The
  // price is -1 here too, yet the box is 9910 and not 9911, so the lack of a next level is told
  // ahead of the price.
  EXPECT_EQ(last.substr(last.size() - 6), "(9910)") << "the Guard has no upgrade";
}

TEST_F(PurchaseTest, ATroopIsBoughtWithTheLeadershipAndTheGoldInATown) {
  testing_support::LogCapture log;
  Command(CNT_CMD_BUYTROOP, town->m_ObjID, -1);
  EXPECT_TRUE(log.Contains("Incorrect ModelNum for buying of Troop in Town"));
  Command(CNT_CMD_BUYTROOP, town->m_ObjID, 0);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40") << "the army model is no troop";
  // The troop asks for 2 leadership. The 100 gold would cover its price of 90, so leadership alone
  // causes the refusal.
  player->LP = 1;
  Command(CNT_CMD_BUYTROOP, town->m_ObjID, militia);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40" + kMbx + "(9905) sent16(1)");
  player->LP = 5;
  // The target is a troop and not a town, so the command is dropped without a box.
  Command(CNT_CMD_BUYTROOP, troop->m_ObjID, militia);
  EXPECT_EQ(Describe(), "gold=100 town=0 unit=30 up=40") << "no town, nothing paid";
  const int32_t before = Troops();
  Command(CNT_CMD_BUYTROOP, town->m_ObjID, militia);
  EXPECT_EQ(player->Gold, 10);
  EXPECT_EQ(town->GetRepository()->GetAmountByResourceType(0), 90);
  EXPECT_EQ(Troops(), before + 1) << "one troop paid, one made";
  // With 10 gold left the price of 90 cannot be paid, and the gold stays as it is.
  Command(CNT_CMD_BUYTROOP, town->m_ObjID, militia);
  EXPECT_EQ(player->Gold, 10);
}

}  // namespace
