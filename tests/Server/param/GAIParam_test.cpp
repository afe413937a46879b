/*
 * Tests GAIParam, a value that holds one of nine kinds, from undefined through numbers, texts and
 * lists to a repository. The builders at the top make a value of a chosen kind; tables of cases
 * feed parameterised suites for readings, repositories, text parsing and equality. The fixture
 * installs FakeModels, through which names and model numbers are translated both ways. The
 * ownership tests compare the number of blocks on the Kernel heap before and after, and the last
 * group sends values through XML attributes.
 */
#include "Server/param/GAIParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeModels.h"
#include "TestElement.h"
#include "core/Random.h"
#include "engine/core/MemoryManager.h"
#include "support/EngineTest.h"

namespace {

using Names = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

GAIParam Vector(float x, float y, float z) {
  GAIParam p;
  p.SetVector(CVector(x, y, z));
  return p;
}

GAIParam Float(float value) {
  GAIParam p;
  p.SetFloat(value);
  return p;
}

GAIParam Range(float first, float second) {
  GAIParam p;
  p.SetRange(first, second);
  return p;
}

GAIParam NumList(Numbers numbers) {
  GAIParam p;
  p.SetNumList(std::move(numbers));
  return p;
}

GAIParam NameList(const Names& names) {
  std::vector<CStr> list;
  for (const auto& name : names) list.emplace_back(name.c_str());
  GAIParam p;
  p.SetNameList(std::move(list));
  return p;
}

// Items are given as (model, amount); model -1 makes an item without a model.
GAIParam Repo(const std::vector<std::pair<int32_t, int32_t>>& items) {
  Repository repository;
  for (auto [model, amount] : items) {
    repository.AddItem(model < 0 ? RepositoryItem(model, -1, amount) : RepositoryItem(model, amount));
  }
  GAIParam p;
  p.SetRepository(repository);
  return p;
}

GAIParam Text(const char* text) { return GAIParam(CStr(text)); }

Names ToNames(const std::vector<CStr>& list) {
  Names names;
  for (const auto& name : list) names.emplace_back(name.c_str());
  return names;
}

std::string Str(const GAIParam& p) { return p.ToString().c_str(); }

class GAIParamTest : public ::testing::Test {
 protected:
  FakeModels m_models;
};

// ---------------------------------------------------------------------------------------
// Readings of every kind as the other types.

struct ReadingCase {
  const char* Label;
  // A function rather than a value: the case tables are built before main, when no FakeModels is
  // installed, and the value should be made inside the test.
  std::function<GAIParam()> Make;
  int32_t Int;
  std::optional<float> Float;  // none where the reading is a random draw
  CVector Vector;
  const char* Text;
  Numbers NumList;
  Names NameList;
};
// gtest finds PrintTo by its argument type and then shows the label instead of the raw bytes of
// the case.
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.Label; }

class GAIParamReading : public GAIParamTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(GAIParamReading, GivesEachTypeFromTheKind) {
  const ReadingCase& c = GetParam();
  GAIParam p = c.Make();
  // The int reading is not always the float one cut short: a vector (1.5,-2,3) gives 0 here but
  // 1.5 as a float. A text is read from its start, so 12abc gives 12, while (1,2) gives 0 because
  // of the bracket.
  EXPECT_EQ(p.GetInt(), c.Int);
  if (c.Float) {
    EXPECT_FLOAT_EQ(p.GetFloat(), *c.Float);
  }
  // A text is split into tokens for this reading, so (1,2) gives 1, 2 and 0 although its int and
  // float readings are 0.
  CVector v = p.GetVector();
  EXPECT_FLOAT_EQ(v.x, c.Vector.x);
  EXPECT_FLOAT_EQ(v.y, c.Vector.y);
  EXPECT_FLOAT_EQ(v.z, c.Vector.z);
  CVector2 v2 = p.GetVec2();
  EXPECT_FLOAT_EQ(v2.x, c.Vector.x);
  EXPECT_FLOAT_EQ(v2.y, c.Vector.y);
  // Ids print as unsigned numbers, so -1 becomes 4294967295; the int reading of that text gives -1
  // again. Floats print with three decimals.
  EXPECT_EQ(Str(p), c.Text);
  // Names become numbers through the model table, where an unknown name is -1: Archer Knight
  // Nobody gives 0, 1, -1. The other way round, 3 -1 12 gives Orc, Unknown, Unknown.
  EXPECT_EQ(p.GetNumList(), c.NumList);
  EXPECT_EQ(ToNames(p.GetNameList()), c.NameList);
}

// clang-format off
const ReadingCase kReadings[] = {
  // label, value, GetInt, GetFloat, GetVector, ToString, GetNumList, GetNameList
  {"Undefine", [] { return GAIParam(); }, 0, 0.0f, {}, "", {}, {}},
  {"Vector", [] { return Vector(1.5f, -2, 3); }, 0, 1.5f, {1.5f, -2, 3}, "(1.500,-2.000,3.000)", {}, {}},
  {"Id", [] { return GAIParam(42); }, 42, 42.0f, {42, 0, 0}, "42", {}, {}},
  {"IdMinusOne", [] { return GAIParam(-1); }, -1, -1.0f, {-1, 0, 0}, "4294967295", {}, {}},
  {"FloatTruncatesTowardZero", [] { return Float(-2.75f); }, -2, -2.75f, {-2.75f, 0, 0}, "-2.750", {}, {}},
  {"FloatRoundsToThreeDecimals", [] { return Float(1.23456f); }, 1, 1.23456f, {1.23456f, 0, 0}, "1.235", {}, {}},
  {"EmptyString", [] { return Text(""); }, 0, 0.0f, {}, "", {}, {}},
  {"StringReadsLeadingNumber", [] { return Text("12abc"); }, 12, 12.0f, {12, 0, 0}, "12abc", {12}, {"Unknown"}},
  {"StringOfPair", [] { return Text("(1,2)"); }, 0, 0.0f, {1, 2, 0}, "(1,2)", {1, 2}, {"Knight", "Mage"}},
  {"StringOfNames", [] { return Text("Archer Gold -1"); }, 0, 0.0f, {0, 0, -1}, "Archer Gold -1",
   {0, 7, -1}, {"Archer", "Gold", "-1"}},
  {"StringIdMinusOne", [] { return Text("4294967295"); }, -1, 4294967296.0f, {4294967296.0f, 0, 0}, "4294967295",
   {-1}, {"Unknown"}},
  {"NumList", [] { return NumList({3, -1, 12}); }, 0, 0.0f, {}, "3 -1 12", {3, -1, 12}, {"Orc", "Unknown", "Unknown"}},
  {"EmptyNumList", [] { return NumList({}); }, 0, 0.0f, {}, "", {}, {}},
  {"NameList", [] { return NameList({"Archer", "Knight", "Nobody"}); }, 0, 0.0f, {}, "Archer Knight Nobody",
   {0, 1, -1}, {"Archer", "Knight", "Nobody"}},
  {"EmptyNameList", [] { return NameList({}); }, 0, 0.0f, {}, "", {}, {}},
  {"Range", [] { return Range(10, 2); }, 0, std::nullopt, {10, 2, 0}, "(10.000,2.000)", {}, {}},
  {"Repository", [] { return Repo({{7, 100}, {-1, 5}}); }, 0, 0.0f, {}, "Gold, 100; -1, 5", {7, -1},
   {"Gold", "Unknown"}},
  {"EmptyRepository", [] { return Repo({}); }, 0, 0.0f, {}, "", {}, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(AllKinds, GAIParamReading, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(GAIParamTest, FloatsOutsideTheIntRangeStopAtItsEnds) {
  // Converting a float outside the int range is undefined in C++, so the reading has to clamp
  // first; NaN has no place in the range and gives 0.
  EXPECT_EQ(Float(1e20f).GetInt(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Float(-1e20f).GetInt(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Float(std::nanf("")).GetInt(), 0);
}

TEST_F(GAIParamTest, HugeFloatsPrintInFull) {
  // 3e38 has 39 digits before the point, then the point and three decimals: 43 characters. The
  // vector adds a minus sign, two brackets, two commas and 0.000, 96 characters in all, so the
  // text may not be cut at a small fixed length.
  EXPECT_EQ(Str(Float(3.0e38f)).size(), 43u);
  EXPECT_EQ(Str(Vector(-3.0e38f, 3.0e38f, 0)).size(), 1u + 44 + 1 + 43 + 1 + 5 + 1);
}

// ---------------------------------------------------------------------------------------
// Repositories read from the other kinds.

struct RepositoryCase {
  const char* Label;
  std::function<GAIParam()> Make;
  std::vector<std::pair<int32_t, int32_t>> Items;  // (model, amount) in order
};
void PrintTo(const RepositoryCase& c, std::ostream* os) { *os << c.Label; }

class GAIParamRepository : public GAIParamTest, public ::testing::WithParamInterface<RepositoryCase> {};

TEST_P(GAIParamRepository, HoldsTheItemsOfTheValue) {
  GAIParam p = GetParam().Make();
  Repository repository = p.GetRepository();
  std::vector<std::pair<int32_t, int32_t>> items;
  for (int32_t i = 0; i < repository.GetSize(); ++i)
    items.emplace_back(repository.GetItem(i).ModelNum, repository.GetAmountAt(i));
  EXPECT_EQ(items, GetParam().Items);
}

// In a text, items are separated by semicolons and the amount follows a comma; without one it is
// 1. Empty items are skipped, and so are models that the table does not have: 99, 4; -7, 1; Gold,
// 2 leaves only two Gold. An id or a vector gives an empty repository.
INSTANTIATE_TEST_SUITE_P(
    FromKinds, GAIParamRepository,
    ::testing::Values(
        RepositoryCase{"TextDropsItemsWithoutModel", [] { return Text("Gold, 100; -1, 5"); }, {{7, 100}}},
        RepositoryCase{"TextNameAloneIsOne", [] { return Text("Gold"); }, {{7, 1}}},
        RepositoryCase{"TextNumbersAndBlanks", [] { return Text("  5, 3 ;; Wood,2;"); }, {{5, 3}, {8, 2}}},
        RepositoryCase{"TextUnknownNameSkipped", [] { return Text("Nobody, 4; Gold, 1"); }, {{7, 1}}},
        RepositoryCase{"TextModelOutsideTableSkipped", [] { return Text("99, 4; -7, 1; Gold, 2"); }, {{7, 2}}},
        RepositoryCase{"NumListMergesSameModel",
                       [] {
                         // 7 occurs twice and becomes one item with amount 2; -1 and 99 are no
                         // models and drop out; 0 stays with amount 1.
                         return NumList({7, -1, 7, 99, 0});
                       },
                       {{7, 2}, {0, 1}}},
        RepositoryCase{"NameList",
                       [] {
                         return NameList({"Gold", "Nobody", "Sword"});
                       },
                       {{7, 1}, {5, 1}}},
        RepositoryCase{"RepositoryCopy",
                       [] {
                         return Repo({{8, 3}, {7, 1}});
                       },
                       {{8, 3}, {7, 1}}},
        RepositoryCase{"VectorIsEmpty", [] { return Vector(7, 1, 0); }, {}},
        RepositoryCase{"IdIsEmpty", [] { return GAIParam(7); }, {}}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST_F(GAIParamTest, RepositoryReadFromTextCarriesResourceTypesAndIsChanged) {
  Repository repository = Text("Wood, 2; Archer, 1").GetRepository();
  EXPECT_TRUE(repository.IsChanged());
  EXPECT_EQ(repository.GetItem(0).ResourceType, 1);
  // Archer's class is GTroop, not GChest, and its item has -1 instead of the 0 in its row.
  EXPECT_EQ(repository.GetItem(1).ResourceType, -1);
}

TEST_F(GAIParamTest, RepositoryTextRoundTripsItsItems) {
  // Both models are in the table. An item with model -1 would be printed as well but dropped on
  // the way back.
  GAIParam p = Repo({{7, 100}, {8, 2}});
  GAIParam text(p.ToString());
  text.ConvertTo(GAIPARAM_REPOSITORY);
  EXPECT_EQ(text.GetKind(), GAIPARAM_REPOSITORY);
  EXPECT_TRUE(text == p);
}

// ---------------------------------------------------------------------------------------
// Guessing the kind of a text.

struct ParseCase {
  const char* Label;
  const char* Input;
  GAIParamKind Kind;
  const char* Text;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.Label; }

class GAIParamParse : public GAIParamTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(GAIParamParse, ChoosesTheKindFromTheTokens) {
  GAIParam p = NameList({"old", "payload"});
  p.Parse(GetParam().Input);
  EXPECT_EQ(p.GetKind(), GetParam().Kind);
  EXPECT_EQ(Str(p), GetParam().Text);
}

// The number of tokens and the first one choose the kind. One token is an id, a float if it has a
// decimal point, or else a string; two numbers are a range, three a vector and four a number list.
// With mixed tokens the first one decides: Archer 5 becomes a name list, in which 5 is read as
// model Sword, and 5 Gold a number list, in which Gold is read as 7. Without tokens the value is
// undefined.
INSTANTIATE_TEST_SUITE_P(Texts, GAIParamParse,
                         ::testing::Values(ParseCase{"Integer", "12", GAIPARAM_ID, "12"},
                                           ParseCase{"Decimal", "12.5", GAIPARAM_FLOAT, "12.500"},
                                           ParseCase{"Negative", "-3", GAIPARAM_ID, "4294967293"},
                                           ParseCase{"Word", "Archer", GAIPARAM_STRING, "Archer"},
                                           ParseCase{"WordKeepsOnlyTheToken", "  (Archer) ", GAIPARAM_STRING, "Archer"},
                                           ParseCase{"Pair", "(1,2)", GAIPARAM_RANGE, "(1.000,2.000)"},
                                           ParseCase{"Triple", "1 2 3", GAIPARAM_VECTOR, "(1.000,2.000,3.000)"},
                                           ParseCase{"TwoWords", "Archer Knight", GAIPARAM_NAME_LIST, "Archer Knight"},
                                           ParseCase{"FourNumbers", "1 2 3 4", GAIPARAM_NUM_LIST, "1 2 3 4"},
                                           ParseCase{"FourNumbersInBrackets", "(1,2,3,4)", GAIPARAM_NUM_LIST,
                                                     "1 2 3 4"},
                                           ParseCase{"NameThenNumber", "Archer 5", GAIPARAM_NAME_LIST, "Archer Sword"},
                                           ParseCase{"NumberThenName", "5 Gold", GAIPARAM_NUM_LIST, "5 7"},
                                           ParseCase{"Empty", "", GAIPARAM_UNDEFINE, ""},
                                           ParseCase{"OnlySeparators", " ;(,) ", GAIPARAM_UNDEFINE, ""}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(GAIParamTest, ParseOfNegativeIdKeepsTheValue) {
  GAIParam p;
  p.Parse("-3");
  // The text form of this value is 4294967293, which is 2^32 - 3; the number held is still -3.
  EXPECT_EQ(p.GetInt(), -3);
}

TEST_F(GAIParamTest, SplitTokensCutsAtEverySeparator) {
  // Brackets, commas, semicolons and spaces cut, and a run of them makes no empty tokens. A tab
  // does not cut.
  EXPECT_EQ(ToNames(GAIParam::SplitTokens("(1, 2;;3)")), (Names{"1", "2", "3"}));
  EXPECT_EQ(ToNames(GAIParam::SplitTokens("a\tb")), (Names{"a\tb"}));
  EXPECT_TRUE(GAIParam::SplitTokens("").empty());
  EXPECT_TRUE(GAIParam::SplitTokens("(), ;").empty());
}

// ---------------------------------------------------------------------------------------
// Conversion in place.

TEST_F(GAIParamTest, ConvertToStoresTheReadingAsTheNewKind) {
  GAIParam text = Text("1 2");
  text.ConvertTo(GAIPARAM_VECTOR);
  EXPECT_EQ(text.GetKind(), GAIPARAM_VECTOR);
  EXPECT_EQ(Str(text), "(1.000,2.000,0.000)");

  GAIParam names = NameList({"Gold", "Archer"});
  names.ConvertTo(GAIPARAM_NUM_LIST);
  EXPECT_EQ(names.GetNumList(), (Numbers{7, 0}));

  GAIParam id(5);
  id.ConvertTo(GAIPARAM_STRING);
  EXPECT_EQ(id.GetKind(), GAIPARAM_STRING);
  EXPECT_EQ(Str(id), "5");

  GAIParam number = Float(-7.9f);
  number.ConvertTo(GAIPARAM_ID);
  EXPECT_EQ(number.GetInt(), -7);

  GAIParam vector = Vector(3, 4, 5);
  vector.ConvertTo(GAIPARAM_RANGE);
  EXPECT_EQ(Str(vector), "(3.000,4.000)");
}

TEST_F(GAIParamTest, ConvertToZeroEmptiesAndAboveEightChangesNothing) {
  GAIParam p = NumList({1, 2});
  // 9 is one above GAIPARAM_REPOSITORY, the highest kind, so the call is ignored; 0 is a kind,
  // GAIPARAM_UNDEFINE, and drops the payload.
  p.ConvertTo(9);
  EXPECT_EQ(p.GetKind(), GAIPARAM_NUM_LIST);
  EXPECT_EQ(Str(p), "1 2");
  p.ConvertTo(GAIPARAM_UNDEFINE);
  EXPECT_EQ(p.GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(Str(p), "");
  EXPECT_EQ(p.GetInt(), 0);
}

TEST_F(GAIParamTest, ParseStringAsReadsTheHeldText) {
  GAIParam out = Float(1);
  Text("Gold, 3").ParseStringAs(GAIPARAM_REPOSITORY, out);
  EXPECT_EQ(out.GetKind(), GAIPARAM_REPOSITORY);
  EXPECT_EQ(Str(out), "Gold, 3");
  Text("4294967295").ParseStringAs(GAIPARAM_ID, out);
  EXPECT_EQ(out.GetInt(), -1);
  // An id holds no text, so out becomes an empty string and not 7.
  GAIParam(7).ParseStringAs(GAIPARAM_STRING, out);
  EXPECT_EQ(out.GetKind(), GAIPARAM_STRING);
  EXPECT_EQ(Str(out), "");
}

// ---------------------------------------------------------------------------------------
// Random ranges.

TEST_F(GAIParamTest, RangeDrawsBetweenItsBoundsInEitherOrder) {
  GAIParam fixed = Range(5, 5);
  GAIParam reversed = Range(10, 2);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(fixed.GetFloat(), 5.0f);
    float draw = reversed.GetFloat();
    EXPECT_GE(draw, 2.0f);
    EXPECT_LE(draw, 10.0f);
  }
}

// A span wider than the float range: every draw is a number between the bounds.
TEST_F(GAIParamTest, RangeWithBoundsTooFarApartForAFloatSpanStillDrawsBetweenThem) {
  // The span is 6e38, above the largest float of about 3.4e38. Computed as a float it would be
  // infinite, and a draw made from it would not be finite either.
  GAIParam wide = Range(-3e38f, 3e38f);
  for (int i = 0; i < 1000; ++i) {
    const float draw = wide.GetFloat();
    ASSERT_TRUE(std::isfinite(draw)) << i;
    EXPECT_GE(draw, -3e38f);
    EXPECT_LE(draw, 3e38f);
  }
}

TEST_F(GAIParamTest, RangeDrawComesFromTheEngineGenerator) {
  Random expected(4321);
  // GetFloat draws from the process-wide generator, so seeding it like the local one makes both
  // give the same series.
  Random::Process().Seed(4321);
  for (int i = 0; i < 10; ++i) {
    auto r = static_cast<float>(expected.Next());
    // 2 is the lower bound and 8 the span, although the bounds are given in reverse. EXPECT_EQ
    // compares floats exactly, so another order of the multiplications could already fail; so
    // would a reading that takes more than one number from the generator.
    EXPECT_EQ(Range(10, 2).GetFloat(), 2.0f + r * 8.0f * 3.0518509e-5f);
  }
}

TEST_F(GAIParamTest, ConvertingRangeToFloatFixesOneDraw) {
  GAIParam p = Range(0, 1000);
  // The range is drawn once here and replaced by the result, so later readings no longer touch the
  // generator.
  p.ConvertTo(GAIPARAM_FLOAT);
  float first = p.GetFloat();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.GetFloat(), first);
}

// ---------------------------------------------------------------------------------------
// Equality.

struct EqualityCase {
  const char* Label;
  std::function<GAIParam()> A;
  std::function<GAIParam()> B;
  bool Equal;
};
void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.Label; }

class GAIParamEquality : public GAIParamTest, public ::testing::WithParamInterface<EqualityCase> {};

TEST_P(GAIParamEquality, ComparesByKindRules) {
  const EqualityCase& c = GetParam();
  // Lists ignore order but count duplicates, so 1 1 2 and 1 2 2 differ; floats 1.0 and 1.00005 are
  // equal while 1.0 and 1.001 are not. Values of different kinds compare by their text, so a float
  // 2 equals the text 2.000 but not 2. Undefined is the exception: it differs from an empty string
  // though both print as empty.
  EXPECT_EQ(c.A() == c.B(), c.Equal);
  EXPECT_EQ(c.B() == c.A(), c.Equal);
}

// clang-format off
const EqualityCase kPairs[] = {
  {"NumListsInAnyOrder", [] { return NumList({1, 2, 3}); }, [] { return NumList({3, 1, 2}); }, true},
  {"NumListsOfOtherLength", [] { return NumList({1, 2}); }, [] { return NumList({1, 2, 2}); }, false},
  {"NumListsWithOtherCounts", [] { return NumList({1, 1, 2}); }, [] { return NumList({1, 2, 2}); }, false},
  {"NameListsInAnyOrder", [] { return NameList({"b", "", "a"}); }, [] { return NameList({"a", "b", ""}); }, true},
  {"NameListsByCase", [] { return NameList({"a"}); }, [] { return NameList({"A"}); }, false},
  {"IdAndItsText", [] { return GAIParam(5); }, [] { return Text("5"); }, true},
  {"FloatAndItsText", [] { return Float(2); }, [] { return Text("2.000"); }, true},
  {"FloatAndShortText", [] { return Float(2); }, [] { return Text("2"); }, false},
  {"UndefinedPair", [] { return GAIParam(); }, [] { return GAIParam(); }, true},
  {"UndefinedAndZero", [] { return GAIParam(); }, [] { return GAIParam(0); }, false},
  {"UndefinedAndEmptyText", [] { return GAIParam(); }, [] { return Text(""); }, false},
  {"FloatsWithinTolerance", [] { return Float(1.0f); }, [] { return Float(1.00005f); }, true},
  {"FloatsApart", [] { return Float(1.0f); }, [] { return Float(1.001f); }, false},
  {"VectorsWithinTolerance", [] { return Vector(1, 2, 3); }, [] { return Vector(1, 2, 3.00005f); }, true},
  {"VectorsApart", [] { return Vector(1, 2, 3); }, [] { return Vector(1, 2.01f, 3); }, false},
  {"RangesKeepOrder", [] { return Range(1, 2); }, [] { return Range(2, 1); }, false},
  {"TextsByCase", [] { return Text("Gold"); }, [] { return Text("gold"); }, false},
  {"IdsDiffer", [] { return GAIParam(1); }, [] { return GAIParam(2); }, false},
  {"RepositoriesInAnyOrder", [] { return Repo({{7, 1}, {8, 2}}); }, [] { return Repo({{8, 2}, {7, 1}}); }, true},
  {"RepositoriesByAmount", [] { return Repo({{7, 1}}); }, [] { return Repo({{7, 2}}); }, false},
  {"EmptyRepositories", [] { return Repo({}); }, [] { return Repo({}); }, true},
  {"RepositoryAndItsText", [] { return Repo({{7, 1}}); }, [] { return Text("Gold, 1"); }, true},
  {"VectorAndRangeTexts", [] { return Vector(1, 2, 0); }, [] { return Range(1, 2); }, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Pairs, GAIParamEquality, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---------------------------------------------------------------------------------------
// Ownership of the payload. ASan reports any double release or leak in these.

std::vector<std::function<GAIParam()>> EveryKind() {
  // One maker per kind, from undefined to repository. The ownership tests and an XML test loop
  // over this list, so a kind left out here is not covered there.
  return {[] { return GAIParam(); },           [] { return Vector(1, 2, 3); }, [] { return GAIParam(9); },
          [] { return Float(0.5f); },          [] { return Text("text"); },    [] { return NumList({1, 2}); },
          [] { return NameList({"a", "b"}); }, [] { return Range(1, 3); },     [] { return Repo({{7, 4}}); }};
}

// Payloads live on the Kernel heap, whose pools ASan cannot see into: leaks show as blocks
// that stay in use.
int64_t KernelBlocks() { return g_Kernel->m_memory->BlockCount(); }

TEST_F(GAIParamTest, AssignmentBetweenAllKindsCopiesDeeply) {
  auto makers = EveryKind();
  const int64_t before = KernelBlocks();
  for (const auto& makeTarget : makers) {
    for (const auto& makeSource : makers) {
      GAIParam target = makeTarget();
      std::string expected;
      {
        GAIParam source = makeSource();
        expected = Str(source);
        // The target may already hold a payload, which must be released before it gets a copy of
        // the source's. The source is then changed and destroyed before the target is read, so a
        // shared payload would show in the text.
        target = source;
        source.SetString("changed");
      }
      EXPECT_EQ(Str(target), expected);
      EXPECT_EQ(target.GetKind(), makeSource().GetKind());
    }
  }
  EXPECT_EQ(KernelBlocks(), before);
}

TEST_F(GAIParamTest, ConversionsAndParsingReleaseEveryPayload) {
  auto makers = EveryKind();
  const int64_t before = KernelBlocks();
  for (const auto& make : makers) {
    // Runs one past the last kind, to 9, which ConvertTo ignores.
    for (uint32_t kind = 0; kind <= GAIPARAM_REPOSITORY + 1; ++kind) {
      GAIParam p = make();
      p.ConvertTo(kind);
      p.Parse("Archer Knight Gold");
      p.Parse("(1,2,3,4)");
    }
  }
  EXPECT_EQ(KernelBlocks(), before);
}

TEST_F(GAIParamTest, CopyConstructionIsIndependentOfTheSource) {
  auto makers = EveryKind();
  const int64_t before = KernelBlocks();
  for (const auto& make : makers) {
    auto source = std::make_unique<GAIParam>(make());
    GAIParam copy(*source);
    std::string expected = Str(*source);
    source.reset();
    EXPECT_EQ(Str(copy), expected);
  }
  EXPECT_EQ(KernelBlocks(), before);
}

TEST_F(GAIParamTest, SelfAssignmentKeepsThePayload) {
  auto makers = EveryKind();
  const int64_t before = KernelBlocks();
  for (const auto& make : makers) {
    GAIParam p = make();
    std::string text = Str(p);
    // The reference keeps compilers from warning about a plain p = p. An assignment that releases
    // its own payload before copying would lose the text here.
    GAIParam& same = p;
    p = same;
    EXPECT_EQ(Str(p), text);
  }
  EXPECT_EQ(KernelBlocks(), before);
}

TEST_F(GAIParamTest, FreeLeavesTheKindWithoutPayload) {
  auto makers = EveryKind();
  const int64_t before = KernelBlocks();
  for (const auto& make : makers) {
    GAIParam p = make();
    GAIParamKind kind = p.GetKind();
    // Free drops the payload but leaves the kind, so a string or list may have none. A second
    // Free, the copy constructor and assignment all have to cope with that.
    p.Free();
    EXPECT_EQ(p.GetKind(), kind);
    p.Free();
    GAIParam copy(p);
    copy = p;
  }
  EXPECT_EQ(KernelBlocks(), before);
  GAIParam text = Text("abc");
  text.Free();
  EXPECT_EQ(Str(text), "");
  EXPECT_TRUE(text.GetNameList().empty());
}

TEST_F(GAIParamTest, ResetEmptiesTheValue) {
  GAIParam p = Repo({{7, 1}});
  // Unlike Free, Reset sets the kind back as well.
  p.Reset();
  EXPECT_EQ(p.GetKind(), GAIPARAM_UNDEFINE);
  EXPECT_EQ(Str(p), "");
}

TEST_F(GAIParamTest, SettersTakeTextsOfTheirOwnPayload) {
  GAIParam p = Text("Archer Knight");
  // The argument is the text of the value that Parse is about to replace, so the old payload may
  // not be gone before that text has been read. The same goes for SetString below.
  p.Parse(p.ToString());
  EXPECT_EQ(Str(p), "Archer Knight");
  GVariable variable{"name", Text("kept")};
  variable.Value.SetString(variable.Value.ToString());
  EXPECT_EQ(Str(variable.Value), "kept");
}

// ---------------------------------------------------------------------------------------
// Model names and numbers: hooks, the model table and no table at all.

CStr UpperName(const GAIParam&, uint32_t modelNum) { return CStr::format_("M%u", modelNum); }
int32_t NameLength(const GAIParam&, const CStr& name) { return name.length(); }

TEST_F(GAIParamTest, HooksResolveNamesAndTravelWithCopies) {
  GAIParam p = NumList({3, 12});
  p.SetModelHooks(UpperName, NameLength);
  GAIParam copy(p);
  EXPECT_EQ(ToNames(copy.GetNameList()), (Names{"M3", "M12"}));
  GAIParam names = NameList({"abc", "de"});
  // Assignment brings the hooks of copy along with its list, and SetNameList below leaves them in
  // place, so abc and de become 3 and 2 through NameLength.
  names = copy;
  EXPECT_EQ(names.GetModelNumHook(), &NameLength);
  names.SetNameList({CStr("abc"), CStr("de")});
  EXPECT_EQ(names.GetNumList(), (Numbers{3, 2}));
}

TEST_F(GAIParamTest, InitFromModelListClearsHooksAndNamesThroughTheTable) {
  GAIParam p = Text("old");
  p.SetModelHooks(UpperName, NameLength);
  // The flag picks the kind: false stores the models by name, true by number. The hooks set above
  // must be gone, otherwise 7 would read as M7 and not Gold.
  p.InitFromModelList({7, 0, 42}, false);
  EXPECT_EQ(p.GetKind(), GAIPARAM_NAME_LIST);
  EXPECT_EQ(p.GetModelNameHook(), nullptr);
  EXPECT_EQ(ToNames(p.GetNameList()), (Names{"Gold", "Archer", "Unknown"}));
  p.InitFromModelList({7, 0}, true);
  EXPECT_EQ(p.GetKind(), GAIPARAM_NUM_LIST);
  EXPECT_EQ(p.GetNumList(), (Numbers{7, 0}));
}

// TEST and not TEST_F, so no FakeModels is installed and lookups have to manage without a catalog.
// A name is then Unknown, a number is -1 with a line in the log, and a repository read from text
// stays empty, even for the plain number 3.
TEST(GAIParamWithoutModels, AnswersAsAnEmptyTable) {
  testing_support::LogCapture log;
  GAIParam p;
  EXPECT_EQ(p.NameOfModel(0), CStr("Unknown"));
  EXPECT_EQ(p.NumOfModel("Gold"), -1);
  EXPECT_TRUE(log.Contains("Error: No model <Gold> registered"));
  EXPECT_EQ(Text("Gold; 3, 1").GetRepository().GetSize(), 0);
}

// ---------------------------------------------------------------------------------------
// XML attributes.

class GAIParamXml : public GAIParamTest {
 protected:
  std::string Attribute(const char* name) const { return m_element.Attribute(name); }

  TestElement m_element;
};

TEST_F(GAIParamXml, EveryKindSurvivesSaveAndLoad) {
  for (const auto& make : EveryKind()) {
    GAIParam saved = make();
    // The element is reused for all kinds, so saving must overwrite both attributes of the turn
    // before.
    saved.SaveToXML(m_element.get());
    GAIParam loaded = Text("previous");
    loaded.LoadFromXML(m_element.get());
    EXPECT_EQ(loaded.GetKind(), saved.GetKind()) << Attribute("GAIParam_Type");
    // Holds because the values in EveryKind have no more than three decimals, as many as the saved
    // text keeps; 1.23456 would come back as 1.235.
    EXPECT_TRUE(loaded == saved) << Attribute("GAIParam_Value");
  }
}

TEST_F(GAIParamXml, WritesKindNameAndTextForm) {
  GAIParam(-1).SaveToXML(m_element.get());
  EXPECT_EQ(Attribute("GAIParam_Type"), "GAIPARAM_ID");
  EXPECT_EQ(Attribute("GAIParam_Value"), "4294967295");
  GAIParam loaded;
  loaded.LoadFromXML(m_element.get());
  EXPECT_EQ(loaded.GetInt(), -1);

  Float(1.23456f).SaveToXML(m_element.get());
  loaded.LoadFromXML(m_element.get());
  EXPECT_EQ(Attribute("GAIParam_Value"), "1.235");
  EXPECT_FLOAT_EQ(loaded.GetFloat(), 1.235f);
}

TEST_F(GAIParamXml, UnknownOrMissingTypeLoadsUndefined) {
  // The kind names are matched by case, so this one is unknown and the value 12 is left aside.
  m_element->SetAttribute("GAIParam_Type", "gaiparam_id");
  m_element->SetAttribute("GAIParam_Value", "12");
  GAIParam p = NumList({1});
  p.LoadFromXML(m_element.get());
  EXPECT_EQ(p.GetKind(), GAIPARAM_UNDEFINE);

  m_element->RemoveAttribute("GAIParam_Type");
  p.LoadFromXML(m_element.get());
  EXPECT_EQ(p.GetKind(), GAIPARAM_UNDEFINE);
}

TEST_F(GAIParamXml, MissingValueLoadsAnEmptyText) {
  m_element->SetAttribute("GAIParam_Type", "GAIPARAM_NUM_LIST");
  GAIParam p;
  p.LoadFromXML(m_element.get());
  // The type alone sets the kind; without a value the list is empty.
  EXPECT_EQ(p.GetKind(), GAIPARAM_NUM_LIST);
  EXPECT_TRUE(p.GetNumList().empty());
}

TEST(GAIParamKindNames, MapBothWays) {
  for (uint32_t kind = 0; kind <= GAIPARAM_REPOSITORY; ++kind) {
    EXPECT_EQ(GAIParam::KindFromName(GAIParam::KindName(kind)), kind);
  }
  // An unknown number and a null name both fall back to undefined, so 9 does not map back to
  // itself.
  EXPECT_STREQ(GAIParam::KindName(9), "GAIPARAM_UNDEFINE");
  EXPECT_EQ(GAIParam::KindFromName(nullptr), GAIPARAM_UNDEFINE);
}

}  // namespace
