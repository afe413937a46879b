#include "engine/items/AnimationState.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Kernel.h"
#include "core/Timer.h"
#include "engine/items/AnimatedModel.h"
#include "tests/engine/items/SamTestModels.h"

namespace {

using sam_test::SamFileTest;

constexpr float kPi = 3.14159265f;

// The z rotation angle of a pose node's quaternion.
float Angle(const SamNodePose& pose) { return 2.0f * std::atan2(pose.rotation[2], pose.rotation[3]); }

class AnimationStateTest : public SamFileTest {
 protected:
  // The arm with animations: LOOP (10 frames of 30 ms, "root" turning 0.1 rad per frame),
  // DEATH1 (5 frames), STILL (frame time 0), and HIDE (hides "lower", re-parents "lp_tip").
  void LoadArm(bool chain) {
    sam::Model model = sam_test::Arm();
    model.animations.push_back(sam_test::Animation(model, "MOVE1", 10, 30, {0, 1, 2, 3}, [](int f, int n) {
      return n == 0 ? 0.1f * static_cast<float>(f) : 0.0f;
    }));
    model.animations.push_back(sam_test::Animation(model, "DEATH1", 5, 30, {0, 1, 2, 3}, [](int f, int n) {
      return n == 0 ? -0.2f * static_cast<float>(f) : 0.0f;
    }));
    model.animations.push_back(sam_test::Still(model, "STILL", 4, 0));
    sam::Animation hide = sam_test::Still(model, "HIDE", 3);
    hide.overrides = {{2, 1, 0}, {3, 0, 0}};
    model.animations.push_back(hide);
    ASSERT_TRUE(m_model.Load(CStr(WriteModel(model).c_str()), chain));
    m_state.Init(&m_model);
  }
  void SetUp() override {
    SamFileTest::SetUp();
    LoadArm(true);
  }
  // Pose at a new frame stamp each call.
  void Pose() {
    if (Timer* timer = g_Kernel->GetTimer()) ++timer->m_frameCount;
    m_model.UpdatePose(m_state);
  }

  AnimatedModel m_model{nullptr};
  AnimationState m_state;
};

TEST_F(AnimationStateTest, LoopingAnimationWrapsOnTime) {
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(30 * 8);
  EXPECT_EQ(m_state.m_frame, 8);
  m_state.Advance(30);
  // Frames 0 to 8 were shown; frame 9 is only an interpolation target.
  EXPECT_EQ(m_state.m_frame, 0);
  EXPECT_EQ(m_state.m_finished, 0);
  m_state.Advance(30 * 9 * 3 + 15);
  EXPECT_EQ(m_state.m_frame, 0);
  EXPECT_EQ(m_state.m_timeLeft, 15);
}

TEST_F(AnimationStateTest, DeathHoldsItsLastFrame) {
  ASSERT_EQ(m_state.PlayAction(8), 1);
  m_state.Advance(1000);
  EXPECT_EQ(m_state.m_frame, 4);
  EXPECT_EQ(m_state.m_finished, 1);
  m_state.Advance(5000);
  EXPECT_EQ(m_state.m_frame, 4);
  Pose();
  // Finished: the last key set alone, at t = 0.
  EXPECT_NEAR(Angle(m_state.m_pose[0]), -0.8f, 1e-4f);
}

TEST_F(AnimationStateTest, ZeroFrameTimeStandsAtTheFirstFrame) {
  ASSERT_EQ(m_state.Play(2), 1);
  m_state.m_frame = 2;
  m_state.Advance(1000);
  EXPECT_EQ(m_state.m_frame, 0);
}

// A chained animation without frame time used to make Advance loop for ever.
TEST_F(AnimationStateTest, ChainingIntoAnAnimationWithoutFrameTimeEnds) {
  sam::Model model = sam_test::Arm();
  model.animations.push_back(sam_test::Still(model, "ATTACK1", 3, 30));
  model.animations.push_back(sam_test::Still(model, "BLOCK1", 3, 0));
  ASSERT_TRUE(m_model.Load(CStr(WriteModel(model, "chain.sam").c_str()), true));
  m_state.Init(&m_model);
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(100);
  EXPECT_EQ(m_state.m_animation, 1);
  EXPECT_EQ(m_state.m_frame, 0);
}

TEST_F(AnimationStateTest, PlayOutsideTheAnimationsChangesNothing) {
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(45);
  EXPECT_EQ(m_state.Play(4), 0);
  EXPECT_EQ(m_state.Play(-1), 0);
  EXPECT_EQ(m_state.PlayAction(0), 0);  // no STAND1
  EXPECT_EQ(m_state.m_animation, 0);
  EXPECT_EQ(m_state.m_frame, 1);
}

TEST_F(AnimationStateTest, InterpolatesBetweenKeyFrames) {
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(30 + 15);
  Pose();
  EXPECT_NEAR(Angle(m_state.m_pose[0]), 0.15f, 1e-4f);
  // The rest of the skeleton hangs on the root.
  const CMatrix* lower = m_state.GetNodeMatrix(2);
  ASSERT_NE(lower, nullptr);
  // Close keys interpolate linearly without renormalising: the rotation shrinks a little.
  EXPECT_NEAR(lower->m[12], 2.0f * std::cos(0.15f), 1e-3f);
  EXPECT_NEAR(lower->m[13], 2.0f * -std::sin(0.15f), 1e-3f);
  EXPECT_EQ(m_state.GetNodeMatrix(4), nullptr);
}

TEST(SamSlerpTest, TakesTheShortArcForQAndMinusQ) {
  const float a[4] = {0.0f, 0.0f, std::sin(0.1f), std::cos(0.1f)};
  // The same rotation as (0, 0, sin 0.3, cos 0.3), negated.
  const float b[4] = {0.0f, 0.0f, -std::sin(0.3f), -std::cos(0.3f)};
  float out[4];
  SamSlerp(a, b, 0.5f, out);
  // Halfway between angles 0.2 and 0.6: 0.4, seen as the negated quaternion.
  const float angle = 2.0f * std::atan2(-out[2], -out[3]);
  EXPECT_NEAR(angle, 0.4f, 1e-4f);
  // The keys are close: linear weights, not renormalised.
  const float length = std::sqrt(out[2] * out[2] + out[3] * out[3]);
  EXPECT_NEAR(length, std::cos(0.1f), 1e-4f);
  // Far apart: true slerp, which keeps unit length.
  const float c[4] = {0.0f, 0.0f, std::sin(kPi / 4), std::cos(kPi / 4)};
  const float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  SamSlerp(c, d, 0.25f, out);
  EXPECT_NEAR(2.0f * std::atan2(out[2], out[3]), kPi / 2 * 0.75f, 1e-4f);
}

TEST_F(AnimationStateTest, PlayRightAfterAdvanceDoesNotCrossFade) {
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(60);
  ASSERT_EQ(m_state.Play(1), 1);
  EXPECT_FALSE(m_state.m_blending);
}

TEST_F(AnimationStateTest, PlayAfterAPoseCrossFadesOverSevenFrames) {
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(30 * 5);
  Pose();
  const float from = Angle(m_state.m_pose[0]);
  ASSERT_NEAR(from, 0.5f, 1e-4f);
  ASSERT_EQ(m_state.Play(1), 1);
  EXPECT_TRUE(m_state.m_blending);
  EXPECT_EQ(m_state.m_blendCountdown, 7);
  Pose();
  // e = 1 - (30 + 30 * 6) / 210 = 0: still the old pose.
  EXPECT_NEAR(Angle(m_state.m_pose[0]), from, 1e-4f);
  float previous = from;
  for (int step = 0; step < 3; ++step) {
    m_state.Advance(30);
    Pose();
    const float angle = Angle(m_state.m_pose[0]);
    EXPECT_LT(angle, previous) << step;
    previous = angle;
  }
  m_state.Advance(30 * 2);
  Pose();
  // Frame 3 of DEATH1 (-0.6 at e = 1 - (30 + 30 * 1) / 210 = 5 / 7) faded from 0.5 no more.
  m_state.Advance(30 * 6);
  Pose();
  EXPECT_FALSE(m_state.m_blending);
  EXPECT_NEAR(Angle(m_state.m_pose[0]), -0.8f, 1e-4f);
}

TEST_F(AnimationStateTest, HideOverrideLastsForItsAnimationOnly) {
  ASSERT_EQ(m_state.Play(3), 1);
  EXPECT_EQ(m_state.m_pose[2].visible, 0);
  EXPECT_EQ(m_state.m_pose[3].parent, 0);
  Pose();
  ASSERT_EQ(m_state.Play(0), 1);
  EXPECT_EQ(m_state.m_pose[2].visible, 1);
  EXPECT_EQ(m_state.m_pose[3].parent, 2);
}

TEST_F(AnimationStateTest, ReparentedNodeIsNotCrossFaded) {
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(30 * 5);
  Pose();
  ASSERT_EQ(m_state.Play(3), 1);
  Pose();
  // lp_tip changed parent: it takes the new animation's key at once.
  EXPECT_NEAR(m_state.m_pose[3].translation[0], 0.5f, 1e-6f);
  EXPECT_NEAR(Angle(m_state.m_pose[0]), 0.5f, 1e-4f);
}

TEST_F(AnimationStateTest, UnchainedAnimationsLoop) {
  LoadArm(false);
  ASSERT_EQ(m_state.Play(1), 1);
  m_state.Advance(30 * 4);
  EXPECT_EQ(m_state.m_frame, 0);
  EXPECT_EQ(m_state.m_finished, 0);
}

TEST_F(AnimationStateTest, PoseWithoutATimerEvaluatesEveryCall) {
  Timer* timer = g_Kernel->m_timer;
  g_Kernel->m_timer = nullptr;
  ASSERT_EQ(m_state.Play(0), 1);
  m_state.Advance(30);
  m_model.UpdatePose(m_state);
  g_Kernel->m_timer = timer;
  EXPECT_NEAR(Angle(m_state.m_pose[0]), 0.1f, 1e-4f);
}

}  // namespace
