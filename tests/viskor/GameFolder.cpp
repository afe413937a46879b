/*
 * Builds a folder for one run: the sample data is copied in, then the configuration and core
 * script are written, with sound and music off.
 */
#include "viskor/GameFolder.h"

#include <filesystem>

namespace viskor_tests {

namespace fs = std::filesystem;

GameFolder::GameFolder(const std::string& configAttributes, const std::string& coreScript) {
  fs::copy(VISKOR_DATA_DIR, m_dir.File("data"), fs::copy_options::recursive);
  // Written after the copy, because fs::copy without an overwrite option fails on a file that
  // already exists.
  m_dir.Write("data/config.cfg",
              "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n"
              "<config d3dVersion=\"9\" sndEnable=\"0\" musEnable=\"0\" " + configAttributes + " />\n");
  m_dir.Write("data/scripts/core.lua", "console = GET_GLOBAL_OBJECT('console')\n" + coreScript);
}

std::string GameFolder::Config() const { return testing_support::ReadFile(m_dir.File("data/config.cfg")); }

bool GameFolder::Exists(const std::string& name) const { return fs::exists(m_dir.File(name)); }

}  // namespace viskor_tests
