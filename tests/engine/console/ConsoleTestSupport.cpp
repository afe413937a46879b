/*
 * Drives a real console through its key handler and reads back what it wrote. The fixture's
 * constructor lays the console out and hands it the fake script host, which logs each request and
 * returns preset answers. Tests then feed keys with Enter or Keys and check either the logged
 * calls or Output, which empties the ring so that the next check sees new lines only.
 */
#include "ConsoleTestSupport.h"

namespace console_test {

int32_t FakeScriptHost::RunString(const char* text, const char* chunkName) {
  m_calls.push_back({"string", text, chunkName});
  return m_code;
}

int32_t FakeScriptHost::RunFile(const char* fileName) {
  m_calls.push_back({"file", fileName, ""});
  return m_code;
}

bool FakeScriptHost::CallForText(const char* function, const char* argument, CStr& result) {
  // The argument goes into text and the function into name, the reverse of the parameter order.
  m_calls.push_back({"call", argument, function});
  if (m_callSucceeds) result = m_proposal.c_str();
  return m_callSucceeds;
}

const char* FakeScriptHost::ErrorString(int32_t code) { return code == 4 ? "syntax error" : "run-time script error"; }

ConsoleScriptError FakeScriptHost::LastError() { return m_error; }

ConsoleTest::ConsoleTest() {
  Console().Init(kWidth, kHeight);
  Console().SetScriptHost(&m_scripts);
}

ConsoleTest::~ConsoleTest() = default;

std::vector<std::string> RingLines(const ConsoleText& text) {
  std::vector<std::string> lines;
  for (int32_t n = text.GetCurrentLine() - text.GetRows() + 1; n <= text.GetCurrentLine(); ++n) {
    const char* row = text.Line(n);
    if (!row) continue;
    std::string line(row, static_cast<std::size_t>(text.GetColumns()));
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    if (lines.empty() && line.empty()) continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ConsoleTest::Output() {
  std::vector<std::string> lines = RingLines(Console().GetText());
  Console().Clear();
  return lines;
}

void ConsoleTest::Enter(const std::string& line) {
  for (char c : line) Console().OnKey(static_cast<unsigned char>(c));
  Console().OnKey(vokConsole::CONKEY_ENTER);
}

void ConsoleTest::Keys(std::initializer_list<int32_t> codes) {
  for (int32_t code : codes) Console().OnKey(code);
}

}  // namespace console_test
