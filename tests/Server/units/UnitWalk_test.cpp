// A unit of the sample game's decision file walks to a point behind a wall, headless, in steps
// of 0.1 s: the order arrives as AI command 2, the walk state searches the path and steps along.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "UnitTestSupport.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"

namespace {

class UnitWalkTest : public UnitTest {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    Kernel::Instance()->GetFileSystem()->Clear();
    Kernel::Instance()->GetFileSystem()->AddDirectory("data", "*.*");
    UnitTest::SetUp();
  }
  void TearDown() override {
    UnitTest::TearDown();
    Kernel::Instance()->GetFileSystem()->Clear();
    std::filesystem::current_path(m_previous);
  }

  std::filesystem::path m_previous;
};

TEST_F(UnitWalkTest, UnitWalksAroundAWallToItsGoalAndNeverStandsInIt) {
  LoadModels("<Models><Unit ModelName=\"walker\" ModelFile=\"soldier\" Type=\"TYPE_MAN\" Class=\"GUnit\" Scale=\"1\" "
             "DecisionMatrix=\"unit.txt\"><Properties ColRadius=\"0.5\" WalkSpeed=\"2\"/></Unit></Models>");
  GUnit* unit = AddUnit("walker", CVector(0.0f, 0.0f, 0.0f));
  ASSERT_NE(unit->GetMatrix(), nullptr);
  AddTroop(*unit);
  m_fine.AddRect(3.0f, -4.0f, 4.0f, 4.0f, 255);
  const CVector goal(8.0f, 0.0f, 0.0f);
  GAIParam target;
  target.SetVector(goal);
  unit->PushCommand(2, target, GAIParam(), GAIParam());
  SetTimeStep(0.1f);
  for (int tick = 0; tick < 300; ++tick) {
    GPathSearch::ResetTickCounters();
    UnitPathBudget::BeginTick();
    unit->Update(0.1f, 2);
    const bool inWall = unit->m_Pos.x > 3.0f && unit->m_Pos.x < 4.0f && std::fabs(unit->m_Pos.y) < 4.0f;
    ASSERT_FALSE(inWall) << "tick " << tick << " at " << unit->m_Pos.x << ", " << unit->m_Pos.y;
  }
  const float dx = unit->m_Pos.x - goal.x;
  const float dy = unit->m_Pos.y - goal.y;
  EXPECT_LT(std::sqrt(dx * dx + dy * dy), 2.0f * unit->m_ColRadius);
  EXPECT_EQ(m_events.Count(GE_TARGET_REACHED), 1);
}

}  // namespace
