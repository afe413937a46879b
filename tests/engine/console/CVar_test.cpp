/*
 * Checks how a console variable turns text into a stored text and a value according to its kind.
 * The parameterized suite sets one text per case and compares both the normalised text and the raw
 * value word. The remaining tests cover the default text, which stays fixed after construction,
 * and the number setters, which go through the same parsing by kind.
 */
#include "core/CVar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ParseCase {
  const char* label;
  int32_t kind;
  const char* input;
  const char* text;
  uint32_t bits;  // the value word as stored
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

// Copying the bytes reads the float's representation without breaking the aliasing rules that a
// pointer cast would.
uint32_t FloatBits(float f) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof f);
  __builtin_memcpy(&bits, &f, sizeof f);
  return bits;
}

// GetColor() serves here to read the stored word for the other kinds as well. Float values are
// compared bit by bit, so no tolerance applies.
uint32_t Bits(const CVar& var) {
  if (var.GetKind() == CVAR_FLOAT) return FloatBits(var.GetFloat());
  return var.GetColor();
}

// For numbers, a text of letters is replaced by a quoted space with the value 0, whereas empty or
// blank text is kept. Colours fill what they cannot read with 255: "10,20" stops at the comma and
// gives 10 255 255 255, packed as 0xFF0AFFFF.
const ParseCase kParseCases[] = {
    {"IntPlain", CVAR_INT, "7", "7", 7},
    {"IntNegative", CVAR_INT, "-12", "-12", static_cast<uint32_t>(-12)},
    {"IntTrailingLettersKept", CVAR_INT, "12abc", "12abc", 12},
    {"IntLettersArePlaceholder", CVAR_INT, "abc", "\" \"", 0},
    {"IntEmptyKeptAsIs", CVAR_INT, "", "", 0},
    {"IntBlankKeptAsIs", CVAR_INT, "   ", "   ", 0},
    {"IntHugeIsClamped", CVAR_INT, "99999999999", "99999999999", 0x7FFFFFFF},
    {"FloatPlain", CVAR_FLOAT, "0.8", "0.8", FloatBits(0.8f)},
    {"FloatLettersArePlaceholder", CVAR_FLOAT, "abc", "\" \"", 0},
    {"BoolTwoIsTrue", CVAR_BOOL, "2", "1", 1},
    {"BoolZeroIsFalse", CVAR_BOOL, "0", "0", 0},
    {"BoolLetterIsFalse", CVAR_BOOL, "x", "0", 0},
    {"ColorClampsEachComponent", CVAR_COLOR, "300 -5 7", "255 0 7 255", 0xFFFF0007},
    {"ColorFourComponents", CVAR_COLOR, "1 2 3 4", "1 2 3 4", 0x04010203},
    {"ColorEmptyIsWhite", CVAR_COLOR, "", "255 255 255 255", 0xFFFFFFFF},
    {"ColorStopsAtJunk", CVAR_COLOR, "10,20", "10 255 255 255", 0xFF0AFFFF},
    {"StringKeptAsIs", CVAR_STRING, "My game", "My game", 0},
    {"UnknownKindIsText", 9, "5", "5", 0},
};

class CVarParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CVarParse, SetValueGivesTextAndValue) {
  const ParseCase& c = GetParam();
  CVar var("v", "", c.kind, 0);
  var.SetValue(c.input);
  EXPECT_STREQ(var.GetText(), c.text);
  EXPECT_EQ(Bits(var), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CVarParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.label); });

// CVAR_READONLY is only stored here and SetValue still goes through, so refusing a change is up to
// the caller, as the console does.
TEST(CVar, FirstTextIsTheDefaultForGood) {
  CVar var("count", "5", CVAR_INT, CVAR_READONLY);
  EXPECT_STREQ(var.GetName(), "count");
  EXPECT_EQ(var.GetInt(), 5);
  EXPECT_STREQ(var.GetDefault(), "5");
  EXPECT_EQ(var.GetFlags(), CVAR_READONLY);
  var.SetValue("7");
  EXPECT_EQ(var.GetInt(), 7);
  EXPECT_STREQ(var.GetText(), "7");
  EXPECT_STREQ(var.GetDefault(), "5");
}

TEST(CVar, DefaultOfAnUnparsedNumberIsThePlaceholder) {
  CVar var("n", "x", CVAR_FLOAT, 0);
  EXPECT_STREQ(var.GetDefault(), "\" \"");
}

// The number is written as text first and then parsed back, so precision is lost: one third
// becomes "0.33" and then 0.33.
TEST(CVar, SetIntAndSetFloatParseByTheKind) {
  CVar text("s", "", CVAR_STRING, 0);
  text.SetInt(42);
  EXPECT_STREQ(text.GetText(), "42");
  CVar number("f", "0", CVAR_FLOAT, 0);
  number.SetFloat(1.0f / 3.0f);
  EXPECT_STREQ(number.GetText(), "0.33");
  EXPECT_FLOAT_EQ(number.GetFloat(), 0.33f);
  CVar flag("b", "0", CVAR_BOOL, 0);
  flag.SetInt(5);
  EXPECT_TRUE(flag.GetBool());
}

// The argument is the variable's own text, so SetValue must not discard the old text before it has
// taken over the new one.
TEST(CVar, MaySetItselfFromItsOwnText) {
  CVar var("s", "abc", CVAR_STRING, 0);
  var.SetValue(var.GetText());
  EXPECT_STREQ(var.GetText(), "abc");
}

TEST(CVar, DefaultConstructedIsEmpty) {
  CVar var;
  EXPECT_STREQ(var.GetName(), "");
  EXPECT_STREQ(var.GetText(), "");
  EXPECT_EQ(var.GetHandler(), nullptr);
  EXPECT_EQ(var.GetInt(), 0);
}

}  // namespace
