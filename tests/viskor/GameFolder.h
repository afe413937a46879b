#pragma once
// A copy of the sample data for one run of the program, with a configuration and a core
// script of the test's own; removed with everything in it when the object goes.

#include <string>

#include "support/EngineTest.h"

namespace viskor_tests {

class GameFolder {
 public:
  // configAttributes go into the configuration's element beside the renderer and sound
  // settings; coreScript follows the line that fetches the console object.
  GameFolder(const std::string& configAttributes, const std::string& coreScript);
  std::string Config() const;
  bool Exists(const std::string& name) const;
  const testing_support::TempDir& Dir() const { return m_dir; }

 private:
  testing_support::TempDir m_dir;
};

}  // namespace viskor_tests
