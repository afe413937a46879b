#pragma once
// A working folder holding a copy of the sample data, entered while the object lives, with the
// Kernel's file system reset onto it; for benchmarks that run on the bundled data.

#include <filesystem>
#include <string>

#include "core/FileSystem.h"
#include "core/Kernel.h"

namespace bench_support {

class SampleFolder {
 public:
  // name: the folder's name under the system's temporary folder.
  explicit SampleFolder(const std::string& name) : m_root(std::filesystem::temp_directory_path() / name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::remove_all(m_root, error);
    fs::create_directories(m_root, error);
    fs::copy(fs::path(VISKORD_SOURCE_DIR) / "data", m_root / "data", fs::copy_options::recursive, error);
    m_previous = fs::current_path(error);
    fs::current_path(m_root, error);
    g_Kernel->GetFileSystem()->Reset("data\\datasources.txt", true);
  }
  ~SampleFolder() {
    std::error_code error;
    std::filesystem::current_path(m_previous, error);
    std::filesystem::remove_all(m_root, error);
  }
  SampleFolder(const SampleFolder&) = delete;
  SampleFolder& operator=(const SampleFolder&) = delete;

  const std::filesystem::path& Root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_previous;
};

}  // namespace bench_support
