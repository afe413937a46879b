// The storm cycle: storm levels by game time, flashes only above level 3, colours fading to
// their fraction of the level's own and back, and thunder settings of 0.

#include <gtest/gtest.h>

#include <vector>

#include "core/Random.h"
#include "viskor/client/Weather.h"

namespace {

// Ten frames of this length make one second, so the frame counts in the tests read as tenths of a
// second.
constexpr uint32_t kFrameMs = 100;

class WeatherTest : public ::testing::Test {
 protected:
  WeatherTest() {
    for (int i = 0; i < 4; ++i) colours.base[i] = colours.current[i] = 0xFF6496C8u;  // 100, 150, 200
    weather.Reset(colours, settings.density, now);
  }
  // Frames of 100 ms of real and game time.
  void Run(int frames, bool rain = true) {
    for (int i = 0; i < frames; ++i) {
      now += kFrameMs;
      // Lightning goes first, so it works with the storm level the previous frame left;
      // UpdateWeather may change that level afterwards.
      weather.UpdateLightning(now, settings, rain);
      weather.UpdateWeather(now, kFrameMs, settings, rain, colours);
    }
  }

  // Declared before weather, because members are initialised in declaration order and weather is
  // built from it. The fixed seed makes runs repeatable.
  Random random{1};
  Weather weather{random};
  WeatherSettings settings;
  WeatherColours colours;
  uint32_t now = 1000;
};

TEST_F(WeatherTest, AStormReachesItsTopLevelAfterItsTimeAndLeavesTheSameWay) {
  weather.StormStart(colours, settings.density);
  Run(10);
  EXPECT_EQ(weather.GetStormLevel(), 1);
  Run(40);
  EXPECT_EQ(weather.GetStormLevel(), 5);
  weather.StormEnd();
  Run(20);
  EXPECT_EQ(weather.GetStormLevel(), 3);
  // Two more seconds would be enough for the last three levels at one a second only if they took
  // less time, so four leave room to show that the level stops at 0.
  Run(40);
  EXPECT_EQ(weather.GetStormLevel(), 0);
  EXPECT_EQ(weather.GetDirection(), 0);
}

TEST_F(WeatherTest, FlashesComeOnlyAboveLevelThreeAndNeverWithinThePeriod) {
  // Equal limits leave the random period a single value, which gives the gap check below an exact
  // bound.
  settings.minThunderPeriod = settings.maxThunderPeriod = 1000;
  weather.StormStart(colours, settings.density);
  std::vector<uint32_t> thunders;
  for (int frame = 0; frame < 100; ++frame) {
    now += kFrameMs;
    // Read before both updates, since UpdateWeather can raise the level at the end of this same
    // frame.
    const int32_t level = weather.GetStormLevel();
    if (weather.UpdateLightning(now, settings, true)) thunders.push_back(now);
    if (level <= Weather::kFlashLevel) {
      EXPECT_FALSE(weather.IsFlashOn()) << frame;
    }
    weather.UpdateWeather(now, kFrameMs, settings, true, colours);
  }
  // Keeps the gap loop from passing with nothing to compare.
  ASSERT_GE(thunders.size(), 5u);
  for (std::size_t i = 1; i < thunders.size(); ++i) EXPECT_GT(thunders[i] - thunders[i - 1], 1000u);
}

TEST_F(WeatherTest, ColoursFadeToTheirFractionAndBack) {
  weather.StormStart(colours, settings.density);
  Run(200);
  // 0.4 of 100, 150, 200 at 20 units a second: reached within 8 s.
  EXPECT_EQ(colours.current[WEATHER_FOG], 0xFF283C50u);
  EXPECT_EQ(colours.current[WEATHER_MODELS], 0xFF283C50u);
  weather.StormEnd();
  Run(200);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(colours.current[slot], 0xFF6496C8u) << slot;
  EXPECT_EQ(weather.GetChangeMask(), 0);
}

TEST_F(WeatherTest, WithoutRainTheColoursStayTheLevelsOwn) {
  weather.StormStart(colours, settings.density);
  Run(100, false);
  EXPECT_EQ(weather.GetStormLevel(), 5);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(colours.current[slot], colours.base[slot]);
}

TEST_F(WeatherTest, StoppedGameTimeStopsTheFades) {
  weather.StormStart(colours, settings.density);
  for (int i = 0; i < 50; ++i) {
    now += kFrameMs;
    // Real time still advances by 5 s in all, but the game time passed is 0, so neither level nor
    // colours may move.
    weather.UpdateWeather(now, 0, settings, true, colours);
  }
  EXPECT_EQ(weather.GetStormLevel(), 0);
  EXPECT_EQ(colours.current[WEATHER_FOG], 0xFF6496C8u);
}

TEST_F(WeatherTest, ThunderSettingsOfZeroDivideByNothing) {
  settings.minThunderDuty = settings.maxThunderDuty = 0;
  settings.minThunderPeriod = settings.maxThunderPeriod = 0;
  weather.StormStart(colours, settings.density);
  Run(100);
  EXPECT_EQ(weather.GetStormLevel(), 5);
  // A division by the zero duty could give NaN or infinity, and either would fail this comparison.
  EXPECT_FLOAT_EQ(weather.GetFlashPhase(), 1.0f);
}

}  // namespace
