// Scripts written for Lua 4.0 run through the script server with the results 4.0 gives.

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "core/Kernel.h"
#include "core/Object.h"
#include "script/ScriptError.h"
#include "support/EngineTest.h"

using testing_support::TempDir;

namespace {

// One script with its outcome; name serves only to label a failed comparison.
struct Case {
  const char* name;
  const char* script;  // leaves its outcome, as a string, in the global result
  const char* expected;
};

// Runs a script as one chunk and fetches its outcome with a second one, which is why the outcome
// has to be a global: a local would be gone when the first chunk ends.
class Lua40Test : public script_test::ScriptTest {
 protected:
  // Returns the string left in result, or a marker in parentheses when the run failed or result
  // has another type. EXPECT_EQ does not leave the function, so the code is tested again before
  // result is read; otherwise a value left by an earlier script could be taken for this one's.
  // Numbers are not converted, so scripts with a numeric outcome use tostring or append an empty
  // string.
  std::string Result(const std::string& script) {
    const int32_t code = Run(script);
    EXPECT_EQ(code, SCRIPT_SUCCESS) << Report(code);
    if (code != SCRIPT_SUCCESS) return "(failed)";
    const auto values = Eval("result");
    if (values.empty() || values[0].GetType() != ARGTYPE_STRING) return "(result is not a string)";
    return values[0].GetString();
  }

  // The cases run in order against the same globals, so names, functions and tag methods set by
  // one case are still there for the next. Keep that in mind when adding or moving a case.
  void RunCases(const Case* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(Result(cases[i].script), cases[i].expected) << cases[i].name;
  }
};

// In 4.0, %name in a function is a copy taken when the function is made, whereas a 5.1 closure
// shares the variable and would see later assignments.
TEST_F(Lua40Test, UpvaluesHoldTheValueTheyHadWhenTheFunctionWasMade) {
  // In the first case f copies a while it is 1, so the later a = 2 does not show. In the second,
  // %twice is the old function, giving 5 * 2 + 1 = 11. The case with two calls on one line reads
  // in 5.1 as note('x') % note('y'), which is not a valid statement; only after that failure is
  // the text read as 4.0. The last case guards the opposite: 7 % 3 must remain a modulo, giving 1
  // followed by "5%".
  const Case cases[] = {
      {"a local", "local a = 1\nlocal f = function() return %a end\na = 2\nresult = tostring(f())", "1"},
      {"a global taken before it is replaced",
       "function twice(x) return x * 2 end\n"
       "function twice(x) return %twice(x) + 1 end\n"
       "result = tostring(twice(5))",
       "11"},
      {"a loop variable", "fs = {}\nfor i = 1, 3 do fs[i] = function() return %i * 10 end end\nresult = fs[1]() .. ',' .. fs[3]()",
       "10,30"},
      {"a local of the enclosing function",
       "function counter(start)\n"
       "  local n = start\n"
       "  return function(step) return %n + step end\n"
       "end\n"
       "result = tostring(counter(5)(2))",
       "7"},
      {"a statement starting with an upvalue",
       "log = ''\n"
       "function note(s) log = log .. s end\n"
       "function run()\n"
       "  local y = 1\n"
       "  %note('a')\n"
       "  %note('b')\n"
       "end\n"
       "run()\n"
       "result = log",
       "ab"},
      {"an upvalue after a call, read once the chunk did not compile",
       "log = ''\nfunction note(s) log = log .. s end\nfunction run() note('x') %note('y') end\nrun()\nresult = log", "xy"},
      {"modulo in 5.1 text", "result = tostring(7 % 3) .. format('%d%%', 5)", "15%"},
  };
  RunCases(cases, std::size(cases));
}

// The 4.0 names are global functions rather than members of the string table, and gsub differs in
// its result too: a replacement function that returns nil removes the match, where 5.1 would keep
// it. Thus both letters o vanish and "hell wrld" remains.
TEST_F(Lua40Test, StringFunctionsBehaveAs40) {
  // Where gsub is assigned to a single name its second value, the count, is dropped; the pattern
  // case keeps it, so the 2 for two replacements ends the expected text.
  const Case cases[] = {
      {"strfind and strsub", "local s, e = strfind('hello world', 'o w')\nresult = s .. ' ' .. e .. ' ' .. strsub('hello', 2, 3)",
       "5 7 el"},
      {"case, repetition, length", "result = strupper('ab') .. strlower('CD') .. strrep('x', 3) .. strlen('four')", "ABcdxxx4"},
      {"bytes and characters", "result = strbyte('A') .. strchar(66, 67)", "65BC"},
      {"format", "result = format('%s=%d %5.2f', 'n', 42, 3.14159)", "n=42  3.14"},
      {"gsub with a pattern", "local s, n = gsub('hello world', '(o)', '[%1]')\nresult = s .. n", "hell[o] w[o]rld2"},
      {"gsub where the function gives no string replaces with nothing",
       "local s = gsub('hello world', 'o', function(c) return nil end)\nresult = s", "hell wrld"},
      {"gsub where the function gives a number", "result = gsub('a-b', '%a', function(c) return 1 end)", "1-1"},
  };
  RunCases(cases, std::size(cases));
}

// In 4.0 the length of a list is its field n when there is one, and the list functions have to
// keep that field current.
TEST_F(Lua40Test, ListFunctionsUseAndKeepTheFieldN) {
  // Without n, getn takes the largest numeric index, so the getn case joins 5, 10 and 0 into
  // "5100". Sorting {3, 1, 2} with n = 2 touches only the first two items and gives 1, 3, 2. The
  // huge n values must be refused before any shifting starts, and dostring turns that error into
  // nil. The two loop cases show that "in" accepts a plain table as well as an iterator function.
  const Case cases[] = {
      {"tinsert sets n", "local t = {}\ntinsert(t, 'a') tinsert(t, 'c') tinsert(t, 2, 'b')\nresult = t.n .. ':' .. t[1] .. t[2] .. t[3]",
       "3:abc"},
      {"tremove lowers n", "local t = {'a', 'b', 'c'}\nlocal x = tremove(t, 1)\nresult = x .. t.n .. t[1] .. t[2] .. tostring(t[3])",
       "a2bcnil"},
      {"getn", "result = getn({n = 5}) .. getn({[1] = 1, [10] = 2}) .. getn({})", "5100"},
      {"an n too large to shift is refused",
       "result = tostring(dostring(\"tinsert({n = 1e9}, 1, 'x')\")) .. tostring(dostring(\"tremove({n = 3e9}, 1)\"))", "nilnil"},
      {"sort only up to n", "local t = {3, 1, 2, n = 2}\nsort(t)\nresult = t[1] .. t[2] .. t[3]", "132"},
      {"sort with an order", "local t = {1, 3, 2}\nsort(t, function(a, b) return a > b end)\nresult = t[1] .. t[2] .. t[3]",
       "321"},
      {"foreachi stops at the first value", "result = foreachi({'a', 'b', 'c'}, function(i, v) if v == 'b' then return i end end) .. ''",
       "2"},
      {"foreach", "local s = 0\nforeach({x = 1, y = 2}, function(k, v) s = s + v end)\nresult = tostring(s)", "3"},
      {"a table loop", "local t = {a = 1}\nlocal s = ''\nfor k, v in t do s = s .. k .. v end\nresult = s", "a1"},
      {"an iterator loop", "local s = ''\nfor i, v in ipairs({'x', 'y'}) do s = s .. i .. v end\nresult = s", "1x2y"},
  };
  RunCases(cases, std::size(cases));
}

// Covers access to globals by name, walking over them, and exchanging the whole table.
TEST_F(Lua40Test, GlobalsFunctions) {
  // In the case with a new table, globals is first saved in a local, because the replacement holds
  // only print and tostring and the way back would otherwise be lost. The loop must work there
  // even though the table has no pairs or next. Both writes to inside land in the replacement, so
  // after globals(old) the name is nil again.
  const Case cases[] = {
      {"raw and plain access", "rawsetglobal('g1', 'a')\nsetglobal('g2', 'b')\nresult = rawgetglobal('g1') .. getglobal('g2')",
       "ab"},
      {"raw table access", "local t = {}\nrawsettable(t, 'k', 'v')\nresult = rawgettable(t, 'k')", "v"},
      {"foreachvar", "only_here = 'x'\nresult = foreachvar(function(n, v) if n == 'only_here' then return v end end)", "x"},
      {"nextvar", "local n, v = nextvar(nil)\nresult = type(n)", "string"},
      {"globals", "result = type(globals()) .. tostring(globals() == _G)", "tabletrue"},
      {"a new globals table",
       "local globals = globals\n"
       "local old = globals({print = print, tostring = tostring})\n"
       "inside = 1\n"
       "for k, v in {1} do inside = v + 1 end\n"
       "globals(old)\n"
       "result = tostring(inside)",
       "nil"},
      {"call", "result = call(function(a, b) return a .. b end, {'x', 'y'})", "xy"},
      {"collectgarbage with a limit and gcinfo",
       "collectgarbage(0)\ncollectgarbage('collect')\nlocal used, limit = gcinfo()\nresult = type(used) .. type(limit)",
       "numbernumber"},
      {"assert passes its values", "result = assert('ok', 'message')", "ok"},
  };
  RunCases(cases, std::size(cases));
}

// 4.0 takes and returns angles in degrees, while the C and 5.1 functions use radians; sin(30) is
// therefore 0.5 and atan2(1, -1) is 135. Only rad gives radians here.
TEST_F(Lua40Test, MathWorksInDegrees) {
  // The case called "the rest" joins one digit per call: 1, 2, 3, 4, 1, 3 and 4.
  const Case cases[] = {
      {"sin, cos, tan", "result = format('%.3f %.3f %.3f', sin(30), cos(180), tan(45))", "0.500 -1.000 1.000"},
      {"inverse functions", "result = format('%.1f %.1f %.1f %.1f', asin(1), acos(0), atan(1), atan2(1, -1))",
       "90.0 90.0 45.0 135.0"},
      {"the rest", "result = mod(7, 3) .. floor(2.5) .. ceil(2.5) .. abs(-4) .. min(3, 1, 2) .. max(3, 1, 2) .. sqrt(16)",
       "1234134"},
      {"PI, deg, rad", "result = format('%.5f %.1f %.4f', PI, deg(PI), rad(180))", "3.14159 180.0 3.1416"},
  };
  RunCases(cases, std::size(cases));
}

// Failure is reported as nil followed by the kind of error, so a chunk that succeeds without
// returning anything must give something other than nil; it gives a userdata.
TEST_F(Lua40Test, DostringAndDofileReturnResultsOrNilAndTheKindOfError) {
  TempDir dir;
  // The file uses %base, so it also proves that text loaded by dofile is read as 4.0: base is 40
  // and answer gives 42.
  dir.Write("lib.lua", "local base = 40\nfunction answer() return %base + 2 end\nreturn 'loaded'");
  dir.Write("broken.lua", "x = = 1");
  const std::string lib = dir.File("lib.lua");
  const std::string broken = dir.File("broken.lua");
  const Case cases[] = {
      {"values", "local a, b = dostring('return 1, 2')\nresult = a .. b", "12"},
      {"no values", "result = type(dostring('x = 1'))", "userdata"},
      {"run-time error", "local a, b = dostring('error(\"x\")')\nresult = tostring(a) .. ' ' .. b", "nil run-time error"},
      {"syntax error", "local a, b = dostring('x = = 1')\nresult = tostring(a) .. ' ' .. b", "nil syntax error"},
      {"4.0 text", "result = dostring('local v = 3 return (function() return %v end)()') .. ''", "3"},
  };
  RunCases(cases, std::size(cases));
  // Relies on dofile, the left operand, running before answer is called, since the file is what
  // defines answer.
  EXPECT_EQ(Result("result = dofile('" + lib + "') .. ' ' .. answer()"), "loaded 42");
  EXPECT_EQ(Result("local a, b = dofile('" + broken + "')\nresult = tostring(a) .. ' ' .. b"), "nil syntax error");
  // A file that cannot be read has its own kind, separate from one that was read but did not
  // compile.
  EXPECT_EQ(Result("local a, b = dofile('" + dir.File("missing.lua") + "')\nresult = tostring(a) .. ' ' .. b"),
            "nil file error");
}

TEST_F(Lua40Test, ErrorsReachTheScriptsErrorMessageFunction) {
  // Put in front of each script so that messages starts empty and the collecting handler is
  // installed anew. The brackets show where one message ends, so a message reported twice would be
  // seen.
  const char* handler = "messages = ''\n_ERRORMESSAGE = function(m) messages = messages .. '[' .. m .. ']' end\n";
  // With 'x', call returns nil instead of passing the error on. A fourth argument replaces the
  // handler for that call alone: in the case with its own handler messages stays empty and
  // _ERRORMESSAGE is still set afterwards. An explicit nil there silences the report, which
  // differs from leaving the argument out, where the global handler gets "inner".
  const Case cases[] = {
      {"error adds no position", "dostring('error(\"boom\")')\nresult = messages", "[boom]"},
      {"error without a message is not reported", "dostring('error()')\nresult = messages", ""},
      {"assert", "dostring('assert(nil, \"why\")')\nresult = messages", "[assertion failed!  why]"},
      {"call with x returns nil", "result = tostring(call(error, {'inner'}, 'x')) .. messages", "nil[inner]"},
      {"call with its own handler",
       "local seen = ''\n"
       "call(error, {'h'}, 'x', function(m) %seen = m end)\n"
       "result = messages .. tostring(_ERRORMESSAGE ~= nil)",
       "true"},
      {"call with a nil handler reports nothing", "call(error, {'quiet'}, 'x', nil)\nresult = messages", ""},
      {"a syntax error", "dostring('x = = 1')\nresult = tostring(strfind(messages, \"unexpected symbol near '='\") ~= nil)",
       "true"},
  };
  // Not done through RunCases, because each script needs the handler text in front of it.
  for (const Case& c : cases) EXPECT_EQ(Result(std::string(handler) + c.script), c.expected) << c.name;
}

// An error that ends a whole run has two receivers, the script's _ERRORMESSAGE and the engine's
// own record, and neither may take it from the other.
TEST_F(Lua40Test, AnErrorOfARunGoesToTheScriptsHandlerAndTheEngineRecord) {
  ASSERT_EQ(Run("_ERRORMESSAGE = function(m) seen = m end"), SCRIPT_SUCCESS);
  // The leading line feed moves the error to the second line, which the report must show as "@ 2".
  // The position is kept apart from the message, so the script's handler sees just "late".
  ASSERT_EQ(Run("\nerror('late')"), SCRIPT_RUNTIME_ERROR);
  EXPECT_EQ(Report(SCRIPT_RUNTIME_ERROR), "(data\\scripts\\test.lua/ @ 2): run-time script error\nlate");
  EXPECT_STREQ(Eval("seen")[0].GetString(), "late");

  // The handler set above is still in place and overwrites seen, so the value from the previous
  // run has to be checked before this one.
  ASSERT_EQ(Run("x = = 1"), SCRIPT_SYNTAX_ERROR);
  EXPECT_NE(std::string(Eval("seen")[0].GetString()).find("near '='"), std::string::npos);

  // A handler that fails itself must not replace the error being reported: the record keeps
  // "first", not "again".
  ASSERT_EQ(Run("_ERRORMESSAGE = function(m) error('again') end"), SCRIPT_SUCCESS);
  EXPECT_EQ(Run("error('first')"), SCRIPT_RUNTIME_ERROR);
  EXPECT_EQ(GetLastScriptError().message, CStr("first"));
}

// 4.0 attaches behaviour to numbered tags rather than to metatables. A script makes a tag with
// newtag, gives it methods, and puts it on tables with settag.
TEST_F(Lua40Test, TagMethodsOnTagsMadeByScripts) {
  // The settable method stores with rawset, which bypasses the method and so does not call it
  // again; 4 is stored as 8. For lt, a > b is asked as b < a, so one method answers both. The
  // basic types have tags 1 to 5, with script and native functions sharing 5, and newtag gives
  // numbers above the engine's. Methods set on basic types affect all their values and stay until
  // cleared, as the string case does before it calls upper.
  const Case cases[] = {
      {"index", "local t = newtag()\nlocal o = settag({}, t)\nsettagmethod(t, 'index', function(tb, k) return k .. '!' end)\nresult = o.foo",
       "foo!"},
      {"settable",
       "local t = newtag()\nlocal o = settag({}, t)\nlocal log = {}\n"
       "settagmethod(t, 'settable', function(tb, k, v) rawset(tb, k, v * 2) end)\no.x = 4\nresult = tostring(o.x)",
       "8"},
      {"arithmetic, concat, call",
       "local t = newtag()\nlocal o = settag({}, t)\n"
       "settagmethod(t, 'add', function(a, b) return 'add' end)\n"
       "settagmethod(t, 'concat', function(a, b) return 'cat' end)\n"
       "settagmethod(t, 'function', function(self, x) return 'call' .. x end)\n"
       "result = (o + 1) .. (o .. 'x') .. o(1)",
       "addcatcall1"},
      {"unm gets nil as its second operand", "local t = newtag()\nsettagmethod(t, 'unm', function(a, b) return tostring(b) end)\nresult = -settag({}, t)",
       "nil"},
      {"lt", "local t = newtag()\nsettagmethod(t, 'lt', function(a, b) return a.v < b.v end)\n"
             "local a, b = settag({v = 1}, t), settag({v = 2}, t)\nresult = tostring(a < b) .. tostring(a > b)",
       "truefalse"},
      {"settagmethod gives the old method, gettagmethod the method",
       "local t = newtag()\nlocal f = function() end\nlocal old = settagmethod(t, 'index', f)\n"
       "result = tostring(old) .. tostring(gettagmethod(t, 'index') == f) .. tostring(settagmethod(t, 'index', nil) == f)",
       "niltruetrue"},
      {"unm comes back unwrapped", "local t = newtag()\nlocal f = function() end\nsettagmethod(t, 'unm', f)\nresult = tostring(gettagmethod(t, 'unm') == f)",
       "true"},
      {"copytagmethods", "local a, b = newtag(), newtag()\nsettagmethod(a, 'index', function() return 'copied' end)\n"
                         "copytagmethods(b, a)\nresult = settag({}, b).anything",
       "copied"},
      {"tag numbers", "result = tag(nil) .. tag(0) .. tag('') .. tag({}) .. tag(print) .. tag(newtag) .. tostring(newtag() > tag(CVector()))",
       "123455true"},
      {"getglobal of nil", "settagmethod(tag(nil), 'getglobal', function(name, value) return name .. '?' end)\nresult = undefinedThing",
       "undefinedThing?"},
      {"setglobal of nil",
       "local log = ''\nsettagmethod(tag(nil), 'setglobal', function(name, old, new) %log = name .. '=' .. new rawsetglobal(name, new) end)\n"
       "fresh = 'v'\nresult = fresh",
       "v"},
      {"methods of a basic type", "settagmethod(tag(0), 'function', function(n, x) return n + x end)\nlocal five = 5\nresult = tostring(five(2))",
       "7"},
      {"clearing gettable of strings gives their methods back",
       "settagmethod(tag(''), 'gettable', function() return 'x' end)\nlocal a = ('s').anything\n"
       "settagmethod(tag(''), 'gettable', nil)\nresult = a .. ('s'):upper()",
       "xS"},
  };
  RunCases(cases, std::size(cases));
}

TEST_F(Lua40Test, TagMethodsOnEngineValues) {
  Object* obj = g_Kernel->New("Object");
  // The test holds its own reference to the object, given back by Release at the end.
  obj->AddRef();
  g_Kernel->RegisterObject(obj, "tagged object");
  // Wrapping works by fetching the engine's method first and calling it through %old from the new
  // one. In the add case the number 1 is widened to the vector (1, 1, 1), which the old method can
  // add. The index case answers Extra itself and hands other keys on, without which GetClassName
  // would no longer be found.
  const Case cases[] = {
      {"a vector's concat", "local v = CVector(1, 2, 3)\nsettagmethod(tag(v), 'concat', function(a, b) return tostring(a) .. '|' .. tostring(b) end)\nresult = v .. 'x'",
       "(1.000, 2.000, 3.000)|x"},
      {"the engine's add wrapped",
       "local old = gettagmethod(tag(CVector()), 'add')\n"
       "settagmethod(tag(CVector()), 'add', function(a, b) if type(b) == 'number' then b = CVector(b, b, b) end return %old(a, b) end)\n"
       "result = tostring(CVector(1, 2, 3) + 1)",
       "(2.000, 3.000, 4.000)"},
      {"a parameter's gettable called directly", "local p = GAIParam(5)\nresult = tostring(gettagmethod(tag(p), 'gettable')(p, 'AsInt'))", "5"},
      {"an engine object's index wrapped",
       "local o = GET_GLOBAL_OBJECT('tagged object')\n"
       "local old = gettagmethod(tag(o), 'index')\n"
       "settagmethod(tag(o), 'index', function(t, k) if k == 'Extra' then return 42 end return %old(t, k) end)\n"
       "result = o.Extra .. ',' .. o:GetClassName()",
       "42,Object"},
      {"engine tags are distinct", "local o = GET_GLOBAL_OBJECT('tagged object')\nresult = tostring(tag(o) ~= tag(CVector()) and tag(o) ~= tag(GAIParam()))",
       "true"},
  };
  RunCases(cases, std::size(cases));
  // The name goes before the reference, so the kernel does not list an object this test has
  // already let go.
  g_Kernel->UnregisterObject("tagged object");
  obj->Release();
}

// Copies its arguments to its results in order. The loop ends because NextIn moves m_curInArg
// forward; without arguments there are no results.
int Echo(funcStack& stack) {
  while (stack.m_curInArg < stack.m_numInArgs) stack.AddOut() = stack.NextIn();
  return 1;
}

// Each of these crashed (or called a native of another kind) before the events checked the
// value they were given.
TEST_F(Lua40Test, EngineEventsCalledByScriptsRefuseWrongValues) {
  Object* obj = g_Kernel->New("Object");
  obj->AddRef();
  g_Kernel->RegisterObject(obj, "checked object");
  ASSERT_EQ(m_server->RegisterNative(Echo, "Echo", "", "", ""), SCRIPT_SUCCESS);
  // Kept in a global, since each script below is a separate run and a local would not reach it.
  ASSERT_EQ(Run("o = GET_GLOBAL_OBJECT('checked object')"), SCRIPT_SUCCESS);
  // Each script takes an engine event out of its place and hands it a value of another kind: a
  // number for a method, a method for a native, a native's event for a method, a number for an
  // object, a table for a vector. An ordinary run-time error is the required answer, after which
  // the next script still runs.
  const char* scripts[] = {
      "gettagmethod(tag(o.GetClassName), 'function')(5)",
      "gettagmethod(tag(Echo), 'function')(o.GetClassName, 1)",
      "settagmethod(tag(o.GetClassName), 'function', gettagmethod(tag(Echo), 'function'))\no:GetClassName()",
      "gettagmethod(tag(o), 'index')(5, 'x')",
      "gettagmethod(tag(CVector()), 'add')({}, 1)",
  };
  for (const char* script : scripts) EXPECT_EQ(Run(script), SCRIPT_RUNTIME_ERROR) << script;
  g_Kernel->UnregisterObject("checked object");
  obj->Release();
}

// 5.1 keeps metatables per table, so a method for the default tag of all tables has no place to
// live and is refused with a message. Tags made by newtag are the only ones settag accepts.
TEST_F(Lua40Test, TagFunctionsRefuseWhat5Point1CannotHold) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"settagmethod(newtag(), 'gc', function() end)", "cannot set the `gc' tag method from Lua"},
      {"settagmethod(tag({}), 'index', function() end)", "for type `table' with default tag"},
      {"settagmethod(newtag(), 'getglobal', function() end)", "kept only for tag(nil)"},
      {"settagmethod(newtag(), 'nothing', function() end)", "`nothing' is not a valid event name"},
      {"settagmethod(9999, 'index', function() end)", "9999 is not a valid tag"},
      {"settag({}, tag(CVector()))", "was not created by `newtag'"},
      {"settag(GET_GLOBAL_OBJECT('script server'), newtag())", "cannot change the tag of an engine value"},
      {"settagmethod(newtag(), 'index', 5)", "function or nil expected"},
  };
  // Gives the scripts an engine value to try settag on; it must be registered before the loop,
  // because a failed lookup would lead to a different message.
  g_Kernel->RegisterObject(m_server, "script server");
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.script), SCRIPT_RUNTIME_ERROR) << c.script;
    // Searches instead of comparing, because the report puts the script's position in front of the
    // message.
    EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find(c.message), std::string::npos) << Report(SCRIPT_RUNTIME_ERROR);
  }
  g_Kernel->UnregisterObject("script server");
}

// Uses the default input and output first, then explicit handles on the same path, which opening
// with 'w' empties.
TEST_F(Lua40Test, FilesThroughTheDefaultInputAndOutput) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  // The first writeto() without a name closes the output, so the text is in the file before
  // readfrom opens it. The reads then take "word", the number after skipping blanks, and the
  // remainder of the line with its leading space. 1/3 is written with sixteen digits, more than
  // the fourteen of 5.1's tostring. Reading a line at the end gives nil, and readfrom() brings
  // _INPUT back to _STDIN.
  const std::string script =
      "local h = writeto('" + path + "')\n"
      "write('word  12.5 line\\n', 1/3, '\\nrest')\n"
      "writeto()\n"
      "readfrom('" + path + "')\n"
      "local w, n, l = read('*w', '*n', '*l')\n"
      "local third = read('*l')\n"
      "local all = read('*a')\n"
      "local none = read('*l')\n"
      "readfrom()\n"
      "result = w .. '|' .. n .. '|' .. l .. '|' .. third .. '|' .. all .. '|' .. tostring(none) .. '|' .. tostring(_INPUT == _STDIN)";
  EXPECT_EQ(Result(script), "word|12.5| line|0.3333333333333333|rest|nil|true");

  // Seeking to the end returns the offset 3 for "abc". From offset 1, reading two characters gives
  // "bc". Opening a file in a directory that does not exist gives nil instead of an error.
  const std::string handles =
      "local h = openfile('" + path + "', 'w')\n"
      "write(h, 'abc')\n"
      "closefile(h)\n"
      "h = openfile('" + path + "', 'r')\n"
      "local at = seek(h, 'end')\n"
      "seek(h, 'set', 1)\n"
      "local two = read(h, 2)\n"
      "closefile(h)\n"
      "local gone = openfile('" + dir.File("none/none") + "', 'r')\n"
      "result = at .. two .. tostring(gone)";
  EXPECT_EQ(Result(handles), "3bcnil");
}

// In 4.0 a file name that starts with | names a command to run through a pipe. These functions
// still exist but raise an error naming the function, so a script learns which call was refused.
TEST_F(Lua40Test, ScriptsStartNoCommandAndDoNotEndTheProgram) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"readfrom('|ls')", "readfrom: scripts may not start commands"},
      {"writeto('|cat')", "writeto: scripts may not start commands"},
      {"appendto('|cat')", "appendto: scripts may not start commands"},
      {"openfile('|ls', 'r')", "openfile: scripts may not start commands"},
      {"execute('ls')", "execute: scripts may not start commands"},
      {"exit(0)", "exit: scripts may not end the program"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.script), SCRIPT_RUNTIME_ERROR) << c.script;
    EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find(c.message), std::string::npos) << Report(SCRIPT_RUNTIME_ERROR);
  }
  // What remains of the system functions answers harmlessly: setlocale accepts 'C' and gives nil
  // for 'de_DE'. tmpname is only looked up, not called.
  EXPECT_EQ(Result("result = setlocale('C') .. tostring(setlocale('de_DE')) .. type(date()) .. type(clock()) .. type(tmpname)"),
            "Cnilstringnumberfunction");
}

// The game's own scripts are 5.1 text and run unchanged.
TEST_F(Lua40Test, TheGamesCoreScriptStillRuns) {
  const std::string text = testing_support::ReadFile(std::string(VISKORD_DATA_DIR) + "/scripts/core.lua");
  // An empty text would run without error and prove nothing, so it is ruled out first.
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(m_server->RunString(text.c_str(), "data\\scripts\\core.lua"), SCRIPT_SUCCESS);
  // Creates a global for the prefix search below. "tinsert_" is completed to this name, while
  // "zzz" matches no global and comes back unchanged.
  ASSERT_EQ(Run("tinsert_alias = 1"), SCRIPT_SUCCESS);
  EXPECT_STREQ(Eval("_GET_MOST_APPROPRIATE_GLOBAL_NAME('tinsert_')")[0].GetString(), "tinsert_alias");
  EXPECT_STREQ(Eval("_GET_MOST_APPROPRIATE_GLOBAL_NAME('zzz')")[0].GetString(), "zzz");
}

}  // namespace
