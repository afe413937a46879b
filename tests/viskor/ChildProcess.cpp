/*
 * Starts a program with fork and execve, polls it without blocking and keeps how it ended. Start
 * sets the process id, and HasEnded stores the wait status that WaitForExit and EndingSignal
 * decode. EndingSignal does not poll, so it reports a signal only after HasEnded or WaitForExit
 * has seen the end.
 */
#include "viskor/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace viskor_tests {

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

// The test's environment with the given variables set on top.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const auto& [overrideName, value] : overrides) replaced = replaced || overrideName == name;
    if (!replaced) variables.push_back(variable);
  }
  for (const auto& [name, value] : overrides) variables.push_back(name + "=" + value);
  return variables;
}

// In the child between fork and exec: only calls that are safe there.
void RedirectOutput(const char* path) {
  const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Both streams share one open file and its offset, so output and errors interleave instead of
  // overwriting each other.
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(125);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (m_pid <= 0 || HasEnded()) return;
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
}

bool ChildProcess::Start(const std::string& program, const std::string& folder,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers refer to the strings inside argv, which must not change or grow from here until
  // execve.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  std::vector<std::string> variables = Environment(environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // Everything the child needs is made before the fork: it only changes folder and runs.
  m_pid = fork();
  if (m_pid < 0) return false;
  if (m_pid == 0) {
    if (!m_outputFile.empty()) RedirectOutput(m_outputFile.c_str());
    // A relative program path is looked up from the new folder, since execve runs after this.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(program.c_str(), pointers.data(), envp.data());
    // Reached only when execve fails; Start has already returned true in the parent, so the
    // failure shows as exit status 127.
    _exit(127);
  }
  return true;
}

bool ChildProcess::HasEnded() {
  if (m_pid <= 0) return true;
  if (m_status != -1) return true;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
  // A process can be waited for only once, so the status is kept and later calls answer from it.
  m_status = status;
  return true;
}

void ChildProcess::Signal(int signal) {
  // Once the child is collected the system may give its id to another process, hence the check
  // first.
  if (!HasEnded()) kill(m_pid, signal);
}

int ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!HasEnded()) {
    // Checked after HasEnded, so even a zero timeout polls once; running out of time leaves the
    // child running.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(kPollInterval);
  }
  return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int ChildProcess::EndingSignal() const {
  return m_status != -1 && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}

}  // namespace viskor_tests
