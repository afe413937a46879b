/*
 * Parses comma-separated lists of name=value pairs, applies them to a fresh d3d::TestControl and
 * compares the fields it then holds. Each table row gives one list, the number of errors it must
 * report and the expected fields. A refused pair must leave its fields as an empty list would,
 * while good pairs beside it still take effect.
 */
#include "engine/app/DeviceTestOptions.h"

#include <gtest/gtest.h>

#include "platform/d3d/TestControl.h"

namespace {

struct OptionsCase {
  const char* name;
  const char* text;
  bool clean;
  size_t errors;
  // The number given to loseDevice lands in lostChecks, while loseDevice itself becomes 1; without
  // the pair they hold 0 and 1.
  int32_t loseDevice;  // what the device's controls hold afterwards
  int32_t lostChecks;
  int32_t failResets;
  int32_t failLocks = 0;
};

class DeviceTestOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DeviceTestOptionsTest, GoodPairsReachTheControlsAndBadOnesAreNoted) {
  const OptionsCase& c = GetParam();
  DeviceTestOptions options;
  EXPECT_EQ(options.Parse(c.text), c.clean);
  EXPECT_EQ(options.Errors().size(), c.errors);
  d3d::TestControl control;
  options.Apply(control);
  EXPECT_EQ(control.loseDevice, c.loseDevice);
  EXPECT_EQ(control.lostChecks, c.lostChecks);
  EXPECT_EQ(control.failResets, c.failResets);
  EXPECT_EQ(control.failBufferLocks, c.failLocks);
}

// Errors count per pair, so two bad pairs give 2. The list of two commas also gives 2, not 3:
// nothing is counted after the last comma.
INSTANTIATE_TEST_SUITE_P(
    Lists, DeviceTestOptionsTest,
    ::testing::Values(OptionsCase{"Empty", "", true, 0, 0, 1, 0},
                      OptionsCase{"Both", "loseDevice=30,failResets=2", true, 0, 1, 30, 2},
                      OptionsCase{"ResetsOnly", "failResets=1", true, 0, 0, 1, 1},
                      OptionsCase{"Locks", "failLocks=2", true, 0, 0, 1, 0, 2},
                      OptionsCase{"UnknownName", "loseDevice=5,explode=1", false, 1, 1, 5, 0},
                      OptionsCase{"NotANumber", "failResets=two", false, 1, 0, 1, 0},
                      OptionsCase{"Negative", "failResets=-1", false, 1, 0, 1, 0},
                      OptionsCase{"TooLarge", "loseDevice=100001", false, 1, 0, 1, 0},
                      OptionsCase{"TrailingGarbage", "loseDevice=5x", false, 1, 0, 1, 0},
                      OptionsCase{"MissingValue", "loseDevice,failResets=", false, 2, 0, 1, 0},
                      OptionsCase{"EmptyPairs", ",,", false, 2, 0, 1, 0}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

}  // namespace
