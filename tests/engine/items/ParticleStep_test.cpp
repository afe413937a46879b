// Stepping particle instances: emission counts, the emitter point cursor, generators, keys and
// the exact particles the generator's seed gives.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"

namespace {

using particle_tests::LiveParticles;

// A definition that lives long and emits continuously at rate particles a second.
void Continuous(ParticleSystem& d, float rate) {
  // The emit length equals the repeat period, so each window opens as the last one closes and
  // emission has no pause.
  d.m_timing.Set(0.0f, 1.0f, 1.0f);
  d.m_emitAtPeriod = rate;
  // No test that keeps this age steps for anywhere near 100 seconds, so nothing dies and the live
  // count equals the number emitted.
  d.m_ageMin = d.m_ageMax = 100.0f;
  d.m_trailType = PDM_FACING_QUADS;
  d.m_enable = 0;  // a new definition emits from its own point circle
}

// Step leaves an instance alone until m_active is set. The flag stays set afterwards, so a test
// needs this only before its first step; returning the same instance lets the call sit inside the
// Step arguments.
ParticleInstance& Active(ParticleInstance& instance) {
  instance.m_active = 1;
  return instance;
}

// The generator as the particle code defines it, replayed by the test.
struct Replay {
  // The state relies on unsigned 32-bit wraparound. Only the high 16 bits become the draw, and
  // dividing by 65535 rather than 65536 makes both 0 and 1 possible results.
  uint32_t state;
  float Next() {
    state = state * 214013u + 2531011u;
    return static_cast<float>(state >> 16) / 65535.0f;
  }
  // Uses up one draw even when a equals b, so the number of calls matters as much as their ranges.
  float Between(float a, float b) { return a + (b - a) * Next(); }
};

TEST(ParticleRandomTest, DrawsFromTheSharedState) {
  // From state 0 the product vanishes and only the increment is left: 2531011 >> 16 is 38, so the
  // draw is 38 / 65535, about 0.00058.
  ParticleRandom::Seed(0);
  EXPECT_EQ(ParticleRandom::Next(), static_cast<float>(2531011u >> 16) / 65535.0f);
  EXPECT_EQ(ParticleRandom::State(), 2531011u);
  // The largest state makes the product overflow. It wraps to 2531011 - 214013 = 2316998, whose
  // high half is 35, so the draw still lies between 0 and 1.
  ParticleRandom::Seed(0xFFFFFFFFu);
  const float u = ParticleRandom::Next();
  EXPECT_GE(u, 0.0f);
  EXPECT_LE(u, 1.0f);
}

// Pins the order of the draws as well as their values: three for the line end, one for the start
// delay, one for the phase, then life, x, y and z for each particle. Swapping two draws or adding
// one in the particle code changes every effect made from a given seed, and fails here.
TEST(ParticleStepTest, TheSeedGivesTheExactParticles) {
  ParticleSystem d;
  d.m_timing.Set(0.0f, kParticleBurstLength, 5.0f);
  // With a burst length this is a count, not a rate: two particles at time zero.
  d.m_emitAtPeriod = 2.0f;
  d.m_ageMin = 1.0f;
  d.m_ageMax = 3.0f;
  d.m_spawnType = PSM_CARTESIAN;
  d.m_spawn[0] = ParticleRange{-1.0f, 1.0f, 0.0f, 0};
  d.m_spawn[1] = ParticleRange{-2.0f, 2.0f, 0.0f, 0};
  d.m_spawn[2] = ParticleRange{0.0f, 3.0f, 0.0f, 0};
  d.m_scaleParts = 2.0f;
  d.m_enable = 0;
  ParticleInstance instance;
  ParticleRandom::Seed(12345);
  d.Step(Active(instance), 0.1f, 1.0f);

  Replay replay{12345};
  for (int i = 0; i < 3; ++i) replay.Next();  // the line end, drawn at the restart
  replay.Next();                              // the start delay
  const float phase = replay.Next();
  EXPECT_EQ(instance.m_randomPhase, phase);
  std::vector<CVector> expected;
  std::vector<float> lives;
  for (int k = 0; k < 2; ++k) {
    lives.push_back(replay.Between(1.0f, 3.0f));
    // Each draw has its own statement because C++ leaves the evaluation order of function
    // arguments open; drawing inside the CVector parentheses could swap the axes.
    const float x = replay.Between(-1.0f, 1.0f);
    const float y = replay.Between(-2.0f, 2.0f);
    const float z = replay.Between(0.0f, 3.0f);
    // m_scaleParts multiplies the spawn position, so x from -1 to 1 ends up between -2 and 2.
    expected.push_back(CVector(x, y, z) * 2.0f);
  }
  // New particles go to the head of the live list.
  const std::vector<const Particle*> live = LiveParticles(instance);
  ASSERT_EQ(live.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // Turns birth order into list order: the first born, k = 0, is at index 1, and the second at
    // index 0.
    const Particle& p = *live[static_cast<std::size_t>(1 - k)];
    EXPECT_EQ(p.totalLife, lives[static_cast<std::size_t>(k)]);
    EXPECT_EQ(p.state.position.x, expected[static_cast<std::size_t>(k)].x);
    EXPECT_EQ(p.state.position.y, expected[static_cast<std::size_t>(k)].y);
    EXPECT_EQ(p.state.position.z, expected[static_cast<std::size_t>(k)].z);
    EXPECT_EQ(p.state.spawnPosition.z, p.state.position.z);
  }
  // Equal states prove that the step made no further draw after the last particle, which the
  // positions alone would not show.
  EXPECT_EQ(ParticleRandom::State(), replay.state);
}

// Definition and instance are built anew in each pass, so the two runs share nothing but the seed.
// Sixty steps of 1/30 cover two seconds of the effect.
TEST(ParticleStepTest, TheSameSeedReplaysTheSameEffect) {
  std::vector<float> runs[2];
  for (std::vector<float>& positions : runs) {
    ParticleSystem d;
    ASSERT_EQ(d.Load((std::string(VISKORD_SOURCE_DIR) + "/data/models/effects/fire.xml").c_str()), 1);
    ParticleInstance instance;
    ParticleRandom::Seed(7);
    for (int step = 0; step < 60; ++step) d.Step(Active(instance), 1.0f / 30.0f, 1.0f);
    for (const Particle* p : LiveParticles(instance)) {
      positions.push_back(p->state.position.x);
      positions.push_back(p->state.position.z);
      positions.push_back(p->state.size);
    }
  }
  // Two empty runs would compare equal. Each particle adds three numbers, so more than 30 means at
  // least 11 were alive.
  EXPECT_GT(runs[0].size(), 30u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(ParticleStepTest, ABurstEmitsItsCountAtTimeZeroAndNothingAfter) {
  ParticleSystem d;
  // The fraction is cut off, not rounded: 37.9 gives 37 particles.
  Continuous(d, 37.9f);
  // Replaces the continuous timing of the helper. The eleven steps cover 0.55 seconds, well inside
  // the period of 10, so no second burst falls due.
  d.m_timing.Set(0.0f, kParticleBurstLength, 10.0f);
  ParticleInstance instance;
  d.Step(Active(instance), 0.05f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 37);
  for (int step = 0; step < 10; ++step) d.Step(instance, 0.05f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 37);
  EXPECT_EQ(instance.m_drawList.size(), 37u);
}

TEST(ParticleStepTest, ABurstStartsWhereItsNodeIsAlsoWhenItRestarts) {
  ParticleSystem d;
  Continuous(d, 20.0f);
  d.m_timing.Set(0.0f, kParticleBurstLength, 10.0f);
  // The steps begin at times 0, 0.1 and 0.2. Only the last is past 0.15, so the third step
  // restarts the instance and bursts again.
  d.m_resetTime = 0.15f;
  ParticleInstance instance;
  Active(instance);
  for (int step = 0; step < 3; ++step) {
    // Set before Step, because particles born in a step take their origin from the matrix the
    // instance holds at that moment. The z of 30, 31 and 32 tells which step a particle was born
    // in.
    instance.m_nodeMatrix = CMatrix::Translation(10.0f, 20.0f, 30.0f + static_cast<float>(step));
    d.Step(instance, 0.1f, 1.0f);
  }
  // 20 and not 40: the restart drops the particles of the first burst.
  ASSERT_EQ(instance.m_numParticles, 20);
  for (const Particle* p : LiveParticles(instance)) {
    EXPECT_EQ(p->state.origin.x, 10.0f);
    EXPECT_EQ(p->state.origin.z, 32.0f) << "born in the restart of the third step";
  }
}

TEST(ParticleStepTest, TimeZeroEmitsOneEvenWhenTheWindowGivesNone) {
  ParticleSystem d;
  Continuous(d, 1.0f);
  ParticleInstance instance;
  // One particle a second over 0.01 seconds is 0.01 of a particle, which truncates to none; the
  // one found here comes from the rule for time zero.
  d.Step(Active(instance), 0.01f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 1);
  // The 51 steps add up to 0.51 seconds, still less than the second one more particle needs.
  for (int step = 0; step < 50; ++step) d.Step(instance, 0.01f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 1);
}

TEST(ParticleStepTest, TheRateIsParticlesPerWindowAndThePoolHoldsTwoHundred) {
  ParticleSystem d;
  Continuous(d, 60.0f);
  ParticleInstance instance;
  d.Step(Active(instance), 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 6);
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 12);
  // The window now asks for 10000 particles, but with 12 alive there is room for only 188 more.
  d.m_emitAtPeriod = 100000.0f;
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 200);
}

TEST(ParticleStepTest, NothingMovesBeforeTheFirstDrawOrDuringTheStartDelay) {
  ParticleSystem d;
  Continuous(d, 60.0f);
  ParticleInstance instance;
  // m_active is still 0 here, so the step must not even advance the clock.
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_time, 0.0f);
  instance.m_active = 1;
  // The delay of 0.15 runs out within the second step, and that step still emits nothing. The
  // third is the first to emit, with a full window of 60 * 0.1 = 6.
  instance.m_startDelay = 0.15f;
  d.Step(instance, 0.1f, 1.0f);
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 0);
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 6);
}

// One walk of the emitter along its points. The length of walk also sets how many steps the test
// takes.
struct CursorCase {
  const char* name;
  // 1 starts at the first point and moves up, 0 starts at the last and moves down.
  uint8_t forv;
  // 1 turns round at either end without using the end point twice, as in 2, 3, 2; 0 jumps to the
  // opposite end, as in 3, 0.
  uint8_t back;
  int32_t points;
  std::vector<float> walk;  // the x of each step's new particle
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CursorCase. Without it a failing row is printed as raw bytes.
void PrintTo(const CursorCase& row, std::ostream* out) { *out << row.name; }

class ParticleCursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(ParticleCursorTest, WalksThePointList) {
  const CursorCase& row = GetParam();
  ParticleSystem d;
  Continuous(d, 1000.0f);
  // The rate alone would give 1000 * 0.1 = 100 particles a step; the ribbon type holds it to one,
  // so each step shows one cursor position.
  d.m_trailType = PDM_RIBBON;  // one particle a step
  d.m_enable = 1;
  d.m_points = row.points;
  d.m_radius = 0.0f;
  d.m_point1 = CVector(0.0f, 0.0f, 0.0f);
  // The line ends at points - 1, which makes the x of a point its index: four points lie at 0, 1,
  // 2 and 3. Giving both ends of the range the same value takes the chance out of the line end
  // drawn at the restart.
  d.m_point2 = d.m_point2Max = CVector(static_cast<float>(row.points - 1), 0.0f, 0.0f);
  d.m_forv = row.forv;
  d.m_back = row.back;
  ParticleInstance instance;
  Active(instance);
  std::vector<float> walk;
  for (std::size_t step = 0; step < row.walk.size(); ++step) {
    d.Step(instance, 0.1f, 1.0f);
    ASSERT_EQ(instance.m_numParticles, static_cast<int32_t>(step + 1)) << "one particle a step";
    // The head of the live list is the particle just born.
    walk.push_back(instance.m_live->state.position.x);
  }
  EXPECT_EQ(walk, row.walk);
}

// The generator's names become part of the test names, so each must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Walks, ParticleCursorTest,
    ::testing::Values(CursorCase{"ForwardAndBack", 1, 1, 4, {0, 1, 2, 3, 2, 1, 0, 1}},
                      CursorCase{"ForwardWrapping", 1, 0, 4, {0, 1, 2, 3, 0, 1, 2, 3}},
                      CursorCase{"BackwardWrapping", 0, 0, 4, {3, 2, 1, 0, 3, 2, 1, 0}},
                      CursorCase{"BackwardAndBack", 0, 1, 4, {3, 2, 1, 0, 1, 2, 3, 2}},
                      CursorCase{"TwoPointsBouncing", 1, 1, 2, {0, 1, 0, 1, 0}},
                      CursorCase{"OnePointBouncingStaysOnIt", 1, 1, 1, {0, 0, 0, 0}},
                      CursorCase{"OnePointBackwardStaysOnIt", 0, 1, 1, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

TEST(ParticleStepTest, ASphericalRegionWithBothAnglesZeroIsTheOrigin) {
  ParticleSystem d;
  Continuous(d, 10.0f);
  d.m_spawnType = PSM_SPHERICAL;
  // The radius is exactly 5, yet the particle must sit at the centre: with both angles zero the
  // radius has no effect, and the direction is zero too.
  d.m_spawn[0] = ParticleRange{5.0f, 5.0f, 0.0f, 0};
  ParticleInstance instance;
  d.Step(Active(instance), 0.1f, 1.0f);
  ASSERT_EQ(instance.m_numParticles, 1);
  EXPECT_EQ(instance.m_live->state.position.x, 0.0f);
  EXPECT_EQ(instance.m_live->state.position.y, 0.0f);
  EXPECT_EQ(instance.m_live->state.direction.x, 0.0f);
}

TEST(ParticleStepTest, APeriodicCartesianRangeIgnoresItsMax) {
  ParticleSystem d;
  Continuous(d, 1.0f);
  ParticleSpaceAttr& attr = d.m_spaceAttrs[0];
  attr.present = 1;
  attr.workMode = PWM_VELOCITY;
  attr.systemMode = PSM_CARTESIAN;
  attr.timing.Set(0.0f, 1.0f, 1.0f);
  // The last field selects the periodic form, min * sin(time * frequency), which has no use for
  // the max of 100.
  attr.value[0] = ParticleRange{2.0f, 100.0f, std::numbers::pi_v<float> / 2.0f, 1};
  ParticleInstance instance;
  d.Step(Active(instance), 1.0f, 1.0f);
  // At time 0 the sine is 0 whatever the min. The second step runs at time 1, where sin(pi / 2)
  // makes the velocity 2.
  d.Step(instance, 1.0f, 1.0f);
  ASSERT_EQ(instance.m_numParticles, 2);
  EXPECT_EQ(instance.m_live->state.velocity.x, 2.0f * std::sin(1.0f * (std::numbers::pi_v<float> / 2.0f)));
}

TEST(ParticleStepTest, StopTimeZeroesVelocityFromTheStartOrFromEachBirth) {
  for (uint8_t local : {0, 1}) {
    ParticleSystem d;
    Continuous(d, 4.0f);  // one particle every step of 0.25
    d.m_spaceAttrs[0].present = 1;
    d.m_spaceAttrs[0].workMode = PWM_VELOCITY;
    d.m_spaceAttrs[0].timing.Set(0.0f, 100.0f, 100.0f);
    d.m_spaceAttrs[0].value[2] = ParticleRange{1.0f, 1.0f, 0.0f, 0};
    d.m_localStop = local;
    d.m_stopTime = 0.5f;
    ParticleInstance instance;
    Active(instance);
    // The steps run at times 0, 0.25 and 0.5, and each gives birth to one particle, so the list
    // holds the oldest at index 2.
    for (int step = 0; step < 3; ++step) d.Step(instance, 0.25f, 1.0f);
    // The first particle moved in the step at 0.25 and stopped at 0.5.
    const std::vector<const Particle*> live = LiveParticles(instance);
    ASSERT_EQ(live.size(), 3u);
    // The cast makes a failure print 0 or 1; a uint8_t would be written to the stream as a
    // character.
    EXPECT_EQ(live[2]->state.velocity.z, 0.0f) << int(local);
    EXPECT_EQ(live[2]->state.position.z, 0.25f) << int(local);
    // The one born at 0.25 stops with the instance, or 0.5 after its birth.
    EXPECT_EQ(live[1]->state.velocity.z, local ? 1.0f : 0.0f) << int(local);
  }
}

TEST(ParticleStepTest, KeysGiveExactColoursAndInterpolatedSizes) {
  ParticleSystem d;
  Continuous(d, 1.0f);
  d.m_ageMin = d.m_ageMax = 1.0f;
  d.m_colours[0] = 0x80FF0000u;
  d.m_colours[10] = 0x0000FF00u;
  for (int k = 0; k < kParticleKeys; ++k) d.m_sizes[k] = static_cast<float>(k);
  d.m_scaleParts = 2.0f;
  ParticleInstance instance;
  d.Step(Active(instance), 0.26f, 0.5f);
  // Bound once, so the later checks follow this particle even if a newer one takes the head of the
  // list.
  const Particle& p = *instance.m_live;
  EXPECT_EQ(p.state.colour, 0x80FF0000u) << "a keyed slot is taken as it is, without the factor";
  EXPECT_EQ(p.state.size, 0.0f);
  d.Step(instance, 0.26f, 0.5f);
  // Age 0.26 of a life of 1 is position 5.2 among the 20 slots, between sizes 5 and 6. The scale
  // doubles it to 10.4.
  EXPECT_NEAR(p.state.size, 2.0f * 5.2f, 1e-3f);
  // Halfway between the keys, scaled by the factor 0.5: alpha 0x80 -> 0x00, red 0xFF -> 0.
  const float a = (1.0f - p.life) / 1.0f;
  // Colour slot 10 stands for age 0.5, so age 0.26 is 0.52 of the way from slot 0. Alpha comes to
  // 0.5 * 61.44, cut to 30, and green to 0.5 * 132.6, cut to 66.
  const float fraction = a / 0.5f;
  EXPECT_EQ(p.state.colour >> 24, static_cast<uint32_t>(0.5f * (128.0f - 128.0f * fraction)));
  EXPECT_EQ((p.state.colour >> 8) & 0xFFu, static_cast<uint32_t>(0.5f * (255.0f * fraction)));
  d.Step(instance, 0.71f, 0.5f);
  EXPECT_EQ(p.state.size, 2.0f * 19.0f) << "age 0.97 is the last slot";
}

TEST(ParticleStepTest, AParticleOfNoLifeTakesTheLastSlotAndGoes) {
  ParticleSystem d;
  Continuous(d, 1.0f);
  // Age divided by life would be 0 / 0 here; such a particle must take slot 19 instead, be visible
  // for its one step and be gone in the next.
  d.m_ageMin = d.m_ageMax = 0.0f;
  d.m_colours[19] = 0x11223344u;
  d.m_sizes[19] = 0.5f;
  ParticleInstance instance;
  d.Step(Active(instance), 0.1f, 1.0f);
  ASSERT_EQ(instance.m_numParticles, 1);
  EXPECT_EQ(instance.m_live->state.colour, 0x11223344u);
  EXPECT_EQ(instance.m_live->state.size, 0.5f);
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 0);
}

TEST(ParticleStepTest, AResetTimeRestartsTheInstance) {
  ParticleSystem d;
  Continuous(d, 10.0f);
  d.m_resetTime = 0.25f;
  ParticleInstance instance;
  Active(instance);
  for (int step = 0; step < 3; ++step) d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 3);
  d.Step(instance, 0.1f, 1.0f);  // Time 0.3 > 0.25: restarted, then emits at Time 0
  EXPECT_EQ(instance.m_numParticles, 1);
  // The clock began again at 0 and the step then added 0.1; carrying on would have given 0.4.
  EXPECT_FLOAT_EQ(instance.m_time, 0.1f);
}

TEST(ParticleStepTest, NoEmissionLengthOrPeriodNeverDividesByZero) {
  ParticleSystem d;
  Continuous(d, 0.0f);
  // Window, period and rate are all zero, and then even time zero emits nothing. Floating-point
  // division by zero need not stop the program, so the test looks at the particle count.
  d.m_timing = EmissionTiming{0.0f, 0.0f, 0.0f};
  d.m_spaceAttrs[0].present = 1;
  d.m_spaceAttrs[0].timing = EmissionTiming{0.0f, 0.0f, 0.0f};
  ParticleInstance instance;
  Active(instance);
  for (int step = 0; step < 5; ++step) d.Step(instance, 0.1f, 1.0f);
  EXPECT_EQ(instance.m_numParticles, 0);
}

TEST(ParticleStepTest, AnAttractorPullsAndSwallowsWhatComesClose) {
  ParticleSystem d;
  Continuous(d, 1.0f);
  d.m_spawnType = PSM_CARTESIAN;
  d.m_spawn[0] = ParticleRange{3.0f, 3.0f, 0.0f, 0};
  ParticlePointAttr& attr = d.m_pointAttrs[0];
  attr.present = 1;
  attr.workMode = PWM_VELOCITY;
  attr.timing.Set(0.0f, 100.0f, 100.0f);
  // A negative strength pulls towards the point, so a particle starting at x = 3 must gain a
  // negative x velocity.
  attr.strength = ParticleRange{-10.0f, -10.0f, std::numbers::pi_v<float> / 2.0f, 0};
  ParticleInstance instance;
  Active(instance);
  d.Step(instance, 0.1f, 1.0f);
  d.Step(instance, 0.1f, 1.0f);
  EXPECT_LT(LiveParticles(instance).back()->state.velocity.x, 0.0f);
  // Ends early once nothing is left; 20 steps are the limit because new particles keep being born
  // at distance 3, about one a second.
  for (int step = 0; step < 20 && instance.m_numParticles > 0; ++step) d.Step(instance, 0.1f, 1.0f);
  // A particle that comes within 0.5 of the point is removed, so no survivor may be nearer than
  // that.
  for (const Particle* p : LiveParticles(instance)) EXPECT_GE(p->state.position.length(), 0.5f);
}

}  // namespace
