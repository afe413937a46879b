/*
 * Stores a live player with its armies, troops and units as a level of a profile, then applies
 * that level to a player of a fresh level and compares the two trees as text. Applying also has to
 * make objects in a fixed order, keep quiet towards the clients and create the zones last.
 * MoveProfileObjects then works on the list of objects that ApplyLevel made, so it comes after it.
 * The formation callback and its record of calls are shared by all the tests, so a test that
 * counts calls starts by clearing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "ProfileTestSupport.h"
#include "Server/net/packets/SimpleNetPacket.h"

namespace {

using testing_support::LogCapture;

// One call of the formation callback. The troop is kept by its id, so the record stays usable
// after the object is gone.
struct FormationCall {
  int32_t Troop;
  CVector Target;
  CVector Direction;
};

// The list lives as long as the program and keeps the calls of earlier tests until it is cleared.
std::vector<FormationCall>& FormationCalls() {
  static std::vector<FormationCall> calls;
  return calls;
}

void RecordFormation(GObj* troop, const CVector& target, const CVector& direction) {
  FormationCalls().push_back({troop->m_ObjID, target, direction});
}

// Makes a saved object with nothing but a model name. Class, model file and name stay empty, so an
// object made from it has to get its class from the model.
GProfileObject Saved(const char* model, std::vector<GProfileObject> children = {}) {
  GProfileObject saved;
  saved.Attributes[CStr("ModelName")] = GAIParam(CStr(model));
  saved.Children = std::move(children);
  return saved;
}

// A mage leading an army of two troops and a guard troop of its own; one unit of each army
// troop is dead or deleted and stays behind.
class StoredLevelTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    FormationCalls().clear();
    m_player = Make("Mage", "Ardan");
    // Of the five values set here only the rank is stored; the others are set so that a wrongly
    // stored one would show.
    m_player->m_Rank = 3;
    m_player->m_Secret = 9;
    m_player->m_Belong = 1;
    m_player->m_Pos = CVector(5.0f, 6.0f, 0.0f);
    m_player->SetRotation(1.0f);
    TestHolder* army = Make("Host", "Host", m_player);
    TestHolder* blades = Make("Swordsmen", "Blades", army);
    // Differs from the default, so it has to be stored, unlike the player's own Hp.
    blades->m_Hp = 15.0f;
    blades->m_Repository.AddItem(RepositoryItem(Model("Sword"), -1, 1));
    blades->m_Repository.AddItem(RepositoryItem(Model("Shield"), -1, 2));
    Make("Swordsman", "b1", blades);
    // The two lost units differ on purpose: b2 is destroyed, a1 is marked as deleted, and either
    // flag must keep a unit out of the profile.
    Make("Swordsman", "b2", blades)->m_Flags |= GOBJ_DESTROYED;
    TestHolder* bows = Make("Archers", "Bows", army);
    Make("Archer", "a1", bows)->m_Flags |= GOBJ_DELETED;
    Make("Archer", "a2", bows);
    // Hangs directly on the player and not on the army, so troops at two depths are covered.
    Make("Swordsmen", "Guard", m_player);
  }

  TestHolder* m_player = nullptr;
  GProfile m_profile;
};

// Each object is written as class, model, name in quotes and its children in brackets. The same
// text serves for the saved tree and for the live one made from it.
constexpr const char* kStoredTree =
    "GPlayer Mage 'Ardan' [HostArmy Host 'Host' [GTroop Swordsmen 'Blades' [GUnit Swordsman 'b1' [] ] "
    "GTroop Archers 'Bows' [GUnit Archer 'a2' [] ] ] GTroop Swordsmen 'Guard' [] ]";

TEST_F(StoredLevelTest, StoringKeepsTheSaveFlagRulesAndLeavesTheDeadBehind) {
  EXPECT_TRUE(m_profile.StoreLevel(m_player, "greenvale", true));
  const GProfileObject& saved = m_profile.m_Levels.at("greenvale");
  EXPECT_EQ(DescribeSaved(saved), kStoredTree);
  EXPECT_EQ(m_profile.m_ModelName, CStr("Mage"));
  EXPECT_EQ(m_profile.m_ModelFile, CStr("MageBody"));
  EXPECT_EQ(saved.Class, CStr("GPlayer"));
  EXPECT_EQ(saved.ModelFile, CStr("MageBody"));
  EXPECT_EQ(saved.Name, CStr("Ardan"));
  // No position, owner or facing; Hp equals its default; Secret is never saved.
  EXPECT_EQ(DescribeAttributes(saved), "ClassName=GPlayer ModelName=Mage PrevModelName=Mage Rank=3 name=Ardan");
  const GProfileObject& blades = saved.Children[0].Children[0];
  EXPECT_EQ(blades.ModelFile, CStr("Soldier"));
  // The rank is written even at 0. Repository holds the models with their amounts, Repository_Info
  // pairs each model with its model file, so that a level can load the items' models.
  EXPECT_EQ(DescribeAttributes(blades),
            "ClassName=GTroop Hp=15.000 ModelName=Swordsmen PrevModelName=Swordsmen Rank=0 "
            "Repository=Sword, 1; Shield, 2 Repository_Info=Sword SwordItem Shield ShieldItem name=Blades");

  // Storing again replaces the level: without children, the ones stored before are gone.
  m_profile.StoreLevel(m_player, "greenvale", false);
  EXPECT_TRUE(m_profile.m_Levels.at("greenvale").Children.empty());
}

// The new player starts as an Archmage named Player1, so its model and its name both have to
// change for the trees to match.
TEST_F(StoredLevelTest, ApplyingMakesTheSameObjectsQuietlyOnAFreshLevel) {
  m_profile.StoreLevel(m_player, "greenvale", true);
  NewLevel();
  TestHolder* player = Make("Archmage", "Player1");
  // Empties the queue, so the commands counted later come from ApplyLevel alone.
  TakeCommands();

  ASSERT_TRUE(m_profile.ApplyLevel(player, "greenvale", true));
  EXPECT_EQ(DescribeLive(player), kStoredTree);
  EXPECT_EQ(player->m_Rank, 3);
  // The stored player had 9; the fresh one keeps 0 because this value does not go through the
  // profile.
  EXPECT_EQ(player->m_Secret, 0);
  // The mage's model changed without a word to the clients.
  const std::vector<uint8_t> commands = TakeCommands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), SRV_CMD_DESTROYUNIT), 0);

  // The six are the army, three troops and two living units. The player was there before and does
  // not count.
  ASSERT_EQ(m_profile.GetCreatedObjectCount(), 6);
  std::vector<std::string> created;
  for (int32_t i = 0; i < m_profile.GetCreatedObjectCount(); ++i) {
    TestHolder* object = dynamic_cast<TestHolder*>(m_profile.GetCreatedObject(i));
    ASSERT_NE(object, nullptr);
    created.push_back(object->m_Name.c_str());
    // A false entry would be an attribute set with notice to the clients.
    EXPECT_EQ(std::count(object->m_QuietSets.begin(), object->m_QuietSets.end(), false), 0) << object->m_Name.c_str();
  }
  // A parent is made before its children, and a child with all of its own before the next one.
  EXPECT_EQ(created, (std::vector<std::string>{"Host", "Blades", "b1", "Bows", "a2", "Guard"}));
  EXPECT_EQ(std::count(player->m_QuietSets.begin(), player->m_QuietSets.end(), false), 0);
  EXPECT_FALSE(player->m_Loading);

  TestHolder* blades = dynamic_cast<TestHolder*>(m_profile.GetCreatedObject(1));
  EXPECT_FLOAT_EQ(blades->m_Hp, 15.0f);
  EXPECT_EQ(blades->m_Repository.GetAmountByModel(Model("Shield")), 2);
  EXPECT_EQ(blades->m_ParentID, m_profile.GetCreatedObject(0)->m_ObjID);

  // Zones come last created first, then the player's.
  std::vector<int32_t> zones;
  for (int32_t i = m_profile.GetCreatedObjectCount() - 1; i >= 0; --i) zones.push_back(m_profile.GetCreatedObject(i)->m_ObjID);
  zones.push_back(player->m_ObjID);
  EXPECT_EQ(TestHolder::ZoneOrder(), zones);
}

// For a radius of 10 the troops stand 7 from the centre, spread evenly over the circle: three
// troops are 120 degrees apart, starting along the x axis. The first stands at (17, -20) and faces
// (-17, 20), towards the origin of the map and not towards the centre of the circle.
TEST_F(StoredLevelTest, TroopsStandOnTheCircleFacingTheMiddleOfTheMap) {
  m_profile.StoreLevel(m_player, "greenvale", true);
  NewLevel();
  TestHolder* player = Make("Mage", "Player1");
  m_profile.ApplyLevel(player, "greenvale", true);
  GProfile::SetTroopFormationMove(RecordFormation);

  const CVector centre(10.0f, -20.0f, 3.0f);
  m_profile.MoveProfileObjects(player, centre, 10.0f);
  const char* troops[] = {"Blades", "Bows", "Guard"};
  ASSERT_EQ(FormationCalls().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const FormationCall& call = FormationCalls()[i];
    GObj* troop = m_container->GetEntityByObjID(static_cast<uint32_t>(call.Troop));
    ASSERT_NE(troop, nullptr);
    EXPECT_EQ(troop->m_Name, CStr(troops[i]));
    const CVector offset = troop->m_Pos - centre;
    EXPECT_NEAR(offset.length(), 7.0f, 1e-4f);
    // The third angle is 240 degrees, which atan2 returns as -120, so a full turn is taken off.
    EXPECT_NEAR(std::atan2(offset.y, offset.x), static_cast<float>(i) * 2.0943951f - (i == 2 ? 6.2831853f : 0.0f), 1e-4f);
    EXPECT_FLOAT_EQ(troop->m_Pos.z, 3.0f);
    EXPECT_FLOAT_EQ(call.Target.x, troop->m_Pos.x);
    EXPECT_FLOAT_EQ(call.Direction.x, -troop->m_Pos.x);
    EXPECT_FLOAT_EQ(call.Direction.y, -troop->m_Pos.y);
  }
  // The army and the units are no troops: they stay where they were made.
  EXPECT_FLOAT_EQ(m_profile.GetCreatedObject(0)->m_Pos.length(), 0.0f);
}

// A level that the profile lacks returns false and touches nothing. Without children the player
// still takes its attributes and gets its zones, but no objects are made.
TEST_F(StoredLevelTest, AnotherLevelOrNoChildrenChangesLess) {
  m_profile.StoreLevel(m_player, "greenvale", true);
  NewLevel();
  TestHolder* player = Make("Archmage", "Player1");

  EXPECT_FALSE(m_profile.ApplyLevel(player, "ashfield", true));
  EXPECT_EQ(player->m_Name, CStr("Player1"));
  EXPECT_TRUE(player->m_QuietSets.empty());
  EXPECT_TRUE(TestHolder::ZoneOrder().empty());

  EXPECT_TRUE(m_profile.ApplyLevel(player, "greenvale", false));
  EXPECT_EQ(player->m_Name, CStr("Ardan"));
  EXPECT_EQ(m_profile.GetCreatedObjectCount(), 0);
  EXPECT_EQ(TestHolder::ZoneOrder(), std::vector<int32_t>{player->m_ObjID});
  EXPECT_EQ(m_profile.GetCreatedObject(-1), nullptr);
}

// Swordsman is a known model, yet the one under Dragon is not made because its parent is missing.
// The skipped objects do not stop the ones after them, and the level still counts as applied.
TEST_F(ProfileTest, ObjectsOfUnknownModelsAreSkippedWithTheirChildren) {
  GProfile profile;
  GProfileObject& level = profile.m_Levels[CStr("greenvale")];
  level.Children = {Saved("Dragon", {Saved("Swordsman")}), Saved(""), Saved("Swordsmen", {Saved("Swordsman")})};
  TestHolder* player = Make("Mage", "Player1");
  LogCapture log;

  ASSERT_TRUE(profile.ApplyLevel(player, "greenvale", true));
  EXPECT_EQ(DescribeLive(player), "GPlayer Mage 'Player1' [GTroop Swordsmen '' [GUnit Swordsman '' [] ] ]");
  EXPECT_EQ(profile.GetCreatedObjectCount(), 2);
  EXPECT_TRUE(log.Contains("a saved object of model <Dragon> cannot be made"));
  EXPECT_TRUE(log.Contains("a saved object of model <> cannot be made"));
}

TEST_F(ProfileTest, ALevelWithoutAPlayerStillMakesThePlayersZones) {
  GProfile profile;
  // The index operator adds an empty level. It exists, so applying it succeeds, though it has no
  // attributes to set.
  profile.m_Levels[CStr("greenvale")];
  TestHolder* player = Make("Mage", "Player1");
  EXPECT_TRUE(profile.ApplyLevel(player, "greenvale", true));
  EXPECT_TRUE(player->m_QuietSets.empty());
  EXPECT_EQ(profile.GetCreatedObjectCount(), 0);
  EXPECT_EQ(TestHolder::ZoneOrder(), std::vector<int32_t>{player->m_ObjID});
}

TEST_F(ProfileTest, CreatedObjectsGoneFromTheGameAreNoLongerHandedOut) {
  GProfile profile;
  profile.m_Levels[CStr("greenvale")].Children = {Saved("Swordsmen"), Saved("Archers")};
  TestHolder* player = Make("Mage", "Player1");
  profile.ApplyLevel(player, "greenvale", true);
  // Remove and RemoveDeleted together take the object out of the game, while the profile still has
  // its place in the list.
  profile.GetCreatedObject(0)->Remove();
  m_container->RemoveDeleted();
  GProfile::SetTroopFormationMove(RecordFormation);
  // This fixture does not clear the calls itself.
  FormationCalls().clear();

  // The place of a lost object gives null and the others keep their index, so the second troop is
  // still number 1. Moving the objects passes over the gap.
  EXPECT_EQ(profile.GetCreatedObject(0), nullptr);
  profile.MoveProfileObjects(player, CVector(), 10.0f);
  ASSERT_EQ(FormationCalls().size(), 1u);
  EXPECT_EQ(FormationCalls()[0].Troop, profile.GetCreatedObject(1)->m_ObjID);
}

// Both the chain of 80 and the object that holds itself are cut at the same depth. The player is
// the first level, so each branch keeps 63 objects.
TEST_F(ProfileTest, ObjectTreesAreStoredToABoundedDepth) {
  TestHolder* player = Make("Mage", "Player1");
  TestHolder* parent = player;
  for (int i = 0; i < 80; ++i) parent = Make("Host", "deep", parent);
  // An object that holds itself, as a broken tree might.
  TestHolder* loop = Make("Host", "loop", player);
  // Children are held by id, so without a bound the walk would come back to this object forever.
  loop->m_Children.push_back(loop->m_ObjID);
  GProfile profile;
  LogCapture log;

  profile.StoreLevel(player, "greenvale", true);
  const GProfileObject* deepest = &profile.m_Levels.at("greenvale");
  int32_t depth = 0;
  while (!deepest->Children.empty()) {
    deepest = &deepest->Children.front();
    ++depth;
  }
  EXPECT_EQ(depth, GProfile::kMaxDepth - 1);
  EXPECT_TRUE(log.Contains("nested deeper than 64 are not stored"));

  NewLevel();
  TestHolder* fresh = Make("Mage", "Player1");
  EXPECT_TRUE(profile.ApplyLevel(fresh, "greenvale", true));
  // Two branches of 63 objects each make 126. The loop has become a plain chain of separate
  // objects.
  EXPECT_EQ(profile.GetCreatedObjectCount(), 2 * (GProfile::kMaxDepth - 1));
}

// The names come in the order of the walk: an object, then the items of its repository, then its
// children. Guard's model and sword and the second Mage are known by then and add nothing.
TEST_F(ProfileTest, ModelNamesOfALevelComeOnceEach) {
  GProfile profile;
  GProfileObject player = Saved("Mage");
  player.ModelFile = "MageBody";
  GProfileObject blades = Saved("Swordsmen", {Saved("Swordsman")});
  blades.ModelFile = "Soldier";
  blades.Children[0].ModelFile = "Soldier";
  // Items come in pairs of model and file; Orphan has no file and is left out.
  blades.Attributes[CStr("Repository_Info")] = GAIParam(CStr("Sword SwordItem Shield ShieldItem Orphan"));
  GProfileObject guard = Saved("Swordsmen");
  guard.Attributes[CStr("Repository_Info")] = GAIParam(CStr("Sword SwordItem"));
  player.Children = {blades, guard, Saved("Mage")};
  profile.m_Levels[CStr("greenvale")] = player;

  // The lists are added to, not replaced, so what the caller already has stays in front.
  std::vector<CStr> names{CStr("Tree")};
  std::vector<CStr> files{CStr("TreeFile")};
  profile.GetLevelModelNames("greenvale", names, files);
  auto text = [](const std::vector<CStr>& list) {
    std::string joined;
    for (const CStr& item : list) joined += std::string(item.c_str()) + ";";
    return joined;
  };
  EXPECT_EQ(text(names), "Tree;Mage;Swordsmen;Sword;Shield;Swordsman;");
  // Soldier appears twice because repeats are judged by the model's name, not by its file. This
  // keeps both lists equally long.
  EXPECT_EQ(text(files), "TreeFile;MageBody;Soldier;SwordItem;ShieldItem;Soldier;");

  // An unknown level adds nothing to the six names.
  profile.GetLevelModelNames("ashfield", names, files);
  EXPECT_EQ(names.size(), 6u);
}

}  // namespace
