#pragma once
// Decision files for the AI tests, served by the Kernel's file system from a pack held in
// memory, and an AI manager with placeholder functions under the names a file may use.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Server/ai/AIManager.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"
#include "tools/gdppack/GdpWriter.h"

namespace ai_testing {

// Returns its own registry index as an ID, so a test can tell which function ran.
template <int N>
GAIParam Placeholder(GObj*) {
  return GAIParam(N);
}

inline void ServeDecisionFiles(const std::map<std::string, std::string>& files) {
  gdp::GdpWriter pack;
  for (const auto& [name, text] : files) pack.Add("data\\gamedata\\" + name, text, gdp::Storage::Plain);
  FileSystem& fileSystem = *Kernel::Instance()->GetFileSystem();
  fileSystem.Clear();
  fileSystem.AddPack("decisionfiles.gdp", pack.Build());
}

// The error lines the AI writes ("Error: ..." and "AI Error: ..."), in order.
inline std::vector<std::string> ErrorLines(const testing_support::LogCapture& log) {
  std::vector<std::string> errors;
  for (const std::string& message : log.Messages()) {
    if (message.find("Error: ") != std::string::npos) errors.push_back(message);
  }
  return errors;
}

class DecisionFileTest : public ::testing::Test {
 protected:
  void TearDown() override { Kernel::Instance()->GetFileSystem()->Clear(); }

  // Registers the names given, in order, each with a placeholder function.
  void Register(const std::vector<std::string>& names) {
    for (const std::string& name : names) m_manager.RegisterFunction(name.c_str(), Placeholder<0>);
  }

  AIManager m_manager;
};

}  // namespace ai_testing
