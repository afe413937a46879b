#pragma once
// A fresh script server for every test, with helpers to run chunks and read back values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/funcArg.h"
#include "script/vokScriptServer.h"

namespace script_test {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs text as one chunk named "data\scripts\test.lua".
  int32_t Run(const std::string& text);
  // The values of a comma-separated list of Lua expressions, in order.
  std::vector<funcArg> Eval(const std::string& expressions);
  // The report of the last error for the code.
  std::string Report(int32_t code);

  vokScriptServer* m_server = nullptr;
};

// Registers vokScriptServer with the Kernel once and makes a new, initialised server.
vokScriptServer* NewServer();
void DeleteServer(vokScriptServer* server);
// ScriptTest::Run and ScriptTest::Eval on a server a fixture keeps itself.
int32_t RunChunk(vokScriptServer* server, const std::string& text);
std::vector<funcArg> EvalIn(vokScriptServer* server, const std::string& expressions);

}  // namespace script_test
