/*
 * Starts an Xvfb process and drives it with xdotool commands run through the shell. Start has the
 * server report its display number over a pipe and keeps it as ":<n>"; Xdotool puts that text into
 * DISPLAY, so WaitForWindow and Focus need a Start that returned true. Those two run one xdotool
 * command after another until a steady-clock deadline has passed. The destructor asks the server
 * to end before it kills it.
 */
#include "viskor/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <sstream>
#include <thread>
#include <vector>

namespace viskor_tests {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kRetryInterval{100};
constexpr milliseconds kStopTimeout{5000};

// The program's path through the PATH variable; empty when it is nowhere.
std::string FindProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty element of PATH, as a leading or doubled colon gives, stands for the current
    // directory.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The line a server writes to its -displayfd descriptor: the display number and a newline.
std::optional<int> ReadDisplayNumber(int fd, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    // Rounded down to whole milliseconds, so a remainder below one millisecond already counts as
    // expired.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd entry{fd, POLLIN, 0};
    // A poll that timed out or was interrupted by a signal goes back to the deadline check instead
    // of failing the start.
    if (poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
    std::array<char, 32> chunk{};
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got <= 0) return std::nullopt;  // the server ended without a display
    text.append(chunk.data(), static_cast<std::size_t>(got));
    // A display number and its newline are far shorter; anything longer is not the expected line.
    if (text.size() > 16) return std::nullopt;
  }
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  // atoi stops at the newline, so "99\n" gives 99.
  return std::atoi(text.c_str());
}

}  // namespace

bool XServer::Available() { return !FindProgram("Xvfb").empty() && !FindProgram("xdotool").empty(); }

XServer::~XServer() {
  // A server that ends on its own removes its lock file and socket; a killed one leaves them.
  m_server.Signal(SIGTERM);
  // A result of -1 is taken to mean that the server is still running after the five seconds.
  if (m_server.WaitForExit(kStopTimeout) == -1) m_server.Signal(SIGKILL);
}

bool XServer::Start(milliseconds timeout) {
  const std::string program = FindProgram("Xvfb");
  std::array<int, 2> ends{};
  // The program is tested first, so no pipe is opened when there is nothing to start.
  if (program.empty() || pipe(ends.data()) != 0) return false;
  // Only the server may keep the write end: the read end must see it close when the server
  // ends.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  // The write end stays inheritable and the server gets its number as an argument. -noreset
  // matters because every xdotool call is a client that connects and leaves: without it the server
  // would reset when the last one goes.
  const bool started = m_server.Start(program, "/", {"-displayfd", std::to_string(ends[1]), "-screen", "0",
                                                     "1024x768x24", "-nolisten", "tcp", "-noreset"});
  close(ends[1]);
  const std::optional<int> number = started ? ReadDisplayNumber(ends[0], timeout) : std::nullopt;
  close(ends[0]);
  if (!number) return false;
  m_display = ":" + std::to_string(*number);
  return true;
}

std::optional<std::string> XServer::Xdotool(const std::string& arguments, std::chrono::seconds timeout) const {
  // The arguments go into the command unquoted, so the caller quotes what the shell must not
  // split. At the limit, timeout sends SIGTERM, and SIGKILL two seconds later; both end in a
  // status other than 0.
  const std::string command = "DISPLAY=" + m_display + " timeout -k 2 " + std::to_string(timeout.count()) +
                              " " + FindProgram("xdotool") + " " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  std::array<char, 256> chunk{};
  while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) output += chunk.data();
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

std::string XServer::WaitForWindow(int pid, milliseconds timeout) const {
  const auto deadline = steady_clock::now() + timeout;
  while (steady_clock::now() < deadline) {
    const std::optional<std::string> found = Xdotool("search --onlyvisible --pid " + std::to_string(pid));
    // xdotool prints one id per line; with several windows the first is taken.
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
    std::this_thread::sleep_for(kRetryInterval);
  }
  return {};
}

bool XServer::Focus(const std::string& window, milliseconds timeout) const {
  const auto deadline = steady_clock::now() + timeout;
  while (steady_clock::now() < deadline) {
    Xdotool("windowfocus " + window);
    const std::optional<std::string> focused = Xdotool("getwindowfocus");
    // The focus read back decides, not the result of windowfocus. The ids are compared as text, so
    // the window must be written as xdotool prints it, which is how WaitForWindow returns it.
    if (focused && focused->substr(0, focused->find('\n')) == window) return true;
    std::this_thread::sleep_for(kRetryInterval);
  }
  return false;
}

}  // namespace viskor_tests
