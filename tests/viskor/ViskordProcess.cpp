/*
 * Starts the program through ChildProcess and then follows it by files alone: waits poll a count
 * of matches, and each count reads the whole log in the game folder afresh.
 */
#include "viskor/ViskordProcess.h"

#include <thread>

#include "support/EngineTest.h"

namespace viskor_tests {

namespace {
constexpr std::chrono::milliseconds kProcessPollInterval{20};
constexpr const char* kOutputFile = "viskord.out";
}

bool ViskordProcess::Start(const std::string& program, const std::string& folder,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  // Log and Output build their paths from this folder.
  m_folder = folder;
  SetOutputFile(folder + "/" + kOutputFile);
  return ChildProcess::Start(program, folder, arguments, environment);
}

bool ViskordProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout, int times) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (LogCount(text) >= times) return true;
    // Counts once more, since the text may have been written between the count above and the
    // program's end or the deadline.
    if (HasEnded() || std::chrono::steady_clock::now() > deadline) return LogCount(text) >= times;
    std::this_thread::sleep_for(kProcessPollInterval);
  }
}

int ViskordProcess::LogCount(const std::string& text) const {
  // An empty text would match at 0 again and again and never end the loop below.
  if (text.empty()) return 0;
  const std::string log = Log();
  int count = 0;
  // Goes on behind each match, so matches don't overlap: "aa" is in "aaaa" twice, not three times.
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

std::string ViskordProcess::Output() const { return testing_support::ReadFile(m_folder + "/" + kOutputFile); }

std::string ViskordProcess::Log() const { return testing_support::ReadFile(m_folder + "/ostragar.log"); }

}  // namespace viskor_tests
