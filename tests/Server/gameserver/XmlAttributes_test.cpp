/*
 * Checks how numbers are read out of XML attributes and effect texts that may be malformed. The
 * attribute readers run against one shared element and write into a preset variable, which shows
 * the difference between an absent attribute, which leaves the preset alone, and an unreadable
 * one, which gives zero. Float attributes are also compared with TextToFloat, so that both ways of
 * reading stay in step. The effect tests parse texts of a name, a time and letters, with and
 * without a stub engine to resolve the name.
 */
#include "Server/gameserver/XmlAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Server/gameserver/EffectRef.h"
#include "Server/param/ListText.h"
#include "Server/support/StubServerEngine.h"
#include "XmlFixture.h"

namespace {

// One element holding every attribute the cases read.
const char* const kElement =
    "<e empty=\"\" twelve=\"12abc\" word=\"abc\" minus=\"-7\" half=\"0.5x\" two=\"1 2\" three=\"1.5 -2 3e1 9\""
    " nan=\"nan\" inf=\"inf\" huge=\"1e60\" vec=\"4 nan 5\" zero=\"0\""
    " hex=\"0x10\" over=\"1e39\" under=\"-1e39\" big=\"3e38\" />";

struct IntCase {
  const char* Attribute;
  int32_t Expected;
};

class XmlAttributes : public ::testing::Test {
 protected:
  XmlFixture m_xml{kElement};
};

TEST_F(XmlAttributes, IntReadersKeepThePresetOnlyWhenTheAttributeIsAbsent) {
  const IntCase cases[] = {{"absent", 7}, {"empty", 0}, {"twelve", 12}, {"word", 0}, {"minus", -7}};
  // Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0.
  for (const IntCase& c : cases) {
    int32_t value = 7;
    ReadIntAttr(m_xml.Root(), c.Attribute, value);
    EXPECT_EQ(value, c.Expected) << c.Attribute;
    int32_t longValue = 7;
    ReadLongAttr(m_xml.Root(), c.Attribute, longValue);
    EXPECT_EQ(longValue, c.Expected) << c.Attribute;
  }
}

// An attribute and a list text holding the same number read the same value.
TEST_F(XmlAttributes, FloatAttributesAndListTextsFollowOneRule) {
  // The number in "0x10" ends at the x, which leaves 0. 1e39 is finite as a double but too large
  // for a float and gives 0, while 3e38 still fits.
  const std::pair<const char*, float> cases[] = {
      {"hex", 0.0f}, {"over", 0.0f}, {"under", 0.0f}, {"big", 3e38f}, {"half", 0.5f}, {"huge", 0.0f}};
  for (const auto& [attribute, expected] : cases) {
    float value = 9.0f;
    ReadFloatAttr(m_xml.Root(), attribute, value);
    EXPECT_EQ(value, expected) << attribute;
    EXPECT_EQ(TextToFloat(m_xml.Root()->GetAttribute(attribute)), expected) << attribute;
  }
}

TEST_F(XmlAttributes, BoolIsANumberOtherThanZero) {
  const std::pair<const char*, bool> cases[] = {{"twelve", true}, {"zero", false}, {"empty", false}, {"minus", true}};
  for (const auto& [attribute, expected] : cases) {
    // Starts as the opposite of the expected value, so a reader that wrote nothing would fail.
    bool value = !expected;
    ReadBoolAttr(m_xml.Root(), attribute, value);
    EXPECT_EQ(value, expected) << attribute;
  }
  bool preset = true;
  ReadBoolAttr(m_xml.Root(), "absent", preset);
  EXPECT_TRUE(preset);
}

TEST_F(XmlAttributes, FloatsReadTheLeadingNumberAndRefuseWhatIsNotFinite) {
  const std::pair<const char*, float> cases[] = {{"half", 0.5f}, {"empty", 0.0f}, {"word", 0.0f},
                                                 {"nan", 0.0f},  {"inf", 0.0f},   {"huge", 0.0f},
                                                 {"absent", 9.0f}};
  for (const auto& [attribute, expected] : cases) {
    float value = 9.0f;
    ReadFloatAttr(m_xml.Root(), attribute, value);
    EXPECT_EQ(value, expected) << attribute;
  }
}

TEST_F(XmlAttributes, VectorsFillMissingComponentsWithZero) {
  CVector v(9, 9, 9);
  ReadVectorAttr(m_xml.Root(), "two", v);
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, 0.0f);
  // The fourth number of the text is ignored, and 3e1 is read as 30.
  ReadVectorAttr(m_xml.Root(), "three", v);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 30.0f);
  // Reading stops at the first value that is not a finite number.
  ReadVectorAttr(m_xml.Root(), "vec", v);
  // The 5 after the nan is not read either, so both remaining components are zero.
  EXPECT_EQ(v.x, 4.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  ReadVectorAttr(m_xml.Root(), "absent", v);
  EXPECT_EQ(v.x, 4.0f);

  float x = 9, y = 9;
  ReadVec2Attr(m_xml.Root(), "half", x, y);
  EXPECT_EQ(x, 0.5f);
  EXPECT_EQ(y, 0.0f);
  ReadVec2Attr(m_xml.Root(), "empty", x, y);
  EXPECT_EQ(x, 0.0f);
}

class EffectRefParse : public ::testing::Test {
 protected:
  // A name's id is the base number plus its place in this list: Soldier gets the base itself,
  // PS_FIRE the base plus 1.
  void SetUp() override { m_engine.AnimatedModels = {"Soldier", "PS_FIRE"}; }
  StubServerEngine m_engine;
};

TEST_F(EffectRefParse, ReadsTheNameTheTimeAndTheLetters) {
  EffectRef effect;
  // Extra spaces do not matter, and the letters x and y, which are no flags, are skipped without
  // ending the scan.
  effect.Parse("  PS_FIRE   2.5  xLyM");
  EXPECT_EQ(effect.EffectId, ServerEngineServices::kAnimatedModelBase + 1);
  EXPECT_EQ(effect.TimeOut, 2.5f);
  EXPECT_EQ(effect.Flags, EffectRef::FLAG_L | EffectRef::FLAG_M);
}

TEST_F(EffectRefParse, ANegativeTimeKeepsThePreviousOneAndAMissingOneIsZero) {
  EffectRef effect;
  effect.TimeOut = 4.0f;
  effect.Parse("Soldier -1");
  EXPECT_EQ(effect.EffectId, ServerEngineServices::kAnimatedModelBase);
  EXPECT_EQ(effect.TimeOut, 4.0f);
  effect.Parse("Soldier");
  EXPECT_EQ(effect.TimeOut, 0.0f);
  effect.Parse("Soldier abc");
  EXPECT_EQ(effect.TimeOut, 0.0f);
  effect.Parse("Soldier nan");
  EXPECT_EQ(effect.TimeOut, 0.0f);
}

TEST_F(EffectRefParse, LettersOnlyAddFlags) {
  EffectRef effect;
  effect.Flags = 0x1;
  // Parsing does not clear Flags first, so each call adds to what the earlier ones left.
  effect.Parse("PS_FIRE 1 M");
  EXPECT_EQ(effect.Flags, 0x1 | EffectRef::FLAG_M);
  effect.Parse("PS_FIRE 1 L");
  EXPECT_EQ(effect.Flags, 0x1 | EffectRef::FLAG_M | EffectRef::FLAG_L);
  // Lower-case letters are not flags.
  EffectRef other;
  other.Parse("PS_FIRE 1 lm");
  EXPECT_EQ(other.Flags, 0);
}

TEST(EffectRefWithoutEngine, NamesResolveToNothing) {
  EffectRef effect;
  // Without a stub engine the name gives -1, but the time after it is still read.
  effect.Parse("PS_FIRE 3");
  EXPECT_EQ(effect.EffectId, -1);
  EXPECT_EQ(effect.TimeOut, 3.0f);
}

}  // namespace
