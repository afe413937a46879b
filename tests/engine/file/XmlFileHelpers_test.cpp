/*
 * Checks reading an integer from a node's attribute, and writing a document to disk by way of a
 * temporary file that then takes the target's place. A table of attribute texts drives the reading
 * tests through both overloads. The writing tests work in a scratch folder and compare the target
 * with text saved earlier from the same document. Failures are provoked at one step at a time, and
 * the message, the old target and the folder's listing are checked after them.
 */
#include "core/XmlFileHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "FileTestHelpers.h"
#include "XmlTestHelpers.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"

using testing_support::ReadFile;
using xml_tests::Cursor;
using xml_tests::XmlFiles;
namespace fs = std::filesystem;

namespace {

// One attribute text with the expected return value and the expected output. A row without an
// attribute expects the preset 99 to survive.
struct IntCase {
  const char* text;  // null: no attribute
  int result;
  int value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IntCase.
// The null check is needed because streaming a null char pointer is undefined.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << (c.text ? c.text : "(none)") << '"'; }

class ReadXmlIntAttrTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ReadXmlIntAttrTest, ReadsLeadingDecimalOrKeepsThePreset) {
  const IntCase& c = GetParam();
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, "Tile");
  if (c.text) element->SetAttribute("priority", c.text);
  int value = 99;
  EXPECT_EQ(ReadXmlIntAttr(&value, element.get(), "priority"), c.result);
  EXPECT_EQ(value, c.value);
  // The short form cannot tell a missing attribute from a zero: both come back as 0.
  EXPECT_EQ(ReadXmlIntAttr(element.get(), "priority"), c.result ? c.value : 0);
}

// The result is 1 whenever the attribute exists, even if no number can be read. " -3a" skips the
// space, takes the sign and stops at the letter; "- 5" finds no digit right after the sign and
// gives 0. Large numbers keep their low 32 bits: 4294967295 is 2^32 - 1 and becomes -1, 4294967297
// is 2^32 + 1 and becomes 1.
INSTANTIATE_TEST_SUITE_P(Texts, ReadXmlIntAttrTest,
                         ::testing::Values(IntCase{"7", 1, 7}, IntCase{" -3a", 1, -3}, IntCase{"+12", 1, 12},
                                           IntCase{"abc", 1, 0}, IntCase{"", 1, 0}, IntCase{"- 5", 1, 0},
                                           IntCase{"4294967295", 1, -1}, IntCase{"4294967297", 1, 1},
                                           IntCase{nullptr, 0, 99}));

TEST(ReadXmlIntAttr, NullOrEmptyNodeGivesNothing) {
  int value = 5;
  EXPECT_EQ(ReadXmlIntAttr(&value, nullptr, "priority"), 0);
  EXPECT_EQ(ReadXmlIntAttr(nullptr, "priority"), 0);
  ref_ptr<XmlDocument> document = NewXmlDocument();
  // A fresh cursor points at no node and is treated like a null one: the result is 0 and the
  // preset stays.
  EXPECT_EQ(ReadXmlIntAttr(&value, Cursor(document.get()).get(), "priority"), 0);
  EXPECT_EQ(value, 5);
}

class WriteXmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = m_files.Load("<Config><Var name=\"vidWidth\">800</Var></Config>");
    // Taken before any target is written, so each test has the exact text a good write must leave
    // on disk.
    m_expected = m_files.Save(m_document.get());
    m_dir = m_files.Dir().Path() + "/cfg";
    fs::create_directories(m_dir);
  }

  // Directory iteration has no fixed order, so the names are sorted to make whole lists
  // comparable. Folders are listed as well as files.
  std::vector<std::string> Listing(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  XmlFiles m_files;
  ref_ptr<XmlDocument> m_document;
  std::string m_expected;
  std::string m_dir;
};

TEST_F(WriteXmlFileTest, CreatesAMissingTarget) {
  const std::string target = m_dir + "/config.cfg";
  // The preset shows that a successful write does not touch the error text.
  CStr error = "untouched";
  EXPECT_EQ(WriteXmlFile(target.c_str(), m_document.get(), error), 1);
  EXPECT_STREQ(error.c_str(), "untouched");
  EXPECT_EQ(ReadFile(target), m_expected);
  // Only the target may be left; a forgotten temporary file would appear as a second name.
  EXPECT_EQ(Listing(m_dir), std::vector<std::string>{"config.cfg"});
}

TEST_F(WriteXmlFileTest, ReplacesTheTargetAndKeepsItsPermissions) {
  const std::string target = m_dir + "/config.cfg";
  m_files.Dir().Write("cfg/config.cfg", "old");
  // Mode 0640. The new content arrives in a different file, which would bring its own permissions
  // along, so the old mode has to be carried over.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  CStr error;
  EXPECT_EQ(WriteXmlFile(target.c_str(), m_document.get(), error), 1);
  EXPECT_EQ(ReadFile(target), m_expected);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Listing(m_dir), std::vector<std::string>{"config.cfg"});
}

TEST_F(WriteXmlFileTest, DataNameFindsTheFileOnDiskInAnyCase) {
  m_files.Dir().Write("data/config.cfg", "old");
  // The name written below is relative, so it can be found only while the scratch folder is the
  // working directory.
  file_tests::ScopedWorkingDirectory cwd(m_files.Dir().Path());
  ASSERT_TRUE(cwd.Entered());
  CStr error;
  // The separator and the letter case both differ from the disk. The write must reach the existing
  // data/config.cfg; the listing would show a second file beside it otherwise.
  EXPECT_EQ(WriteXmlFile("Data\\Config.CFG", m_document.get(), error), 1);
  EXPECT_EQ(ReadFile(m_files.Dir().File("data/config.cfg")), m_expected);
  EXPECT_EQ(Listing(m_files.Dir().File("data")), std::vector<std::string>{"config.cfg"});
}

TEST_F(WriteXmlFileTest, FailuresReportWhyAndLeaveTheOldFile) {
  // The prefix must open the message. namesTemporary tells whether the temporary path occurs in
  // it, and namesTarget whether it ends with the target's path.
  struct Row {
    const char* label;
    std::string target;
    const char* prefix;
    bool namesTemporary;
    bool namesTarget;
  };
  const std::string dirTarget = m_dir + "/config.cfg";
  m_files.Dir().Write("cfg/config.cfg", "old");
  m_files.Dir().Write("cfg/locked.cfg", "locked");
  // Only the file is read-only. The folder stays writable, so the temporary file can be made and
  // the write gets as far as replacing the target.
  fs::permissions(m_dir + "/locked.cfg", fs::perms::owner_read | fs::perms::group_read);
  // The inner folder keeps folder.cfg from being empty, so neither a delete nor a rename can
  // replace it.
  fs::create_directories(m_dir + "/folder.cfg/inside");
  bool loaded = true;
  ref_ptr<XmlDocument> broken = m_files.Load("<Config>", &loaded);
  ASSERT_FALSE(loaded);

  const std::vector<Row> rows = {
      {"missing folder", m_dir + "/nowhere/config.cfg", "WriteXmlFile: Cannot create temp file name, cant save cfg",
       false, false},
      {"read-only target", m_dir + "/locked.cfg", "WriteXmlFile: Could not delete original file ", false, true},
      {"folder in the way", m_dir + "/folder.cfg", "WriteXmlFile: Cannot rename temp file ", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    CStr error;
    EXPECT_EQ(WriteXmlFile(row.target.c_str(), m_document.get(), error), 0);
    const std::string text = error.c_str();
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    EXPECT_EQ(text.rfind(row.prefix, 0), 0u) << text;
    EXPECT_EQ(text.find(m_dir + "/temp") != std::string::npos, row.namesTemporary) << text;
    if (row.namesTarget) {
      EXPECT_EQ(text.substr(text.size() - row.target.size()), row.target);
    }
  }
  EXPECT_EQ(ReadFile(m_dir + "/locked.cfg"), "locked");
  EXPECT_TRUE(fs::is_directory(m_dir + "/folder.cfg/inside"));

  CStr error;
  // The broken document makes the save into the temporary file fail, which comes before the target
  // is touched, so "old" must survive.
  EXPECT_EQ(WriteXmlFile(dirTarget.c_str(), broken.get(), error), 0);
  EXPECT_EQ(std::string(error.c_str()).rfind("WriteXmlFile: Error occured while saving config in " + m_dir + "/temp", 0),
            0u)
      << error.c_str();
  EXPECT_EQ(ReadFile(dirTarget), "old");

  FileSystem* previous = g_Kernel->m_fileSystem;
  // Without a file system the temporary file gets a name but cannot be opened. The pointer is
  // restored straight after the call, because later tests share this kernel.
  g_Kernel->m_fileSystem = nullptr;
  EXPECT_EQ(WriteXmlFile(dirTarget.c_str(), m_document.get(), error), 0);
  g_Kernel->m_fileSystem = previous;
  EXPECT_EQ(
      std::string(error.c_str()).rfind("WriteXmlFile: Cannot save config because cannot open temp file " + m_dir + "/temp", 0),
      0u)
      << error.c_str();
  EXPECT_EQ(ReadFile(dirTarget), "old");

  // One listing answers for all the failures above: no temporary file is left by any of them.
  EXPECT_EQ(Listing(m_dir), (std::vector<std::string>{"config.cfg", "folder.cfg", "locked.cfg"}));
}

TEST_F(WriteXmlFileTest, ReadOnlyFolderCannotTakeTheTemporaryFile) {
  m_files.Dir().Write("cfg/config.cfg", "old");
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  // Some users, root among them, are not held back by permission bits. The probe finds this out,
  // and the test is skipped because the expected failure could not occur.
  const bool writable = std::ofstream(m_dir + "/probe").good();
  if (writable) {
    fs::remove(m_dir + "/probe");
    fs::permissions(m_dir, fs::perms::owner_all);
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  const std::string target = m_dir + "/config.cfg";
  CStr error;
  EXPECT_EQ(WriteXmlFile(target.c_str(), m_document.get(), error), 0);
  // Write permission comes back before the checks, and on the skip path too, since entries of a
  // folder cannot be removed without it.
  fs::permissions(m_dir, fs::perms::owner_all);
  EXPECT_STREQ(error.c_str(), "WriteXmlFile: Cannot create temp file name, cant save cfg");
  EXPECT_EQ(ReadFile(target), "old");
}

}  // namespace
