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
  m_folder = folder;
  SetOutputFile(folder + "/" + kOutputFile);
  return ChildProcess::Start(program, folder, arguments, environment);
}

bool ViskordProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (Log().find(text) != std::string::npos) return true;
    if (HasEnded() || std::chrono::steady_clock::now() > deadline) return Log().find(text) != std::string::npos;
    std::this_thread::sleep_for(kProcessPollInterval);
  }
}

std::string ViskordProcess::Output() const { return testing_support::ReadFile(m_folder + "/" + kOutputFile); }

std::string ViskordProcess::Log() const { return testing_support::ReadFile(m_folder + "/ostragar.log"); }

}  // namespace viskor_tests
