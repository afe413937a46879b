/*
 * Checks where the footprint mask of a model is looked for and what is read from it. The path test
 * works on text alone; the file cases write a .raw file to a temporary folder and ask for the
 * snapshot of the model beside it, which itself is never written. A snapshot is two bytes holding
 * the side, followed by the bytes of the file.
 */
#include "engine/items/FootprintSnapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"

namespace {

// Four characters are cut whatever they are, so "abcd" leaves only ".raw", while shorter names are
// kept whole.
TEST(FootprintSnapshotTest, TheRawFileReplacesTheExtension) {
  EXPECT_STREQ(FootprintSnapshotPath(CStr("data\\models\\tree.gsm")).c_str(), "data\\models\\tree.raw");
  EXPECT_STREQ(FootprintSnapshotPath(CStr("abc")).c_str(), "abc.raw");
  EXPECT_STREQ(FootprintSnapshotPath(CStr("ab")).c_str(), "ab.raw");
  EXPECT_STREQ(FootprintSnapshotPath(CStr("abcd")).c_str(), ".raw");
}

struct SnapshotCase {
  const char* name;
  std::string bytes;  // the .raw file; "-" for none
  int side;           // bytes 0 and 1 of the snapshot
  const char* message;
};

class FootprintSnapshotFileTest : public ::testing::TestWithParam<SnapshotCase> {
 protected:
  void SetUp() override {
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  // The kernel holds a plain pointer to a member of this fixture, so it must be put back before
  // the fixture is destroyed.
  void TearDown() override { g_Kernel->m_fileSystem = m_previous; }

  testing_support::TempDir m_dir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
};

TEST_P(FootprintSnapshotFileTest, ReadsASquareMaskOrNone) {
  const SnapshotCase& c = GetParam();
  if (c.bytes != "-") m_dir.Write("tree.raw", c.bytes);
  testing_support::LogCapture log;
  uint8_t* snapshot = ReadFootprintSnapshot(CStr(m_dir.File("tree.gsm").c_str()));
  if (c.message) {
    EXPECT_TRUE(log.Contains(c.message));
  }
  // A missing file and an empty one both give null.
  if (c.bytes == "-" || c.bytes.empty()) {
    EXPECT_EQ(snapshot, nullptr);
    return;
  }
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot[0], c.side);
  EXPECT_EQ(snapshot[1], c.side);
  // The whole file is copied even when it is no square: 1000 bytes give side 31, which covers 961,
  // and the other 39 still follow.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(snapshot + 2), c.bytes.size()), c.bytes);
  // The snapshot belongs to the caller.
  VOK_FREE(snapshot);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FootprintSnapshotFileTest,
    ::testing::Values(SnapshotCase{"Square", "abcdefghi", 3, nullptr},
                      SnapshotCase{"Largest", std::string(255 * 255, 'x'), 255, nullptr},
                      SnapshotCase{"Missing", "-", 0, nullptr}, SnapshotCase{"Empty", "", 0, nullptr},
                      SnapshotCase{"Exact1024", std::string(1024, 'x'), 32, nullptr},
                      // The side is the whole square root: 31.6 gives 31.
                      SnapshotCase{"Rounded1000", std::string(1000, 'x'), 31, "1000 bytes are no square"},
                      SnapshotCase{"NotSquare", "abcdefghij", 3, "10 bytes are no square"},
                      // 256 does not fit the side's byte and wraps to 0.
                      SnapshotCase{"TooLarge", std::string(256 * 256, 'x'), 0, "65536 bytes are no square"}),
    [](const ::testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

}  // namespace
