#include "script/vokScriptServer.h"

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "core/Kernel.h"
#include "script/ScriptError.h"
#include "support/EngineTest.h"

using script_test::ScriptTest;
using testing_support::LogCapture;

namespace {

int ReturnNothing(funcStack&) { return 0; }

int ReturnOne(funcStack& stack) {
  stack.AddOut().SetInt(1);
  return 1;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(ScriptErrorTexts, EveryCodeHasItsTextAndOthersReadUnknown) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "success"},
      {1, "vokScriptServer::init() was not called or that call had been failed"},
      {2, "file not found or could not be read"},
      {3, "run-time script error"},
      {4, "syntax error during pre-compilation"},
      {5, "memory allocation error"},
      {6, "unknown error"},
      {7, "no such function"},
      {8, "function is already registered"},
      {9, "unknown error"},
      {-1, "unknown error"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ScriptErrorString(c.code), c.text) << c.code;
}

TEST(ScriptServerLifecycle, EveryOperationBeforeInitAndAfterShutdownReturnsOne) {
  vokScriptServer* server = script_test::NewServer();
  for (int pass = 0; pass < 2; ++pass) {
    funcStack stack;
    EXPECT_EQ(server->RunString("x = 1", "a"), SCRIPT_NOT_INITIALISED);
    EXPECT_EQ(server->RunBuffer("x = 1", 5, "a"), SCRIPT_NOT_INITIALISED);
    EXPECT_EQ(server->RunFile("a.lua"), SCRIPT_NOT_INITIALISED);
    EXPECT_EQ(server->AddScript("a.lua"), SCRIPT_NOT_INITIALISED);
    EXPECT_EQ(server->CallFunction("f", stack, 0), SCRIPT_NOT_INITIALISED);
    EXPECT_EQ(server->RegisterNative(ReturnNothing, "N", "", "", ""), SCRIPT_NOT_INITIALISED);
    if (pass == 0) {
      ASSERT_EQ(server->init(), SCRIPT_SUCCESS);
      EXPECT_EQ(server->Shutdown(), SCRIPT_SUCCESS);
    }
  }
  script_test::DeleteServer(server);
}

TEST(ScriptServerLifecycle, OnlyOneServerHoldsTheStateAtATime) {
  vokScriptServer* first = script_test::NewServer();
  vokScriptServer* second = script_test::NewServer();
  ASSERT_EQ(first->init(), SCRIPT_SUCCESS);
  EXPECT_EQ(second->init(), SCRIPT_UNKNOWN_ERROR);
  second->Shutdown();
  EXPECT_EQ(first->RunString("x = 1", "a"), SCRIPT_SUCCESS);
  script_test::DeleteServer(second);
  script_test::DeleteServer(first);
}

// Counting wrappers around the Kernel hooks the Lua allocator calls.
int g_reallocs = 0;
ReallocHook g_realRealloc = nullptr;
void* CountingRealloc(void* ptr, std::size_t size, const char* file, int line) {
  ++g_reallocs;
  return g_realRealloc(ptr, size, file, line);
}

TEST(ScriptServerLifecycle, LuaAllocatesThroughTheKernelHooks) {
  g_realRealloc = g_Kernel->m_fnRealloc;
  g_Kernel->m_fnRealloc = CountingRealloc;
  g_reallocs = 0;
  vokScriptServer* server = script_test::NewServer();
  ASSERT_EQ(server->init(), SCRIPT_SUCCESS);
  const int afterInit = g_reallocs;
  EXPECT_EQ(server->RunString("local t = {} for i = 1, 1000 do t[i] = tostring(i) end", "a"), SCRIPT_SUCCESS);
  const int afterRun = g_reallocs;
  script_test::DeleteServer(server);
  g_Kernel->m_fnRealloc = g_realRealloc;
  EXPECT_GT(afterInit, 0);
  EXPECT_GT(afterRun, afterInit + 1000);
}

TEST_F(ScriptTest, SyntaxErrorIsCodeFourAndReportedUnderTheChunkName) {
  ASSERT_EQ(m_server->RunString("x = = 1", "Data/Scripts/Bad.lua"), SCRIPT_SYNTAX_ERROR);
  const std::string report = Report(SCRIPT_SYNTAX_ERROR);
  EXPECT_TRUE(StartsWith(report, "(data\\scripts\\bad.lua/ @ 0): syntax error during pre-compilation\n")) << report;
  EXPECT_NE(report.find("data\\scripts\\bad.lua:1:"), std::string::npos) << report;
}

TEST_F(ScriptTest, RunTimeErrorIsReportedWithFileFunctionAndLine) {
  const char* text =
      "function explode()\n"
      "  local t = nil\n"
      "  return t.x\n"
      "end\n"
      "explode()\n";
  ASSERT_EQ(Run(text), SCRIPT_RUNTIME_ERROR);
  const std::string report = Report(SCRIPT_RUNTIME_ERROR);
  EXPECT_TRUE(StartsWith(report, "(data\\scripts\\test.lua/explode @ 3): run-time script error\n")) << report;
  EXPECT_NE(report.find("attempt to index"), std::string::npos) << report;
  const ScriptErrorInfo& info = GetLastScriptError();
  EXPECT_EQ(info.lineDefined, 1);
  EXPECT_EQ(std::string(info.what.c_str()), "Lua");
  EXPECT_EQ(std::string(info.nameWhat.c_str()), "global");
  EXPECT_EQ(Report(SCRIPT_SUCCESS), "");
}

TEST_F(ScriptTest, ErrorInTheMainChunkNamesNoFunction) {
  ASSERT_EQ(Run("\nerror('boom')"), SCRIPT_RUNTIME_ERROR);
  const std::string report = Report(SCRIPT_RUNTIME_ERROR);
  EXPECT_TRUE(StartsWith(report, "(data\\scripts\\test.lua/ @ 2): run-time script error\n")) << report;
  EXPECT_NE(report.find("boom"), std::string::npos);
  EXPECT_EQ(std::string(GetLastScriptError().what.c_str()), "main");
}

TEST_F(ScriptTest, StateStaysUsableAfterAnError) {
  EXPECT_EQ(Run("error('first')"), SCRIPT_RUNTIME_ERROR);
  EXPECT_EQ(Run("ok = 1"), SCRIPT_SUCCESS);
  EXPECT_FLOAT_EQ(Eval("ok")[0].GetFloat(), 1.0f);
}

TEST_F(ScriptTest, ChunkWithoutNameRunsUnderThePreviousName) {
  ASSERT_EQ(m_server->RunString("x = 1", "First.lua"), SCRIPT_SUCCESS);
  EXPECT_EQ(m_server->RunString("error('e')", nullptr), SCRIPT_RUNTIME_ERROR);
  EXPECT_TRUE(StartsWith(Report(SCRIPT_RUNTIME_ERROR), "(first.lua/"));
}

TEST_F(ScriptTest, PrecompiledChunksAreRefused) {
  const std::string binary = "\x1bLua\x51";
  EXPECT_EQ(m_server->RunBuffer(binary.data(), static_cast<int32_t>(binary.size()), "bin"), SCRIPT_SYNTAX_ERROR);
  EXPECT_NE(Report(SCRIPT_SYNTAX_ERROR).find("precompiled chunk refused"), std::string::npos);

  ASSERT_EQ(Run("local f, message = loadstring(string.dump(function() return 1 end))\n"
                "refusedByLoadString = (f == nil) and message\n"
                "local text = string.dump(function() return 1 end)\n"
                "local g = load(function() local t = text text = nil return t end)\n"
                "refusedByLoad = g == nil\n"),
            SCRIPT_SUCCESS);
  EXPECT_STREQ(Eval("refusedByLoadString")[0].GetString(), "precompiled chunk refused: scripts are loaded as text only");
  EXPECT_TRUE(Eval("refusedByLoad")[0].GetBool());
}

TEST_F(ScriptTest, ScriptsGetTheLibrariesWithoutPopen) {
  auto values = Eval("type(string.format), type(math.sqrt), type(table.insert), type(io.open), type(io.popen), type(os)");
  ASSERT_EQ(values.size(), 6u);
  const char* expected[] = {"function", "function", "function", "function", "nil", "nil"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(values[i].GetString(), expected[i]) << i;
}

TEST_F(ScriptTest, RegisteringANativeTwiceKeepsTheFirst) {
  EXPECT_EQ(m_server->RegisterNative(ReturnOne, "Native", "int", "", "gives 1"), SCRIPT_SUCCESS);
  EXPECT_EQ(m_server->RegisterNative(ReturnNothing, "Native", "void", "", ""), SCRIPT_ALREADY_REGISTERED);
  EXPECT_EQ(m_server->RegisterNative(nullptr, "Other", "void", "", ""), SCRIPT_UNKNOWN_ERROR);
  EXPECT_FLOAT_EQ(Eval("Native()")[0].GetFloat(), 1.0f);
  ASSERT_EQ(m_server->GetNatives().size(), 1u);
  EXPECT_STREQ(m_server->GetNatives().begin()->second.description.c_str(), "gives 1");
}

TEST_F(ScriptTest, CallingAMissingFunctionIsCodeSeven) {
  funcStack stack;
  stack.AddIn().SetInt(1);
  EXPECT_EQ(m_server->CallFunction("nowhere", stack, 1), SCRIPT_NO_SUCH_FUNCTION);
  EXPECT_EQ(stack.m_numOutArgs, 0);
}

TEST_F(ScriptTest, LogLinesAreAttributedToTheCallingScriptLine) {
  LogCapture log;
  ASSERT_EQ(m_server->RunString("\n\nLOG(1, 'a', nil)\nLOG(CVector(1, 2, 3))", "console_string"), SCRIPT_SUCCESS);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[0], "I       console_string[0003]")) << lines[0];
  EXPECT_EQ(log.Messages()[0], "1\ta\tnil");
  EXPECT_TRUE(StartsWith(lines[1], "I       console_string[0004]")) << lines[1];
  EXPECT_EQ(log.Messages()[1], "(1.000, 2.000, 3.000)");
}

TEST_F(ScriptTest, LogNamesTheLastPartOfTheChunkName) {
  LogCapture log;
  ASSERT_EQ(m_server->RunString("LOG('x')", "Data/Scripts/Core.lua"), SCRIPT_SUCCESS);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(StartsWith(log.Lines()[0], "I             core.lua[0001]")) << log.Lines()[0];
}

TEST_F(ScriptTest, ToStringFormatsVectorsAndNumbersAsBefore) {
  auto values = Eval("tostring(CVector(1, 2, 3)), tostring(0.1), tostring(1/3), tostring('s'), tostring(nil)");
  ASSERT_EQ(values.size(), 5u);
  EXPECT_STREQ(values[0].GetString(), "(1.000, 2.000, 3.000)");
  EXPECT_STREQ(values[1].GetString(), "0.1");
  EXPECT_STREQ(values[2].GetString(), "0.3333333333333333");
  EXPECT_STREQ(values[3].GetString(), "s");
  EXPECT_STREQ(values[4].GetString(), "nil");
}

TEST_F(ScriptTest, LogRefusesATostringThatGivesNoString) {
  EXPECT_EQ(Run("tostring = function() return {} end\nLOG(1)"), SCRIPT_RUNTIME_ERROR);
  EXPECT_NE(Report(SCRIPT_RUNTIME_ERROR).find("`tostring' must return a string to `print'"), std::string::npos);
}

TEST_F(ScriptTest, GetGlobalObjectOfAMissingNameIsNilWithAWarning) {
  LogCapture log;
  ASSERT_EQ(Run("missing = GET_GLOBAL_OBJECT('no such thing')"), SCRIPT_SUCCESS);
  EXPECT_FALSE(Eval("missing")[0].GetBool());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(StartsWith(log.Lines()[0], "W "));
  EXPECT_EQ(log.Messages()[0], "Script side: cound not find global no such thing");
}

TEST_F(ScriptTest, ScriptServerMethodsAreReachableFromScripts) {
  g_Kernel->RegisterObject(m_server, "script server");
  ASSERT_EQ(Run("local server = GET_GLOBAL_OBJECT('script server')\n"
                "missing = server:executeScriptFile('no/such/file.lua')\n"
                "unknown = server:reloadScript('no\\\\such\\\\file.lua')\n"
                "all = server:reloadAllScripts()\n"
                "direct = EXECUTE_SCRIPT('no/such/file.lua')\n"),
            SCRIPT_SUCCESS);
  g_Kernel->UnregisterObject("script server");
  auto values = Eval("missing, unknown, all, direct");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), SCRIPT_FILE_ERROR);
  EXPECT_FLOAT_EQ(values[1].GetFloat(), SCRIPT_UNKNOWN_ERROR);
  EXPECT_FLOAT_EQ(values[2].GetFloat(), SCRIPT_SUCCESS);
  EXPECT_FLOAT_EQ(values[3].GetFloat(), SCRIPT_FILE_ERROR);
}

TEST_F(ScriptTest, DumpStackDescribesEveryValue) {
  g_Kernel->RegisterObject(m_server, "script server");
  LogCapture log;
  ASSERT_EQ(Run("GET_GLOBAL_OBJECT('script server'):dumpStack(12, 'txt')"), SCRIPT_SUCCESS);
  g_Kernel->UnregisterObject("script server");
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " 1: userdata (method)");
  EXPECT_EQ(lines[1], " 2: table (script instance)");
  EXPECT_EQ(lines[2], " 3: number (12.000000)");
  EXPECT_EQ(lines[3], " 4: string (\"txt\")");
}

}  // namespace
