/*
 * Runs short Lua 4.0 snippets through FilterLua40Source and compares the resulting text with
 * literal expectations. The Filter helper turns the call into one final text, whether or not the
 * filter had anything to change. The tests go from exact rewrites of `%name` and of table loops,
 * through the two readings of an unclear percent sign, to line breaks and malformed input.
 */
#include "engine/script/Lua40SourceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using vok::script::FilterLua40Source;
using vok::script::FilterResult;
using vok::script::UpvalueMode;

namespace {

struct Filtered {
  FilterResult result;
  std::string text;
};

// Falls back to the input when `changed` is false, so a case the filter leaves alone can simply
// list its own text as expected.
Filtered Filter(const std::string& text, UpvalueMode mode = UpvalueMode::DETECT) {
  Filtered filtered;
  filtered.result = FilterLua40Source(text.data(), text.size(), mode, filtered.text);
  if (!filtered.result.changed) filtered.text = text;
  return filtered;
}

TEST(Lua40SourceFilter, RewritesUpvaluesAndTableLoopsAndLeavesTheRest) {
  // Matches are exact, spaces included: a rewritten sign leaves a space, so `return %a` gains a
  // second one. Expressions are wrapped in a function called at once, statements in a `do` block.
  // A local function gets no block, since its name would end with that block.
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"modulo stays modulo", "x = 7 % y", "x = 7 % y"},
      {"strings and comments stay", "s = \"%d\" .. '%s' -- %x\nt = [==[ %y ]==] --[[ %z ]]",
       "s = \"%d\" .. '%s' -- %x\nt = [==[ %y ]==] --[[ %z ]]"},
      {"function expression takes the value when made", "f = function() return %a end",
       "f = (function(_upvalue_a) return function() return  _upvalue_a end end)(a)"},
      {"function statement takes the value when made", "function g() local p = %print end",
       "do local _upvalue_print = print; function g() local p =  _upvalue_print end end"},
      {"each name once, in order", "h = function() return %a + %b + %a end",
       "h = (function(_upvalue_a, _upvalue_b) return function() return  _upvalue_a +  _upvalue_b +  _upvalue_a end "
       "end)(a, b)"},
      {"the innermost function owns the upvalue", "function outer(a) return function() return %a end end",
       "function outer(a) return (function(_upvalue_a) return function() return  _upvalue_a end end)(a) end"},
      {"outside functions the sign goes", "x = %y", "x =  y"},
      {"a statement starting a line", "local y = 1\n%f(y)", "local y = 1\n f(y)"},
      {"local function keeps the name", "local function f() return %x end", "local function f() return  x end"},
      {"table loop", "for k, v in t do end", "for k, v in __lua40_for(t) do end"},
      {"iterator loop", "for k in pairs(t) do end", "for k in __lua40_for(pairs(t)) do end"},
      {"numeric loop", "for i = 1, 2 do end", "for i = 1, 2 do end"},
      {"loop over a function with an upvalue", "for k in g(function() return %a end) do end",
       "for k in __lua40_for(g((function(_upvalue_a) return function() return  _upvalue_a end end)(a))) do end"},
  };
  for (const auto& c : cases) EXPECT_EQ(Filter(c.text).text, c.expected) << c.name;
}

TEST(Lua40SourceFilter, AnUpvalueAfterAnOperandIsReadOnlyWhenAsked) {
  // The `)` before `%print` may end an operand, which would make the sign a modulo.
  const std::string text = "function g() %print(1) end";
  const Filtered detected = Filter(text);
  EXPECT_FALSE(detected.result.changed);
  EXPECT_TRUE(detected.result.ambiguousPercent);
  EXPECT_EQ(Filter(text, UpvalueMode::ALWAYS).text,
            "do local _upvalue_print = print; function g()  _upvalue_print(1) end end");
}

TEST(Lua40SourceFilter, LineBreaksStayWhereTheyWere) {
  const std::string text =
      "local n = 1\n"
      "function add(x)\n"
      "  return x + %n\n"
      "end\n"
      "t = {}\n"
      "for k, v in t do\n"
      "  settagmethod(tag(nil), 'getglobal', function(name) return %n end)\n"
      "end\n";
  const Filtered filtered = Filter(text);
  // Without a change the helper returns the input itself, and the comparison of counts would prove
  // nothing.
  ASSERT_TRUE(filtered.result.changed);
  // An added line break would shift the line numbers Lua reports for the code after it.
  EXPECT_EQ(std::count(filtered.text.begin(), filtered.text.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
}

TEST(Lua40SourceFilter, BrokenTextIsLeftForTheCompilerToReport) {
  const char* cases[] = {"\"open", "[[open", "--[[open", "function(", "end end end", "%", "% %", "for k in", "for k in t",
                         "f = function() %a", "x = [=[ ]] ]=", "1e+", "'\\"};
  for (const char* text : cases) {
    for (UpvalueMode mode : {UpvalueMode::DETECT, UpvalueMode::ALWAYS}) {
      const Filtered filtered = Filter(text, mode);
      // No input holds a line break, so none may appear in the output. Reaching this check also
      // shows that the filter came to an end on unfinished tokens.
      EXPECT_EQ(std::count(filtered.text.begin(), filtered.text.end(), '\n'), 0) << text;
    }
  }
  std::string out;
  EXPECT_FALSE(FilterLua40Source(nullptr, 0, UpvalueMode::ALWAYS, out).changed);
}

}  // namespace
