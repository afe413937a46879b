/*
 * Pins down how lists and single numbers are read from text and how lists are written back, mostly
 * through tables of cases. The number list tests hand over a list that already holds values, so
 * they also show that old contents are replaced. Reading does not exactly reverse writing: integer
 * parsing drops a minus sign that formatting writes. Lists of model names need a live FakeModels,
 * since names and numbers are matched through its table.
 */
#include "Server/param/ListText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "FakeModels.h"

namespace {

using Names = std::vector<std::string>;

Names NamesOf(const std::vector<CStr>& list) {
  Names names;
  for (const auto& name : list) names.emplace_back(name.c_str());
  return names;
}

struct IntListCase {
  const char* Label;
  const char* Text;
  std::vector<int32_t> Numbers;
};
// gtest finds PrintTo through the namespace of the struct and shows the label in place of raw
// bytes.
void PrintTo(const IntListCase& c, std::ostream* os) { *os << c.Label; }

class IntListParse : public ::testing::TestWithParam<IntListCase> {};

TEST_P(IntListParse, ReadsEveryRunOfDigits) {
  std::vector<int32_t> list = {99, 98};
  ParseIntList(GetParam().Text, list);
  EXPECT_EQ(list, GetParam().Numbers);
}

// A minus is just another separator here, so -2 7 gives 2 and 7. The labels become test names, so
// they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Texts, IntListParse,
                         ::testing::Values(IntListCase{"Commas", "3, 4,5", {3, 4, 5}},
                                           IntListCase{"MinusOnlySeparates", "-2 7", {2, 7}},
                                           IntListCase{"TrailingBlank", "8 ", {8}},
                                           IntListCase{"LettersSeparate", "a1b22c", {1, 22}},
                                           IntListCase{"Empty", "", {}}, IntListCase{"NoDigits", " ,;x", {}}),
                         [](const auto& info) { return std::string(info.param.Label); });

struct FloatListCase {
  const char* Label;
  const char* Text;
  std::vector<float> Numbers;
};
void PrintTo(const FloatListCase& c, std::ostream* os) { *os << c.Label; }

class FloatListParse : public ::testing::TestWithParam<FloatListCase> {};

TEST_P(FloatListParse, ReadsEveryRunOfNumberCharacters) {
  std::vector<float> list = {9.0f};
  ParseFloatList(GetParam().Text, list);
  EXPECT_EQ(list, GetParam().Numbers);
}

// Digits, dots and minus signs form a run, but the letter e does not, so 1e5 gives 1 and 5. A lone
// minus is a run too and reads as 0.
INSTANTIATE_TEST_SUITE_P(Texts, FloatListParse,
                         ::testing::Values(FloatListCase{"Mixed", "1.5, -2;3", {1.5f, -2.0f, 3.0f}},
                                           FloatListCase{"LeadingDot", " .25 ", {0.25f}},
                                           FloatListCase{"ExponentLetterSeparates", "1e5", {1.0f, 5.0f}},
                                           FloatListCase{"RunWithoutDigitsReadsZero", "x - y", {0.0f}},
                                           FloatListCase{"Empty", "", {}}, FloatListCase{"OnlySeparators", "  ,", {}}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(ListText, FormatsWithSingleBlanks) {
  EXPECT_EQ(FormatIntList({1, 2, 3}), CStr("1 2 3"));
  EXPECT_EQ(FormatIntList({-5}), CStr("-5"));
  EXPECT_EQ(FormatIntList({}), CStr(""));
  EXPECT_EQ(FormatFloatList({0.5f, 2.0f}), CStr("0.500 2.000"));
  EXPECT_EQ(FormatFloatList({}), CStr(""));
}

// A tab does not split, so the second text gives two names. Text of blanks alone still clears the
// list.
TEST(ListText, NameListSplitsOnlyAtBlanks) {
  std::vector<CStr> names = {"stale"};
  ParseNameList("  GUnit  GTroop", names);
  EXPECT_EQ(NamesOf(names), (Names{"GUnit", "GTroop"}));
  ParseNameList("a\tb c ", names);
  EXPECT_EQ(NamesOf(names), (Names{"a\tb", "c"}));
  ParseNameList("   ", names);
  EXPECT_TRUE(names.empty());
}

TEST(ListText, ModelListsGoThroughTheModelTable) {
  FakeModels models;
  std::vector<int32_t> numbers = {5};
  ParseModelNumList("Archer Nobody  Gold", numbers);
  EXPECT_EQ(numbers, (std::vector<int32_t>{FakeModels::ARCHER, FakeModels::GOLD}));
  // Formatting writes an empty name for 99 and for -1 but keeps the separators, which leaves three
  // blanks between Archer and Gold.
  EXPECT_EQ(FormatModelNumList({FakeModels::ARCHER, 99, -1, FakeModels::GOLD}), CStr("Archer   Gold"));
}

struct NumberTextCase {
  const char* Text;
  int32_t Int;
  float Float;
};
// Text may be null, and streaming a null char pointer is undefined.
void PrintTo(const NumberTextCase& c, std::ostream* os) { *os << (c.Text ? c.Text : "null"); }

class NumberText : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberText, ReadsTheLeadingNumber) {
  EXPECT_EQ(TextToInt32(GetParam().Text), GetParam().Int);
  EXPECT_FLOAT_EQ(TextToFloat(GetParam().Text), GetParam().Float);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberText,
                         ::testing::Values(NumberTextCase{"4294967295", -1, 4294967296.0f},
                                           NumberTextCase{"  -12x", -12, -12.0f}, NumberTextCase{"2.75", 2, 2.75f},
                                           NumberTextCase{"", 0, 0.0f}, NumberTextCase{"abc", 0, 0.0f},
                                           NumberTextCase{nullptr, 0, 0.0f}, NumberTextCase{"nan", 0, 0.0f},
                                           NumberTextCase{"-inf", 0, 0.0f}, NumberTextCase{" infinity", 0, 0.0f},
                                           NumberTextCase{"0x1p4", 0, 0.0f}, NumberTextCase{".5", 0, 0.5f},
                                           NumberTextCase{"-1.5e2", -1, -150.0f}, NumberTextCase{"1e50", 1, 0.0f},
                                           NumberTextCase{"-1e50", -1, 0.0f}));

}  // namespace
