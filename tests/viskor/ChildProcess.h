#pragma once
// A program that a test runs: started in a folder with arguments and environment variables of
// its own, waited for with a bound, and killed when the object goes while it still runs.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace viskor_tests {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sends what the child writes to its standard output and error to the file at path (made
  // anew); without it the child shares the test's. Takes effect at the next Start.
  void SetOutputFile(const std::string& path) { m_outputFile = path; }
  // Runs program (a path) in folder with the arguments; environment holds variables to set on
  // top of the test's own. The child inherits the test's open descriptors that are not marked
  // close-on-exec. False when the process could not be made.
  bool Start(const std::string& program, const std::string& folder, const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  void Signal(int signal);
  // The exit status, or -1 when it has not ended within timeout (or ended by a signal).
  int WaitForExit(std::chrono::milliseconds timeout);
  bool HasEnded();
  // The signal that ended the process; 0 while it runs or when it exited.
  int EndingSignal() const;
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_status = -1;
  std::string m_outputFile;
};

}  // namespace viskor_tests
