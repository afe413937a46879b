/*
 * Checks how a text of up to four numbers becomes a packed colour word, along with the white
 * constant and the integer clamp. StrToColor starts from a default colour and replaces only the
 * components it manages to read, so each expected value mixes parsed bytes with bytes of kDefault.
 */
#include "core/Color.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Kernel.h"

namespace {

// CStr buffers come from the Kernel's hooks.
class StrToColorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Kernel::Instance(); }
};

constexpr uint32_t kDefault = 0x80102030;  // alpha 0x80, red 0x10, green 0x20, blue 0x30

struct ColorCase {
  const char* name;
  const char* text;
  uint32_t expected;
};

// WithParamInterface is used instead of TestWithParam because StrToColorTest already derives from
// ::testing::Test.
class StrToColorCases : public StrToColorTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(StrToColorCases, ReadsRedGreenBlueAlpha) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(StrToColor(CStr(c.text), kDefault), c.expected) << '"' << c.text << '"';
}

// The text runs red, green, blue, alpha, while the word has alpha on top: "1 2 3 4" gives
// 0x04010203. In "300 -5 7" the components clamp to FF, 00 and 07 and alpha stays 80. "9 x 8"
// stops at the x, so the 8 is not read.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToColorCases,
    ::testing::Values(
        // Out-of-range components clamp; alpha not read keeps the default's.
        ColorCase{"ClampsAndKeepsAlpha", "300 -5 7", 0x80FF0007},
        ColorCase{"AllFour", "1 2 3 4", 0x04010203},
        ColorCase{"RedOnly", "255", 0x80FF2030},
        ColorCase{"EmptyText", "", kDefault},
        ColorCase{"NotANumber", "red", kDefault},
        ColorCase{"StopsAtFirstNonNumber", "9 x 8", 0x80092030},
        ColorCase{"ExtraWhiteSpace", "  \t1\n  2   3 ", 0x80010203},
        ColorCase{"FifthNumberIgnored", "1 2 3 4 5", 0x04010203},
        ColorCase{"SignedNumbers", "+12 -0 255 256", 0xFF0C00FF},
        ColorCase{"HugeNumbersClamp", "99999999999999999999 -99999999999999999999", 0x80FF0030}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST(StrToColor, NoTextGivesTheDefault) {
  EXPECT_EQ(StrToColor(CStr(), kDefault), kDefault);
  EXPECT_EQ(StrToColor(CStr(), 0u), 0u);
}

TEST(WhiteColor, IsOpaqueWhite) { EXPECT_EQ(WhiteColor(), 0xFFFFFFFFu); }

TEST(ClampInt, RaisesToLowAndLowersToHigh) {
  struct Case {
    int32_t value, low, high, expected;
  };
  const Case cases[] = {
      {5, 0, 10, 5},   {-3, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
      {5, 7, 3, 3},  // low above high: raised to 7, then lowered to 3
  };
  for (const Case& c : cases) {
    int32_t v = c.value;
    // The value is clamped in place, and the upper limit is applied last, so it wins when the
    // limits are crossed.
    ClampInt(v, c.low, c.high);
    EXPECT_EQ(v, c.expected) << c.value << " in " << c.low << ".." << c.high;
  }
}

}  // namespace
