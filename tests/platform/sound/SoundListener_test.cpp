/*
 * Checks how SoundListener turns the place of a source into left and right levels between 0 and
 * 255. Each case places a listener by position, front and top, asks for the gains of one source
 * and compares both ears, covering panning, fading with distance, and axes or positions that give
 * no usable direction. Two more tests cover a listener that was never placed and the rule that
 * distance does not raise the level.
 */
#include "platform/sound/SoundListener.h"

#include <gtest/gtest.h>

#include <limits>

using snd::SoundListener;
using snd::StereoGains;

namespace {

struct PlacementCase {
  const char* name;
  CVector listener;
  CVector front;
  CVector top;
  CVector source;
  int left;
  int right;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// A listener looking down +z with +y up, as the renderer's default view: +x is its right.
const CVector kAhead(0, 0, 1);
const CVector kUp(0, 1, 0);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The listener's right is the cross product of top and front: +y with +z gives +x, and in the z-up
// case +z with +y gives -x. Parallel or zero axes give no side at all, hence centred. The ear
// turned away loses up to three quarters: fully to the side 255 x 0.25 is 64, and at 45 degrees
// 255 x (1 - 0.75 x 0.707) is 120.
const PlacementCase kCases[] = {
    {"AheadNearIsFullOnBothSides", {}, kAhead, kUp, {0, 0, 100}, 255, 255},
    {"AtTheEarsIsFullOnBothSides", {}, kAhead, kUp, {0, 0, 0}, 255, 255},
    {"HardRightKeepsAQuarterOnTheLeft", {}, kAhead, kUp, {100, 0, 0}, 64, 255},
    {"HardLeftKeepsAQuarterOnTheRight", {}, kAhead, kUp, {-100, 0, 0}, 255, 64},
    {"DiagonalRightPansPartly", {}, kAhead, kUp, {100, 0, 100}, 120, 255},
    {"BehindIsCentred", {}, kAhead, kUp, {0, 0, -100}, 255, 255},
    {"AboveIsCentred", {}, kAhead, kUp, {0, 100, 0}, 255, 255},
    {"TurnedAroundSwapsSides", {}, {0, 0, -1}, kUp, {100, 0, 0}, 255, 64},
    {"OffsetListenerHearsFromItsOwnPlace", {1000, 0, 0}, kAhead, kUp, {1100, 0, 0}, 64, 255},
    {"ZUpWorldRightIsMinusX", {}, {0, 1, 0}, {0, 0, 1}, {-100, 0, 0}, 64, 255},
    {"UnnormalisedAxesWorkTheSame", {}, {0, 0, 7}, {0, 3, 0}, {100, 0, 0}, 64, 255},
    {"AtTheNearDistanceIsStillFull", {}, kAhead, kUp, {0, 0, SoundListener::kNearDistance}, 255, 255},
    {"HalfwayToFarIsHalf", {}, kAhead, kUp, {0, 0, 1750}, 128, 128},
    {"AtTheFarDistanceIsSilent", {}, kAhead, kUp, {0, 0, SoundListener::kFarDistance}, 0, 0},
    {"BeyondFarIsSilent", {}, kAhead, kUp, {0, 0, 1e9f}, 0, 0},
    {"ParallelAxesHearCentred", {}, kAhead, kAhead, {100, 0, 0}, 255, 255},
    {"ZeroAxesHearCentred", {}, {}, {}, {100, 0, 0}, 255, 255},
    {"NaNSourceIsSilent", {}, kAhead, kUp, {kNaN, 0, 0}, 0, 0},
    {"NaNListenerIsSilent", {kNaN, 0, 0}, kAhead, kUp, {0, 0, 100}, 0, 0},
};

class SoundListenerPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SoundListenerPlacement, GivesTheLevelsOfBothEars) {
  const PlacementCase& c = GetParam();
  SoundListener listener;
  listener.Place(c.listener, c.front, c.top);
  StereoGains gains = listener.GainsFor(c.source);
  // A tolerance of 1 leaves room for rounding, as with half of 255.
  EXPECT_NEAR(gains.left, c.left, 1);
  EXPECT_NEAR(gains.right, c.right, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundListenerPlacement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundListener, BeforeBeingPlacedListensFromTheOriginDownZ) {
  SoundListener listener;
  // The same levels as in the hard right case, so the axes before Place match kAhead and kUp.
  StereoGains gains = listener.GainsFor({100, 0, 0});
  EXPECT_EQ(gains.left, 64);
  EXPECT_EQ(gains.right, 255);
}

TEST(SoundListener, FartherIsNeverLouder) {
  SoundListener listener;
  // One above the highest level, so the first comparison holds.
  int previous = 256;
  for (float distance = 0; distance <= 4000; distance += 50) {
    int level = listener.GainsFor({0, 0, distance}).left;
    EXPECT_LE(level, previous) << "at " << distance;
    previous = level;
  }
}

}  // namespace
