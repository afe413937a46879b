/*
 * Checks the table that holds how each pair of player ids regards one another, as a float
 * tolerance that is also read as one of four named levels. Most tests build a table from literal
 * XML through Loaded, change it with tolerance calls, then read it back through the getters or as
 * the set elements that SavedSets lists. A pair shares one value in both directions, so many
 * checks write (a, b) and read (b, a). Other cases cover ids outside the loaded range, ranges at
 * the integer limits and a save followed by a reload.
 */
#include "Server/gameserver/GRelationship.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "XmlFixture.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;

constexpr int32_t ENEMY = GRelationship::LEVEL_ENEMY;
constexpr int32_t NEUTRAL = GRelationship::LEVEL_NEUTRAL;
constexpr int32_t ALLY = GRelationship::LEVEL_ALLY;
constexpr int32_t OWN = GRelationship::LEVEL_OWN;

// The fixture ends with this call, so later checks read what Load put into the table, not the
// document.
GRelationship Loaded(const std::string& element) {
  XmlFixture xml(element);
  GRelationship relations;
  relations.Load(xml.Document(), xml.Root());
  return relations;
}

// The "set" elements of a saved table, one line each: forwhom|who|tolerance.
std::vector<std::string> SavedSets(const GRelationship& relations, std::string* attributes = nullptr) {
  XmlFixture xml("<relationship />");
  relations.Save(xml.Document(), xml.Root());
  if (attributes) {
    *attributes = std::string(xml.Root()->GetAttribute("MinPlayerID")) + " " + xml.Root()->GetAttribute("MaxPlayerID") +
                  " " + xml.Root()->GetAttribute("DefaultTolerance");
  }
  std::vector<std::string> sets;
  ref_ptr<XmlNode> set = xml.Document()->CreateNode(XML_NONE, nullptr);
  // One node serves as the cursor: each call refills it with the element it finds. The null name
  // accepts elements of any name, which is why the element's own name goes into the text that is
  // compared.
  for (bool found = xml.Root()->FirstChild(set.get(), nullptr); found; found = set->NextSibling(set.get(), nullptr)) {
    sets.push_back(std::string(set->GetValue()) + ":" + set->GetAttribute("forwhom") + "|" + set->GetAttribute("who") +
                   "|" + set->GetAttribute("tolerance"));
  }
  return sets;
}

TEST(GRelationship, BeforeAnyLoadEveryoneIsAnEnemyButOneself) {
  GRelationship relations;
  EXPECT_EQ(relations.GetRelation(1, 2), ENEMY);
  EXPECT_EQ(relations.GetRelation(3, 3), OWN);
  EXPECT_EQ(relations.GetTolerance(3, 3), 4.0f);
  EXPECT_EQ(relations.GetTolerance(1, 2), 1.0f);
  // With nothing loaded there is no id range to hold the pair, so the call changes nothing and the
  // next line still reads enemy.
  relations.SetTolerance(1, 2, 3.0f);
  EXPECT_EQ(relations.GetRelation(1, 2), ENEMY);
  EXPECT_TRUE(relations.IsRelationIn(1, 2, {NEUTRAL, ENEMY}));
  EXPECT_FALSE(relations.IsRelationIn(1, 2, {ALLY, OWN}));
}

// Player 4's list names 9, which is outside 1 to 4. That id is passed over and the 1 after it
// still counts: pair 1 and 4 reads enemy rather than the neutral default.
TEST(GRelationship, SetElementsSetBothDirectionsOfEveryPair) {
  GRelationship relations = Loaded(
      "<relationship MinPlayerID=\"1\" MaxPlayerID=\"4\" DefaultTolerance=\"neutral\">"
      "<set forwhom=\"1\" who=\"2 3\" tolerance=\"ally\" />"
      "<set forwhom=\"4\" who=\"9 1\" tolerance=\"enemy\" />"
      "</relationship>");
  EXPECT_EQ(relations.GetDefaultLevel(), NEUTRAL);
  EXPECT_EQ(relations.GetRelation(1, 2), ALLY);
  EXPECT_EQ(relations.GetRelation(2, 1), ALLY);
  EXPECT_EQ(relations.GetRelation(3, 1), ALLY);
  EXPECT_EQ(relations.GetRelation(1, 4), ENEMY);
  EXPECT_EQ(relations.GetRelation(2, 3), NEUTRAL);
  // Ids outside the range take the default level.
  EXPECT_EQ(relations.GetRelation(4, 9), NEUTRAL);
  EXPECT_EQ(relations.GetTolerance(0, 1), 2.0f);
}

TEST(GRelationship, ToleranceSetsTheNearestLevelAndIncreasesStayWithinZeroToThree) {
  GRelationship relations = Loaded("<relationship MinPlayerID=\"1\" MaxPlayerID=\"3\" />");
  // Levels sit at whole tolerances: 1 enemy, 2 neutral, 3 ally, 4 own. A tie goes to the lower
  // level, so 1.5 gives enemy and 2.5 neutral, and values beyond either end take the end level.
  // The float itself is stored unrounded and unclamped, as 9.0 shows.
  const std::pair<float, int32_t> nearest[] = {{1.5f, ENEMY}, {2.5f, NEUTRAL}, {3.0f, ALLY}, {0.0f, ENEMY}, {9.0f, OWN}};
  for (const auto& [tolerance, level] : nearest) {
    relations.SetTolerance(1, 2, tolerance);
    EXPECT_EQ(relations.GetTolerance(2, 1), tolerance);
    EXPECT_EQ(relations.GetRelation(1, 2), level) << tolerance;
  }
  relations.IncTolerance(1, 2, -10.0f);
  EXPECT_EQ(relations.GetTolerance(1, 2), 0.0f);
  EXPECT_EQ(relations.GetRelation(2, 1), ENEMY);
  // From 0, adding 10 stops at 3, so an increase cannot lift a pair of different players to the
  // own level, although SetTolerance can.
  relations.IncTolerance(2, 1, 10.0f);
  EXPECT_EQ(relations.GetTolerance(1, 2), 3.0f);
  EXPECT_EQ(relations.GetRelation(1, 2), ALLY);
  // A player's relation to itself is fixed at own, 4.0, whichever call tries to change it.
  relations.SetTolerance(2, 2, 0.0f);
  relations.IncTolerance(3, 3, -5.0f);
  EXPECT_EQ(relations.GetRelation(2, 2), OWN);
  EXPECT_EQ(relations.GetTolerance(3, 3), 4.0f);
}

TEST(GRelationship, LevelNamesAndTheirFallbacks) {
  GRelationship relations;
  EXPECT_EQ(relations.GetLevelByName("ally"), ALLY);
  // Names match by exact case, and one that is not recognised reads as enemy.
  EXPECT_EQ(relations.GetLevelByName("Ally"), ENEMY);
  EXPECT_EQ(relations.GetNameOfLevel(NEUTRAL), CStr("neutral"));
  EXPECT_EQ(relations.GetNameOfLevel(17), CStr("enemy"));
  // An unknown default keeps the current one.
  GRelationship unknown = Loaded("<relationship MinPlayerID=\"1\" MaxPlayerID=\"2\" DefaultTolerance=\"friend\" />");
  EXPECT_EQ(unknown.GetDefaultLevel(), ENEMY);
}

TEST(GRelationship, ARangeOfMoreThanAThousandIdsIsCutWithALogLine) {
  LogCapture log;
  GRelationship relations = Loaded(
      "<relationship MinPlayerID=\"1\" MaxPlayerID=\"5000\" DefaultTolerance=\"enemy\">"
      "<set forwhom=\"1000\" who=\"999 1001\" tolerance=\"ally\" /></relationship>");
  EXPECT_EQ(relations.GetMinPlayerID(), 1);
  EXPECT_EQ(relations.GetMaxPlayerID(), 1000);
  EXPECT_EQ(relations.GetRelation(1000, 999), ALLY);
  // Id 1001 lies past the cut, so its half of the set element is dropped while 999 is kept.
  EXPECT_EQ(relations.GetRelation(1000, 1001), ENEMY);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_NE(log.Messages()[0].find("ids above 1000 are ignored"), std::string::npos);
}

TEST(GRelationship, RangesAtTheEdgesOfTheIntsStaySafe) {
  const int32_t top = std::numeric_limits<int32_t>::max();
  const int32_t bottom = std::numeric_limits<int32_t>::min();
  GRelationship wide = Loaded("<relationship MinPlayerID=\"" + std::to_string(bottom) + "\" MaxPlayerID=\"" +
                              std::to_string(top) + "\" />");
  // The cut keeps 1000 ids counted from the minimum, hence bottom + 999. The width of this range
  // does not fit in an int32_t, so it cannot be computed in that type.
  EXPECT_EQ(wide.GetMaxPlayerID(), bottom + 999);
  GRelationship high = Loaded("<relationship MinPlayerID=\"" + std::to_string(top - 2) + "\" MaxPlayerID=\"" +
                              std::to_string(top) + "\" DefaultTolerance=\"neutral\" />");
  high.SetTolerance(top, top - 1, 3.0f);
  EXPECT_EQ(high.GetRelation(top - 1, top), ALLY);
  // The pair was set as (top, top - 1) but is saved once, under the lower id.
  EXPECT_EQ(SavedSets(high), std::vector<std::string>{"set:" + std::to_string(top - 1) + "|" + std::to_string(top) + "|ally"});
  // An empty range holds nothing.
  GRelationship empty = Loaded("<relationship MinPlayerID=\"5\" MaxPlayerID=\"4\" />");
  empty.SetTolerance(4, 5, 3.0f);
  EXPECT_EQ(empty.GetRelation(4, 5), ENEMY);
  EXPECT_TRUE(SavedSets(empty).empty());
}

TEST(GRelationship, SavingAlliesWritesOneSetPerPlayerAndLevel) {
  GRelationship relations = Loaded("<relationship MinPlayerID=\"1\" MaxPlayerID=\"3\" DefaultTolerance=\"enemy\" />");
  relations.SetTolerance(1, 2, 3.0f);
  std::string attributes;
  EXPECT_EQ(SavedSets(relations, &attributes), std::vector<std::string>{"set:1|2|ally"});
  EXPECT_EQ(attributes, "1 3 enemy");

  relations.SetTolerance(1, 3, 3.0f);
  relations.SetTolerance(2, 3, 2.0f);
  // Only pairs that differ from the default are written. Pairs 1-2 and 1-3 share a level and merge
  // into one element; 2-3 needs its own.
  EXPECT_EQ(SavedSets(relations), (std::vector<std::string>{"set:1|2 3|ally", "set:2|3|neutral"}));
}

TEST(GRelationship, ASavedTableReloadsAtItsNearestLevels) {
  GRelationship relations = Loaded("<relationship MinPlayerID=\"2\" MaxPlayerID=\"6\" DefaultTolerance=\"neutral\" />");
  relations.SetTolerance(2, 6, 2.8f);
  relations.SetTolerance(3, 4, 0.4f);
  XmlFixture xml("<relationship />");
  relations.Save(xml.Document(), xml.Root());
  GRelationship reloaded;
  reloaded.Load(xml.Document(), xml.Root());
  EXPECT_EQ(reloaded.GetDefaultLevel(), NEUTRAL);
  // Saving stores level names, not floats: 2.8 comes back as ally, 3.0, and 0.4 as enemy, 1.0.
  EXPECT_EQ(reloaded.GetTolerance(6, 2), 3.0f);
  EXPECT_EQ(reloaded.GetTolerance(4, 3), 1.0f);
  // The loaded ids are 2 to 6, so 1 and 7 also compare the default given outside the range.
  for (int32_t a = 1; a <= 7; ++a) {
    for (int32_t b = 1; b <= 7; ++b) EXPECT_EQ(reloaded.GetRelation(a, b), relations.GetRelation(a, b)) << a << "," << b;
  }
}

}  // namespace
