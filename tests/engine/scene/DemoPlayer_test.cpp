/*
 * Plays small demo files written to a temporary folder and checks where the camera stands after
 * timed updates. Update first places the camera at the distance travelled so far and then adds dt
 * times the playback speed, so a step shows up only at the next call. That speed lives in the
 * kernel's configuration, which outlasts a test; the fixture sets it to 10 units a second and puts
 * the old value back. The remaining tests feed the loader broken or missing files, which must
 * leave the player idle.
 */
#include "engine/scene/DemoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "support/EngineTest.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// Counts only messages that begin with the prefix: rfind with position 0 can't match further in.
int CountStatsLines(const LogCapture& log) {
  int lines = 0;
  for (const std::string& message : log.Messages()) lines += message.rfind("Stats: minfps", 0) == 0 ? 1 : 0;
  return lines;
}

class DemoPlayerTest : public ::testing::Test {
 protected:
  DemoPlayerTest() { SetSpeed(10); }
  ~DemoPlayerTest() override { SetSpeed(m_oldSpeed); }

  static void SetSpeed(int32_t speed) { g_Kernel->GetEngineCfg().m_demoPlaybackSpeed.SetInt(speed); }

  void Load(const std::string& text) {
    m_folder.Write("flight.dem", text);
    m_player.Load(m_folder.File("flight.dem").c_str());
  }

  void ExpectAt(float x, float y, float z) const {
    EXPECT_NEAR(m_camera.x, x, 1e-3f);
    EXPECT_NEAR(m_camera.y, y, 1e-3f);
    EXPECT_NEAR(m_camera.z, z, 1e-3f);
  }

  // Member initialisers run before the constructor's body, so this still reads the speed from
  // before SetSpeed(10).
  int32_t m_oldSpeed = g_Kernel->GetEngineCfg().m_demoPlaybackSpeed.GetInt();
  TempDir m_folder;
  // Declared ahead of the timer that reads it, and the timer ahead of the player that is built on
  // it.
  uint32_t m_now = 0;
  Timer m_timer{[this] { return m_now; }};
  DemoPlayer m_player{m_timer};
  ViewCamera m_camera;
};

// Four samples with segments of 50, 20 and 50 units; at 10 units a second the steps below
// land exactly on the samples.
const char* const kFourSamples =
    "4\n"
    "0 0 0   0.1 0.5 1.0\n"
    "30 40 0   0.2 0.5 2.0\n"
    "30 40 20   0.3 0.5 3.0\n"
    "0 0 20   0.4 0.5 4.0\n";

TEST_F(DemoPlayerTest, FourSamplesPlayThroughEverySampleAndReportEachLap) {
  LogCapture log;
  Load(kFourSamples);
  ASSERT_TRUE(m_player.IsPlaying());
  EXPECT_EQ(m_player.CurrentSegment(), -1);
  m_camera.roll = 7.0f;
  m_camera.fovX = 33.0f;
  struct Step {
    double dt;
    float x, y, z, pitch, yaw;
    int32_t segment;
  };
  // The third step starts at 50 + 20 = 70 units and adds 50, which reaches the full length of 120
  // and ends the lap. Segments are numbered by the sample they lead to, and at 50 units, right on
  // sample 1, the camera still counts as in segment 1.
  const Step lap[] = {
      {5.0, 0, 0, 0, 0.1f, 1.0f, 1},
      {2.0, 30, 40, 0, 0.2f, 2.0f, 1},
      {5.0, 30, 40, 20, 0.3f, 3.0f, 2},
  };
  for (int round = 1; round <= 2; ++round) {
    for (const Step& step : lap) {
      m_player.Update(m_camera, step.dt);
      ExpectAt(step.x, step.y, step.z);
      EXPECT_NEAR(m_camera.pitch, step.pitch, 1e-5f);
      EXPECT_NEAR(m_camera.yaw, step.yaw, 1e-5f);
      EXPECT_EQ(m_player.CurrentSegment(), step.segment);
    }
    EXPECT_EQ(m_player.Travelled(), 0.0) << "the lap ends at the last sample and starts again";
    EXPECT_EQ(CountStatsLines(log), round);
  }
  // The demo sets neither roll nor field of view, so the values from before playback remain.
  EXPECT_EQ(m_camera.roll, 7.0f);
  EXPECT_EQ(m_camera.fovX, 33.0f);
}

TEST_F(DemoPlayerTest, BetweenSamplesTheCameraFollowsTheCurveAndTurnsTheShortWay) {
  Load("2\n0 0 0  3.0 0 6.2\n10 0 0  -3.0 0 0.1\n");
  m_player.Update(m_camera, 0.5);
  // A step of zero time shows the 5 units gained by the call before.
  m_player.Update(m_camera, 0.0);
  ExpectAt(5, 0, 0);
  // Pitch from 3.0 to -3.0 passes through pi, yaw from 6.2 to 0.1 through 2 pi.
  EXPECT_NEAR(std::fabs(m_camera.pitch), 3.1415927f, 1e-3f);
  // The short way from 6.2 leads to 0.1 + 2 pi = 6.3832; halfway is 6.2916, which wraps to 0.0084.
  EXPECT_NEAR(m_camera.yaw, 0.0084f, 1e-3f);
}

TEST_F(DemoPlayerTest, SpeedIsHeldBetweenZeroAndOneThousand) {
  Load("2\n0 0 0 0 0 0\n5000 0 0 0 0 0\n");
  SetSpeed(0);
  m_player.Update(m_camera, 1.0);
  m_player.Update(m_camera, 1.0);
  EXPECT_EQ(m_player.Travelled(), 0.0);
  // The speed is read at each update, so a change applies without loading again. Here 5000 is cut
  // to 1000, and the 5000 units between the samples keep the lap from ending.
  SetSpeed(5000);
  m_player.Update(m_camera, 1.0);
  EXPECT_EQ(m_player.Travelled(), 1000.0);
}

// The first two samples coincide, so the share of the segment covered would be 0 / 0 and make the
// yaw NaN without special handling.
TEST_F(DemoPlayerTest, ASegmentOfNoLengthIsPlayedAtItsStart) {
  Load("3\n0 0 0 0 0 0\n0 0 0 0 0 1\n10 0 0 0 0 2\n");
  m_player.Update(m_camera, 0.0);
  ExpectAt(0, 0, 0);
  EXPECT_TRUE(std::isfinite(m_camera.yaw));
  EXPECT_EQ(m_player.CurrentSegment(), 1);
}

struct BadDemo {
  const char* name;
  const char* text;
  const char* why;
};

TEST_F(DemoPlayerTest, BrokenFilesAreRefusedWithALogLine) {
  const BadDemo cases[] = {
      {"no samples", "0\n", "fewer than 2 samples"},
      {"one sample", "1\n1 2 3 0 0 0\n", "fewer than 2 samples"},
      {"negative count", "-4\n", "fewer than 2 samples"},
      {"huge count", "100001\n0 0 0 0 0 0\n", "more samples than a demo may have"},
      {"short file", "3\n0 0 0 0 0 0\n1 1 1 0 0 0\n2 2\n", "the file ends before its last sample"},
      {"no length", "2\n5 5 5 0 0 0\n5 5 5 0 0 1\n", "all samples lie at one point"},
      {"not a number", "2\n0 0 0 0 0 0\n5 nan 5 0 0 1\n", "a sample holds a number out of range"},
      {"beyond float", "2\n0 0 0 0 0 0\n5 5 5 0 1e39 1\n", "a sample holds a number out of range"},
  };
  for (const BadDemo& c : cases) {
    // A good demo is loaded first to show that a refused file also stops the one playing. The log
    // capture starts after it, so the single message counted belongs to the broken file.
    Load(kFourSamples);
    LogCapture log;
    Load(c.text);
    EXPECT_FALSE(m_player.IsPlaying()) << c.name;
    ASSERT_EQ(log.Messages().size(), 1u) << c.name;
    EXPECT_NE(log.Messages()[0].find(std::string("DemoPlayer::Load -- ") + m_folder.File("flight.dem") + ": " + c.why),
              std::string::npos)
        << c.name << ": " << log.Messages()[0];
    m_player.Update(m_camera, 1.0);
  }
}

// With nothing loaded, Update must leave the camera where it was put.
TEST_F(DemoPlayerTest, AMissingFileLeavesThePlayerIdle) {
  LogCapture log;
  m_player.Load(m_folder.File("missing.dem").c_str());
  EXPECT_FALSE(m_player.IsPlaying());
  m_camera.SetPosition(CVector(1, 2, 3));
  m_player.Update(m_camera, 1.0);
  ExpectAt(1, 2, 3);
}

}  // namespace
