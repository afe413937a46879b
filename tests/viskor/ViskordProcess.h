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

class ViskordProcess : public ChildProcess {
 public:
  // Runs program in folder; what it writes to its standard output and error goes to the file
  // "viskord.out" there.
  bool Start(const std::string& program, const std::string& folder, const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  // True once the log holds text; false after timeout or when the program ended first.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout);

  std::string Log() const;
  // Its standard output and error so far.
  std::string Output() const;
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
};

}  // namespace viskor_tests
