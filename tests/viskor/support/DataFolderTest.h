#pragma once
// A test whose game root is a fresh temporary folder: the files it writes under data\ are
// the only data sources, and message boxes are recorded instead of shown. The working folder
// and an empty file system come back afterwards.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/stringW.h"
#include "support/EngineTest.h"

namespace testing_support {

class DataFolderTest : public ::testing::Test {
 protected:
  struct Box {
    std::string caption;
    std::string text;
    int style = 0;
  };

  void SetUp() override {
    Boxes().clear();
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_root.Path());
  }
  void TearDown() override {
    Kernel::Instance()->GetFileSystem()->Clear();
    std::filesystem::current_path(m_previous);
  }

  // Writes the file below the root (folders made as needed); call ServeData afterwards.
  void WriteData(const std::string& path, const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(m_root.Path()) / path;
    std::filesystem::create_directories(file.parent_path());
    m_root.Write(path, text);
  }
  // The data sources become the data folder as it now stands.
  void ServeData() {
    std::filesystem::create_directories(std::filesystem::path(m_root.Path()) / "data");
    FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
    fileSystem->Clear();
    fileSystem->LoadList("data\n", false);
  }

  static std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
  }
  static int RecordBox(const CStrW& caption, const CStrW& text, int32_t style) {
    Boxes().push_back({Narrow(caption), Narrow(text), style});
    return 1;
  }
  static std::string Narrow(const CStrW& text) {
    std::string out;
    for (const char16_t* c = text.c_str(); *c; ++c) out.push_back(static_cast<char>(*c));
    return out;
  }

  TempDir m_root;
  std::filesystem::path m_previous;
};

}  // namespace testing_support
