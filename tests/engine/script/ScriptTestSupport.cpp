/*
 * Each test gets its own script server: the class record is registered with g_Kernel if it is not
 * there yet, and the server is created through it by record. The fixture calls init itself, since
 * NewServer leaves that to its caller, and ends with Shutdown before it gives up its reference.
 */
#include "ScriptTestSupport.h"

#include <algorithm>

#include "core/Kernel.h"
#include "script/ScriptError.h"
#include "script/funcStack.h"

namespace script_test {

vokScriptServer* NewServer() {
  rtClass* record = vokScriptServer::GetClassRecord();
  if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  auto* server = static_cast<vokScriptServer*>(g_Kernel->CreateObject(record));
  server->AddRef();
  return server;
}

void DeleteServer(vokScriptServer* server) {
  server->Shutdown();
  server->Release();
}

void ScriptTest::SetUp() {
  m_server = NewServer();
  ASSERT_EQ(m_server->init(), SCRIPT_SUCCESS);
}

void ScriptTest::TearDown() { DeleteServer(m_server); }

int32_t RunChunk(vokScriptServer* server, const std::string& text) {
  return server->RunString(text.c_str(), "data\\scripts\\test.lua");
}

std::vector<funcArg> EvalIn(vokScriptServer* server, const std::string& expressions) {
  EXPECT_EQ(RunChunk(server, "function __eval() return " + expressions + " end"), SCRIPT_SUCCESS);
  funcStack stack;
  EXPECT_EQ(server->CallFunction("__eval", stack, -1), SCRIPT_SUCCESS);
  std::vector<funcArg> values(stack.m_out, stack.m_out + stack.m_numOutArgs);
  // The results lie in m_out last first: for "1, 2" the array holds 2, 1, so it is turned round to
  // match the order of the expressions.
  std::reverse(values.begin(), values.end());
  return values;
}

int32_t ScriptTest::Run(const std::string& text) { return RunChunk(m_server, text); }

std::vector<funcArg> ScriptTest::Eval(const std::string& expressions) { return EvalIn(m_server, expressions); }

std::string ScriptTest::Report(int32_t code) {
  CStr report;
  FormatScriptError(report, code);
  return report.c_str();
}

}  // namespace script_test
