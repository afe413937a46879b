#pragma once
// A virtual X server (Xvfb) of the test's own, on a display number it picks itself among the
// free ones, and xdotool acting on it as a person at its keyboard would. Every wait is
// bounded; the server is stopped when the object goes.

#include <chrono>
#include <optional>
#include <string>

#include "viskor/ChildProcess.h"

namespace viskor_tests {

class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // True when Xvfb and xdotool can both be found on the PATH.
  static bool Available();
  // False when the server did not start, or did not tell its display within timeout.
  bool Start(std::chrono::milliseconds timeout);
  // ":<n>", for DISPLAY.
  const std::string& Display() const { return m_display; }

  // Runs xdotool with the arguments (shell words) on this display. Its output, or nothing when
  // it failed or had not ended within timeout.
  std::optional<std::string> Xdotool(const std::string& arguments,
                                     std::chrono::seconds timeout = std::chrono::seconds(10)) const;
  // The id of a visible window of the process, once there is one; empty after timeout.
  std::string WaitForWindow(int pid, std::chrono::milliseconds timeout) const;
  // Gives the window the keyboard focus; false when it does not have it within timeout.
  bool Focus(const std::string& window, std::chrono::milliseconds timeout) const;

 private:
  ChildProcess m_server;
  std::string m_display;
};

}  // namespace viskor_tests
