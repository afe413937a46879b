/*
 * Checks how scripts see the CVector and GAIParam types. A chunk started with Run leaves its
 * results in Lua globals, and Eval then reads them back as values the C++ side can compare, so Run
 * has to come first. The vector tests cover construction, arithmetic, fields and error messages,
 * and the parameter tests cover conversions, lists indexed from zero and garbage collection.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "support/EngineTest.h"

using script_test::ScriptTest;
using testing_support::AssertCapture;
using testing_support::LogCapture;

namespace {

class LuaTypesTest : public ScriptTest {
 protected:
  // The components of a vector expression, as text "x y z".
  std::string Components(const std::string& expression) {
    // The expression is evaluated once into a local, then copied to globals, because a later Eval
    // cannot see the locals of this chunk.
    Run("local v = " + expression + "\n__x, __y, __z = v.x, v.y, v.z");
    auto values = Eval("__x, __y, __z");
    // No case expects "?", so a wrong number of values shows up as a failed comparison instead of
    // a read past the end.
    if (values.size() != 3) return "?";
    char text[96];
    // `%g` drops trailing zeros, so 2.0 prints as "2" and the tables can use short texts.
    std::snprintf(text, sizeof(text), "%g %g %g", values[0].GetFloat(), values[1].GetFloat(), values[2].GetFloat());
    return text;
  }
};

TEST_F(LuaTypesTest, VectorConstructorsAndArithmetic) {
  // Missing and nil components become 0, numeric strings are converted and a fourth argument is
  // ignored. Normalizing a vector of length 0.001 gives zero instead of a unit vector, so very
  // short vectors are not scaled up.
  const struct {
    const char* expression;
    const char* components;
  } cases[] = {
      {"CVector()", "0 0 0"},
      {"CVector(1, nil, 3)", "1 0 3"},
      {"CVector('2')", "2 0 0"},
      {"CVector(1, 2, 3, 4)", "1 2 3"},
      {"CVector(CVector(4, 5, 6))", "4 5 6"},
      {"CVector(1, 2, 3) + CVector(1, 1, 1)", "2 3 4"},
      {"CVector(1, 2, 3) - CVector(1, 1, 1)", "0 1 2"},
      {"-CVector(1, -2, 3)", "-1 2 -3"},
      {"2 * CVector(1, 2, 3)", "2 4 6"},
      {"CVector(1, 2, 3) * 2", "2 4 6"},
      {"CVector(1, 2, 3) * '2'", "2 4 6"},
      {"CVector(0, 3, 0):normalize()", "0 1 0"},
      {"CVector(0.001, 0, 0):normalize()", "0 0 0"},
      {"CVector(1, 0, 0):cross(CVector(0, 1, 0))", "0 0 1"},
      {"CVector(5, 5, 5):zero()", "0 0 0"},
      {"CVector(5, 5, 5):one()", "1 1 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Components(c.expression), c.components) << c.expression;
}

TEST_F(LuaTypesTest, VectorFieldsAndMethods) {
  // `zero` changes the vector in place and returns that same vector, which is why `same` is true
  // and `v.x` later reads 0 although it was built as 3. Writing the unknown field `w` raises no
  // error but keeps nothing.
  ASSERT_EQ(Run("v = CVector(3, 4, 0)\nv.z = 12\nv.w = 1\nsame = rawequal(v:zero(), v)\nw = CVector(3, 4, 0)"),
            SCRIPT_SUCCESS);
  auto values = Eval("v.x, v.w, v.foo, w:length(), w:lengthSq(), w:dot(CVector(1, 1, 1)), same");
  ASSERT_EQ(values.size(), 7u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 0.0f);
  EXPECT_FALSE(values[1].GetBool());
  EXPECT_FLOAT_EQ(values[2].GetFloat(), 0.0f);
  // For w = (3, 4, 0) the squared length is 9 + 16 = 25, the length 5, and the dot product with
  // (1, 1, 1) is 7.
  EXPECT_FLOAT_EQ(values[3].GetFloat(), 5.0f);
  EXPECT_FLOAT_EQ(values[4].GetFloat(), 25.0f);
  EXPECT_FLOAT_EQ(values[5].GetFloat(), 7.0f);
  EXPECT_TRUE(values[6].GetBool());
  EXPECT_EQ(Components("(function() local u = CVector(1, 2, 3) u.y = 9 return u end)()"), "1 9 3");
}

TEST_F(LuaTypesTest, VectorMisuseIsALuaError) {
  AssertCapture asserts;
  LogCapture log;
  // The `cross` row calls the method without a colon, so the number 1 lands where the vector
  // itself is expected. The last row uses a table as a key, which fails on the key before the
  // value matters.
  const struct {
    const char* chunk;
    const char* message;
  } cases[] = {
      {"local x = CVector(1, 2, 3) * CVector(1, 2, 3)", "CVector: bad multiplier"},
      {"local x = CVector(1, 2, 3) * {}", "CVector: bad multiplier"},
      {"local x = CVector(1, 2, 3) + 1", "CVector expected"},
      {"local x = {} - CVector(1, 2, 3)", "CVector expected"},
      {"local x = CVector(1, 2, 3):dot(5)", "CVector expected"},
      {"local f = CVector().cross local x = f(1, 2)", "CVector expected"},
      {"local x = CVector('a')", "number expected"},
      {"local v = CVector() v.x = 'a'", "number expected"},
      {"local v = CVector() v[{}] = 1", "string expected"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.chunk), SCRIPT_RUNTIME_ERROR) << c.chunk;
    EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find(c.message), std::string::npos) << Report(SCRIPT_RUNTIME_ERROR);
  }
  // The log collects over the whole loop, so these lines are looked for once at the end. Misuse by
  // a script goes to the log and to a Lua error, but must not raise an engine assertion.
  EXPECT_TRUE(log.Contains("Script check failed: param2tag == tag_luaVector"));
  EXPECT_TRUE(log.Contains("Script check failed: param1tag == tag_luaVector"));
  EXPECT_TRUE(log.Contains("Script check failed: param1tag == tag_luaVector && param2tag == tag_luaVector"));
  EXPECT_TRUE(asserts.Expressions().empty());
}

TEST_F(LuaTypesTest, ParameterConstructionAndReadings) {
  ASSERT_EQ(Run("p = GAIParam(5)\nu = GAIParam()\nv = GAIParam(CVector(1, 2, 3))\ns = GAIParam('7.5')"),
            SCRIPT_SUCCESS);
  // One stored value can be read under several names: 5 reads as the text "5.000", and '7.5' reads
  // as 7.5 or, cut to an integer, as 7. The unknown name `Other` reads as 0.
  auto values = Eval("p.AsInt, p.AsID, p.AsFloat, p.AsString, p.Other, u.AsString, v.AsVector.y, s.AsFloat, s.AsInt");
  ASSERT_EQ(values.size(), 9u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 5.0f);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 5.0f);
  EXPECT_FLOAT_EQ(values[2].GetFloat(), 5.0f);
  EXPECT_STREQ(values[3].GetString(), "5.000");
  EXPECT_FLOAT_EQ(values[4].GetFloat(), 0.0f);
  EXPECT_STREQ(values[5].GetString(), "");
  EXPECT_FLOAT_EQ(values[6].GetFloat(), 2.0f);
  EXPECT_FLOAT_EQ(values[7].GetFloat(), 7.5f);
  EXPECT_FLOAT_EQ(values[8].GetFloat(), 7.0f);
}

TEST_F(LuaTypesTest, AssigningConvertsByTheValueNotTheName) {
  // Text assigned through `AsInt` stays text, and an assignment to the unknown name `Other` leaves
  // `q` at 1. `c` is copied before `r` becomes 4, so it still holds the vector and shows that
  // copies are independent.
  ASSERT_EQ(Run("p = GAIParam(1)\np.AsInt = 'text'\nq = GAIParam(1)\nq.Other = 'ignored'\n"
                "r = GAIParam('x')\nr.AsString = CVector(1, 2, 3)\nc = GAIParam(r)\nr.AsFloat = 4"),
            SCRIPT_SUCCESS);
  auto values = Eval("p.AsString, q.AsFloat, c.AsVector.z, r.AsFloat");
  EXPECT_STREQ(values[0].GetString(), "text");
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 1.0f);
  EXPECT_FLOAT_EQ(values[2].GetFloat(), 3.0f);
  EXPECT_FLOAT_EQ(values[3].GetFloat(), 4.0f);
}

TEST_F(LuaTypesTest, ListTablesAreIndexedFromZero) {
  // In Lua `{[0] = 7, 8}` puts 8 at index 1. A list ends at the first gap, so `names` loses 'c',
  // and `n` is the last index taken, not a count: n = 1 keeps indices 0 and 1. The first element
  // decides the kind of list, so in `mixed` 5 becomes "5" and the table an empty text, while in
  // `truncated` -3.9 becomes -3 and 'x' becomes 0.
  ASSERT_EQ(Run("nums = GAIParam({[0] = 7, 8}).AsNumList\n"
                "shifted = GAIParam({7, 8})\n"
                "names = GAIParam({[0] = 'a', [2] = 'c'}).AsNameList\n"
                "counted = GAIParam({[0] = 1, 2, 3, n = 1}).AsNumList\n"
                "empty = GAIParam({n = -1}).AsNumList\n"
                "mixed = GAIParam({[0] = 'a', 5, {}}).AsNameList\n"
                "truncated = GAIParam({[0] = -3.9, 'x'}).AsNumList\n"),
            SCRIPT_SUCCESS);
  auto values = Eval(
      "nums[0], nums[1], nums[2], shifted.AsString, names[0], names[1], counted[1], counted[2], empty[0],"
      "mixed[1], mixed[2], truncated[0], truncated[1]");
  ASSERT_EQ(values.size(), 13u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 7.0f);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 8.0f);
  EXPECT_FALSE(values[2].GetBool());
  EXPECT_STREQ(values[3].GetString(), "");
  EXPECT_STREQ(values[4].GetString(), "a");
  EXPECT_FALSE(values[5].GetBool());
  EXPECT_FLOAT_EQ(values[6].GetFloat(), 2.0f);
  EXPECT_FALSE(values[7].GetBool());
  EXPECT_FALSE(values[8].GetBool());
  EXPECT_STREQ(values[9].GetString(), "5");
  EXPECT_STREQ(values[10].GetString(), "");
  EXPECT_FLOAT_EQ(values[11].GetFloat(), -3.0f);
  EXPECT_FLOAT_EQ(values[12].GetFloat(), 0.0f);
}

TEST_F(LuaTypesTest, ParametersAreCollectedWithTheirPayload) {
  // Both parameters are locals, so each round drops one holding a list and one holding text, and
  // the full collection then has to free them without an error.
  ASSERT_EQ(Run("for i = 1, 200 do local p = GAIParam({[0] = 'a', 'b', 'c'}) local q = GAIParam('text') end\n"
                "collectgarbage('collect')"),
            SCRIPT_SUCCESS);
}

TEST_F(LuaTypesTest, ParameterMisuseIsALuaError) {
  // Unknown string keys are tolerated, but a key that is not a string is an error for reading and
  // writing alike.
  EXPECT_EQ(Run("local p = GAIParam() local x = p[{}]"), SCRIPT_RUNTIME_ERROR);
  EXPECT_EQ(Run("local p = GAIParam() p[{}] = 1"), SCRIPT_RUNTIME_ERROR);
}

}  // namespace
