// The troop model's record, read as the level's models loader reads it: from a models file
// into the running game's container, names resolved once the whole file is read.

#include "Server/units/GTroopModelProperties.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "Server/support/StubServerEngine.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

// A unit model whose combat value at level 0 is its Properties' "cv".
class FakeUnitRecord final : public GModelProperties {
 public:
  // Only "cv" is read from the unit's Properties, so in these tests a unit's combat value is
  // exactly the number that the Unit helper put into the XML.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override {
    ReadFloatAttr(xml_children::FindChild(document, element, "Properties").get(), "cv", m_combatValue);
  }
  // Fills CombatValue and nothing else. The true result tells the caller that the statistics may
  // be used, and the troop's price is worked out from this value.
  bool GetUnitStatistics(GUnitStatistics& out) const override {
    out.CombatValue = m_combatValue;
    return true;
  }

 private:
  float m_combatValue = 0.0f;
};

// A models file loaded into a container installed as the game's, with troop records and
// stand-in unit records.
class TroopModels : public ::testing::Test {
 protected:
  // The engine must know the model files "Soldier" and "Chest", which the XML below names, and the
  // container must be installed as the game's before Load runs.
  void SetUp() override {
    m_engine.AnimatedModels = {"Soldier"};
    m_engine.StaticModels = {"Chest"};
    m_container.m_Models.DefineGameConstants();
    GObjContainer::SetInstance(&m_container);
    // Registering a null factory is a way to get hold of the earlier one, which registering
    // returns. The real troop factory goes in on the next line, and TearDown puts the saved one
    // back.
    m_previousTroop = RegisterModelProperties("GTroop", nullptr);
    RegisterTroopModelProperties();
    m_previousUnit = RegisterModelProperties("GUnit", [] { return static_cast<GModelProperties*>(new FakeUnitRecord()); });
  }
  // The factories are registered outside the fixture and would outlive it, so both go back to what
  // they were. The instance pointer is cleared because m_container dies with the fixture.
  void TearDown() override {
    RegisterModelProperties("GTroop", m_previousTroop);
    RegisterModelProperties("GUnit", m_previousUnit);
    GObjContainer::SetInstance(nullptr);
  }

  // Models are numbered from 0 in the order of their elements, so the tests can work out each
  // expected number from the text they pass in.
  void Load(const std::string& models) {
    m_dir.Write("models.xml", "<Models>" + models + "</Models>");
    GameDataFiles files({&m_container.m_Models, &m_container.m_GameRules, nullptr, nullptr});
    files.LoadModels(m_dir.File("models.xml").c_str());
  }
  // Gives null both for an unknown name and for a model whose record is not a troop's, so a test
  // asserts on the pointer before it reads the fields.
  const GTroopModelProperties* Troop(const char* name) const {
    const int32_t num = m_container.m_Models.GetModelNum(name);
    if (num < 0) return nullptr;
    return dynamic_cast<const GTroopModelProperties*>(m_container.m_Models.GetModel(static_cast<uint32_t>(num)).Properties);
  }

  static std::string Unit(const std::string& name, const std::string& combatValue) {
    return "<Unit ModelName=\"" + name + "\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\">"
           "<Properties cv=\"" + combatValue + "\" /></Unit>";
  }
  static std::string TroopWith(const std::string& name, const std::string& body) {
    return "<Troop ModelName=\"" + name + "\" ModelFile=\"Soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">" +
           body + "</Troop>";
  }

  // Members are destroyed in reverse order, so the container and its models go before the engine
  // that was set up first.
  StubServerEngine m_engine;
  GObjContainer m_container;
  testing_support::TempDir m_dir;
  ModelPropertiesFactory m_previousTroop = nullptr;
  ModelPropertiesFactory m_previousUnit = nullptr;
};

// The troop comes first in the file and names models that follow it. The numbers are Guards 0,
// Guard 1, Veterans 2, Gold 3 and Wood 4, so a right UnitModelNum, NextModelNum or goods entry
// proves that names are resolved after the reading.
TEST_F(TroopModels, ATroopModelReadsItsPropertiesAndResolvesLaterModels) {
  LogCapture log;
  Load(TroopWith("Guards",
                 "<upgrade xp=\"0\" />"
                 "<Properties ChildModel=\"Guard\" amount=\"9\" RANK_dist=\"2.5\" FormChaos=\"12.5\" Wandering=\"3\""
                 " lp=\"2\" Price=\"999\" NextLevel=\"Veterans\" DisbandAllow=\"0\" Repository=\"Gold 40; Wood\" />"
                 "<upgrade xp=\"100\" /><upgrade /><upgrade xp=\"-5\" /><upgrade xp=\"300\" />") +
       Unit("Guard", "120") + TroopWith("Veterans", "<Properties ChildModel=\"Guard\" />") +
       "<Chest ModelName=\"Gold\" ModelFile=\"Chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" />"
       "<Chest ModelName=\"Wood\" ModelFile=\"Chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" />");
  // Neither the forward names nor the upgrade elements without a usable xp are worth a log line.
  EXPECT_EQ(log.Messages(), std::vector<std::string>());
  const GTroopModelProperties* troop = Troop("Guards");
  ASSERT_NE(troop, nullptr);
  EXPECT_EQ(troop->m_ModelNum, 0);
  EXPECT_EQ(troop->ChildModel, CStr("Guard"));
  EXPECT_EQ(troop->UnitModelNum, 1);
  EXPECT_EQ(troop->Amount, 9);
  EXPECT_EQ(troop->RANK_dist, 2.5f);
  EXPECT_EQ(troop->FormChaos, 12.5f);
  EXPECT_EQ(troop->Wandering, 3);
  EXPECT_EQ(troop->lp, 2);
  EXPECT_EQ(troop->NextLevel, CStr("Veterans"));
  EXPECT_EQ(troop->NextModelNum, 2);
  EXPECT_EQ(troop->DisbandAllow, 0);
  // Elements with no or no positive experience add no level.
  EXPECT_EQ(troop->UpgradeLevels, (std::vector<int32_t>{0, 100, 300}));
  ASSERT_EQ(troop->Repository.GetSize(), 2);
  // "Gold 40; Wood" has two entries parted by a semicolon. The second gives no amount and counts
  // as one.
  EXPECT_EQ(troop->Repository.GetItem(0).ModelNum, 3);
  EXPECT_EQ(troop->Repository.GetItem(0).Amount, 40);
  EXPECT_EQ(troop->Repository.GetItem(1).ModelNum, 4);
  EXPECT_EQ(troop->Repository.GetItem(1).Amount, 1);
  // 120 x 9 x 1/6 x 0.04 = 7.2: seven steps of 25; the XML's 999 is overwritten.
  EXPECT_EQ(troop->Price, 175);
  int32_t amount = 0;
  int32_t price = 0;
  // The statistics repeat the record's amount and its computed price, not the 999 from the XML.
  ASSERT_TRUE(troop->GetTroopStatistics(amount, price));
  EXPECT_EQ(amount, 9);
  EXPECT_EQ(price, 175);
}

// The troop has no Properties element at all, which is valid: nothing is logged, and each field
// holds the value it had before reading.
TEST_F(TroopModels, AModelWithoutPropertiesKeepsTheDefaults) {
  LogCapture log;
  Load(TroopWith("Empty", "<upgrade xp=\"50\" />"));
  EXPECT_EQ(log.Messages(), std::vector<std::string>());
  const GTroopModelProperties* troop = Troop("Empty");
  ASSERT_NE(troop, nullptr);
  EXPECT_EQ(troop->UnitModelNum, -1);
  EXPECT_EQ(troop->ChildModel, CStr());
  EXPECT_EQ(troop->Amount, 5);
  EXPECT_EQ(troop->RANK_dist, 3.5f);
  EXPECT_EQ(troop->FormChaos, 0.0f);
  EXPECT_EQ(troop->Wandering, 0);
  EXPECT_EQ(troop->lp, 1);
  EXPECT_EQ(troop->NextModelNum, -1);
  EXPECT_EQ(troop->DisbandAllow, 1);
  EXPECT_TRUE(troop->Repository.IsEmpty());
  // The upgrade levels do not depend on the Properties element.
  EXPECT_EQ(troop->UpgradeLevels, (std::vector<int32_t>{0, 50}));
  // Without a unit model there is no combat value to multiply, so the price is the least one, a
  // single step of 25.
  EXPECT_EQ(troop->Price, 25);
}

// One row of the price table. The combat value and amount are text because they go into the XML as
// they stand, while the multiplier is set on the game rules directly.
struct PriceCase {
  const char* name;
  const char* combatValue;
  const char* amount;
  float priceMult;
  int32_t price;
};

class TroopPrices : public TroopModels, public ::testing::WithParamInterface<PriceCase> {};

// The price is combat value x amount x multiplier x 0.04, cut to whole steps of 25, with one step
// as the least. In WholeSteps, 100 x 10 x 0.5 x 0.04 gives 20 steps, so 500. In BelowOneStep, 3 x
// 5 x 1/6 x 0.04 gives 0.1, which is raised to 25.
TEST_P(TroopPrices, ThePriceComesFromTheUnitsCombatValue) {
  const PriceCase& row = GetParam();
  // Set before Load, because the price is worked out while the models load and a later change
  // would not reach it.
  m_container.m_GameRules.TroopPriceMult = row.priceMult;
  // The Price of 100 in the XML is there to be overwritten: no row expects it.
  Load(Unit("U", row.combatValue) +
       TroopWith("T", std::string("<Properties ChildModel=\"U\" Price=\"100\" amount=\"") + row.amount + "\" />"));
  ASSERT_NE(Troop("T"), nullptr);
  EXPECT_EQ(Troop("T")->Price, row.price);
}

// A negative product is raised to one step like a zero one. The last row overflows a float, and
// its price is held at 2147483625, the largest multiple of 25 that fits in an int32_t. The lambda
// makes the row's name part of the test name, so names must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TroopPrices,
    ::testing::Values(PriceCase{"BelowOneStepIsRaisedToOne", "3", "5", 1.0f / 6.0f, 25},
                      PriceCase{"NoCombatValue", "0", "5", 1.0f / 6.0f, 25},
                      PriceCase{"NegativeCombatValue", "-400", "5", 1.0f / 6.0f, 25},
                      PriceCase{"WholeSteps", "100", "10", 0.5f, 500},
                      PriceCase{"BeyondAnyPrice", "3e38", "1000", 1.0f, std::numeric_limits<int32_t>::max() / 25 * 25}),
    [](const ::testing::TestParamInfo<PriceCase>& info) { return info.param.name; });

// Two ways to have no usable unit: a name that leads to a model of another class, and a name that
// leads to no model. The first keeps its number, the second gives -1.
TEST_F(TroopModels, AChildModelThatIsNoUnitModelCostsTheLeastPrice) {
  Load("<Prop ModelName=\"Stone\" ModelFile=\"Chest\" Type=\"TYPE_DECOR\" Class=\"GObj\" />" +
       TroopWith("T", "<Properties ChildModel=\"Stone\" />") +
       TroopWith("Lost", "<Properties ChildModel=\"Ghost\" NextLevel=\"Nowhere\" />"));
  // The troop object tells a unit model by its class; the record keeps what the name gives.
  EXPECT_EQ(Troop("T")->UnitModelNum, 0);
  EXPECT_EQ(Troop("T")->Price, 25);
  // Names that no model carries resolve to -1 for the unit and for the next level alike, and the
  // troop model itself still loads.
  EXPECT_EQ(Troop("Lost")->UnitModelNum, -1);
  EXPECT_EQ(Troop("Lost")->NextModelNum, -1);
}

// One row of refused amounts. The message is compared whole, so it also fixes how the amount is
// printed.
struct AmountCase {
  const char* name;
  const char* amount;
  const char* message;
};

class TroopAmounts : public TroopModels, public ::testing::WithParamInterface<AmountCase> {};

// A troop of no units would divide by zero in its formation; a huge one would never be made.
TEST_P(TroopAmounts, AnAmountOutsideOneToAThousandRefusesTheModel) {
  // The bad troop stands between two good models, so the test can show that a refusal leaves the
  // ones before and after it alone. The good troop has 1000 units, the highest amount allowed.
  const AmountCase& row = GetParam();
  LogCapture log;
  Load(Unit("U", "10") + TroopWith("Bad", std::string("<Properties ChildModel=\"U\" amount=\"") + row.amount + "\" />") +
       TroopWith("Good", "<Properties ChildModel=\"U\" amount=\"1000\" />"));
  // Two lines are expected in this order: the record's reason first, then the loader's refusal of
  // the model. The text "many" reads as 0 and so gives the same reason as a real zero.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{row.message, "Error: model Bad refused"}));
  // U and Good remain; the refused model is not counted.
  EXPECT_EQ(m_container.m_Models.GetModelCount(), 2);
  // The models after it load on, numbered without a gap.
  ASSERT_NE(Troop("Good"), nullptr);
  // Good gets 1, the number that Bad would have had. Numbers are indexes into the models, so a gap
  // would make later names point to the wrong model.
  EXPECT_EQ(Troop("Good")->m_ModelNum, 1);
  EXPECT_EQ(Troop("Good")->UnitModelNum, 0);
}

// The rows cover both sides of the range: zero, a negative number, text that is no number, and a
// value that fits in an int32_t but is far beyond 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TroopAmounts,
    ::testing::Values(AmountCase{"Zero", "0", "Error: troop model Bad has amount 0; a troop holds 1 to 1000 units"},
                      AmountCase{"Negative", "-9", "Error: troop model Bad has amount -9; a troop holds 1 to 1000 units"},
                      AmountCase{"NoNumber", "many", "Error: troop model Bad has amount 0; a troop holds 1 to 1000 units"},
                      AmountCase{"Huge", "2000000000",
                                 "Error: troop model Bad has amount 2000000000; a troop holds 1 to 1000 units"}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return info.param.name; });

// Checks the registration by itself, without a models file, and restores the earlier factory at
// the end because the registry is shared with the other tests.
TEST(TroopModelRegistration, GTroopModelsGetATroopRecord) {
  const ModelPropertiesFactory previous = RegisterModelProperties("GTroop", nullptr);
  // With a null factory the class name creates nothing, so the record made below can only come
  // from RegisterTroopModelProperties.
  EXPECT_EQ(CreateModelProperties("GTroop"), nullptr);
  RegisterTroopModelProperties();
  GModelProperties* record = CreateModelProperties("GTroop");
  EXPECT_NE(dynamic_cast<GTroopModelProperties*>(record), nullptr);
  // A new record has no model number yet; -1 stands until the loader assigns one. The caller owns
  // the record and deletes it.
  EXPECT_EQ(record->m_ModelNum, -1);
  delete record;
  RegisterModelProperties("GTroop", previous);
}

}  // namespace
