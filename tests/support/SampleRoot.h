#pragma once
// A test whose game root is the source tree: the working folder is the repository's and the
// file system holds its data folder, so the sample data is found by its own names. The
// previous working folder and an empty file system come back afterwards.

#include <filesystem>

#include <gtest/gtest.h>

#include "core/FileSystem.h"
#include "core/Kernel.h"

namespace testing_support {

class SampleRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    m_fileSystem = Kernel::Instance()->GetFileSystem();
    m_fileSystem->Clear();
    m_fileSystem->AddDirectory("data", "*.*");
  }
  void TearDown() override {
    m_fileSystem->Clear();
    std::filesystem::current_path(m_previous);
  }

  std::filesystem::path m_previous;
  FileSystem* m_fileSystem = nullptr;
};

}  // namespace testing_support
