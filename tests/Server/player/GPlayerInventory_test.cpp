// The player's commands to the goods and artifacts of a troop and its disbanding, sent through
// the local view's queue as the client sends them, on real troops, units and chests: each with
// valid and invalid arguments, what changed and that nothing was answered, and that no
// artifact or gold is made or lost. An upgraded troop keeps its artifact working on its new
// units.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/XmlFixture.h"
#include "Server/param/ModelCatalog.h"
#include "Server/param/Repository.h"
#include "Server/sites/GChest.h"
#include "Server/sites/GTown.h"
#include "Server/sites/SitesServerPart.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitsServerPart.h"

namespace {

// Drives a troop's inventory, disbanding and upgrade through player commands and compares short
// texts of the state before and after. The fixture loads its own small model set, then builds
// troops that carry two stone skins and 50 gold. Troop() and Ground() describe where the goods
// are, while Total() adds up worn, carried and dropped amounts, so a command that moves goods must
// leave the totals at 2 and 50. Disbanded troops and replaced artifacts are still read through
// their old pointers, which works because the tests look at them before the server ticks.
constexpr const char* kRecordClasses[] = {"GUnit", "GTroop", "GChest", "GMine", "GLair", "GTown"};

// A stone skin (an artifact: armour + 10 to the units of its carrier) and gold. Militia: two
// footmen (armour 20), upgraded to the Guard's knights (armour 30); the wolves may not be
// disbanded.
const char kModels[] =
    "<Models>"
    "<Unit ModelName=\"Footman\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\">"
    "<Properties ColRadius=\"0.5\" WalkSpeed=\"2\" Armor=\"20\"/></Unit>"
    "<Unit ModelName=\"Knight\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\">"
    "<Properties ColRadius=\"0.5\" WalkSpeed=\"2\" Armor=\"30\"/></Unit>"
    "<Troop ModelName=\"Militia\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
    "<Properties ChildModel=\"Footman\" amount=\"2\" RANK_dist=\"1.5\" Price=\"90\" lp=\"1\" NextLevel=\"Guard\"/>"
    "</Troop>"
    "<Troop ModelName=\"Guard\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
    "<Properties ChildModel=\"Knight\" amount=\"2\" RANK_dist=\"1.5\" Price=\"150\" lp=\"1\"/></Troop>"
    "<Troop ModelName=\"Wolves\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GTroop\" Scale=\"1\">"
    "<Properties ChildModel=\"Footman\" amount=\"2\" RANK_dist=\"1.5\" lp=\"1\" DisbandAllow=\"0\"/></Troop>"
    "<Chest ModelName=\"StoneSkin\" ModelFile=\"chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\">"
    "<Properties ResourceType=\"RT_ARTIFACT\" DefaultAmount=\"1\" TargetClasses=\"GUnit\">"
    "<Action type=\"Immediate\" target=\"own ally\" armor=\"+ 10\"/>"
    "<Restore type=\"Immediate\" target=\"own ally\" armor=\"- 10\"/></Properties></Chest>"
    "<Chest ModelName=\"Gold\" ModelFile=\"chest\" Type=\"TYPE_DECOR\" Class=\"GChest\" Scale=\"1\">"
    "<Properties ResourceType=\"RT_GOLD\" DefaultAmount=\"100\"/></Chest>"
    "</Models>";

class InventoryTest : public PlayerTest {
 protected:
  void SetUp() override {
    // Clears the property factories and keeps the former ones, before the two server parts are
    // made. TearDown puts them back, so that other tests in the same process find the registry as
    // it was.
    for (const char* name : kRecordClasses) m_previous[name] = RegisterModelProperties(name, nullptr);
    m_units = std::make_unique<UnitsServerPart>();
    m_sites = std::make_unique<SitesServerPart>();
    m_engine.AnimatedModels = {"soldier", "chest"};
    PlayerTest::SetUp();
    UseTestClasses({GUnit::GetClassRecord()});
    AddModel("Army", "GArmy");
    XmlFixture models(kModels);
    GameDataFiles files(GameDataFiles::Targets{&Container().m_Models, nullptr, nullptr, nullptr});
    files.ReadModelElements(models.Document(), models.Root());
    // Names are resolved in a second pass, once the whole set is read, because a model may name
    // one that comes later: Militia gives Guard as its NextLevel before Guard is defined.
    for (int32_t i = 0; i < Container().m_Models.GetModelCount(); ++i) {
      if (GModelProperties* record = Container().m_Models.GetModel(static_cast<uint32_t>(i)).Properties) {
        record->ResolveModelNames();
      }
    }
    player = CreatePlainPlayer();
    ASSERT_NE(player, nullptr);
    m_server->LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    // The numbers exist only after the models are read, so they cannot be set where the fields are
    // declared.
    stoneSkin = Num("StoneSkin");
    gold = Num("Gold");
  }

  void TearDown() override {
    // The base fixture goes down first, while the server parts still exist; the parts then go in
    // the reverse order of their making, and the factories come back last.
    PlayerTest::TearDown();
    m_sites.reset();
    m_units.reset();
    for (const auto& [name, factory] : m_previous) RegisterModelProperties(name.c_str(), factory);
  }

  int32_t Num(const char* name) const { return Container().m_Models.GetModelNum(name); }

  // A troop of the model at the place, owned by the player id; the player's own troops join
  // its armies.
  GTroop* NewTroop(const char* model, int32_t belong, const CVector& place) {
    const int32_t id = Container().CreateNewObject(Num(model), model, place, 0.0f, -1, belong);
    auto* troop = RT_DYNCAST(Container().GetEntityByObjID(static_cast<uint32_t>(id)), GTroop);
    // This is what puts an own troop under an army. A foreign troop is left without one, and the
    // command table relies on that difference.
    if (troop && belong == player->m_Belong) player->AddChild(troop);
    return troop;
  }

  // Two stone skins, one of them worn, and 50 gold.
  GTroop* Equipped(const char* model, int32_t belong, const CVector& place) {
    GTroop* troop = NewTroop(model, belong, place);
    troop->m_Repository.AddItem(RepositoryItem(stoneSkin, 2));
    troop->m_Repository.AddItem(RepositoryItem(gold, 50));
    // Wearing takes one piece off the stack at place 0, so the troop starts as "worn=1
    // goods=StoneSkin1,Gold50,".
    troop->EquipArtifact(0);
    return troop;
  }

  // The troop's worn artifacts and goods, or "gone"; its army's troops.
  static std::string Troop(const GTroop& troop) {
    // Checked before anything else is read: a disbanded troop is only flagged at this point, and
    // its object can still be asked.
    if (troop.m_Flags & GOBJ_DELETED) return "gone";
    std::string text = "worn=" + std::to_string(troop.GetArtifactCount()) + " goods=";
    for (int32_t i = 0; i < troop.m_Repository.GetSize(); ++i) {
      const RepositoryItem item = troop.m_Repository.GetItem(i);
      text += model_catalog::NameOf(static_cast<uint32_t>(item.ModelNum)).c_str() + std::to_string(item.Amount) + ",";
    }
    return text;
  }

  // The chests that lie on the ground, with their amounts.
  std::string Ground() const {
    std::string text;
    for (GObj* object : Container().GetObjects()) {
      auto* chest = dynamic_cast<GChest*>(object);
      // A worn artifact is a GChest too, but it has a parent; only chests with parent -1 lie on
      // the ground.
      if (!chest || chest->m_ParentID != -1 || (chest->m_Flags & GOBJ_DELETED)) continue;
      text += model_catalog::NameOf(static_cast<uint32_t>(chest->m_ModelNum)).c_str() +
              std::to_string(chest->GetProperty("Amount").GetInt()) + ",";
    }
    return text;
  }

  // How much of the model the troop wears and carries and the ground holds (of the chests made
  // from the id on).
  int32_t Total(const GTroop& troop, int32_t model, int32_t firstId) const {
    // For a dropped skin the sum is 1 worn + 0 carried + 1 on the ground = 2. Goods left in a
    // disbanded troop as well as on the ground would be counted twice and show up as a wrong
    // total.
    int32_t total = troop.m_Repository.GetAmountByModel(model);
    for (int32_t i = 0; i < troop.GetArtifactCount(); ++i) total += troop.GetArtifact(i)->m_ModelNum == model ? 1 : 0;
    for (GObj* object : Container().GetObjects()) {
      auto* chest = dynamic_cast<GChest*>(object);
      // Earlier cases leave their drops in the same level, so chests with lower ids are passed
      // over.
      if (!chest || chest->m_ObjID < firstId || chest->m_ModelNum != model || chest->m_ParentID != -1) continue;
      if ((chest->m_Flags & GOBJ_DELETED) == 0) total += chest->GetProperty("Amount").GetInt();
    }
    return total;
  }

  // The answers the commands could give: boxes, sounds, log lines.
  int32_t Answers() {
    int32_t count = 0;
    // Taking the packets empties the queue. Other commands, such as state updates, are allowed and
    // not counted.
    for (const Sent& sent : TakePackets()) {
      const uint8_t c = sent.Command;
      if (c == SRV_CMD_MBX || c == SRV_CMD_LOG_DYN || c == SRV_CMD_PLAYER_SOUND || c == SRV_CMD_EVENT_SOUND ||
          c == SRV_CMD_LOG_STAT) {
        ++count;
      }
    }
    return count;
  }

  GPlayer* player = nullptr;
  int32_t stoneSkin = -1;
  int32_t gold = -1;
  // Both parts are held by pointer so that SetUp and TearDown decide when they start and end,
  // rather than the fixture's constructor and destructor.
  std::unique_ptr<UnitsServerPart> m_units;
  std::unique_ptr<SitesServerPart> m_sites;
  std::map<std::string, ModelPropertiesFactory> m_previous;
};

// Whose troop the command names.
enum class Target { Own, Foreign, Forbidden, Unit, Missing };

TEST_F(InventoryTest, EachCommandChangesAnOwnTroopAndRefusesWhatItMayNotTouch) {
  struct Case {
    uint8_t Command;
    Target Whom;
    // An index whose list depends on the command: the goods for activate and drop, the worn
    // artifacts for deactivate and drop from hand. With two goods and one worn piece, 2 is the
    // first place past the goods and 1 the first past the worn.
    int32_t Place;
    std::string Troop;
    std::string Ground;
  };
  // The state Equipped() leaves. A refused command must give back exactly this text, and an empty
  // Ground means that nothing new was dropped.
  const std::string kUntouched = "worn=1 goods=StoneSkin1,Gold50,";
  const Case cases[] = {
      {CNT_CMD_INV_ACTIVATE, Target::Own, 0, "worn=2 goods=Gold50,", ""},
      {CNT_CMD_INV_ACTIVATE, Target::Own, 1, kUntouched, ""},  // gold is no artifact
      {CNT_CMD_INV_ACTIVATE, Target::Own, 2, kUntouched, ""},
      {CNT_CMD_INV_ACTIVATE, Target::Own, -1, kUntouched, ""},
      {CNT_CMD_INV_ACTIVATE, Target::Foreign, 0, kUntouched, ""},
      {CNT_CMD_INV_ACTIVATE, Target::Unit, 0, kUntouched, ""},
      {CNT_CMD_INV_ACTIVATE, Target::Missing, 0, kUntouched, ""},
      {CNT_CMD_INV_DEACTIVATE, Target::Own, 0, "worn=0 goods=StoneSkin2,Gold50,", ""},
      {CNT_CMD_INV_DEACTIVATE, Target::Own, 1, kUntouched, ""},  // nothing worn there
      {CNT_CMD_INV_DEACTIVATE, Target::Own, -1, kUntouched, ""},
      {CNT_CMD_INV_DEACTIVATE, Target::Foreign, 0, kUntouched, ""},
      {CNT_CMD_INV_DROP, Target::Own, 1, "worn=1 goods=StoneSkin1,", "Gold50,"},
      {CNT_CMD_INV_DROP, Target::Own, 0, "worn=1 goods=Gold50,", "StoneSkin1,"},
      {CNT_CMD_INV_DROP, Target::Own, 2, kUntouched, ""},
      {CNT_CMD_INV_DROP, Target::Own, -1, kUntouched, ""},
      {CNT_CMD_INV_DROP, Target::Foreign, 1, kUntouched, ""},
      {CNT_CMD_INV_DROPHAND, Target::Own, 0, "worn=0 goods=StoneSkin1,Gold50,", "StoneSkin1,"},
      {CNT_CMD_INV_DROPHAND, Target::Own, 1, kUntouched, ""},
      {CNT_CMD_INV_DROPHAND, Target::Foreign, 0, kUntouched, ""},
      {CNT_CMD_TROOP_DISBAND, Target::Own, 0, "gone", "StoneSkin2,Gold50,"},
      {CNT_CMD_TROOP_DISBAND, Target::Foreign, 0, kUntouched, ""},
      {CNT_CMD_TROOP_DISBAND, Target::Forbidden, 0, kUntouched, ""},
      {CNT_CMD_TROOP_DISBAND, Target::Unit, 0, kUntouched, ""},
      {CNT_CMD_TROOP_DISBAND, Target::Missing, 0, kUntouched, ""},
  };
  // Spreads the cases over a grid of ten columns, 40 apart: index 13 stands at x = -200 + 3 x 40 =
  // -80 and y = -200 + 1 x 40 = -160.
  int32_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Command) + " to " + std::to_string(static_cast<int>(c.Whom)) + " at " +
                 std::to_string(c.Place));
    // Each case on a troop of its own, away from the others' drops.
    const CVector place(-200.0f + static_cast<float>(index % 10) * 40.0f, -200.0f + static_cast<float>(index / 10) * 40.0f,
                        0.0f);
    ++index;
    // Must be read before the troop is made, so that chests created in this case have ids from
    // here on.
    const int32_t firstId = Container().m_NextObjID;
    const bool forbidden = c.Whom == Target::Forbidden;
    // Owner 2 makes the troop foreign. The wolves belong to the player, so a refusal there comes
    // from the model's DisbandAllow and not from ownership.
    GTroop* troop = Equipped(forbidden ? "Wolves" : "Militia", c.Whom == Target::Foreign ? 2 : 1, place);
    ASSERT_EQ(Troop(*troop), kUntouched);
    GArmy* army = RT_DYNCAST(troop->GetParent(), GArmy);
    ASSERT_EQ(army != nullptr, c.Whom != Target::Foreign);
    // Drops the packets of creating and equipping, which Answers() would otherwise see.
    TakePackets();
    const std::string groundBefore = Ground();
    int32_t id = troop->m_ObjID;
    // An existing object of the player's that is not a troop, unlike the missing id below, which
    // has not been given out yet.
    if (c.Whom == Target::Unit) id = troop->GetChild(0)->m_ObjID;
    if (c.Whom == Target::Missing) id = Container().m_NextObjID + 100;
    Command(c.Command, id, c.Place);
    EXPECT_EQ(Troop(*troop), c.Troop);
    // Compares only what was added. This needs new chests to come after the older ones in the
    // object list and the older text to stay unchanged; if the text grew shorter, substr would
    // throw.
    EXPECT_EQ(Ground().substr(groundBefore.size()), c.Ground);
    EXPECT_EQ(Answers(), 0);
    EXPECT_EQ(Total(*troop, stoneSkin, firstId), 2) << "no artifact is made or lost";
    EXPECT_EQ(Total(*troop, gold, firstId), 50) << "no gold is made or lost";
    // A foreign troop has no army here, so there is no list to look in.
    if (!army) continue;
    const auto& troops = army->GetTroops();
    const bool listed = std::find(troops.begin(), troops.end(), troop) != troops.end();
    EXPECT_EQ(listed, c.Troop != "gone") << "a disbanded troop leaves its army at once";
  }
}

TEST_F(InventoryTest, ADisbandedTroopIsNoLongerThePlayersInTheSameFrame) {
  GTroop* troop = Equipped("Militia", 1, CVector(10.0f, 0.0f, 0.0f));
  GTown* town = AddObject<GTown>(1);
  // The town, the price of 30 and the place freed by removing one of the two units set the terms
  // of a purchase, so that one wrongly made would show in the gold.
  troop->m_TownID = town->m_ObjID;
  troop->m_UnitPrice = 30;
  troop->RemoveLastUnits(1);
  player->Gold = 100;
  const GArmy* army = RT_DYNCAST(troop->GetParent(), GArmy);
  ASSERT_NE(army, nullptr);
  Command(CNT_CMD_TROOP_DISBAND, troop->m_ObjID);
  Command(CNT_CMD_TROOP_BUYUNIT, troop->m_ObjID);
  // The second disbanding finds the troop already flagged; if it acted again, the ground would
  // hold the goods twice.
  Command(CNT_CMD_TROOP_DISBAND, troop->m_ObjID);
  EXPECT_EQ(player->Gold, 100) << "no unit is bought for a troop that is gone";
  EXPECT_EQ(troop->GetAmount(), 0);
  EXPECT_EQ(Ground(), "StoneSkin2,Gold50,") << "the goods were dropped once";
  // Read before the ticks, since the empty army goes away during them and the pointer must not be
  // used afterwards.
  EXPECT_TRUE(army->GetTroops().empty());
  m_server->Tick();
  m_server->Tick();
  EXPECT_TRUE(player->GetArmies().empty()) << "the empty army is gone, and the player lets it go";
}

TEST_F(InventoryTest, AnUpgradedTroopKeepsItsArtifactWorkingOnItsNewUnits) {
  GTroop* troop = NewTroop("Militia", 1, CVector(10.0f, 0.0f, 0.0f));
  troop->m_Repository.AddItem(RepositoryItem(stoneSkin, 1));
  Command(CNT_CMD_INV_ACTIVATE, troop->m_ObjID, 0);
  ASSERT_EQ(troop->GetArtifactCount(), 1);
  // The carried artifact works on the units in its step; the units take the change in theirs.
  const auto work = [&] {
    for (int32_t i = 0; i < troop->GetArtifactCount(); ++i) troop->GetArtifact(i)->Update(0.05f, GameServer::kUpdateKind);
    for (const GTroop::UnitEntry& entry : troop->GetUnits()) entry.Unit->ApplyModifiers();
  };
  work();
  // The footman's 20 plus the skin's 10.
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) EXPECT_FLOAT_EQ(entry.Unit->Armor, 30.0f);
  GTown* town = AddObject<GTown>(1);
  troop->m_TownID = town->m_ObjID;
  troop->PromoLevel = 2;
  troop->m_UpgradePrice = 40;
  player->Gold = 100;
  // Kept to compare with the artifact after the upgrade; the old object is expected to be flagged
  // as deleted but still readable.
  GObj* worn = troop->GetArtifact(0);
  Command(CNT_CMD_TROOP_UPGRADE, troop->m_ObjID);
  // The upgrade changes the model of the same troop object, so the troop pointer stays usable
  // while its units and artifact are replaced.
  ASSERT_EQ(troop->m_ModelNum, Num("Guard"));
  EXPECT_EQ(player->Gold, 60);
  ASSERT_EQ(troop->GetArtifactCount(), 1) << "the troop keeps its artifact";
  EXPECT_NE(troop->GetArtifact(0), worn) << "made anew";
  EXPECT_EQ(troop->GetArtifact(0)->m_ModelNum, stoneSkin);
  EXPECT_TRUE(worn->m_Flags & GOBJ_DELETED);
  // The skin must not also appear among the goods, which would double it.
  EXPECT_EQ(troop->m_Repository.GetAmountByModel(stoneSkin), 0);
  // The lambda holds the troop by reference and walks its present lists, so this run reaches the
  // new artifact and the new units.
  work();
  ASSERT_EQ(troop->GetAmount(), 2);
  for (const GTroop::UnitEntry& entry : troop->GetUnits()) {
    EXPECT_EQ(entry.Unit->m_ModelNum, Num("Knight"));
    // 30 + 10. A skin that did not work on the new units would leave 30, and one applied twice
    // would give 50.
    EXPECT_FLOAT_EQ(entry.Unit->Armor, 40.0f) << "the knights' armour with the stone skin";
  }
}

}  // namespace
