// The landscape times its visibility update and its drawing in two sections of the
// application's timing table, made when the landscape is.
#include <gtest/gtest.h>

#include <vector>

#include "core/Profiler.h"
#include "engine/scene/Landscape.h"
#include "support/AppHarness.h"

namespace {

// Copies the names in table order, so two snapshots can be compared by index after the table has
// grown.
std::vector<CStr> SectionNames(ProfilerStack& profilers) {
  std::vector<CStr> names;
  for (uint32_t i = 0; i < profilers.m_numProfilers; ++i) names.push_back(profilers.m_profilers[i]->m_name);
  return names;
}

// The snapshot taken before the landscape is made keeps the test independent of how many sections
// the application registers itself. With n sections before, the update section has index n and the
// render section n + 1.
TEST(LandscapeProfilers, AreTheUpdateThenTheRenderSectionOfTheApplication) {
  testing_support::AppHarness app;
  ASSERT_TRUE(app.Started());
  ProfilerStack& profilers = app.GetProfilers();
  const std::vector<CStr> before = SectionNames(profilers);
  Landscape land(app.GetRenderer());
  const std::vector<CStr> after = SectionNames(profilers);
  // Must stop the test on failure, since the lines below index past the old end.
  ASSERT_EQ(after.size(), before.size() + 2);
  EXPECT_EQ(after[before.size()], "ls update vis");
  EXPECT_EQ(after[before.size() + 1], "ls render");
  EXPECT_EQ(land.GetUpdateVisProfiler(), profilers.Get(static_cast<uint32_t>(before.size())));
  EXPECT_EQ(land.GetRenderProfiler(), profilers.Get(static_cast<uint32_t>(before.size() + 1)));
}

// No harness is started here, so there is no timing table to register in and both getters give
// null.
TEST(LandscapeProfilers, AreNullWithoutAnApplication) {
  Landscape land;
  EXPECT_EQ(land.GetUpdateVisProfiler(), nullptr);
  EXPECT_EQ(land.GetRenderProfiler(), nullptr);
}

}  // namespace
