#pragma once
// The real program, started in a game folder of its own, watched through its log and
// stopped with a signal. Every wait is bounded; a program still running when the object goes
// is killed.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace viskor_tests {

class ViskordProcess {
 public:
  ViskordProcess() = default;
  ~ViskordProcess();
  ViskordProcess(const ViskordProcess&) = delete;
  ViskordProcess& operator=(const ViskordProcess&) = delete;

  // Runs program in folder with the arguments; environment holds variables to set on top of
  // the test's own. What it writes to its standard output and error goes to the file
  // "viskord.out" in folder. False when the process could not be made.
  bool Start(const std::string& program, const std::string& folder, const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  // True once the log holds text; false after timeout or when the program ended first.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout);
  void Signal(int signal);
  // The exit status, or -1 when it has not ended within timeout (or ended by a signal).
  int WaitForExit(std::chrono::milliseconds timeout);
  // The signal that ended the process; 0 while it runs or when it exited.
  int EndingSignal() const;

  std::string Log() const;
  // Its standard output and error so far.
  std::string Output() const;
  const std::string& Folder() const { return m_folder; }

 private:
  bool HasEnded();

  pid_t m_pid = -1;
  int m_status = -1;
  std::string m_folder;
};

}  // namespace viskor_tests
