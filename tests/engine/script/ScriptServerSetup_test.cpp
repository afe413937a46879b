#include "script/ScriptServerSetup.h"

#include <gtest/gtest.h>

#include "core/Kernel.h"
#include "script/vokScriptServer.h"

namespace {

TEST(ScriptServerSetup, TheKernelsServerRunsScriptsUntilStopped) {
  ASSERT_EQ(g_Kernel->m_scriptServer, nullptr);
  vokScriptServer* server = StartScriptServer(*g_Kernel);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(g_Kernel->GetScriptServer(), server);
  EXPECT_EQ(g_Kernel->FindObject("script server"), server);
  EXPECT_EQ(StartScriptServer(*g_Kernel), nullptr);
  EXPECT_EQ(server->RunString("assert(GET_GLOBAL_OBJECT('script server'))", "console_string"), SCRIPT_SUCCESS);

  StopScriptServer(*g_Kernel);
  EXPECT_EQ(g_Kernel->GetScriptServer(), nullptr);
  EXPECT_EQ(g_Kernel->FindObject("script server"), nullptr);
}

}  // namespace
