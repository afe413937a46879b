// The real program in a window of a real X server, typed at with xdotool as a person types:
// keys pressed and released between two frames still reach the console, every one of them,
// in order. Skipped where Xvfb or xdotool is not installed (scripts/deps.sh installs both).

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/GameFolder.h"
#include "viskor/ViskordProcess.h"
#include "viskor/XServer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using viskor_tests::GameFolder;
using viskor_tests::ViskordProcess;
using viskor_tests::kExitTimeout;
using viskor_tests::kStartTimeout;
using viskor_tests::kStarted;
using viskor_tests::XServer;

constexpr seconds kServerTimeout{20};
constexpr seconds kWindowTimeout{30};
constexpr seconds kFocusTimeout{10};
constexpr seconds kLineTimeout{20};
constexpr milliseconds kPollInterval{50};

// Console lines call log'text', which writes text to the log: lower-case letters and
// apostrophes only, so that no Shift is needed to type them.
constexpr const char* kCoreScript = "log = LOG\n";

class ViskordKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(m_x.Start(kServerTimeout)) << "Xvfb did not start";
    ASSERT_TRUE(m_program.Start(VISKORD_PATH, m_game.Dir().Path(), {"-console"},
                                {{"DISPLAY", m_x.Display()}, {"SDL_VIDEODRIVER", "x11"}}));
    ASSERT_TRUE(m_program.WaitForLog(kStarted, kStartTimeout)) << m_program.Log();
    const std::string window = m_x.WaitForWindow(m_program.Pid(), kWindowTimeout);
    ASSERT_FALSE(window.empty()) << "no window of the program on " << m_x.Display();
    ASSERT_TRUE(m_x.Focus(window, kFocusTimeout)) << "the window did not get the focus";
    ASSERT_TRUE(m_x.Xdotool("key grave")) << "the console key";
  }

  void TearDown() override {
    if (m_program.Pid() <= 0) return;
    m_program.Signal(SIGTERM);
    EXPECT_EQ(m_program.WaitForExit(kExitTimeout), 0) << m_program.Log();
  }

  // The messages that console lines wrote to the log so far, oldest first.
  std::vector<std::string> Logged() const {
    std::vector<std::string> messages;
    std::istringstream lines(m_program.Log());
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" console_string") != std::string::npos) messages.push_back(testing_support::LogMessage(line));
    }
    return messages;
  }

  // True once count console lines have written to the log; false after timeout.
  bool WaitForLines(std::size_t count, milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Logged().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }

  XServer m_x;  // first made, last gone: the program ends before its display
  // The typing is what counts here: the menu's level stays out, so no long first frame of its
  // scene holds the keys back.
  GameFolder m_game{"vidWidth=\"640\" vidHeight=\"480\" vidFullScreen=\"0\" DoNotLoadMainmenuLevel=\"1\"", kCoreScript};
  ViskordProcess m_program;
};

TEST_F(ViskordKeyboardTest, FastTypingReachesTheConsoleWhole) {
  ASSERT_TRUE(m_x.Xdotool("type \"log'\""));
  ASSERT_TRUE(m_x.Xdotool("type --delay 12 abcdefghij"));
  ASSERT_TRUE(m_x.Xdotool("type \"'\""));
  ASSERT_TRUE(m_x.Xdotool("key Return"));
  ASSERT_TRUE(WaitForLines(1, kLineTimeout)) << m_program.Log();
  EXPECT_EQ(Logged(), std::vector<std::string>{"abcdefghij"}) << m_program.Log();
}

TEST_F(ViskordKeyboardTest, EverySingleReturnTapRunsItsLine) {
  const std::vector<std::string> words = {"one", "two", "six"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(m_x.Xdotool("type \"log'" + words[i] + "'\""));
    ASSERT_TRUE(m_x.Xdotool("key Return"));
    ASSERT_TRUE(WaitForLines(i + 1, kLineTimeout)) << "line " << i + 1 << "\n" << m_program.Log();
  }
  EXPECT_EQ(Logged(), words) << m_program.Log();
}

}  // namespace
