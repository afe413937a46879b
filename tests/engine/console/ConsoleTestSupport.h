#pragma once
// A console of its own for every test (inside a fresh EngineCfg, so the engine's variables
// are registered), a scripted stand-in for the script server and a clipboard to paste from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Console.h"
#include "core/ConsoleScriptHost.h"
#include "core/EngineCfg.h"

namespace console_test {

// Records what the console asks of the script engine and answers as told.
class FakeScriptHost : public ConsoleScriptHost {
 public:
  struct Call {
    std::string what;  // "string", "file" or "call"
    std::string text;
    std::string name;
  };

  int32_t RunString(const char* text, const char* chunkName) override;
  int32_t RunFile(const char* fileName) override;
  bool CallForText(const char* function, const char* argument, CStr& result) override;
  const char* ErrorString(int32_t code) override;
  ConsoleScriptError LastError() override;

  std::vector<Call> m_calls;
  int32_t m_code = 0;
  ConsoleScriptError m_error;
  bool m_callSucceeds = false;
  std::string m_proposal;
};

class ConsoleTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  ConsoleTest();
  ~ConsoleTest() override;

  vokConsole& Console() { return *m_cfg.m_console; }
  // The lines written since the last call (the ring is cleared afterwards), trailing spaces
  // removed, blank lines before the first text left out.
  std::vector<std::string> Output();
  // Each character as a key, then Enter.
  void Enter(const std::string& line);
  void Keys(std::initializer_list<int32_t> codes);
  std::string Line() const { return Console().GetInput().GetLine(); }
  int32_t Cursor() const { return Console().GetInput().GetCursor(); }

  const vokConsole& Console() const { return *m_cfg.m_console; }

  EngineCfg m_cfg;
  FakeScriptHost m_scripts;
};

// The ring's lines from the oldest it holds to the current one, trailing spaces removed and
// blank lines before the first text left out.
std::vector<std::string> RingLines(const ConsoleText& text);

}  // namespace console_test
