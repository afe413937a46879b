/*
 * Runs the level table on small data folders that the tests write themselves. Level and campaign
 * XML is written first, ServeData then makes the folder's present state available, and LoadLevels
 * fills the rows that the list and campaign queries work from. Every change to the folder is
 * followed by another ServeData before the table is asked again. Message boxes are recorded
 * instead of shown, and log lines are captured where a test needs them. The campaign tests add a
 * player profile, which decides how far a campaign list reaches.
 */
#include "viskor/menus/LevelTable.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Server/player/GProfile.h"
#include "support/EngineTest.h"
#include "viskor/support/DataFolderTest.h"

namespace {

using testing_support::DataFolderTest;
using testing_support::LogCapture;

// The items go in as raw XML text without escaping, so callers must pass well-formed elements.
std::string Levels(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Levels>\n" + items + "</Levels>\n";
}

// The file path is built from the name, with the backslashes the game data uses: "first" gives
// data\maps\first.ssl. Further attributes are passed ready written in extra.
std::string Item(const std::string& name, const std::string& diz0, const std::string& diz1,
                 const std::string& extra = "") {
  return "  <Item name=\"" + name + "\" file=\"data\\maps\\" + name + ".ssl\" diz0=\"" + diz0 + "\" diz1=\"" + diz1 +
         "\" " + extra + "/>\n";
}

class LevelTableTest : public DataFolderTest {
 protected:
  LevelTable MakeTable() { return LevelTable(&RecordBox); }

  std::vector<std::string> Names(const LevelTable& table) {
    std::vector<std::string> names;
    for (const LevelDesc& row : table.Rows()) names.push_back(row.name.c_str());
    return names;
  }

  // Three parallel lists as the table's list calls fill them: index i in each belongs to the same
  // line. Text() takes its length from files, so it needs all three to be equally long.
  struct Lines {
    std::vector<CStr> files;
    std::vector<CStrW> captions;
    std::vector<CStr> names;
    // "file|caption|name" per line.
    std::vector<std::string> Text() const {
      std::vector<std::string> text;
      for (std::size_t i = 0; i < files.size(); ++i) {
        text.push_back(std::string(files[i].c_str()) + "|" + Narrow(captions[i]) + "|" + names[i].c_str());
      }
      return text;
    }
  };
};

TEST_F(LevelTableTest, RowsFollowTheFileThenTheDescriptionsAndKeepTheirDefaults) {
  // The bare item is written by hand because Item() always adds a file and descriptions, and the
  // defaults show only when those attributes are absent.
  WriteData("data/levels.xml", Levels(Item("first", "Vale", "One", "diz2=\"Long\" image=\"pic\" camp=\"1\"") +
                                      "  <Item name=\"bare\"/>\n" + Item("duel", "Vale", "Duel", "PlayersNumber=\"2\"")));
  // The level file stands beside its .map description, whose row must come after those of
  // levels.xml.
  WriteData("data/maps/extra.ssl", "level");
  WriteData("data/maps/extra.map",
            "<AdditionalMap name=\"extra\" file=\"data\\maps\\extra.ssl\" diz0=\"More\" diz1=\"Extra\"/>");
  ServeData();
  LevelTable table = MakeTable();
  ASSERT_TRUE(table.LoadLevels());

  EXPECT_EQ(Names(table), (std::vector<std::string>{"first", "bare", "duel", "extra"}));
  const LevelDesc& first = table.Rows()[0];
  EXPECT_STREQ(first.file.c_str(), "data\\maps\\first.ssl");
  EXPECT_EQ(Narrow(first.diz2), "Long");
  EXPECT_STREQ(first.image.c_str(), "pic");
  EXPECT_EQ(first.camp, 1);
  const LevelDesc& bare = table.Rows()[1];
  EXPECT_TRUE(bare.file.empty());
  EXPECT_EQ(bare.camp, 0);
  EXPECT_EQ(bare.PlayersNumber, 1);
  EXPECT_EQ(table.Rows()[2].PlayersNumber, 2);
  // Compares addresses: the lookup has to return the row inside the table, not an equal copy.
  EXPECT_EQ(table.FindByFile("data\\maps\\extra.ssl"), &table.Rows()[3]);
  EXPECT_TRUE(Boxes().empty());
}

// Three kinds of damage: a wrong root element, a description naming a level file that is not in
// the folder, and XML that breaks off. None of them makes LoadLevels fail, and the good row from
// levels.xml stays.
TEST_F(LevelTableTest, BrokenDescriptionsWarnAndAreLeftOut) {
  WriteData("data/levels.xml", Levels(Item("first", "Vale", "One")));
  WriteData("data/maps/nothing.map", "<SomethingElse/>");
  WriteData("data/maps/lost.map", "<AdditionalMap name=\"lost\" file=\"data\\maps\\lost.ssl\"/>");
  WriteData("data/maps/garbled.map", "<AdditionalMap name=");
  ServeData();
  LevelTable table = MakeTable();
  LogCapture log;
  ASSERT_TRUE(table.LoadLevels());

  EXPECT_EQ(Names(table), (std::vector<std::string>{"first"}));
  // Two boxes for three broken files: the text that breaks off is left out without a box of its
  // own.
  ASSERT_EQ(Boxes().size(), 2u);
  std::vector<std::string> texts;
  for (const auto& box : Boxes()) {
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.style, 1);
    texts.push_back(box.text);
    EXPECT_TRUE(log.Contains(box.text)) << box.text;
  }
  // The order in which the folder's files are read is not assumed. Sorted, "Cannot find" comes
  // before "Cannot locate", which fixes the indices below.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts[0].rfind("Cannot find level description file for ", 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find("lost.map"), std::string::npos);
  EXPECT_EQ(texts[1].rfind("Cannot locate level description for ", 0), 0u) << texts[1];
  EXPECT_NE(texts[1].find("nothing.map"), std::string::npos);
}

TEST_F(LevelTableTest, AMissingLevelsFileKeepsTheTableAndSaysWhy) {
  WriteData("data/levels.xml", Levels(Item("first", "Vale", "One")));
  ServeData();
  LevelTable table = MakeTable();
  ASSERT_TRUE(table.LoadLevels());
  // The table already holds a row at this point, so the failed second load shows that the old rows
  // are not cleared.
  std::filesystem::remove("data/levels.xml");
  ServeData();
  LogCapture log;

  EXPECT_FALSE(table.LoadLevels());
  EXPECT_EQ(Names(table), (std::vector<std::string>{"first"}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "Error");
  EXPECT_EQ(Boxes()[0].text, "File levels.xml is missing (error: ReadXmlFile: Cannot open file data\\levels.xml");
  EXPECT_TRUE(log.Contains("ERROR: missing levels.xml, error: ReadXmlFile: Cannot open file data\\levels.xml"));
}

// A single level is a row with camp 0 and one player. The callback is called only when no such row
// exists; an empty list still counts as a successful load.
TEST_F(LevelTableTest, SingleLevelsItemGoesGreyOnlyWithoutASingleLevel) {
  struct Case {
    const char* name;
    std::string items;
    bool disabled;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"campaign and duel only", Item("c", "A", "B", "camp=\"1\"") + Item("d", "A", "B", "PlayersNumber=\"2\""), true},
      {"one single level", Item("c", "A", "B", "camp=\"1\"") + Item("s", "A", "B"), false},
  };
  for (const Case& c : cases) {
    WriteData("data/levels.xml", Levels(c.items));
    ServeData();
    LevelTable table = MakeTable();
    // Reset for each case, since the callback can only set it to true.
    bool disabled = false;
    ASSERT_TRUE(table.LoadLevels([&disabled] { disabled = true; })) << c.name;
    EXPECT_EQ(disabled, c.disabled) << c.name;
  }
}

// A heading is written whenever diz0 differs from the listed row before it, so North, South, North
// gives three headings. The row with an empty diz0 gets none, and campaign and two-player rows are
// left out.
TEST_F(LevelTableTest, GroupedListsRepeatTheHeadingAtEveryChange) {
  WriteData("data/levels.xml", Levels(Item("plain", "", "Plain") + Item("a1", "North", "First") +
                                      Item("a2", "North", "Second") + Item("b1", "South", "Third") +
                                      Item("camp", "South", "Hidden", "camp=\"1\"") + Item("a3", "North", "Fourth") +
                                      Item("duel", "North", "Duel", "PlayersNumber=\"2\"")));
  ServeData();
  LevelTable table = MakeTable();
  ASSERT_TRUE(table.LoadLevels());

  Lines grouped;
  // The lists start with an entry of their own to prove that the call appends and does not clear
  // them.
  grouped.files.push_back("kept");
  grouped.captions.push_back(u"kept");
  grouped.names.push_back("kept");
  ASSERT_TRUE(table.ListSingleLevels(grouped.files, grouped.captions, grouped.names, true));
  // A heading has an empty file and name, which tells it apart from a level; level captions are
  // indented by three spaces.
  EXPECT_EQ(grouped.Text(), (std::vector<std::string>{
                                "kept|kept|kept",
                                "data\\maps\\plain.ssl|   Plain|plain",
                                "|North|",
                                "data\\maps\\a1.ssl|   First|a1",
                                "data\\maps\\a2.ssl|   Second|a2",
                                "|South|",
                                "data\\maps\\b1.ssl|   Third|b1",
                                "|North|",
                                "data\\maps\\a3.ssl|   Fourth|a3",
                            }));

  Lines flat;
  ASSERT_TRUE(table.ListSingleLevels(flat.files, flat.captions, flat.names, false));
  // Five of the seven rows are single levels, and without headings the diz0 text moves into each
  // caption instead.
  EXPECT_EQ(flat.Text().size(), 5u);
  EXPECT_EQ(flat.Text()[1], "data\\maps\\a1.ssl|North : First|a1");

  Lines net;
  std::vector<int32_t> players;
  std::vector<CStrW> descriptions;
  ASSERT_TRUE(table.ListNetLevels(net.files, net.captions, players, &descriptions, nullptr));
  // The net list takes all seven rows, the campaign level at index 4 and the duel at index 6
  // included.
  EXPECT_EQ(net.files.size(), 7u);
  EXPECT_EQ(descriptions.size(), 7u);
  EXPECT_TRUE(net.names.empty());
  EXPECT_EQ(Narrow(net.captions[6]), "North Duel");
  EXPECT_EQ(players[6], 2);
  EXPECT_EQ(players[4], 1);
}

// Loads four campaign levels and a campaign file with deliberate oddities, and gives the table a
// profile in which nothing has been played yet.
class CampaignTest : public LevelTableTest {
 protected:
  void SetUp() override {
    LevelTableTest::SetUp();
    WriteData("data/levels.xml", Levels(Item("intro", "Saga", "Intro", "camp=\"1\"") +
                                        Item("ford", "Saga", "Ford", "camp=\"1\"") +
                                        Item("hill", "Saga", "Hill", "camp=\"1\"") +
                                        Item("keep", "Saga", "Keep", "camp=\"1\"")));
    // In c1, ford appears twice and unknown has no row in the table. The second c1 must be ignored
    // in favour of the first. For tutorial, "yes" counts as set, while "0" or no attribute does
    // not.
    WriteData("data/campaigns.xml",
              "<Campaigns>\n"
              "  <Campaign name=\"c1\">\n"
              "    <Level name=\"intro\" tutorial=\"1\"/>\n"
              "    <Level name=\"ford\" tutorial=\"0\"/>\n"
              "    <Level name=\"unknown\"/>\n"
              "    <Level name=\"hill\"/>\n"
              "    <Level name=\"ford\"/>\n"
              "    <Level name=\"keep\"/>\n"
              "  </Campaign>\n"
              "  <Campaign name=\"c1\"><Level name=\"keep\"/></Campaign>\n"
              "  <Campaign name=\"c2\"><Level name=\"keep\" tutorial=\"yes\"/><Level name=\"hill\"/></Campaign>\n"
              "</Campaigns>\n");
    ServeData();
    ASSERT_TRUE(m_table.LoadLevels());
    m_table.SetProfile(&m_profile);
  }

  // Also expects the call to succeed, so an unknown campaign has to come back as an empty list and
  // not as a failure.
  std::vector<std::string> Campaign(const char* name, bool stopAtUnplayed) {
    std::vector<CStr> names;
    EXPECT_TRUE(m_table.GetCampaignLevels(name, &names, stopAtUnplayed));
    std::vector<std::string> text;
    for (const CStr& level : names) text.push_back(level.c_str());
    return text;
  }

  LevelTable m_table{&RecordBox};
  GProfile m_profile;
};

TEST_F(CampaignTest, UnplayedLevelsEndTheListButTutorialsDoNot) {
  EXPECT_EQ(Campaign("c1", false), (std::vector<std::string>{"intro", "ford", "unknown", "hill", "ford", "keep"}));
  // Intro is unplayed but a tutorial, so the list goes on; ford is unplayed and no tutorial, so it
  // is still included and ends the list.
  EXPECT_EQ(Campaign("c1", true), (std::vector<std::string>{"intro", "ford"}));
  // An empty entry is enough to count as played. The table sees it without another SetProfile
  // because it works on the profile it was pointed to.
  m_profile.m_Levels["ford"] = {};
  EXPECT_EQ(Campaign("c1", true), (std::vector<std::string>{"intro", "ford", "unknown"}));
  EXPECT_EQ(Campaign("c2", true), (std::vector<std::string>{"keep", "hill"}));
  m_table.SetProfile(nullptr);
  // Without a profile no level counts as played, so the list ends at ford again.
  EXPECT_EQ(Campaign("c1", true), (std::vector<std::string>{"intro", "ford"}));
  EXPECT_TRUE(Campaign("none", false).empty());
}

TEST_F(CampaignTest, NextAndPreviousStopAtTheEndsAndFindTheFirstPlace) {
  struct Case {
    const char* level;
    const char* next;
    const char* previous;
  };
  // Ford stands at places 1 and 4, and its neighbours are those of place 1: intro and unknown. The
  // ends of the campaign and a level that is not in it give an empty name.
  const Case cases[] = {
      {"intro", "ford", ""},  {"ford", "unknown", "intro"}, {"unknown", "hill", "ford"},
      {"keep", "", "ford"},   {"absent", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(m_table.GetNextCampaignLevel("c1", c.level, false).c_str(), c.next) << c.level;
    EXPECT_STREQ(m_table.GetPrevCampaignLevel("c1", c.level, false).c_str(), c.previous) << c.level;
  }
  // With the last argument set, the list is cut after the unplayed ford, so nothing follows it.
  EXPECT_STREQ(m_table.GetNextCampaignLevel("c1", "ford", true).c_str(), "");
}

TEST_F(CampaignTest, CampaignListsSkipLevelsMissingFromTheTable) {
  Lines lines;
  // The two flags are the stop at an unplayed level and then the grouping. All levels share the
  // Saga heading, so it appears once.
  ASSERT_TRUE(m_table.ListCampaignLevels("c1", lines.files, lines.captions, lines.names, false, true));
  EXPECT_EQ(lines.Text(), (std::vector<std::string>{
                              "|Saga|",
                              "data\\maps\\intro.ssl|   Intro|intro",
                              "data\\maps\\ford.ssl|   Ford|ford",
                              "data\\maps\\hill.ssl|   Hill|hill",
                              "data\\maps\\ford.ssl|   Ford|ford",
                              "data\\maps\\keep.ssl|   Keep|keep",
                          }));
  Lines flat;
  ASSERT_TRUE(m_table.ListCampaignLevels("c1", flat.files, flat.captions, flat.names, true, false));
  EXPECT_EQ(flat.Text(), (std::vector<std::string>{"data\\maps\\intro.ssl|Saga : Intro|intro",
                                                   "data\\maps\\ford.ssl|Saga : Ford|ford"}));
}

TEST_F(CampaignTest, AMissingCampaignFileFailsEveryQuery) {
  // The levels were loaded in SetUp while the campaign file still existed. That the queries fail
  // now shows that they read it when asked and do not keep it from LoadLevels.
  std::filesystem::remove("data/campaigns.xml");
  ServeData();
  LogCapture log;
  Lines lines;
  EXPECT_FALSE(m_table.GetCampaignLevels("c1", nullptr, false));
  EXPECT_FALSE(m_table.ListCampaignLevels("c1", lines.files, lines.captions, lines.names, false, false));
  EXPECT_STREQ(m_table.GetNextCampaignLevel("c1", "intro", false).c_str(), "");
  EXPECT_TRUE(lines.files.empty());
  EXPECT_TRUE(log.Contains("ERROR: missing campaigns.xml, error: ReadXmlFile: Cannot open file data\\campaigns.xml"));
}

}  // namespace
