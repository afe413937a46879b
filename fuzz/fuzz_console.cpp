// Console lines: every line of the input reaches a fresh, initialised console with a small
// record of variables (see ConfigRecord.h). A line that starts with "/" or a backslash runs
// through vokConsole::ExecuteLine; a line that starts with byte 1 is a run of 16-bit key
// codes (low byte first) for the editor, byte 2 a run of events (type, data0, data1 as
// bytes), byte 3 a resize to the width and height in its next two bytes (times 8); any other
// line is typed key by key and entered, so it goes through the history, completion and
// submission like a typed line.
//
// conExec is pinned to the input itself, held in memory, and conDump to the null device, so
// no line can write or read any other path. Script lines go to a stand-in for the script
// engine that fails in varied ways; the clipboard holds the previous line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Console.h"
#include "core/ConsoleArgs.h"
#include "core/ConsoleScriptHost.h"
#include "core/Kernel.h"
#include "fuzz/ConfigRecord.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kExecName = "commands.txt";
constexpr const char* kDumpPath = "/dev/null";

CStr s_clipboard;

bool Clipboard(CStr& text) {
  text = s_clipboard;
  return !text.empty();
}

class Scripts : public ConsoleScriptHost {
 public:
  int32_t RunString(const char* text, const char* chunkName) override { return Fail(text, chunkName); }
  int32_t RunFile(const char* fileName) override { return Fail(fileName, fileName); }
  bool CallForText(const char* function, const char* argument, CStr& result) override {
    const std::string word(argument);
    if (word.size() % 3 == 0) return false;
    result = (std::string(function).substr(0, word.size() % 7) + std::string(word.rbegin(), word.rend())).c_str();
    return true;
  }
  const char* ErrorString(int32_t code) override { return code % 2 ? "run-time script error" : "syntax error"; }
  ConsoleScriptError LastError() override { return m_error; }

 private:
  int32_t Fail(const char* text, const char* name) {
    const std::string line(text);
    m_error = {CStr(name), static_cast<int32_t>(line.size()), CStr(line.c_str())};
    return static_cast<int32_t>(line.size() % 9);
  }
  ConsoleScriptError m_error;
};

// Stands before the built-in conDump and conExec, which it pins to the files above.
class PinnedFiles : public ConsoleHandler {
 public:
  explicit PinnedFiles(vokConsole& console) : m_console(console) {}
  void OnCommand(int32_t id, const ConsoleArgs&) override {
    if (id == vokConsole::CMD_DUMP) m_console.Dump(kDumpPath);
    if (id == vokConsole::CMD_EXEC) m_console.Exec(kExecName);
  }

 private:
  vokConsole& m_console;
};

// Programming errors are what the fuzzer looks for: an assertion ends the run.
void Trap(const CStr&, const CStr&) { __builtin_trap(); }

void RunKeys(vokConsole& console, const std::string& line) {
  for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
    console.OnKey(static_cast<uint8_t>(line[i]) | static_cast<uint8_t>(line[i + 1]) << 8);
  }
}

void RunEvents(vokConsole& console, const std::string& line) {
  for (std::size_t i = 1; i + 2 < line.size(); i += 3) {
    const auto spread = [](char c, uint32_t pattern) {
      return static_cast<int32_t>(static_cast<uint8_t>(c) * pattern);
    };
    const AppEvent event{
        0.0, static_cast<uint8_t>(line[i]), spread(line[i + 1], 0x01010101u), spread(line[i + 2], 0x00010101u), 0, 0,
        0};
    console.OnEvent(event);
  }
}

void RunLine(vokConsole& console, const std::string& line) {
  if (line.empty()) return;
  switch (line[0]) {
    case '/':
    case '\\':
      console.ExecuteLine(line.c_str());
      break;
    case 1:
      RunKeys(console, line);
      break;
    case 2:
      RunEvents(console, line);
      break;
    case 3:
      if (line.size() >= 3) console.Resize(static_cast<uint8_t>(line[1]) * 8, static_cast<uint8_t>(line[2]) * 8);
      break;
    default:
      for (char c : line) console.OnKey(static_cast<uint8_t>(c));
      console.OnKey(vokConsole::CONKEY_ENTER);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  fuzzing::ServeFile(kExecName, data, size);
  fuzzing::ConfigRecord record;
  vokConsole& console = record.Console();
  PinnedFiles pinned(console);
  console.RegisterCommand("conDump", vokConsole::CMD_DUMP, &pinned);
  console.RegisterCommand("conExec", vokConsole::CMD_EXEC, &pinned);
  Scripts scripts;
  console.SetScriptHost(&scripts);
  console.SetClipboardReader(Clipboard);
  console.Init(800, 600);

  const std::string input(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    RunLine(console, line);
    s_clipboard = CStr(line.c_str());
    start = end + 1;
  }
  return 0;
}
