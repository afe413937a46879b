#pragma once
// The game objects' surroundings (GObjTest) with a fresh script server on which the
// container is published as "g_ObjContainer" and, for each chunk, bound to the global C.

#include <string>
#include <vector>

#include "../../engine/script/ScriptTestSupport.h"
#include "GObjTestSupport.h"
#include "script/ScriptError.h"

class GObjScriptTest : public GObjTest {
 protected:
  void SetUp() override {
    GObjTest::SetUp();
    m_server = script_test::NewServer();
    ASSERT_EQ(m_server->init(), SCRIPT_SUCCESS);
    g_Kernel->RegisterObject(&m_container, "g_ObjContainer");
    ASSERT_EQ(Run("C = GET_GLOBAL_OBJECT('g_ObjContainer')"), SCRIPT_SUCCESS);
  }

  void TearDown() override {
    g_Kernel->UnregisterObject("g_ObjContainer");
    script_test::DeleteServer(m_server);
    GObjTest::TearDown();
  }

  int32_t Run(const std::string& text) { return script_test::RunChunk(m_server, text); }
  std::vector<funcArg> Eval(const std::string& expressions) { return script_test::EvalIn(m_server, expressions); }
  // Scripts' numbers come back as floats.
  static int32_t IntOf(const funcArg& value) { return static_cast<int32_t>(value.GetFloat()); }
  int32_t EvalInt(const std::string& expression) { return IntOf(Eval(expression)[0]); }
  // The script's expression for the object of the id.
  static std::string Obj(int32_t id) { return "C:GetEntityByObjID(" + std::to_string(id) + ")"; }

  vokScriptServer* m_server = nullptr;
};
