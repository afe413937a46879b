// The console's script natives, called from Lua on the published "console" object.

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "script/ScriptError.h"

using script_test::ScriptTest;

namespace {

// The line of the ring that holds the cursor, without its trailing spaces.
std::string CurrentLine(const ConsoleText& text) {
  const char* line = text.Line(text.GetCurrentLine());
  if (!line) return "";
  std::string result(line, static_cast<size_t>(text.GetColumns()));
  return result.substr(0, result.find_last_not_of(' ') + 1);
}

class ConsoleNatives : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    m_console = static_cast<vokConsole*>(g_Kernel->FindObject("console"));
    ASSERT_NE(m_console, nullptr);
    // The process has one console; each test starts it closed, empty, at the start of a
    // line and at its usual size.
    if (m_console->GetState() == vokConsole::STATE_NONE) m_console->Init(800, 600);
    m_console->Show(false);
    m_console->Print("\n");
    m_console->Clear();
    m_console->SetScreenSize(0.5f);
    ASSERT_EQ(Run("console = GET_GLOBAL_OBJECT('console')"), SCRIPT_SUCCESS);
  }

  void TearDown() override {
    CVar& volume = Volume();
    volume.SetValue(volume.GetDefault());
    ScriptTest::TearDown();
  }

  static CVar& Volume() { return g_Kernel->GetEngineCfg().m_sndVolume; }
  std::string Shown() const { return CurrentLine(m_console->GetText()); }
  // The line Up recalls from the input history.
  std::string Recalled() {
    m_console->OnKey(vokConsole::CONKEY_UP);
    std::string line = m_console->GetInput().GetLine();
    m_console->OnKey(vokConsole::CONKEY_ESCAPE);
    return line;
  }

  vokConsole* m_console = nullptr;
};

TEST_F(ConsoleNatives, PrintFWritesWithoutALineFeedAndClearEmptiesTheRing) {
  ASSERT_EQ(Run("console:PrintF('hello')\nconsole:PrintF(' there')"), SCRIPT_SUCCESS);
  EXPECT_EQ(Shown(), "hello there");
  ASSERT_EQ(Run("console:Clear()"), SCRIPT_SUCCESS);
  EXPECT_EQ(Shown(), "");
}

TEST_F(ConsoleNatives, InputLineRunsTheLineAsTypedAndKeepsItInTheHistory) {
  const auto values = Eval("console:InputLine('/sndVolume 7')");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_FLOAT_EQ(values[0].GetFloat(), 1.0f);
  EXPECT_EQ(Volume().GetInt(), 7);
  EXPECT_EQ(Recalled(), "/sndVolume 7");
}

TEST_F(ConsoleNatives, ExecuteCommandRunsTheLineOutsideTheHistory) {
  ASSERT_EQ(Run("console:executeCommand('/sndVolume 9')"), SCRIPT_SUCCESS);
  EXPECT_EQ(Volume().GetInt(), 9);
  EXPECT_NE(Recalled(), "/sndVolume 9");
}

// Scripts written for Lua 4.0 pass flags as numbers: 0 closes the console, as nil does.
TEST_F(ConsoleNatives, ToggleOpensAndClosesByTheScriptsTruth) {
  const struct {
    const char* argument;
    int32_t state;
  } cases[] = {
      {"true", vokConsole::STATE_OPEN},    {"false", vokConsole::STATE_CLOSED}, {"1", vokConsole::STATE_OPEN},
      {"0", vokConsole::STATE_CLOSED},     {"0", vokConsole::STATE_CLOSED},     {"-2", vokConsole::STATE_OPEN},
      {"nil", vokConsole::STATE_CLOSED},   {"'yes'", vokConsole::STATE_OPEN},   {"", vokConsole::STATE_CLOSED},
  };
  for (const auto& c : cases) {
    // An initialised console always answers true, which reaches the script as 1.
    const auto values = Eval(std::string("console:Toggle(") + c.argument + ")");
    ASSERT_EQ(values.size(), 1u) << c.argument;
    EXPECT_FLOAT_EQ(values[0].GetFloat(), 1.0f) << c.argument;
    EXPECT_EQ(m_console->GetState(), c.state) << c.argument;
  }
}

TEST_F(ConsoleNatives, SetScreenSizeKeepsTheFractionInRange) {
  const struct {
    const char* argument;
    float size;
  } cases[] = {{"0.75", 0.75f}, {"5", 1.0f}, {"0.1", 0.2f}, {"'0.3'", 0.3f}};
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("console:SetScreenSize(") + c.argument + ")"), SCRIPT_SUCCESS) << c.argument;
    EXPECT_FLOAT_EQ(m_console->GetText().GetSize(), c.size) << c.argument;
  }
}

}  // namespace
