/*
 * Checks how a GModifier is parsed from text, applied to five kinds of property, copied, and saved
 * to and loaded from XML attributes. Two tables drive the first half: each apply row goes through
 * Parse, one ApplyTo call and a comparison of both the resulting value and the captured log, while
 * each parse row stops after Parse. The later tests cover random draws, copying and the XML form.
 * The draw tests share the process-wide random generator, so each seeds it before drawing. Model
 * names in the texts are used while a FakeModels object is alive.
 */
#include "Server/param/GModifier.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FakeModels.h"
#include "TestElement.h"
#include "core/Random.h"
#include "support/EngineTest.h"

namespace {

using Values = std::vector<float>;
using Lines = std::vector<std::string>;

// The property kinds a modifier works on; each row names the property after its kind.
enum class Prop { Float, Vector, Range, Index, List };

// The returned name ends up in the log text that the refusal constants spell out, such as
// "Modifier hp", so a name changed here has to change there too.
const char* PropertyOf(Prop kind) {
  switch (kind) {
    case Prop::Float:
      return "hp";
    case Prop::Vector:
      return "pos";
    case Prop::Range:
      return "damage";
    case Prop::Index:
      return "modelname";
    case Prop::List:
      return "spells";
  }
  return "";
}

// The conversion drops any fraction, but the list rows hold small whole numbers that a float
// stores exactly, so model numbers and the -1 for an unknown one survive the trip both ways.
std::vector<int32_t> Ints(const Values& values) { return std::vector<int32_t>(values.begin(), values.end()); }

// Applies the modifier to a property of the kind holding start, with the base; the property's
// value afterwards as floats.
Values Apply(Prop kind, const GModifier& modifier, const Values& start, const Values& base) {
  // Each ApplyTo method changes its property through a reference, so every case works on a local
  // copy and the shared constants stay as they are. The start must hold one number for Float and
  // Index, two for Range and three for Vector, and the base likewise, since neither size is
  // checked.
  switch (kind) {
    case Prop::Float: {
      float property = start[0];
      modifier.ApplyToFloat(property, base[0]);
      return {property};
    }
    case Prop::Vector: {
      CVector property(start[0], start[1], start[2]);
      modifier.ApplyToVector(property, CVector(base[0], base[1], base[2]));
      return {property.x, property.y, property.z};
    }
    case Prop::Range: {
      CVector2 property(start[0], start[1]);
      modifier.ApplyToRange(property, CVector2(base[0], base[1]));
      return {property.x, property.y};
    }
    case Prop::Index: {
      auto property = static_cast<int32_t>(start[0]);
      modifier.ApplyToIndex(property, static_cast<int32_t>(base[0]));
      return {static_cast<float>(property)};
    }
    case Prop::List: {
      // A list may grow or shrink when applied, and no base is read for it, which is why the list
      // rows pass an empty one.
      std::vector<int32_t> property = Ints(start);
      modifier.ApplyToModelNumList(property);
      return Values(property.begin(), property.end());
    }
  }
  return {};
}

// Each refusal is one information line.
Lines InfoLines(const testing_support::LogCapture& log) {
  Lines lines;
  // The first two characters of the raw line are kept in front of the message, so the "I " that
  // opens each expected text is compared as well as the wording.
  for (const std::string& line : log.Lines()) {
    lines.push_back(line.substr(0, 2) + testing_support::LogMessage(line));
  }
  return lines;
}

// One row of the apply table. Where a modifier is refused or silently ignored, Expected repeats
// Start, so the row also proves that the property was left alone.
struct ApplyCase {
  const char* Label;
  Prop Kind;
  const char* Text;
  Values Start;
  Values Base;
  Values Expected;
  // Empty when the combination is silent.
  std::string Message = {};
  // An operation code that no text gives; -1 keeps the parsed one.
  int32_t Operation = -1;
};
// Googletest finds this by its parameter type and prints, for instance, hp "= 5" for a failing row
// instead of the raw bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << PropertyOf(c.Kind) << " \"" << c.Text << "\""; }

// These constants are copied into the table when the program starts, and objects in one source
// file are initialised in order, so they have to stay above kApplyCases.
const Values kFloat = {10.0f};
// Multiply adds base times value to the current property, and divide subtracts it; neither scales
// the property itself. With property 10, base 20 and value 0.5, "*" gives 10 + 20 * 0.5 = 20 and
// "/" gives 10 - 20 * 0.5 = 0. "^" ignores its number and returns the base, 20.
const Values kFloatBase = {20.0f};
const Values kVector = {1.0f, 2.0f, 3.0f};
// The same rule runs per component: "* 0.5" gives 1 + 10 * 0.5 = 6, then 12 and 18. A vector value
// may only set, restore, add or subtract, while a single number or a draw may only multiply or
// divide.
const Values kVectorBase = {10.0f, 20.0f, 30.0f};
const Values kRange = {2.0f, 4.0f};
// A pair applied to a range is not drawn from: its first number works on the first bound and its
// second on the other. "* 1 2" gives 2 + 10 * 1 = 12 and 4 + 20 * 2 = 44, and "- 1 5" gives 1 and
// -1, leaving the bounds in falling order.
const Values kRangeBase = {10.0f, 20.0f};
const Values kArcher = {FakeModels::ARCHER};
// For an index, "^" restores the base only while the property still holds the named model. From
// Archer, "^ Archer" gives 3, but "^ Knight" leaves 0, so a change made by something else in
// between is not undone.
const Values kIndexBase = {3.0f};
const Values kNoBase = {};

// The kind of value is checked before the operation here, so both "= 1 2 3" and "* 1 2 3" on a
// float end in this one message.
const std::string kVectorToFloat = "I Incorrect Modifier hp. Couldn't apply CVector to float property";
// An operation code outside the known ones gets this message too, as the row with code 9 shows.
const std::string kVectorByVector = "I Incorrect operation of Modifier pos. Couldn't CVector mult or div by CVector";
// Restoring with "^ 0.5" is also refused with this text, although the wording names just set, add
// and sub.
const std::string kVectorByFloat = "I Incorrect operation of Modifier pos. Couldn't CVector set,add or sub by float";
const std::string kVectorByDraw =
    "I Incorrect operation of Modifier pos. Couldn't CVector set,add or sub by random float";
const std::string kRangeOperation = "I Incorrect operation of Modifier damage";
const std::string kVectorToRange = "I Incorrect Modifier damage. Couldn't apply CVector to Range property";
// The model is looked up before the operation is judged: "+ Knight" gives this message, but "+
// Nobody" reports the name that could not be found.
const std::string kIndexOperation = "I Incorrect operation of Modifier modelname";
const std::string kListVector = "I Incorrect Modifier spells. Couldn't apply CVector to Index property";
const std::string kListFloat = "I Incorrect Modifier spells. Couldn't apply float to Index property";
const std::string kListRange = "I Incorrect Modifier spells. Couldn't apply Range to Index property";
// Of the list operations, set keeps an unknown model as -1, while add skips unknown models and
// those already present. Subtract and back both remove every match, so taking Knight from 1, 0, 1
// leaves just 0.
const std::string kListOperation = "I Incorrect operation of Modifier spells. No mult or div for ModelNumList";

// Labels become test names, so each must be unique and made of letters and digits. Rows without a
// message demand that nothing is logged, even where the value does not suit the property. For a
// list of numbers the model table's limit shows in the results: 9 is kept, while 10, 42 and -7
// count as unknown.
const ApplyCase kApplyCases[] = {
    // A float, 10, with base 20. A range of equal bounds draws that number.
    {"FloatSet", Prop::Float, "= 5", kFloat, kFloatBase, {5.0f}},
    {"FloatBack", Prop::Float, "^ 5", kFloat, kFloatBase, {20.0f}},
    {"FloatAdd", Prop::Float, "+ 5", kFloat, kFloatBase, {15.0f}},
    {"FloatBareNumberAdds", Prop::Float, "5", kFloat, kFloatBase, {15.0f}},
    {"FloatSub", Prop::Float, "- 5", kFloat, kFloatBase, {5.0f}},
    {"FloatNegativeNumberAdds", Prop::Float, "-5", kFloat, kFloatBase, {5.0f}},
    {"FloatMult", Prop::Float, "* 0.5", kFloat, kFloatBase, {20.0f}},
    {"FloatDiv", Prop::Float, "/ 0.5", kFloat, kFloatBase, {0.0f}},
    {"FloatSetDraw", Prop::Float, "= 2 2", kFloat, kFloatBase, {2.0f}},
    {"FloatBackDraw", Prop::Float, "^ 2 2", kFloat, kFloatBase, {20.0f}},
    {"FloatAddDraw", Prop::Float, "+ 2 2", kFloat, kFloatBase, {12.0f}},
    {"FloatSubDraw", Prop::Float, "- 2 2", kFloat, kFloatBase, {8.0f}},
    {"FloatMultDraw", Prop::Float, "* 2 2", kFloat, kFloatBase, {50.0f}},
    {"FloatDivDraw", Prop::Float, "/ 2 2", kFloat, kFloatBase, {-30.0f}},
    {"FloatTextReadsLeadingNumber", Prop::Float, "= 7abc", kFloat, kFloatBase, {7.0f}},
    {"FloatTextThatIsNoNumber", Prop::Float, "= nan", kFloat, kFloatBase, {0.0f}},
    {"FloatInfinityIsNoNumber", Prop::Float, "+ inf", kFloat, kFloatBase, kFloat},
    {"FloatGluedAsteriskIsAText", Prop::Float, "*2", kFloat, kFloatBase, {0.0f}},
    {"FloatOtherCode", Prop::Float, "5", kFloat, kFloatBase, kFloat, "I Incorrect operation of Modifier hp", 6},
    {"FloatOtherCodeDraw", Prop::Float, "2 2", kFloat, kFloatBase, kFloat, "I Incorrect operation of Modifier hp", -3},
    {"FloatVectorSet", Prop::Float, "= 1 2 3", kFloat, kFloatBase, kFloat, kVectorToFloat},
    {"FloatVectorMult", Prop::Float, "* 1 2 3", kFloat, kFloatBase, kFloat, kVectorToFloat},
    {"FloatNamesSilent", Prop::Float, "+ Archer Knight", kFloat, kFloatBase, kFloat},
    {"FloatNumbersSilent", Prop::Float, "+ 1 2 3 4", kFloat, kFloatBase, kFloat},
    {"FloatCaretAloneSilent", Prop::Float, "^", kFloat, kFloatBase, kFloat},
    {"FloatEqualsAloneSilent", Prop::Float, "=", kFloat, kFloatBase, kFloat},

    // A vector, (1, 2, 3), with base (10, 20, 30).
    {"VectorSet", Prop::Vector, "= 4 5 6", kVector, kVectorBase, {4.0f, 5.0f, 6.0f}},
    {"VectorBack", Prop::Vector, "^ 4 5 6", kVector, kVectorBase, kVectorBase},
    {"VectorAdd", Prop::Vector, "+ 4 5 6", kVector, kVectorBase, {5.0f, 7.0f, 9.0f}},
    {"VectorSub", Prop::Vector, "- 4 5 6", kVector, kVectorBase, {-3.0f, -3.0f, -3.0f}},
    {"VectorMultByVector", Prop::Vector, "* 4 5 6", kVector, kVectorBase, kVector, kVectorByVector},
    {"VectorDivByVector", Prop::Vector, "/ 4 5 6", kVector, kVectorBase, kVector, kVectorByVector},
    {"VectorOtherCode", Prop::Vector, "4 5 6", kVector, kVectorBase, kVector, kVectorByVector, 9},
    {"VectorSetText", Prop::Vector, "= x", kVector, kVectorBase, {0.0f, 0.0f, 0.0f}},
    {"VectorMultFloat", Prop::Vector, "* 0.5", kVector, kVectorBase, {6.0f, 12.0f, 18.0f}},
    {"VectorDivFloat", Prop::Vector, "/ 0.5", kVector, kVectorBase, {-4.0f, -8.0f, -12.0f}},
    {"VectorMultId", Prop::Vector, "* 2", kVector, kVectorBase, {21.0f, 42.0f, 63.0f}},
    {"VectorSetFloat", Prop::Vector, "= 0.5", kVector, kVectorBase, kVector, kVectorByFloat},
    {"VectorBackFloat", Prop::Vector, "^ 0.5", kVector, kVectorBase, kVector, kVectorByFloat},
    {"VectorAddFloat", Prop::Vector, "+ 0.5", kVector, kVectorBase, kVector, kVectorByFloat},
    {"VectorSubId", Prop::Vector, "- 2", kVector, kVectorBase, kVector, kVectorByFloat},
    {"VectorMultDraw", Prop::Vector, "* 1 1", kVector, kVectorBase, {11.0f, 22.0f, 33.0f}},
    {"VectorDivDraw", Prop::Vector, "/ 1 1", kVector, kVectorBase, {-9.0f, -18.0f, -27.0f}},
    {"VectorSetDraw", Prop::Vector, "= 1 1", kVector, kVectorBase, kVector, kVectorByDraw},
    {"VectorAddDraw", Prop::Vector, "+ 1 1", kVector, kVectorBase, kVector, kVectorByDraw},
    {"VectorNamesSilent", Prop::Vector, "+ Archer Knight", kVector, kVectorBase, kVector},
    {"VectorUndefinedSilent", Prop::Vector, "=", kVector, kVectorBase, kVector},

    // A range, (2, 4), with base (10, 20); results are not reordered.
    {"RangeSetNumber", Prop::Range, "= 3", kRange, kRangeBase, {3.0f, 3.0f}},
    {"RangeBackNumber", Prop::Range, "^ 3", kRange, kRangeBase, kRangeBase},
    {"RangeAddNumber", Prop::Range, "+ 3", kRange, kRangeBase, {5.0f, 7.0f}},
    {"RangeSubNumber", Prop::Range, "- 3", kRange, kRangeBase, {-1.0f, 1.0f}},
    {"RangeMultNumber", Prop::Range, "* 0.5", kRange, kRangeBase, {7.0f, 14.0f}},
    {"RangeDivNumber", Prop::Range, "/ 0.5", kRange, kRangeBase, {-3.0f, -6.0f}},
    {"RangeSetPair", Prop::Range, "= 5 1", kRange, kRangeBase, {5.0f, 1.0f}},
    {"RangeBackPair", Prop::Range, "^ 1 5", kRange, kRangeBase, kRangeBase},
    {"RangeAddPair", Prop::Range, "+ 1 5", kRange, kRangeBase, {3.0f, 9.0f}},
    {"RangeSubPair", Prop::Range, "- 1 5", kRange, kRangeBase, {1.0f, -1.0f}},
    {"RangeMultPair", Prop::Range, "* 1 2", kRange, kRangeBase, {12.0f, 44.0f}},
    {"RangeDivPair", Prop::Range, "/ 1 2", kRange, kRangeBase, {-8.0f, -36.0f}},
    {"RangeOtherCode", Prop::Range, "3", kRange, kRangeBase, kRange, kRangeOperation, 6},
    {"RangeOtherCodePair", Prop::Range, "1 5", kRange, kRangeBase, kRange, kRangeOperation, 6},
    {"RangeVectorSet", Prop::Range, "= 1 2 3", kRange, kRangeBase, kRange, kVectorToRange},
    {"RangeVectorAdd", Prop::Range, "+ 1 2 3", kRange, kRangeBase, kRange, kVectorToRange},
    {"RangeNamesSilent", Prop::Range, "+ Archer Knight", kRange, kRangeBase, kRange},
    {"RangeNumbersSilent", Prop::Range, "= 1 2 3 4", kRange, kRangeBase, kRange},

    // An index holding Archer (0), with base 3.
    {"IndexSetName", Prop::Index, "= Knight", kArcher, kIndexBase, {FakeModels::KNIGHT}},
    {"IndexBareNameSets", Prop::Index, "Knight", kArcher, kIndexBase, {FakeModels::KNIGHT}},
    {"IndexSetFirstOfNames", Prop::Index, "= Gold Knight", kArcher, kIndexBase, {FakeModels::GOLD}},
    {"IndexSetFirstOfNumbers", Prop::Index, "= 5 1 2 3", kArcher, kIndexBase, {FakeModels::SWORD}},
    {"IndexBackWhileEqual", Prop::Index, "^ Archer", kArcher, kIndexBase, kIndexBase},
    {"IndexBackAfterAnotherSet", Prop::Index, "^ Knight", kArcher, kIndexBase, kArcher},
    {"IndexAdd", Prop::Index, "+ Knight", kArcher, kIndexBase, kArcher, kIndexOperation},
    {"IndexSub", Prop::Index, "- Knight", kArcher, kIndexBase, kArcher, kIndexOperation},
    {"IndexMult", Prop::Index, "* Knight", kArcher, kIndexBase, kArcher, kIndexOperation},
    {"IndexDiv", Prop::Index, "/ Knight", kArcher, kIndexBase, kArcher, kIndexOperation},
    {"IndexUnknownName", Prop::Index, "= Nobody", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't find <Nobody>"},
    {"IndexUnknownFirstName", Prop::Index, "= Nobody Knight", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't find <Nobody Knight>"},
    {"IndexUnknownNameBeforeOperation", Prop::Index, "+ Nobody", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't find <Nobody>"},
    {"IndexNumberOutsideTheTable", Prop::Index, "= 42 1 2 3", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't find <42 1 2 3>"},
    {"IndexNegativeNumber", Prop::Index, "= -7 1 2 3", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't find <-7 1 2 3>"},
    {"IndexVector", Prop::Index, "= 1 2 3", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't apply CVector to Index property"},
    {"IndexFloat", Prop::Index, "= 2.5", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't apply float to Index property"},
    {"IndexRange", Prop::Index, "= 1 2", kArcher, kIndexBase, kArcher,
     "I Incorrect Modifier modelname. Couldn't apply Range to Index property"},
    {"IndexIdSilent", Prop::Index, "= 2", kArcher, kIndexBase, kArcher},
    {"IndexUndefinedSilent", Prop::Index, "^", kArcher, kIndexBase, kArcher},

    // A list of model numbers: Knight 1, Archer 0, Mage 2.
    {"ListSetExactly", Prop::List, "= Archer Nobody", {1.0f}, kNoBase, {0.0f, -1.0f}},
    {"ListBareNamesSet", Prop::List, "Mage Archer", {1.0f}, kNoBase, {2.0f, 0.0f}},
    {"ListAddMissingInOrder", Prop::List, "+ Archer Knight Mage", {1.0f}, kNoBase, {1.0f, 0.0f, 2.0f}},
    {"ListAddSkipsUnknown", Prop::List, "+ Nobody Archer", {1.0f}, kNoBase, {1.0f, 0.0f}},
    {"ListAddOneName", Prop::List, "+ Mage", {1.0f}, kNoBase, {1.0f, 2.0f}},
    {"ListSubEveryOccurrence", Prop::List, "- Knight", {1.0f, 0.0f, 1.0f}, kNoBase, {0.0f}},
    {"ListBackRemovesToo", Prop::List, "^ Knight Nobody", {1.0f, 0.0f, 1.0f}, kNoBase, {0.0f}},
    {"ListSubNumbers", Prop::List, "- 1 0 7 9", {1.0f, 0.0f, 2.0f}, kNoBase, {2.0f}},
    {"ListSetNumbersOutsideTheTableAsUnknown", Prop::List, "= 1 42 -7 9", {1.0f}, kNoBase, {1.0f, -1.0f, -1.0f, 9.0f}},
    {"ListAddSkipsNumbersOutsideTheTable", Prop::List, "+ 42 0 10 2", {1.0f}, kNoBase, {1.0f, 0.0f, 2.0f}},
    {"ListMult", Prop::List, "* Archer", {1.0f}, kNoBase, {1.0f}, kListOperation},
    {"ListDiv", Prop::List, "/ Archer Knight", {1.0f}, kNoBase, {1.0f}, kListOperation},
    {"ListVector", Prop::List, "+ 1 2 3", {1.0f}, kNoBase, {1.0f}, kListVector},
    {"ListFloat", Prop::List, "+ 2.5", {1.0f}, kNoBase, {1.0f}, kListFloat},
    {"ListRange", Prop::List, "+ 1 2", {1.0f}, kNoBase, {1.0f}, kListRange},
    {"ListIdSilent", Prop::List, "+ 2", {1.0f}, kNoBase, {1.0f}},
    {"ListUndefinedSilent", Prop::List, "=", {1.0f}, kNoBase, {1.0f}},
};

class ModifierApply : public ::testing::TestWithParam<ApplyCase> {
 protected:
  // No test reads this member. Googletest builds the fixture before the test body and destroys it
  // afterwards, so the fake models exist both while the text is parsed and while it is applied.
  FakeModels m_models;
};

TEST_P(ModifierApply, GivesTheResultOrTheRefusal) {
  const ApplyCase& row = GetParam();
  GModifier modifier;
  modifier.PropertyName = PropertyOf(row.Kind);
  modifier.Parse(row.Text);
  // This has to follow Parse, which writes the operation itself and would undo the override. Since
  // -1 means "keep", a row cannot test -1 as a code; the negative case uses -3.
  if (row.Operation != -1) modifier.Operation = row.Operation;

  // Capturing starts after Parse, so the comparison below is about what applying the modifier
  // logs.
  testing_support::LogCapture log;
  Values result = Apply(row.Kind, modifier, row.Start, row.Base);

  // A wrong size must stop the test here, because the loop indexes Expected by the size of the
  // result and could read past its end.
  ASSERT_EQ(result.size(), row.Expected.size());
  for (std::size_t i = 0; i < result.size(); ++i) EXPECT_NEAR(result[i], row.Expected[i], 1e-4f) << i;
  // Whole lists are compared, so a second message fails the row just as an unexpected or absent
  // one does.
  EXPECT_EQ(InfoLines(log), row.Message.empty() ? Lines{} : Lines{row.Message});
}

INSTANTIATE_TEST_SUITE_P(Table, ModifierApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---------------------------------------------------------------------------------------
// The text form.

struct ModifierParseCase {
  const char* Label;
  const char* Text;
  int32_t Operation;
  GAIParamKind Kind;
  // The value's text form.
  const char* Value;
};
void PrintTo(const ModifierParseCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

// A sign counts as an operator only when a space or the end of the text follows it. "- 5"
// subtracts 5, but "-5" adds the number -5, whose text form is unsigned: 4294967296 - 5 =
// 4294967291. Without an operator the kind of value decides: names, texts and lists of four
// numbers set, while a single number, a pair, a triple or an empty value adds.
const ModifierParseCase kParseCases[] = {
    {"SubtractBeforeSpace", "- 5", MO_SUB, GAIPARAM_ID, "5"},
    {"GluedMinusIsTheNumber", "-5", MO_ADD, GAIPARAM_ID, "4294967291"},
    {"LeadingSpacesSkipped", "   + 5", MO_ADD, GAIPARAM_ID, "5"},
    {"OnlyOneSpaceBelongsToTheOperator", "/  7", MO_DIV, GAIPARAM_ID, "7"},
    {"OperatorAtTheEnd", "^", MO_BACK, GAIPARAM_UNDEFINE, ""},
    {"MinusAtTheEnd", "  -", MO_SUB, GAIPARAM_UNDEFINE, ""},
    {"EqualsAtTheEnd", "=", MO_SET, GAIPARAM_UNDEFINE, ""},
    {"EmptyText", "", MO_ADD, GAIPARAM_UNDEFINE, ""},
    {"SpacesOnly", "    ", MO_ADD, GAIPARAM_UNDEFINE, ""},
    {"GluedAsteriskIsAText", "*2", MO_SET, GAIPARAM_STRING, "*2"},
    {"GluedEqualsIsAText", "=Knight", MO_SET, GAIPARAM_STRING, "=Knight"},
    {"OtherFirstCharacterIsNoOperator", "x +", MO_SET, GAIPARAM_NAME_LIST, "x +"},
    {"GluedPlusBeforeAList", "+5 x", MO_SET, GAIPARAM_NAME_LIST, "+5 x"},
    {"AddName", "+ Archer", MO_ADD, GAIPARAM_STRING, "Archer"},
    {"NameAloneSets", "Archer", MO_SET, GAIPARAM_STRING, "Archer"},
    {"NamesAloneSet", "Archer Knight", MO_SET, GAIPARAM_NAME_LIST, "Archer Knight"},
    {"NumbersAloneSet", "1 2 3 4", MO_SET, GAIPARAM_NUM_LIST, "1 2 3 4"},
    {"PairAloneAdds", "1 2", MO_ADD, GAIPARAM_RANGE, "(1.000,2.000)"},
    {"TripleAloneAdds", "1 2 3", MO_ADD, GAIPARAM_VECTOR, "(1.000,2.000,3.000)"},
    {"SetFloat", "= 1.5", MO_SET, GAIPARAM_FLOAT, "1.500"},
    {"MultVector", "* (1,2,3)", MO_MULT, GAIPARAM_VECTOR, "(1.000,2.000,3.000)"},
};

class ModifierParse : public ::testing::TestWithParam<ModifierParseCase> {
 protected:
  FakeModels m_models;
};

TEST_P(ModifierParse, ReadsOperationAndValue) {
  GModifier modifier;
  // Both fields start with values that no row expects, so Parse has to overwrite them even for an
  // empty text, where it must fall back to add and undefined.
  modifier.Operation = 99;
  modifier.Value.SetString("previous");
  modifier.Parse(GetParam().Text);
  EXPECT_EQ(modifier.Operation, GetParam().Operation);
  EXPECT_EQ(modifier.Value.GetKind(), GetParam().Kind);
  EXPECT_EQ(std::string(modifier.Value.ToString().c_str()), GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ModifierParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// It answers 42 for every name, a number that the fake table refuses when it comes from a plain
// number list.
int32_t FarModel(const GAIParam&, const CStr&) { return 42; }

TEST(ModifierModelNumbers, AValueWithItsOwnLookupKeepsItsNumbers) {
  FakeModels models;
  GModifier modifier;
  modifier.PropertyName = "modelname";
  // The hook is installed before Parse, so the test also requires that reading a new text leaves
  // the value's own lookup in place.
  modifier.Value.SetModelHooks(nullptr, FarModel);
  modifier.Parse("= Far");
  int32_t index = FakeModels::ARCHER;
  modifier.ApplyToIndex(index, 0);
  // The 42 is stored as it is, unlike in the row for "= 42 1 2 3", where the same number is
  // reported as not found and the index stays at Archer.
  EXPECT_EQ(index, 42);
}

// ---------------------------------------------------------------------------------------
// Random ranges draw once per application from the process-wide generator.

GModifier Parsed(const char* name, const char* text) {
  // Returning this one local on a single path lets the compiler build it directly in the caller's
  // object. That matters for capitals: the copy constructor lower-cases the name, and the XML
  // tests expect "Mana" and "Spells" to arrive unchanged.
  GModifier modifier;
  modifier.PropertyName = name;
  modifier.Parse(text);
  return modifier;
}

TEST(ModifierDraw, SetsAFloatWithinTheRangeInEitherOrder) {
  // A fixed seed makes the draws repeatable. It is set once, so the second text carries on from
  // where the first stopped in the sequence.
  Random::Process().Seed(7);
  for (const char* text : {"= 1 3", "= 3 1"}) {
    GModifier modifier = Parsed("hp", text);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 200; ++i) {
      // The property starts again at 10 each time, outside the range of 1 to 3, so a set that did
      // nothing would fail the bounds check.
      float property = 10.0f;
      modifier.ApplyToFloat(property, 20.0f);
      EXPECT_GE(property, 1.0f) << text;
      EXPECT_LE(property, 3.0f) << text;
      // Over 200 draws both halves around the midpoint 2 have to turn up, which rules out a result
      // stuck at one bound or at the middle.
      sawLow = sawLow || property < 2.0f;
      sawHigh = sawHigh || property > 2.0f;
    }
    EXPECT_TRUE(sawLow && sawHigh) << text;
  }
}

TEST(ModifierDraw, EachApplicationAddsOneFreshDraw) {
  GAIParam range;
  range.SetRange(1.0f, 3.0f);
  // The expected numbers come from the same range read directly; seeding again with 11 below makes
  // the modifier meet the same sequence.
  Random::Process().Seed(11);
  float first = range.GetFloat();
  float second = range.GetFloat();

  Random::Process().Seed(11);
  // Parsing happens after the seed, so a draw made while reading the text would shift the sequence
  // and fail the first comparison.
  GModifier modifier = Parsed("hp", "+ 1 3");
  float property = 10.0f;
  modifier.ApplyToFloat(property, 0.0f);
  EXPECT_FLOAT_EQ(property, 10.0f + first);
  // The second result must contain the second draw. Reusing the first would give 10 + first +
  // first, and an extra hidden draw would also miss the sum.
  modifier.ApplyToFloat(property, 0.0f);
  EXPECT_FLOAT_EQ(property, 10.0f + first + second);
}

TEST(ModifierDraw, ScalesAVectorByOneDraw) {
  GAIParam range;
  range.SetRange(0.0f, 1.0f);
  Random::Process().Seed(3);
  float draw = range.GetFloat();

  Random::Process().Seed(3);
  // Equal components of 1 with different bases show that one draw serves all three: each result is
  // 1 plus its own base times the same number. A fresh draw per component would break y and z.
  CVector property(1.0f, 1.0f, 1.0f);
  Parsed("pos", "* 0 1").ApplyToVector(property, CVector(2.0f, 4.0f, 6.0f));
  EXPECT_FLOAT_EQ(property.x, 1.0f + 2.0f * draw);
  EXPECT_FLOAT_EQ(property.y, 1.0f + 4.0f * draw);
  EXPECT_FLOAT_EQ(property.z, 1.0f + 6.0f * draw);
}

// ---------------------------------------------------------------------------------------
// Copies and Set.

TEST(ModifierCopy, CopyLowerCasesTheNameAndAssignmentKeepsIt) {
  GModifier original;
  // Writing the field directly keeps the capitals, so any lower-casing seen below comes from the
  // copy.
  original.PropertyName = "Mana";
  original.TimeOut = 2.5f;
  original.SenderID = 42;
  original.MagicModelNum = 7;
  original.Operation = MO_DIV;
  original.Value.SetString("Archer");

  GModifier copy(original);
  EXPECT_EQ(std::string(copy.PropertyName.c_str()), "mana");
  EXPECT_EQ(std::string(original.PropertyName.c_str()), "Mana");
  EXPECT_FLOAT_EQ(copy.TimeOut, 2.5f);
  EXPECT_EQ(copy.SenderID, 42);
  EXPECT_EQ(copy.MagicModelNum, 7);
  EXPECT_EQ(copy.Operation, MO_DIV);
  EXPECT_TRUE(copy.Value == original.Value);

  // The object is created first and assigned on its own line on purpose of form: writing both in
  // one declaration would call the copy constructor, which lower-cases the name.
  GModifier assigned;
  assigned = original;
  EXPECT_EQ(std::string(assigned.PropertyName.c_str()), "Mana");
  EXPECT_TRUE(assigned.Value == original.Value);

  // Going through a reference makes this a self-assignment. The value must survive it, which an
  // assignment that cleared the target before copying would not manage.
  GModifier& self = assigned;
  assigned = self;
  EXPECT_EQ(std::string(assigned.Value.ToString().c_str()), "Archer");
}

TEST(ModifierCopy, SetLowerCasesAndKeepsTheOtherFields) {
  GModifier modifier;
  modifier.TimeOut = 4.0f;
  modifier.SenderID = 3;
  modifier.MagicModelNum = 9;
  GAIParam value(5);
  // The operation is stored without a range check, as 17 is none of the named codes, and the
  // time-out and both ids keep the values given above.
  modifier.Set("HitPoints", 17, value);
  EXPECT_EQ(std::string(modifier.PropertyName.c_str()), "hitpoints");
  EXPECT_EQ(modifier.Operation, 17);
  EXPECT_EQ(modifier.Value.GetInt(), 5);
  EXPECT_FLOAT_EQ(modifier.TimeOut, 4.0f);
  EXPECT_EQ(modifier.SenderID, 3);
  EXPECT_EQ(modifier.MagicModelNum, 9);
}

TEST(ModifierCopy, DefaultsAreAnUndefinedAddWithoutSender) {
  GModifier modifier;
  EXPECT_EQ(modifier.Operation, MO_ADD);
  // For both ids -1 stands for none, and the XML tests below rely on these defaults when they
  // expect 4294967295 in a saved element.
  EXPECT_EQ(modifier.SenderID, -1);
  EXPECT_EQ(modifier.MagicModelNum, -1);
  EXPECT_FLOAT_EQ(modifier.TimeOut, 0.0f);
  EXPECT_TRUE(modifier.PropertyName.empty());
  EXPECT_EQ(modifier.Value.GetKind(), GAIPARAM_UNDEFINE);
}

// ---------------------------------------------------------------------------------------
// The XML form.

class ModifierXml : public ::testing::Test {
 protected:
  // An attribute that is not there reads as the text "<missing>", which a test below compares
  // against.
  std::string Attribute(const char* name) const { return m_element.Attribute(name); }

  FakeModels m_models;
  TestElement m_element;
};

TEST_F(ModifierXml, WritesEveryFieldInOrderWithIdsUnsignedAndReadsThemBack) {
  GModifier modifier = Parsed("Mana", "= 12.5");
  modifier.TimeOut = 1.25f;
  modifier.Save(m_element.get());
  // The vectors are compared element by element, so a change in the order of writing fails here as
  // much as a new or dropped attribute.
  EXPECT_EQ(m_element.AttributeNames(),
            (std::vector<std::string>{"TimeOut", "PropertyName", "SenderID", "MagicModelNum", "Operation",
                                      "GAIParam_Type", "GAIParam_Value"}));
  EXPECT_EQ(Attribute("TimeOut"), "1.250");
  EXPECT_EQ(Attribute("PropertyName"), "Mana");
  // Ids are written as unsigned 32-bit numbers, so -1 becomes 4294967296 - 1 = 4294967295, and
  // reading has to turn it back into -1.
  EXPECT_EQ(Attribute("SenderID"), "4294967295");
  EXPECT_EQ(Attribute("MagicModelNum"), "4294967295");
  EXPECT_EQ(Attribute("Operation"), "MO_SET");
  EXPECT_EQ(Attribute("GAIParam_Type"), "GAIPARAM_FLOAT");
  EXPECT_EQ(Attribute("GAIParam_Value"), "12.500");

  GModifier loaded;
  // Starting from 5 and 6 proves that the -1 in each id was read from the element and is not just
  // the default left in place.
  loaded.SenderID = 5;
  loaded.MagicModelNum = 6;
  loaded.Load(m_element.get());
  EXPECT_EQ(loaded.SenderID, -1);
  EXPECT_EQ(loaded.MagicModelNum, -1);
}

TEST_F(ModifierXml, LoadsBackWhatItSaved) {
  // This covers a list value and a mixed-case name: loading keeps "Spells" as saved, unlike
  // copying or Set.
  GModifier saved = Parsed("Spells", "- Archer Knight");
  saved.SenderID = 77;
  saved.TimeOut = 3.0f;
  saved.Save(m_element.get());

  GModifier loaded;
  loaded.SenderID = 5;
  loaded.MagicModelNum = 6;
  loaded.Load(m_element.get());
  EXPECT_EQ(std::string(loaded.PropertyName.c_str()), "Spells");
  EXPECT_EQ(loaded.SenderID, 77);
  EXPECT_EQ(loaded.MagicModelNum, -1);
  EXPECT_FLOAT_EQ(loaded.TimeOut, 3.0f);
  EXPECT_EQ(loaded.Operation, MO_SUB);
  EXPECT_EQ(loaded.Value.GetKind(), GAIPARAM_NAME_LIST);
  EXPECT_TRUE(loaded.Value == saved.Value);
}

TEST_F(ModifierXml, EveryOperationSurvivesAndOtherCodesWriteNone) {
  // The loop relies on the operation codes being consecutive from MO_SET to MO_DIV. All rounds
  // share one element, so each Save must replace the operation name left by the round before.
  for (int32_t code = MO_SET; code <= MO_DIV; ++code) {
    GModifier saved;
    saved.Operation = code;
    saved.Save(m_element.get());
    GModifier loaded;
    loaded.Load(m_element.get());
    EXPECT_EQ(loaded.Operation, code);
  }
  // Without a new element the name written in the last round would still be there, and the check
  // for an absent attribute would fail.
  m_element.Renew();
  GModifier other;
  other.Operation = 6;
  other.Save(m_element.get());
  EXPECT_EQ(Attribute("Operation"), "<missing>");
}

TEST_F(ModifierXml, OperationNamesReadWithoutCaseAndDefaultToAdd) {
  // The full name with its prefix is needed, in any case of letters: "SET" alone falls back to
  // add, as do an empty and an absent attribute.
  struct {
    const char* Text;
    int32_t Operation;
  } cases[] = {{"mo_set", MO_SET}, {"Mo_Back", MO_BACK}, {"MO_DIV", MO_DIV}, {"MO_ADD", MO_ADD},
               {"SET", MO_ADD},    {"", MO_ADD},         {nullptr, MO_ADD}};
  for (const auto& c : cases) {
    if (c.Text) {
      m_element->SetAttribute("Operation", c.Text);
    } else {
      // The row before leaves an empty attribute behind, so it has to be removed to test true
      // absence.
      m_element->RemoveAttribute("Operation");
    }
    GModifier loaded;
    // No row expects MO_MULT, so an operation that Load left untouched would fail every one of
    // them.
    loaded.Operation = MO_MULT;
    loaded.Load(m_element.get());
    EXPECT_EQ(loaded.Operation, c.Operation) << (c.Text ? c.Text : "absent");
  }
}

TEST_F(ModifierXml, AbsentAttributesKeepOrEmptyTheirFields) {
  GModifier loaded;
  loaded.PropertyName = "old";
  loaded.TimeOut = 9.0f;
  loaded.SenderID = 12;
  loaded.MagicModelNum = 13;
  loaded.Value.SetFloat(1.0f);
  // The element has no attributes at this point. The time-out and ids keep their old values,
  // whereas the name, operation and value are reset, so loading into a used object gives a mix of
  // old and default fields.
  loaded.Load(m_element.get());
  EXPECT_TRUE(loaded.PropertyName.empty());
  EXPECT_FLOAT_EQ(loaded.TimeOut, 9.0f);
  EXPECT_EQ(loaded.SenderID, 12);
  EXPECT_EQ(loaded.MagicModelNum, 13);
  EXPECT_EQ(loaded.Operation, MO_ADD);
  EXPECT_EQ(loaded.Value.GetKind(), GAIPARAM_UNDEFINE);
}

TEST_F(ModifierXml, IdsReadModulo32Bits) {
  // The first number is exactly 2 to the power 32 and wraps to 0; the second is 2 below it and
  // becomes -2 as a signed id.
  m_element->SetAttribute("SenderID", "4294967296");
  m_element->SetAttribute("MagicModelNum", "4294967294");
  GModifier loaded;
  loaded.Load(m_element.get());
  EXPECT_EQ(loaded.SenderID, 0);
  EXPECT_EQ(loaded.MagicModelNum, -2);
}

}  // namespace
