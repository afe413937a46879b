/*
 * Exercises calls in both directions between Lua and the engine: scripts calling registered
 * natives, and CallFunction running a Lua function by name. Values cross in a funcStack, whose
 * inputs are read in order and whose results from Lua come back last first. The fixture registers
 * four natives and publishes one object as "thing" before each of its tests, and the natives share
 * file-level variables with the tests because a stack is all they are given. The closing tests use
 * funcArg and funcStack directly, with no script server.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "engine/script/ScriptState.h"
#include "core/Kernel.h"
#include "script/ScriptContext.h"
#include "script/funcStack.h"
#include "support/EngineTest.h"

using script_test::ScriptTest;
using testing_support::AssertCapture;
using testing_support::LogCapture;

namespace {

// Holds the arguments of the latest Record call only, so a test has to look at it before the next
// call.
std::vector<funcArg> g_received;

int Record(funcStack& stack) {
  // NextIn moves `m_curInArg` forward, which is what ends the loop below.
  g_received.clear();
  while (stack.m_curInArg < stack.m_numInArgs) g_received.push_back(stack.NextIn());
  return 0;
}

// Set by SetUp and cleared by TearDown, so GiveEverything may only run between the two.
Object* g_object = nullptr;

// One output of every kind.
int GiveEverything(funcStack& stack) {
  stack.AddOut().SetInt(-7);
  stack.AddOut().SetFloat(2.5f);
  stack.AddOut().SetBool(true);
  stack.AddOut().SetBool(false);
  stack.AddOut().SetString("text");
  stack.AddOut().SetString(nullptr);
  stack.AddOut().SetVector(CVector(1, 2, 3));
  stack.AddOut().SetObject(g_object);
  stack.AddOut().SetObject(nullptr);
  // The return value is not a count: nine values were added, and returning 1 hands all nine to the
  // script.
  return 1;
}

// Returning 0 wins over the added value: the script must see no results at all.
int AppendButGiveNothing(funcStack& stack) {
  stack.AddOut().SetInt(1);
  return 0;
}

// Goes one past the sixteen slots of a funcStack, so the call has to end in an error although it
// returns 1.
int GiveSeventeen(funcStack& stack) {
  for (int i = 0; i < 17; ++i) stack.AddOut().SetInt(i);
  return 1;
}

class NativeCallTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the registrations below need `m_server`.
    ScriptTest::SetUp();
    ASSERT_EQ(m_server->RegisterNative(Record, "Record", "void", "...", ""), SCRIPT_SUCCESS);
    ASSERT_EQ(m_server->RegisterNative(GiveEverything, "GiveEverything", "...", "", ""), SCRIPT_SUCCESS);
    ASSERT_EQ(m_server->RegisterNative(AppendButGiveNothing, "GiveNothing", "void", "", ""), SCRIPT_SUCCESS);
    ASSERT_EQ(m_server->RegisterNative(GiveSeventeen, "GiveSeventeen", "...", "", ""), SCRIPT_SUCCESS);
    m_object = g_Kernel->New("Object");
    // This reference belongs to the fixture and keeps the object alive until TearDown releases it.
    m_object->AddRef();
    g_Kernel->RegisterObject(m_object, "thing");
    g_object = m_object;
  }

  void TearDown() override {
    // The name is withdrawn before the reference is released, so it cannot lead to a freed object.
    // Some tests call TearDown and SetUp themselves, so the pair has to work repeatedly within one
    // test.
    g_Kernel->UnregisterObject("thing");
    m_object->Release();
    g_object = nullptr;
    g_received.clear();
    ScriptTest::TearDown();
  }

  Object* m_object = nullptr;
};

TEST_F(NativeCallTest, GlobalNativesReceiveEveryKindInOrder) {
  // Nine arguments go in and seven arrive: the function and the table are left out without leaving
  // a gap, so the object follows 'a' at index 3. The nil arrives as a false boolean.
  ASSERT_EQ(Run("Record(2, nil, 'a', function() end, GET_GLOBAL_OBJECT('thing'), CVector(1, 2, 3), true, {}, false)"),
            SCRIPT_SUCCESS);
  ASSERT_EQ(g_received.size(), 7u);
  EXPECT_EQ(g_received[0].GetType(), ARGTYPE_FLOAT);
  EXPECT_FLOAT_EQ(g_received[0].GetFloat(), 2.0f);
  EXPECT_EQ(g_received[1].GetType(), ARGTYPE_BOOL);
  EXPECT_FALSE(g_received[1].GetBool());
  EXPECT_STREQ(g_received[2].GetString(), "a");
  EXPECT_EQ(g_received[3].GetObject(), m_object);
  EXPECT_FLOAT_EQ(g_received[4].GetVector().y, 2.0f);
  EXPECT_TRUE(g_received[5].GetBool());
  EXPECT_FALSE(g_received[6].GetBool());
}

TEST_F(NativeCallTest, GlobalNativesGiveEveryKind) {
  // The script sees `true` as the number 1, while false, a null string and a null object all read
  // back as false. The count is 9 because `select` also counts the empty results, even the last
  // one.
  ASSERT_EQ(Run("i, f, t, n, s, ns, v, o, no = GiveEverything()\n"
                "count = select('#', GiveEverything())\n"
                "same = rawequal(o, GET_GLOBAL_OBJECT('thing'))\n"
                "vx = v.x\n"),
            SCRIPT_SUCCESS);
  auto values = Eval("i, f, t, n, s, ns, vx, same, no, count");
  ASSERT_EQ(values.size(), 10u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), -7.0f);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 2.5f);
  EXPECT_FLOAT_EQ(values[2].GetFloat(), 1.0f);
  EXPECT_FALSE(values[3].GetBool());
  EXPECT_STREQ(values[4].GetString(), "text");
  EXPECT_FALSE(values[5].GetBool());
  EXPECT_FLOAT_EQ(values[6].GetFloat(), 1.0f);
  EXPECT_TRUE(values[7].GetBool());
  EXPECT_FALSE(values[8].GetBool());
  EXPECT_FLOAT_EQ(values[9].GetFloat(), 9.0f);
}

TEST_F(NativeCallTest, ANativeReturningZeroGivesNoResults) {
  EXPECT_FLOAT_EQ(Eval("select('#', GiveNothing())")[0].GetFloat(), 0.0f);
}

TEST_F(NativeCallTest, MoreThanSixteenValuesEitherWayAreARunTimeError) {
  AssertCapture asserts;
  // Sixteen arguments are still accepted, so the limit lies exactly between this call and the
  // next.
  EXPECT_EQ(Run("Record(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)"), SCRIPT_SUCCESS);
  EXPECT_EQ(g_received.size(), 16u);
  EXPECT_EQ(Run("Record(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)"), SCRIPT_RUNTIME_ERROR);
  EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find("at most 16 arguments"), std::string::npos);
  EXPECT_EQ(Run("GiveSeventeen()"), SCRIPT_RUNTIME_ERROR);
  EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find("at most 16 results"), std::string::npos);
}

TEST_F(NativeCallTest, CallFunctionTakesTheRequestedResultsLastFirst) {
  ASSERT_EQ(Run("function Pair() return 1, 'x' end"), SCRIPT_SUCCESS);
  // Asking for one result keeps the first, 1, since Lua cuts a result list at its end.
  funcStack one;
  ASSERT_EQ(m_server->CallFunction("Pair", one, 1), SCRIPT_SUCCESS);
  ASSERT_EQ(one.m_numOutArgs, 1);
  EXPECT_FLOAT_EQ(one.NextOut().GetFloat(), 1.0f);

  // -1 asks for all results. They are taken from the top of the Lua stack, so 'x' comes before 1.
  funcStack all;
  ASSERT_EQ(m_server->CallFunction("Pair", all, -1), SCRIPT_SUCCESS);
  ASSERT_EQ(all.m_numOutArgs, 2);
  EXPECT_STREQ(all.NextOut().GetString(), "x");
  EXPECT_FLOAT_EQ(all.NextOut().GetFloat(), 1.0f);

  // Lua fills the missing third result with nil, and being last it is read first, as a boolean.
  funcStack padded;
  ASSERT_EQ(m_server->CallFunction("Pair", padded, 3), SCRIPT_SUCCESS);
  ASSERT_EQ(padded.m_numOutArgs, 3);
  EXPECT_EQ(padded.NextOut().GetType(), ARGTYPE_BOOL);
}

TEST_F(NativeCallTest, CallFunctionPassesInputsInOrder) {
  // Read backwards, the results are e.z = 9, d == nil, tostring(c) and a .. b. They show that the
  // null object arrives as nil, `true` as the number 1, and the integer 3 without decimals, giving
  // "ab3".
  ASSERT_EQ(Run("function Join(a, b, c, d, e) return a .. b, tostring(c), d == nil, e.z end"), SCRIPT_SUCCESS);
  funcStack stack;
  stack.AddIn().SetString("ab");
  stack.AddIn().SetInt(3);
  stack.AddIn().SetBool(true);
  stack.AddIn().SetObject(nullptr);
  stack.AddIn().SetVector(CVector(0, 0, 9));
  ASSERT_EQ(m_server->CallFunction("Join", stack, 4), SCRIPT_SUCCESS);
  EXPECT_FLOAT_EQ(stack.NextOut().GetFloat(), 9.0f);
  EXPECT_TRUE(stack.NextOut().GetBool());
  EXPECT_STREQ(stack.NextOut().GetString(), "1");
  EXPECT_STREQ(stack.NextOut().GetString(), "ab3");
}

TEST_F(NativeCallTest, CallFunctionGivesVectorsAndObjects) {
  ASSERT_EQ(Run("function Things() return CVector(1, 2, 3), GET_GLOBAL_OBJECT('thing') end"), SCRIPT_SUCCESS);
  funcStack stack;
  ASSERT_EQ(m_server->CallFunction("Things", stack, -1), SCRIPT_SUCCESS);
  // The object is returned second and therefore read first.
  EXPECT_EQ(stack.NextOut().GetObject(), m_object);
  EXPECT_EQ(stack.NextOut().GetType(), ARGTYPE_VECTOR);
}

TEST_F(NativeCallTest, CallFunctionWithAnEmptyInputIsCodeSix) {
  ASSERT_EQ(Run("function F() return 1 end"), SCRIPT_SUCCESS);
  funcStack stack;
  // The slot is added but never given a value, so there is nothing to pass on. The call fails even
  // though F takes no parameters.
  stack.AddIn();
  EXPECT_EQ(m_server->CallFunction("F", stack, 1), SCRIPT_UNKNOWN_ERROR);
  EXPECT_EQ(stack.m_numOutArgs, 0);
}

// A native that calls back into the scripts while a chunk runs, as game natives do.
vokScriptServer* g_server = nullptr;
// Gives the code of the inner call and then the number of its results. The server comes from
// `g_server`, which the test must set before the chunk runs.
int CallBack(funcStack& stack) {
  funcStack inner;
  stack.AddOut().SetInt(g_server->CallFunction("Inner", inner, -1));
  stack.AddOut().SetInt(inner.m_numOutArgs);
  return 1;
}

TEST_F(NativeCallTest, AllResultsFromInsideARunningChunkAreOnlyTheFunctionsOwn) {
  g_server = m_server;
  ASSERT_EQ(m_server->RegisterNative(CallBack, "CallBack", "", "", ""), SCRIPT_SUCCESS);
  // The arguments a, b and c lie on the Lua stack while Inner runs. If -1 took everything on the
  // stack instead of what Inner returned, `count` would exceed 1.
  ASSERT_EQ(Run("function Inner() return 'only' end\n"
                "local a, b, c = 1, 2, 3\n"
                "code, count = CallBack(a, b, c)\n"),
            SCRIPT_SUCCESS);
  auto values = Eval("code, count");
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 0.0f);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), 1.0f);
}

TEST_F(NativeCallTest, CallFunctionRefusesMoreThanSixteenResults) {
  ASSERT_EQ(Run("function Many() return 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 end"),
            SCRIPT_SUCCESS);
  funcStack stack;
  // The call is all or nothing: the sixteen results that would fit are not delivered either.
  EXPECT_EQ(m_server->CallFunction("Many", stack, -1), SCRIPT_RUNTIME_ERROR);
  EXPECT_EQ(stack.m_numOutArgs, 0);
}

TEST_F(NativeCallTest, AnErrorInACalledFunctionNamesTheFunction) {
  ASSERT_EQ(Run("function Fails()\n  error('bad')\nend"), SCRIPT_SUCCESS);
  funcStack stack;
  EXPECT_EQ(m_server->CallFunction("Fails", stack, 0), SCRIPT_RUNTIME_ERROR);
  // `rfind` with position 0 matches only at the start, so this is a test of the prefix. The error
  // is raised on the second line of the chunk, hence "@ 2".
  EXPECT_EQ(Report(SCRIPT_RUNTIME_ERROR).rfind("(Fails/ @ 2): run-time script error\n", 0), 0u)
      << Report(SCRIPT_RUNTIME_ERROR);
}

TEST_F(NativeCallTest, ErrorsRaisedByGlobalsMetatablesStayInsideTheCall) {
  // From here on, looking up a missing global raises an error by itself, before there is a
  // function to call. Outside a protected call such an error would reach Lua's panic handler, so
  // the lookup has to be protected too.
  ASSERT_EQ(Run("setmetatable(_G, { __index = function(t, k) error('no ' .. k) end })"), SCRIPT_SUCCESS);
  funcStack stack;
  EXPECT_EQ(m_server->CallFunction("Missing", stack, 0), SCRIPT_RUNTIME_ERROR);
  EXPECT_EQ(m_server->RegisterNative(Record, "Late", "", "", ""), SCRIPT_SUCCESS);
}

// Engine code calls the same functions over and over, and the later calls take a shorter way
// than the first: every call of a row behaves as the first one did, and leaves the Lua stack
// as it was. A row that changes the function before its third call expects its code and
// result from that call on; the calls before it give 1.
TEST_F(NativeCallTest, RepeatedCallsBehaveAsTheFirst) {
  struct Case {
    const char* name;
    const char* script;       // run once before the calls
    const char* between;      // run between the calls, when not null
    const char* function;
    bool objectInput;         // the published object as the one input, else the numbers 1 and 2
    int32_t code;
    const char* result;       // the one result, as text ("object" for the published object)
  };
  // In the metatable row `Twice` is never stored in the globals: each lookup builds a new
  // function, and 1 * 2 gives "2" with the second input ignored. In the object row `Same` returns
  // its input only if it equals the value the script fetched itself, so the object must keep its
  // identity in Lua.
  const Case cases[] = {
      {"numbers", "function Add(a, b) return a + b end", nullptr, "Add", false, SCRIPT_SUCCESS, "3"},
      {"error", "function Fails(a)\n  error('bad ' .. a)\nend", nullptr, "Fails", false, SCRIPT_RUNTIME_ERROR,
       nullptr},
      {"replaced", "function Which() return 1 end", "function Which() return 2 end", "Which", false,
       SCRIPT_SUCCESS, "2"},
      {"removed", "function Gone() return 1 end", "Gone = nil", "Gone", false, SCRIPT_NO_SUCH_FUNCTION, nullptr},
      {"from the globals' metatable",
       "setmetatable(_G, { __index = function(t, k) if k == 'Twice' then return function(a) return a * 2 end end "
       "end })",
       nullptr, "Twice", false, SCRIPT_SUCCESS, "2"},
      {"object", "thing = GET_GLOBAL_OBJECT('thing')\nfunction Same(o) return o == thing and o end", nullptr, "Same",
       true, SCRIPT_SUCCESS, "object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh state, since an earlier one may have left functions or a metatable on
    // the globals. The fixture is already set up on entry, so it is taken down first.
    TearDown();
    SetUp();
    ASSERT_EQ(Run(c.script), SCRIPT_SUCCESS);
    // Fetched only after SetUp, because the state from before the restart is gone.
    lua_State* L = vok::script::State();
    const int top = lua_gettop(L);
    for (int call = 0; call < 3; ++call) {
      SCOPED_TRACE(call);
      if (call == 2 && c.between) {
        ASSERT_EQ(Run(c.between), SCRIPT_SUCCESS);
      }
      // Rows without a `between` script expect their final outcome from the first call. For
      // "removed", calls 0 and 1 succeed with "1", and call 2 expects SCRIPT_NO_SUCH_FUNCTION and
      // no result.
      const bool changed = !c.between || call == 2;
      const int32_t code = changed ? c.code : SCRIPT_SUCCESS;
      const char* result = changed ? c.result : "1";
      funcStack stack;
      if (c.objectInput) {
        stack.AddIn().SetObject(m_object);
      } else {
        stack.AddIn().SetFloat(1.0f);
        stack.AddIn().SetFloat(2.0f);
      }
      ASSERT_EQ(m_server->CallFunction(c.function, stack, 1), code);
      EXPECT_EQ(lua_gettop(L), top);
      // The function name is recorded for successful calls as well, not just for failures.
      EXPECT_STREQ(GetLastScriptError().file.c_str(), c.function);
      if (code == SCRIPT_RUNTIME_ERROR) {
        const std::string report = Report(code);
        // The name can be fixed here because the "error" row is the only one expecting a run-time
        // error. Its first input, 1, shows up in the message as "bad 1".
        EXPECT_EQ(report.rfind("(Fails/ @ 2): run-time script error\n", 0), 0u) << report;
        EXPECT_NE(report.find("bad 1"), std::string::npos) << report;
      }
      if (!result) {
        EXPECT_EQ(stack.m_numOutArgs, 0);
        continue;
      }
      ASSERT_EQ(stack.m_numOutArgs, 1);
      // Compared as a std::string, since `==` on two character pointers would compare addresses.
      if (std::string(result) == "object") {
        EXPECT_EQ(stack.NextOut().GetObject(), m_object);
      } else {
        EXPECT_FLOAT_EQ(stack.NextOut().GetFloat(), std::stof(result));
      }
    }
  }
}

// A new state after a shutdown knows none of the names the old one was called with.
TEST_F(NativeCallTest, ANewStateCallsItsOwnFunctions) {
  for (int value = 1; value <= 3; ++value) {
    SCOPED_TRACE(value);
    ASSERT_EQ(Run("function Value() return " + std::to_string(value) + " end"), SCRIPT_SUCCESS);
    // The second call goes the way of a repeated call. A function remembered from the previous
    // state would give the old number here, or fail.
    for (int call = 0; call < 2; ++call) {
      funcStack stack;
      ASSERT_EQ(m_server->CallFunction("Value", stack, 1), SCRIPT_SUCCESS);
      EXPECT_FLOAT_EQ(stack.NextOut().GetFloat(), static_cast<float>(value));
    }
    // Replaces the state for the next round. After the last round it leaves a complete fixture for
    // the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

// A handle that has been called is known afterwards by its address: the events of the other
// kinds must still refuse it.
TEST_F(NativeCallTest, CalledHandlesAreStillRefusedByOtherKinds) {
  // `gettagmethod` fetches the handler that calls values of one kind. Each script first calls a
  // handle properly, so that it is known, and then passes it to the handler of the other kind.
  const char* scripts[] = {
      "o = GET_GLOBAL_OBJECT('thing')\nRecord(1)\ngettagmethod(tag(o.GetClassName), 'function')(Record, 1)",
      "o = GET_GLOBAL_OBJECT('thing')\no:GetClassName()\ngettagmethod(tag(Record), 'function')(o.GetClassName, 1)",
  };
  for (const char* script : scripts) EXPECT_EQ(Run(script), SCRIPT_RUNTIME_ERROR) << script;
}

// Once the script drops a called native, the values made afterwards (some of them where its
// handle lay) must not pass for it.
TEST_F(NativeCallTest, ADroppedNativeIsNotMistakenForLaterValues) {
  // The handler is saved first, because once `Record` is nil the script can no longer get at it
  // through that name. The loop then makes 1000 new values, and any that the handler accepts turns
  // into an error that fails the chunk.
  EXPECT_EQ(Run("local call = gettagmethod(tag(Record), 'function')\n"
                "Record(1)\nRecord = nil\ncollectgarbage('collect')\n"
                "for i = 1, 500 do\n"
                "  if pcall(call, CVector(i, i, i)) or pcall(call, GAIParam(i)) then error('taken for a native') end\n"
                "end"),
            SCRIPT_SUCCESS);
}

// Each new state calls the natives registered in it.
TEST_F(NativeCallTest, ANewStateCallsItsOwnNatives) {
  for (int value = 1; value <= 3; ++value) {
    SCOPED_TRACE(value);
    // SetUp registers Record anew in each state, and the received value shows that the call
    // reached it there.
    ASSERT_EQ(Run("Record(" + std::to_string(value) + ")"), SCRIPT_SUCCESS);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_FLOAT_EQ(g_received[0].GetFloat(), static_cast<float>(value));
    TearDown();
    SetUp();
  }
}

// Scripts decide what a native reads: a mismatch is a log line, never an assertion.
TEST(FuncArgReadings, AMismatchIsLoggedWithTheTypesText) {
  AssertCapture asserts;
  LogCapture log;
  funcArg text;
  text.SetString("t");
  // Each mismatched reading gives the zero value of its type and writes one log line.
  EXPECT_EQ(text.GetInt(), 0);
  EXPECT_FLOAT_EQ(text.GetFloat(), 0.0f);
  EXPECT_FALSE(text.GetBool());
  EXPECT_EQ(text.GetObject(), nullptr);
  EXPECT_FLOAT_EQ(text.GetVector().x, 0.0f);
  funcArg number;
  number.SetInt(4);
  EXPECT_EQ(number.GetString(), nullptr);
  // Listed in the order of the readings above, as the whole log is compared. The conditions also
  // show what is allowed: an integer read as a float, an object read as a boolean, and false read
  // as a null object.
  const std::vector<std::string> expected = {
      "m_type == ARGTYPE_INT",
      "m_type == ARGTYPE_FLOAT || m_type == ARGTYPE_INT",
      "m_type == ARGTYPE_BOOL || m_type == ARGTYPE_OBJECT",
      "m_type == ARGTYPE_OBJECT || (m_type == ARGTYPE_BOOL && !m_b)",
      "m_type == ARGTYPE_VECTOR",
      "m_type == ARGTYPE_STRING",
  };
  std::vector<std::string> logged;
  for (const std::string& expression : expected) logged.push_back("Script check failed: " + expression);
  EXPECT_EQ(log.Messages(), logged);
  EXPECT_TRUE(asserts.Expressions().empty());
  EXPECT_FLOAT_EQ(number.GetFloat(), 4.0f);
}

TEST(FuncArgReadings, CopiesOwnTheirText) {
  funcArg original;
  original.SetString("words");
  funcArg copy = original;
  // If the copy shared its buffer with the original, this change would show up in it.
  original.SetString("other");
  EXPECT_STREQ(copy.GetString(), "words");
  // Freeing removes the text but not the type, so a string argument can still give a null pointer.
  copy.FreeString();
  EXPECT_EQ(copy.GetType(), ARGTYPE_STRING);
  EXPECT_EQ(copy.GetString(), nullptr);
}

TEST(FuncStackBounds, NothingIsWrittenOrReadPastSixteen) {
  AssertCapture asserts;
  LogCapture log;
  funcStack stack;
  // Fills the inputs to exactly sixteen, which does not yet count as a loss.
  for (int i = 0; i < funcStack::MAX_ARGS; ++i) stack.AddIn().SetInt(i);
  EXPECT_FALSE(stack.HasLostValues());
  // AddIn still returns something that can be set, so callers need no check of their own. The
  // value is lost, the count stays at sixteen, and HasLostValues is the lasting sign of it.
  stack.AddIn().SetInt(99);
  EXPECT_TRUE(stack.HasLostValues());
  EXPECT_EQ(stack.m_numInArgs, funcStack::MAX_ARGS);
  EXPECT_TRUE(log.Contains("Script check failed: m_numInArgs < MAX_ARGS"));
  // No output was added, so this already reads past the end and gives an argument without a type.
  EXPECT_EQ(stack.NextOut().GetType(), ARGTYPE_NONE);
  EXPECT_TRUE(log.Contains("Script check failed: m_curOutArg < m_numOutArgs"));
  EXPECT_TRUE(asserts.Expressions().empty());
}

}  // namespace
