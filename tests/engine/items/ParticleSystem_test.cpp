// Particle-system definitions read from PS XML files: defaults, clamps and the attribute
// records, one table row per rule.

#include "engine/items/ParticleSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "support/EngineTest.h"

namespace {

using particle_tests::LoadDefinition;
using particle_tests::PsDocument;
using particle_tests::PsParts;

// A row changes the parts of a valid document, has it loaded, and checks the one rule it is named
// after.
struct DefinitionCase {
  std::string name;
  // Runs before the document is put together. Assigning to a part replaces its default text, while
  // += keeps it and adds attributes.
  std::function<void(PsParts&)> edit;
  std::function<void(const ParticleSystem&)> check;
};

// Phase, EmitLength and RepeatPeriod are already written here, so emitterAttrs must not repeat
// them: XML does not allow an attribute twice in one element. Modes left out by the caller stay
// absent, which lets a row test their defaults.
std::string SpaceAttr(const std::string& forceAttrs, const std::string& emitterAttrs) {
  return "<SpaceAttr Name=\"s\"><Force " + forceAttrs + "/><Emitter Phase=\"0\" EmitLength=\"1\" RepeatPeriod=\"1\" " +
         emitterAttrs + "/></SpaceAttr>";
}

// The text of min also ends the name, so "-1" gives a record called p-1 with Min -1, and a check
// can tell by name which element filled a slot.
std::string PointAttr(const std::string& min) {
  return "<PointAttr Name=\"p" + min + "\"><Force Min=\"" + min +
         "\" Max=\"2\" Pos=\"1 2 3\"/><Emitter WorkMode=\"vel\" Phase=\"0\" EmitLength=\"1\" "
         "RepeatPeriod=\"1\"/></PointAttr>";
}

// Prints a failing row by its name; the two functions in it have no readable form.
void PrintTo(const DefinitionCase& row, std::ostream* out) { *out << row.name; }

// A static inside the function is built on the first call. The suite registration below runs
// during static initialisation, so this guarantees that the table exists by then.
const std::vector<DefinitionCase>& Cases() {
  static const std::vector<DefinitionCase> cases = {
      {"MaxParticlesNegativeIsTheMost",
       [](PsParts& p) { p.emitter = "ParticleAgeMin=\"1\" ParticleAgeMax=\"1\" MaxParticles=\"-3\" EmitAtPeriod=\"1\" "
                                    "Phase=\"0\" EmitLength=\"1\" RepeatPeriod=\"1\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_maxParticles, 200); }},
      {"MaxParticlesAboveThePoolIsHeld",
       [](PsParts& p) { p.emitter = "ParticleAgeMin=\"1\" ParticleAgeMax=\"1\" MaxParticles=\"250.7\" EmitAtPeriod=\"1\" "
                                    "Phase=\"0\" EmitLength=\"1\" RepeatPeriod=\"1\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_maxParticles, 200); }},
      {"MaxParticlesIsTruncated",
       [](PsParts& p) { p.emitter = "ParticleAgeMin=\"1\" ParticleAgeMax=\"1\" MaxParticles=\"17.9\" EmitAtPeriod=\"1\" "
                                    "Phase=\"0\" EmitLength=\"1\" RepeatPeriod=\"1\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_maxParticles, 17); }},
      {"TrailLenAboveFourteenIsFourteen", [](PsParts& p) { p.render += " TrailLen=\"20\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_trailLen, 14); }},
      {"TrailLenAbsentIsTen", [](PsParts&) {}, [](const ParticleSystem& d) { EXPECT_EQ(d.m_trailLen, 10); }},
      {"TrailLenNegativeIsZero", [](PsParts& p) { p.render += " TrailLen=\"-5\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_trailLen, 0); }},
      {"NegativeEmitLengthIsZero",
       [](PsParts& p) { p.emitter = "ParticleAgeMin=\"1\" ParticleAgeMax=\"1\" MaxParticles=\"1\" EmitAtPeriod=\"1\" "
                                    "Phase=\"-2\" EmitLength=\"-1\" RepeatPeriod=\"0.5\""; },
       [](const ParticleSystem& d) {
         // Both negative values, -2 and -1, are raised to 0. The period of 0.5 is already longer
         // than the corrected length and stays.
         EXPECT_EQ(d.m_timing.phase, 0.0f);
         EXPECT_EQ(d.m_timing.emitLength, 0.0f);
         EXPECT_EQ(d.m_timing.repeatPeriod, 0.5f);
         // The fallback copies the phase before it is raised to 0, so the two fields differ after
         // loading: 0 and -2.
         EXPECT_EQ(d.m_phaseMax, -2.0f) << "PhaseMax absent: Phase as read";
       }},
      {"RepeatPeriodIsAtLeastEmitLength",
       [](PsParts& p) { p.emitter = "ParticleAgeMin=\"1\" ParticleAgeMax=\"1\" MaxParticles=\"1\" EmitAtPeriod=\"1\" "
                                    "Phase=\"0.5\" PhaseMax=\"1.5\" EmitLength=\"2\" RepeatPeriod=\"1\""; },
       [](const ParticleSystem& d) {
         // The window of 2 does not fit a period of 1, so the period grows to 2 and the length is
         // left as given.
         EXPECT_EQ(d.m_timing.repeatPeriod, 2.0f);
         EXPECT_EQ(d.m_phaseMax, 1.5f);
       }},
      {"TypeIsCaseSensitive", [](PsParts& p) { p.force += " Type=\"Box\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_spawnType, PSM_SPHERICAL); }},
      {"LowerCaseBoxIsCartesian", [](PsParts& p) { p.force += " Type=\"box\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_spawnType, PSM_CARTESIAN); }},
      {"StartOffsetWithoutPosMinMaxIsTheSpawnRegion", [](PsParts& p) { p.force = "Min=\"1 2 3\" Max=\"4 5 6\""; },
       [](const ParticleSystem& d) {
         // The index is the axis: 1 picks the y of Min, 2 the z of Max.
         EXPECT_EQ(d.m_startOffset[1].min, 2.0f);
         EXPECT_EQ(d.m_startOffset[2].max, 6.0f);
         // Only the limits are taken over from the region. The offset keeps frequency 0, while the
         // region itself has pi / 2.
         EXPECT_EQ(d.m_startOffset[0].frequency, 0.0f);
         EXPECT_EQ(d.m_spawn[0].frequency, std::numbers::pi_v<float> / 2.0f);
       }},
      {"PosMinAloneKeepsMaxOfTheRegion", [](PsParts& p) { p.force = "Min=\"1 2 3\" Max=\"4 5 6\" PosMin=\"-1 -1 -1\""; },
       [](const ParticleSystem& d) {
         // Min and max fall back separately: PosMin replaces the lower limit with -1, and the
         // upper one is still the 4 of the region.
         EXPECT_EQ(d.m_startOffset[0].min, -1.0f);
         EXPECT_EQ(d.m_startOffset[0].max, 4.0f);
       }},
      {"RenderAndMeshDefaults", [](PsParts&) {},
       [](const ParticleSystem& d) {
         // The row edits nothing, so these are the values that a document which loads without
         // error gets for what it leaves out.
         EXPECT_EQ(d.m_blendMode, PB_SOFT_ADD);
         EXPECT_EQ(d.m_orient, 1);
         EXPECT_EQ(d.m_texTiling, 1.0f);
         EXPECT_EQ(d.m_updateXForm, 0);
         EXPECT_EQ(d.m_weather, 0);
         EXPECT_EQ(d.m_enable, 0);
         EXPECT_EQ(d.m_forv, 1);
         EXPECT_EQ(d.m_back, 0);
         EXPECT_EQ(d.m_resetTime, 0.0f);
         EXPECT_EQ(d.m_texture, rend::INVALID_HANDLE);
         // Slot 7 stands for one without a key. A size gets a usable 0.3, whereas a colour keeps
         // the marker that sets it apart from keyed slots.
         EXPECT_EQ(d.m_sizes[7], 0.3f);
         EXPECT_EQ(d.m_colours[7], kParticleNoKey);
       }},
      {"WeatherIsAFlag", [](PsParts& p) { p.render += " Weather=\"5\" Orient=\"0\" BlendMode=\"1.9\""; },
       [](const ParticleSystem& d) {
         // Any number other than 0 would serve; 5 shows that the field holds 0 or 1 and not the
         // number read.
         EXPECT_EQ(d.m_weather, 1);
         EXPECT_EQ(d.m_orient, 0);
         // The fraction is dropped, so 1.9 selects mode 1 and not 2.
         EXPECT_EQ(d.m_blendMode, 1);
       }},
      {"PointsBelowOneAreOne", [](PsParts& p) { p.mesh = "Enable=\"1\" Points=\"0\" Radius=\"0\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_points, 1); }},
      {"PointsAreBounded", [](PsParts& p) { p.mesh = "Enable=\"1\" Points=\"0x7fffffff\" Radius=\"0\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_points, kParticleMaxPoints); }},
      {"Point2MaxAbsentIsPoint2", [](PsParts& p) { p.mesh = "Points=\"3\" Radius=\"0\" Point2=\"1 2 3\""; },
       [](const ParticleSystem& d) { EXPECT_EQ(d.m_point2Max.y, 2.0f); }},
      {"ColourKeysInHexAndMinusOne",
       [](PsParts& p) {
         // Three spellings of a colour: hexadecimal, the -1 that means no key, and plain decimal,
         // where 255 is 0x000000FF.
         p.colours = "k:0=\"0x80FF0000\" k:1=\"-1\" k:19=\"255\"";
         p.sizes = "k:0=\"1.5\" k:19=\"0\"";
       },
       [](const ParticleSystem& d) {
         EXPECT_EQ(d.m_colours[0], 0x80FF0000u);
         EXPECT_EQ(d.m_colours[1], kParticleNoKey);
         EXPECT_EQ(d.m_colours[19], 255u);
         EXPECT_EQ(d.m_sizes[0], 1.5f);
         // A size of 0 that is written out must survive; it is not taken for an absent key and
         // replaced by 0.3.
         EXPECT_EQ(d.m_sizes[19], 0.0f);
       }},
      {"FuncModeAbsentIgnoresThePeriods",
       [](PsParts& p) { p.extra = SpaceAttr("Min=\"1 2 3\" Max=\"4 5 6\"", "PeriodX=\"4\""); },
       [](const ParticleSystem& d) {
         // Without FuncMode the PeriodX of 4 must have no effect: the frequency stays pi / 2 where
         // the period would have made it pi / 4.
         const ParticleSpaceAttr& a = d.m_spaceAttrs[0];
         EXPECT_EQ(a.present, 1);
         EXPECT_EQ(a.value[0].funcMode, 0);
         EXPECT_EQ(a.value[0].frequency, std::numbers::pi_v<float> / 2.0f);
         // The modes were left out as well, so this row also fixes their defaults: acceleration in
         // spherical coordinates, with the emitter off.
         EXPECT_EQ(a.workMode, PWM_ACCELERATION);
         EXPECT_EQ(a.systemMode, PSM_SPHERICAL);
         EXPECT_EQ(a.emitterOn, 0);
         // One element fills one record and leaves the next marked as not present.
         EXPECT_EQ(d.m_spaceAttrs[1].present, 0);
       }},
      {"FuncModeGivenReadsEachPeriod",
       [](PsParts& p) {
         // The three periods differ, so a period stored on the wrong axis would show.
         p.extra = SpaceAttr("Min=\"1 2 3\" Max=\"4 5 6\"",
                             "FuncMode=\"sin\" PeriodX=\"4\" PeriodY=\"0.5\" PeriodZ=\"2\" WorkMode=\"vel\" "
                             "SystemMode=\"cart\" EmitterOn=\"1\" TimeMode=\"global\"");
       },
       [](const ParticleSystem& d) {
         const ParticleSpaceAttr& a = d.m_spaceAttrs[0];
         EXPECT_EQ(a.value[0].funcMode, 1);
         // The frequency is pi divided by the period: 4 gives about 0.785 and 0.5 gives about
         // 6.28.
         EXPECT_EQ(a.value[0].frequency, std::numbers::pi_v<float> / 4.0f);
         EXPECT_EQ(a.value[1].frequency, std::numbers::pi_v<float> / 0.5f);
         // Switching to the periodic form does not disturb the limits, which are still read for
         // each axis.
         EXPECT_EQ(a.value[2].min, 3.0f);
         EXPECT_EQ(a.workMode, PWM_VELOCITY);
         EXPECT_EQ(a.systemMode, PSM_CARTESIAN);
         EXPECT_EQ(a.emitterOn, 1);
         EXPECT_EQ(a.timeMode, 0);
       }},
      {"AFourthPointAttrIsIgnored",
       [](PsParts& p) { p.extra = PointAttr("1") + PointAttr("-1") + PointAttr("3") + PointAttr("4"); },
       [](const ParticleSystem& d) {
         // Records fill in document order and there are three. The fourth element must neither
         // overwrite the last one, hence p3 in slot 2, nor make the load fail.
         EXPECT_STREQ(d.m_pointAttrs[0].name.c_str(), "p1");
         EXPECT_STREQ(d.m_pointAttrs[2].name.c_str(), "p3");
         // The negative strength is kept as read; unlike phase and emit length it is not raised to
         // 0.
         EXPECT_EQ(d.m_pointAttrs[1].strength.min, -1.0f);
         EXPECT_EQ(d.m_pointAttrs[1].pos.z, 3.0f);
         EXPECT_EQ(d.m_pointAttrs[1].workMode, PWM_VELOCITY);
       }},
  };
  return cases;
}

class ParticleDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

// The edit has to come before PsDocument, which turns the parts into text. The load is an ASSERT
// so that a document that was refused stops the test, instead of having its defaults checked as if
// they had been read.
TEST_P(ParticleDefinitionTest, ReadsAsTheRuleSays) {
  PsParts parts;
  GetParam().edit(parts);
  ParticleSystem definition;
  ASSERT_TRUE(LoadDefinition(definition, PsDocument(parts)));
  EXPECT_EQ(definition.m_loaded, 1);
  EXPECT_STREQ(definition.m_name.c_str(), "Test");
  GetParam().check(definition);
}

// Row names serve as test names, so a new row needs a unique one without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, ParticleDefinitionTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DefinitionCase>& info) { return info.param.name; });

TEST(ParticleSystemLoadTest, AMissingOrBrokenFileIsLoggedAndKeepsTheDefaults) {
  // Only broken.xml is served, which makes missing.xml a file that cannot be opened. The broken
  // one opens but ends inside an unfinished closing tag, so each load fails at a different stage
  // with its own message.
  particle_tests::ServeFiles({{"broken.xml", "<PSEditor><PS Name=\"x\"></PSEditor"}});
  // Created before the loads, since it has to be in place when the messages are written.
  testing_support::LogCapture log;
  ParticleSystem definition;
  EXPECT_EQ(definition.Load("missing.xml"), 0);
  EXPECT_EQ(definition.Load("broken.xml"), 0);
  EXPECT_EQ(definition.m_loaded, 0);
  // 15 is the value of a new definition. A successful load without TrailLen would have set 10, so
  // this shows that the failed loads did not touch the field.
  EXPECT_EQ(definition.m_trailLen, 15);
  EXPECT_TRUE(log.Contains("Error: PS: Can't open file: missing.xml"));
  EXPECT_TRUE(log.Contains("Error: PS: Error while reading file: broken.xml"));
}

TEST(ParticleSystemLoadTest, TheTextureIsAddedClampedAndReleasedByClear) {
  // Declared before the definition and so destroyed after it, which keeps the renderer alive for
  // as long as the definition may hold a texture.
  particle_tests::ParticleTestHost host;
  PsParts parts;
  parts.render += " Texture=\"data\\fx\\glow.tga\"";
  ParticleSystem definition;
  ASSERT_TRUE(LoadDefinition(definition, PsDocument(parts)));
  EXPECT_EQ(host.m_renderer.LiveTextureCount(), 1);
  EXPECT_EQ(host.m_renderer.CallsNamed("SetTextureParameter").size(), 2u);
  // Called while the definition is still in scope, so the count of 0 below is due to Clear and not
  // to the destructor.
  definition.Clear();
  EXPECT_EQ(host.m_renderer.LiveTextureCount(), 0);
}

}  // namespace
