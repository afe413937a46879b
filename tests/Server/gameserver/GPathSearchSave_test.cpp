/*
 * Saves path searches to an XML element and loads them back, both open ones and finished paths.
 * The attribute Map names one of two published grids, GLOBAL for the coarse and LOCAL for the fine
 * one, so the grids must be published before anything is loaded. An open search is stored through
 * its start, end and limits, a finished one through its points. Further tests load attributes
 * written by hand, with values missing, malformed or out of range.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"
#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

using path_test::CountingClock;
using path_test::InitUnitMap;
using path_test::Points;
using path_test::SamePoints;

// As a time budget this is practically no limit, so one call can finish the search.
constexpr uint32_t kUnlimited = 0xFFFFFFFFu;

// The level's two grids published as the server does, and an element to save into.
class PathSave : public testing::Test {
 protected:
  void SetUp() override {
    InitUnitMap(m_coarse, 64, 64);
    InitUnitMap(m_fine, 128, 128);
    // A wall with a gap, so the search takes some calls.
    for (int32_t row = 0; row < 64; ++row) {
      // Row 50 is the only way through column 32, which forces a detour.
      if (row != 50) m_coarse.SetCell(32, row, 255);
    }
    // Publishes pointers to the fixture's own grids. TearDown takes them back before the grids are
    // destroyed.
    SetPassMaps(&m_coarse, &m_fine);
    m_document = NewXmlDocument();
    m_element = m_document->CreateNode(XML_ELEMENT, "Obj");
  }
  void TearDown() override {
    SetPassMaps(nullptr, nullptr);
    // The element is released before the document that created it.
    m_element = nullptr;
    m_document = nullptr;
  }
  std::string Attribute(const char* name) const {
    const char* value = m_element->GetAttribute(name);
    // The marker tells an absent attribute from one that is present but empty.
    return value ? value : "<missing>";
  }
  void SetAttributes(const std::map<std::string, std::string>& attributes) {
    for (const auto& [name, value] : attributes) m_element->SetAttribute(name.c_str(), value.c_str());
  }
  std::vector<CVector2> Finish(GPathSearch& search) {
    while (search.IsSearching()) search.Advance(kUnlimited);
    return Points(search);
  }
  // The path of a search that was never interrupted, with the same arguments as the midway test;
  // change both together.
  std::vector<CVector2> Reference() {
    GPathSearch search;
    search.Start(&m_coarse, 3.5f, 4.25f, 60.5f, 10.125f, 0.0f, 254);
    return Finish(search);
  }

  PassMap m_coarse;
  PassMap m_fine;
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_element;
};

TEST_F(PathSave, SearchSavedMidwayResumesToTheSamePath) {
  CountingClock clock;
  GPathSearch search;
  // The counting clock advances by being read and not by real time, so ten calls with a budget of
  // 1 leave the search open on any machine.
  search.SetClock(clock.Get());
  search.Start(&m_coarse, 3.5f, 4.25f, 60.5f, 10.125f, 0.0f, 254);
  for (int i = 0; i < 10; ++i) search.Advance(1);
  ASSERT_TRUE(search.IsSearching());
  search.Save(m_element.get());
  EXPECT_EQ(Attribute("Map"), "GLOBAL");
  EXPECT_EQ(Attribute("InSearching"), "1");
  EXPECT_EQ(Attribute("StartX"), "3.500");
  EXPECT_EQ(Attribute("EndY"), "10.125");
  EXPECT_EQ(Attribute("Radius"), "0");
  EXPECT_EQ(Attribute("RectLeft"), "0");
  EXPECT_EQ(Attribute("RectRight"), "64");
  EXPECT_EQ(Attribute("RectBottom"), "64");
  EXPECT_EQ(Attribute("Threshold"), "254");
  // An open search has no path yet, so no points are written.
  EXPECT_EQ(Attribute("PathPoints"), "<missing>");

  GPathSearch loaded;
  loaded.Load(m_element.get());
  EXPECT_TRUE(loaded.IsSearching());
  EXPECT_EQ(loaded.GetMap(), &m_coarse);
  EXPECT_EQ(loaded.GetThreshold(), 254);
  // Both the loaded search and the one that simply goes on must arrive at the path of an
  // uninterrupted run.
  const std::vector<CVector2> reference = Reference();
  EXPECT_TRUE(SamePoints(Finish(loaded), reference));
  EXPECT_TRUE(SamePoints(Finish(search), reference));
}

TEST_F(PathSave, OlderSaveWithoutThresholdGivesGlobalTheTroopLimit) {
  // Cells of 254 ring the goal: walls at the troops' threshold, open at 255.
  for (int32_t i = 48; i <= 56; ++i) {
    // The ring covers columns and rows 48 to 56 and the goal at 52.5 lies inside, so every way in
    // crosses a cell of 254.
    m_coarse.SetCell(i, 48, 254);
    m_coarse.SetCell(i, 56, 254);
    m_coarse.SetCell(48, i, 254);
    m_coarse.SetCell(56, i, 254);
  }
  SetAttributes({{"Map", "GLOBAL"}, {"InSearching", "1"}, {"StartX", "3.5"}, {"StartY", "3.5"}, {"EndX", "52.5"},
                 {"EndY", "52.5"}, {"Radius", "0"}, {"RectLeft", "0"}, {"RectTop", "0"}, {"RectRight", "64"},
                 {"RectBottom", "64"}});
  GPathSearch older;
  older.Load(m_element.get());
  // A missing Threshold reads as 254. A cell blocks when its value reaches the threshold, so the
  // ring is closed and the path stays empty.
  EXPECT_EQ(older.GetThreshold(), 254);
  EXPECT_TRUE(Finish(older).empty());
  // Only this attribute changes; at 255 the cells of 254 are open and the same goal is reached.
  m_element->SetAttribute("Threshold", "255");
  GPathSearch newer;
  newer.Load(m_element.get());
  EXPECT_FALSE(Finish(newer).empty());
}

TEST_F(PathSave, FinishedPathSavesItsPoints) {
  GPathSearch search;
  // A free straight line gives a path of two points at once, without opening a search.
  ASSERT_TRUE(search.TryStraightPath(&m_fine, 1.0f, 2.0f, 3.5f, 4.0f, 0.0f, 100));
  search.Save(m_element.get());
  EXPECT_EQ(Attribute("Map"), "LOCAL");
  EXPECT_EQ(Attribute("InSearching"), "0");
  EXPECT_EQ(Attribute("PathPoints"), "1.000,2.000;3.500,4.000");
  EXPECT_EQ(Attribute("StartX"), "<missing>");
}

TEST_F(PathSave, EmptyPathSavesNoPoints) {
  GPathSearch search;
  search.Save(m_element.get());
  // A search that never had a grid is saved as GLOBAL.
  EXPECT_EQ(Attribute("Map"), "GLOBAL");
  EXPECT_EQ(Attribute("InSearching"), "0");
  EXPECT_EQ(Attribute("PathPoints"), "<missing>");
}

TEST_F(PathSave, PathPointsLoadWithStartAndEnd) {
  SetAttributes({{"Map", "LOCAL"}, {"InSearching", "0"}, {"PathPoints", "1.000,2.000;3.500,4.000"}});
  GPathSearch search;
  search.Load(m_element.get());
  EXPECT_EQ(search.GetMap(), &m_fine);
  EXPECT_FALSE(search.IsSearching());
  const std::vector<CVector2> points = Points(search);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 1.0f);
  EXPECT_EQ(points[0].y, 2.0f);
  EXPECT_EQ(points[1].x, 3.5f);
  EXPECT_EQ(points[1].y, 4.0f);
  // Saved again, the same text.
  search.Save(m_element.get());
  EXPECT_EQ(Attribute("PathPoints"), "1.000,2.000;3.500,4.000");
}

TEST_F(PathSave, MalformedPointItemsAreSkippedAndLogged) {
  struct Case {
    const char* text;
    size_t points;
    bool logged;
  };
  // In the first case "1,2" and "3,4" are kept, "oops" and "5" are logged, and the empty item
  // between two semicolons is skipped silently. In the second, nan and inf disqualify their
  // points, so only "7,8" is left. A trailing semicolon is no error.
  const Case cases[] = {
      {"1,2;oops;3,4;;5", 2, true}, {"nan,1;2,inf;7,8", 1, true}, {";;;", 0, false},
      {"", 0, false},               {"x,1", 0, true},             {"1.5,2.5;", 1, false},
  };
  for (const Case& c : cases) {
    testing_support::LogCapture log;
    SetAttributes({{"InSearching", "0"}, {"PathPoints", c.text}});
    GPathSearch search;
    // Gives the search a path of two points first, so a count of 0 or 1 proves that Load dropped
    // the old path.
    ASSERT_TRUE(search.TryStraightPath(&m_fine, 9.0f, 9.0f, 9.5f, 9.5f, 0.0f, 100));
    search.Load(m_element.get());
    EXPECT_EQ(search.GetPointCount(), c.points) << c.text;
    EXPECT_EQ(log.Contains("PathPoints"), c.logged) << c.text;
  }
}

TEST_F(PathSave, HostileSearchValuesAreBounded) {
  testing_support::LogCapture log;
  // A rectangle far past the grid is cut to it, the radius and threshold to their ranges
  // (a threshold of 0 blocks every cell).
  SetAttributes({{"Map", "GLOBAL"}, {"InSearching", "1"}, {"StartX", "3.5"}, {"StartY", "3.5"}, {"EndX", "60.5"},
                 {"EndY", "3.5"}, {"Radius", "99999999999"}, {"RectLeft", "-2147483648"}, {"RectTop", "-5"},
                 {"RectRight", "2147483647"}, {"RectBottom", "9999999999999"}, {"Threshold", "-7"}});
  GPathSearch search;
  search.Load(m_element.get());
  EXPECT_TRUE(search.IsSearching());
  // The negative threshold is raised to 0, the lower end of its range.
  EXPECT_EQ(search.GetThreshold(), 0);
  // Finish must come to an end here, which also shows that the huge rectangle and radius do not
  // keep the search running.
  EXPECT_TRUE(Finish(search).empty());
  // A start that is not a finite number drops the search.
  m_element->SetAttribute("StartX", "nan");
  search.Load(m_element.get());
  EXPECT_FALSE(search.IsSearching());
  EXPECT_TRUE(log.Contains("no finite start and end"));
  // Without published grids nothing is searched.
  m_element->SetAttribute("StartX", "3.5");
  // The start is valid again, so the missing grids are the only reason left to drop the search.
  SetPassMaps(nullptr, nullptr);
  search.Load(m_element.get());
  EXPECT_FALSE(search.IsSearching());
  EXPECT_TRUE(log.Contains("no passability map"));
}

TEST_F(PathSave, LoadReplacesAnOpenSearch) {
  CountingClock clock;
  GPathSearch search;
  search.SetClock(clock.Get());
  search.Start(&m_coarse, 3.5f, 4.25f, 60.5f, 10.125f, 0.0f, 254);
  // A small budget leaves the search open. Start would be ignored in this state, but Load has to
  // close the search and take over the saved points.
  search.Advance(1);
  ASSERT_TRUE(search.IsSearching());
  SetAttributes({{"Map", "GLOBAL"}, {"InSearching", "0"}, {"PathPoints", "1,1;2,2;3,3"}});
  search.Load(m_element.get());
  EXPECT_FALSE(search.IsSearching());
  EXPECT_EQ(search.GetPointCount(), 3u);
}

}  // namespace
