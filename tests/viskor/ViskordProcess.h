#pragma once
// The real program, started in a game folder of its own, watched through its log and
// stopped with a signal. Every wait is bounded; a program still running when the object goes
// is killed.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "viskor/ChildProcess.h"

namespace viskor_tests {

// The log line that ends the program's start-up, the one that tells the level's game runs, and
// the bounds on the wall clock for a sanitizer build on a busy machine to reach them or to end.
constexpr const char* kStarted = "----------------------- Engine inited in: ";
constexpr const char* kGameRuns = "The level's game runs with ";
constexpr std::chrono::seconds kStartTimeout{90};
// A quit asked for at the start waits for the frame under way, which can be one of the menu
// level's first frames, slow while the software renderer compiles its shaders on a busy machine.
constexpr std::chrono::seconds kExitTimeout{60};

class ViskordProcess : public ChildProcess {
 public:
  // Runs program in folder; what it writes to its standard output and error goes to the file
  // "viskord.out" there.
  bool Start(const std::string& program, const std::string& folder, const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  // True once the log holds text (times times); false after timeout or when the program ended
  // first.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout, int times = 1);
  // How often the log holds text.
  int LogCount(const std::string& text) const;

  std::string Log() const;
  // Its standard output and error so far.
  std::string Output() const;
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
};

}  // namespace viskor_tests
