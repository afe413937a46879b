#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/script/Scriptlet.h"
#include "support/EngineTest.h"

using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Script files in a temporary folder that the Kernel's file system knows.
class ScriptFileTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_NE(g_Kernel->GetFileSystem(), nullptr);
  }

  // Writes the file and registers the folder again, so that the file system sees it.
  std::string Write(const std::string& name, const std::string& text) {
    m_dir.Write(name, text);
    g_Kernel->GetFileSystem()->AddDirectory(m_dir.Path().c_str(), "*.*");
    return m_dir.File(name);
  }

  double Number(const char* global) { return Eval(global)[0].GetFloat(); }

  TempDir m_dir;
};

// The script server's name of a file: backslashes and lower case.
std::string NormalName(const std::string& name) { return vokScriptServer::NormaliseName(name.c_str()).c_str(); }

TEST_F(ScriptFileTest, LoadingAMissingFileLogsItsNormalisedName) {
  LogCapture log;
  Scriptlet script;
  const std::string name = m_dir.File("Scripts/Missing.lua");
  EXPECT_EQ(script.Load(name.c_str()), SCRIPT_FILE_ERROR);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0], "Could not open script file " + NormalName(name));
  EXPECT_EQ(log.Messages()[0].find('/'), std::string::npos);
  EXPECT_EQ(script.Run("x"), SCRIPT_UNKNOWN_ERROR);
}

TEST_F(ScriptFileTest, AnEmptyFileCannotBeReadAndIsLoggedByItsNormalisedName) {
  LogCapture log;
  Scriptlet script;
  const std::string name = Write("Empty.lua", "");
  EXPECT_EQ(script.Load(name.c_str()), SCRIPT_FILE_ERROR);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0], "Could not read script file " + NormalName(name));
}

TEST_F(ScriptFileTest, ReloadingReplacesTheTextAndAFailedReloadLeavesNone) {
  Scriptlet script;
  ASSERT_EQ(script.Load(Write("one.lua", "value = 1").c_str()), SCRIPT_SUCCESS);
  ASSERT_EQ(script.Load(Write("two.lua", "value = 2").c_str()), SCRIPT_SUCCESS);
  EXPECT_EQ(script.Run("two.lua"), SCRIPT_SUCCESS);
  EXPECT_EQ(Number("value"), 2.0);
  EXPECT_EQ(script.Load(m_dir.File("gone.lua").c_str()), SCRIPT_FILE_ERROR);
  EXPECT_EQ(script.Run("gone.lua"), SCRIPT_UNKNOWN_ERROR);
}

TEST_F(ScriptFileTest, CachedScriptsRunWithoutRereadingAndReloadByTheirNormalName) {
  const std::string written = Write("Data/Scripts/A.lua", "counter = (counter or 0) + 1");
  ASSERT_EQ(m_server->AddScript(written.c_str()), SCRIPT_SUCCESS);
  Write("Data/Scripts/A.lua", "counter = 100");

  const std::string spelled = m_dir.Path() + "/data/scripts/a.lua";
  ASSERT_EQ(m_server->RunFile(spelled.c_str()), SCRIPT_SUCCESS);
  EXPECT_STREQ(m_server->GetCurrentFile().c_str(), vokScriptServer::NormaliseName(spelled.c_str()).c_str());
  EXPECT_EQ(Number("counter"), 1.0);

  EXPECT_EQ(m_server->ReloadScript(spelled.c_str()), SCRIPT_UNKNOWN_ERROR);
  const CStr normal = vokScriptServer::NormaliseName(spelled.c_str());
  ASSERT_EQ(m_server->ReloadScript(normal.c_str()), SCRIPT_SUCCESS);
  ASSERT_EQ(m_server->RunFile(spelled.c_str()), SCRIPT_SUCCESS);
  EXPECT_EQ(Number("counter"), 100.0);
}

TEST_F(ScriptFileTest, FilesThatAreNotCachedAreReadOnEveryRun) {
  const std::string name = Write("b.lua", "seen = 1");
  ASSERT_EQ(m_server->RunFile(name.c_str()), SCRIPT_SUCCESS);
  Write("b.lua", "seen = 2");
  ASSERT_EQ(m_server->RunFile(name.c_str()), SCRIPT_SUCCESS);
  EXPECT_EQ(Number("seen"), 2.0);
}

// A leading "/" is an absolute path: read from the disk as spelled, in a folder that no data
// source names, and reloaded from the same spelling.
TEST_F(ScriptFileTest, AbsolutePathsOutsideTheDataSourcesRunAndReload) {
  TempDir outside;
  outside.Write("Scripts/Abs.lua", "absolute = 1");
  const std::string run = outside.File("Scripts/Abs.lua");
  ASSERT_EQ(m_server->RunFile(run.c_str()), SCRIPT_SUCCESS);
  EXPECT_EQ(Number("absolute"), 1.0);

  outside.Write("Scripts/Cached.lua", "cached = 1");
  const std::string cached = outside.File("Scripts/Cached.lua");
  ASSERT_EQ(m_server->AddScript(cached.c_str()), SCRIPT_SUCCESS);
  outside.Write("Scripts/Cached.lua", "cached = 2");
  EXPECT_EQ(m_server->ReloadAllScripts(), SCRIPT_SUCCESS);
  ASSERT_EQ(m_server->ReloadScript(vokScriptServer::NormaliseName(cached.c_str()).c_str()), SCRIPT_SUCCESS);
  ASSERT_EQ(m_server->RunFile(cached.c_str()), SCRIPT_SUCCESS);
  EXPECT_EQ(Number("cached"), 2.0);
}

TEST_F(ScriptFileTest, ExecuteScriptRunsAFileFromAScript) {
  const std::string name = Write("c.lua", "function FromFile() return 7 end");
  ASSERT_EQ(Run("code = EXECUTE_SCRIPT('" + name + "')"), SCRIPT_SUCCESS);
  EXPECT_EQ(Number("code"), 0.0);
  EXPECT_EQ(Number("FromFile()"), 7.0);
  EXPECT_EQ(Run("EXECUTE_SCRIPT(5)"), SCRIPT_RUNTIME_ERROR);
}

TEST_F(ScriptFileTest, AScriptFileWithASyntaxErrorReportsItsName) {
  const std::string name = Write("broken.lua", "function (");
  EXPECT_EQ(m_server->RunFile(name.c_str()), SCRIPT_SYNTAX_ERROR);
  CStr report;
  FormatScriptError(report, SCRIPT_SYNTAX_ERROR);
  const std::string expected = std::string("(") + vokScriptServer::NormaliseName(name.c_str()).c_str() + "/ @ 0)";
  EXPECT_EQ(std::string(report.c_str()).rfind(expected, 0), 0u) << report.c_str();
}

}  // namespace
