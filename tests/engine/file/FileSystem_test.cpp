/*
 * Checks how names are resolved over a loose folder and packs that a data-source list puts
 * together. A fixture writes that layout into a temporary directory and makes it the working
 * directory, so the relative names in the list resolve there. Tests usually load the list first
 * and then go through small read, write and find helpers, which fold a failed open into a
 * comparable result. The shared FileSystem starts unloaded for each test and accepts a second list
 * only after a reset. The last tests cover the stream proxy, first with nothing attached and then
 * opening through its file system.
 */
#include "core/FileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "FileTestHelpers.h"
#include "support/EngineTest.h"

using file_tests::AsString;
using file_tests::ScopedWorkingDirectory;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// The game's root: a loose data folder (spelled in mixed case on disk), a pack inside it and
// a second pack beside it, all named by the data-source list.
class FileSystemTest : public ::testing::Test {
 protected:
  // The two packs and the folder overlap on purpose: the same name holds different text in each
  // place, so the bytes a test reads tell which source answered. Files must be on disk before
  // Load, because the folder's contents are registered at that time.
  void SetUp() override {
    m_dir.Write("data/foo.xml", "loose foo");
    m_dir.Write("data/Sub/Bar.XML", "loose bar");
    m_dir.Write("data/shared.txt", "loose shared");
    m_dir.Write("data/Saves/keep.txt", "");
    m_dir.Write("hidden.txt", "not a source");

    // This pack repeats data/shared.txt from the loose folder and shares data/packed/only.xml with
    // the second pack. It is stored inside the data folder, so it is reachable both by its own
    // line in the list and through the folder.
    gdp::GdpWriter sounds;
    sounds.Add("data/shared.txt", std::string("packed shared"));
    sounds.Add("data/packed/only.xml", std::string("from sounds"));
    sounds.Add("data/packed/big.txt", m_bigText, gdp::Storage::Deflate);
    m_dir.Write("data/sounds.GDP", AsString(sounds.Build()));

    gdp::GdpWriter extra;
    extra.Add("data/packed/only.xml", std::string("from extra"));
    extra.Add("data/second.txt", std::string("second pack"));
    m_dir.Write("extra.gdp", AsString(extra.Build()));

    // The leading "1" asks for mapped packs. CRLF line ends and a backslash path are used here,
    // while other tests write lists with plain newlines, so both forms are covered.
    m_dir.Write("datasources.txt", "1\r\ndata\r\ndata\\sounds.GDP\r\nextra.gdp\r\n");
    // The directory was already changed when m_cwd was constructed. A fatal failure here keeps the
    // test body from running against the wrong directory.
    ASSERT_TRUE(m_cwd.Entered());
  }

  // A failed open gives the text "<not found>" instead of a test failure, so a test can state a
  // miss as an expected value. No file in the fixture contains that text.
  std::string Read(const char* name) {
    ref_ptr<FileStreamProxy> proxy(m_fs.CreateStream());
    if (!m_fs.Open(proxy.get(), name, cmn::FILE_MODE_READ)) return "<not found>";
    std::string bytes(proxy->GetSize(), '\0');
    // Trims the buffer to the count really read, so a short read shows up as a wrong string and
    // not as trailing NUL bytes.
    bytes.resize(proxy->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
  }

  // True needs both a successful open and a full write. The proxy is released on return, before
  // the caller looks at the file on disk.
  bool Write(const char* name, const std::string& bytes) {
    ref_ptr<FileStreamProxy> proxy(m_fs.CreateStream());
    if (!m_fs.Open(proxy.get(), name, cmn::FILE_MODE_WRITE)) return false;
    return proxy->Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
  }

  // Walks the finder to its end and keeps duplicates and order, which the callers compare.
  // CreateFinder gives null before a list is loaded, so call this only after a successful Load.
  std::vector<std::string> Find(const char* extension) {
    std::vector<std::string> names;
    std::unique_ptr<FileFinder> finder = m_fs.CreateFinder();
    FileFindRecord record;
    for (bool found = finder->FindFirst(extension, record); found; found = finder->FindNext(record)) {
      names.emplace_back(record.name);
    }
    // A finished search marks the record with index -1, also when FindFirst found nothing.
    EXPECT_EQ(record.index, -1);
    return names;
  }

  const std::string m_bigText = file_tests::RepeatedText(500);
  TempDir m_dir;
  // Declared after m_dir because it is built from that path. Destruction runs the other way: the
  // file system goes first, then the previous directory comes back, and m_dir goes after that.
  ScopedWorkingDirectory m_cwd{m_dir.Path()};
  FileSystem m_fs;
};

TEST_F(FileSystemTest, LoadsALooseFolderAndPacks) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  EXPECT_TRUE(m_fs.IsLoaded());
  EXPECT_TRUE(m_fs.MapRequested());
  // sounds.GDP is found again by the pack search and refused as a repeat.
  EXPECT_EQ(m_fs.GetPacks().size(), 2u);
  // The pack was loaded as data/sounds.GDP. A spelling that differs in case alone still counts as
  // the same pack and is refused with -1.
  EXPECT_EQ(m_fs.AddPack("DATA/Sounds.gdp"), -1);
  EXPECT_EQ(Read("data/foo.xml"), "loose foo");
  EXPECT_EQ(Read("data/second.txt"), "second pack");
}

TEST_F(FileSystemTest, NamesAreFoundInAnyCase) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  EXPECT_EQ(Read("Data\\Foo.XML"), "loose foo");
  EXPECT_EQ(Read("DATA/SUB/bar.xml"), "loose bar");
  // A leading colon is ignored in a name, so this reaches the same file as the line above.
  EXPECT_EQ(Read(":data\\sub\\BAR.xml"), "loose bar");
  EXPECT_EQ(Read("Data\\Packed\\Only.XML"), "from sounds");
}

TEST_F(FileSystemTest, LooseFilesWinOverPacksAndTheFirstPackWins) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  // The name exists in the folder and in sounds.GDP with different text; the loose copy answers.
  EXPECT_EQ(Read("data/shared.txt"), "loose shared");
  // Both packs hold this name, and sounds.GDP stands before extra.gdp in the list.
  EXPECT_EQ(Read("data/packed/only.xml"), "from sounds");
}

TEST_F(FileSystemTest, ACompressedEntryRoundTrips) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  EXPECT_EQ(Read("data\\packed\\big.txt"), m_bigText);
}

TEST_F(FileSystemTest, OnlyListedSourcesAreVisible) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  // Opens by hand instead of through Read, because the error code is kept on the proxy.
  ref_ptr<FileStreamProxy> proxy(m_fs.CreateStream());
  EXPECT_FALSE(m_fs.Open(proxy.get(), "hidden.txt", cmn::FILE_MODE_READ));
  EXPECT_EQ(proxy->GetError(), cmn::FS_ERROR_OBJECT_NOT_FOUND);
  EXPECT_FALSE(m_fs.Exists("hidden.txt"));
  EXPECT_TRUE(m_fs.Exists("DATA\\second.txt"));
  EXPECT_TRUE(m_fs.Exists("data/foo.xml"));
}

TEST_F(FileSystemTest, AWrittenFileCanBeReadBack) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  // The folder part is matched to data/Saves as it is spelled on disk, while the new file keeps
  // the caller's spelling, New.TXT.
  ASSERT_TRUE(Write("data\\saves\\New.TXT", "saved"));
  EXPECT_EQ(ReadFile(m_dir.File("data/Saves/New.TXT")), "saved");
  // The new file was not there at Load, so this shows that a write registers the name at once,
  // without a Reset.
  EXPECT_EQ(Read("DATA/SAVES/new.txt"), "saved");
  // A name that matches an existing file in another case overwrites that file. Creating
  // data/FOO.xml beside it would leave data/foo.xml with its old text and fail the next check.
  ASSERT_TRUE(Write("data/FOO.xml", "rewritten"));
  EXPECT_EQ(ReadFile(m_dir.File("data/foo.xml")), "rewritten");
}

TEST_F(FileSystemTest, AFileThatCannotBeCreatedReportsFailure) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  LogCapture log;
  ref_ptr<FileStreamProxy> proxy(m_fs.CreateStream());
  EXPECT_FALSE(m_fs.Open(proxy.get(), "nowhere\\x.txt", cmn::FILE_MODE_WRITE));
  // A failed create passes on the system's errno, unlike a failed read, which gives
  // FS_ERROR_OBJECT_NOT_FOUND.
  EXPECT_EQ(proxy->GetError(), ENOENT);
  EXPECT_TRUE(log.Contains("cannot create"));
  // The failed create must not leave the name registered.
  EXPECT_FALSE(m_fs.Exists("nowhere/x.txt"));
}

TEST_F(FileSystemTest, ARegisteredFileGoneFromDiskFallsThroughToThePacks) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  // The files vanish after Load, so their registrations are stale. The first name has a packed
  // copy to fall back to and the second has none, which gives the two different results below.
  std::filesystem::remove(m_dir.File("data/shared.txt"));
  std::filesystem::remove(m_dir.File("data/foo.xml"));
  EXPECT_EQ(Read("data/shared.txt"), "packed shared");
  EXPECT_EQ(Read("data/foo.xml"), "<not found>");
}

TEST_F(FileSystemTest, AbsoluteNamesGoToTheDisk) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  // The same file is invisible under its relative name, since no source lists it. An absolute path
  // skips the registered names, and case is still ignored for it.
  EXPECT_EQ(Read(m_dir.File("hidden.txt").c_str()), "not a source");
  EXPECT_TRUE(m_fs.Exists(m_dir.File("HIDDEN.txt").c_str()));
  EXPECT_EQ(Read(m_dir.File("none.txt").c_str()), "<not found>");
}

TEST_F(FileSystemTest, FindingByExtensionListsLooseFilesFirst) {
  // Without a loaded list there is nothing to search, and the caller gets null instead of an empty
  // finder.
  EXPECT_EQ(m_fs.CreateFinder(), nullptr);
  // The file is listed as a source and therefore exists, but with nothing before the dot it is not
  // reported as a match for "xml".
  m_dir.Write(".xml", "a file without a name");
  m_dir.Write("list.txt", "data\ndata\\sounds.GDP\nextra.gdp\n.xml\n");
  ASSERT_EQ(m_fs.Load("list.txt", true), 0);
  ASSERT_TRUE(m_fs.Exists(".xml"));
  // Names come back in lower case with forward slashes. The packed name appears twice because each
  // pack reports its own entry; the finder does not merge them as a read would.
  const std::vector<std::string> expected = {"data/foo.xml", "data/sub/bar.xml", "data/packed/only.xml",
                                             "data/packed/only.xml"};
  EXPECT_EQ(Find("XML"), expected);
  // sounds.GDP is found as a loose file of the data folder. extra.gdp lies outside that folder and
  // was added as a pack, so it is not listed.
  EXPECT_EQ(Find("gdp"), std::vector<std::string>{"data/sounds.gdp"});
  EXPECT_EQ(Find("wav"), std::vector<std::string>{});
}

TEST_F(FileSystemTest, ResetReadsTheListAgain) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  // A loaded file system refuses another list and keeps the one it has.
  EXPECT_EQ(m_fs.Load("datasources.txt", true), -1);
  m_dir.Write("data/later.txt", "added later");
  // The folder was listed at Load, so a file added behind its back stays unknown until the Reset
  // below.
  EXPECT_EQ(Read("data/later.txt"), "<not found>");
  ASSERT_EQ(m_fs.Reset("datasources.txt", true), 0);
  // Still two and not four: Reset drops the old packs before it reads the list.
  EXPECT_EQ(m_fs.GetPacks().size(), 2u);
  EXPECT_EQ(Read("data/later.txt"), "added later");
  EXPECT_EQ(m_fs.Clear(), 1);
  EXPECT_FALSE(m_fs.IsLoaded());
  EXPECT_EQ(Read("data/foo.xml"), "<not found>");
}

TEST_F(FileSystemTest, LinkedFoldersAreNotFollowed) {
  m_dir.Write("outside/z.txt", "outside");
  std::filesystem::create_directory_symlink(m_dir.File("outside"), m_dir.File("data/link"));
  // This link points back at its own ancestor, so following it would make the folder walk go round
  // in circles.
  std::filesystem::create_directory_symlink(m_dir.File("data"), m_dir.File("data/Sub/loop"));
  std::filesystem::create_symlink(m_dir.File("hidden.txt"), m_dir.File("data/linked.txt"));
  ASSERT_EQ(m_fs.Load("datasources.txt", false), 0);
  EXPECT_FALSE(m_fs.Exists("data/link/z.txt"));
  EXPECT_FALSE(m_fs.Exists("data/sub/loop/foo.xml"));
  // The rule covers links to folders. A link to a file is registered like a file, and reading it
  // gives the target's text.
  EXPECT_EQ(Read("data/linked.txt"), "not a source");
}

TEST_F(FileSystemTest, DeepFoldersStopAtALimit) {
  std::string shallow = "data/" + std::string(10 * 2, 'd');
  std::string deep = "data";
  // Builds forty nested folders below data, against three for the shallow file. The walk has to
  // stop on the way down, log it, and still keep what it registered higher up.
  for (int i = 0; i < 40; ++i) deep += "/d";
  m_dir.Write(deep + "/deep.txt", "deep");
  m_dir.Write("data/d/d/d/shallow.txt", "shallow");
  LogCapture log;
  ASSERT_EQ(m_fs.Load("datasources.txt", false), 0);
  EXPECT_TRUE(m_fs.Exists("data/d/d/d/shallow.txt"));
  EXPECT_FALSE(m_fs.Exists((deep + "/deep.txt").c_str()));
  EXPECT_TRUE(log.Contains("too deep"));
}

// The last two fields are expectations: mapped is what MapRequested should answer, and
// dataRegistered tells whether the line "data" was taken as a source, seen through data/foo.xml.
struct ListCase {
  const char* name;
  const char* list;
  int result;
  bool mapped;
  bool dataRegistered;
};

TEST_F(FileSystemTest, TheFirstLineMaySwitchMapping) {
  // A first line starting with 1 or 0 is used up as the switch, and anything else is already a
  // path with mapping off. A list of blank lines or unknown names still loads with 0, while a list
  // without a single byte gives -1.
  const ListCase cases[] = {
      {"one", "1\ndata", 0, true, true},
      {"zero", "0\r\ndata\r\n", 0, false, true},
      {"only the first character counts", "1 and more\ndata", 0, true, true},
      {"a path as the first line", "data\n", 0, false, true},
      {"empty lines", "\r\n\r\n\n", 0, false, false},
      {"names that do not exist", "0\nnothing\nnone.gdp\n", 0, false, false},
      {"empty list", "", -1, false, false},
  };
  for (const ListCase& c : cases) {
    m_dir.Write("list.txt", c.list);
    // A fresh object per case, since a loaded one would refuse the next list.
    FileSystem fs;
    EXPECT_EQ(fs.Load("list.txt", false), c.result) << c.name;
    EXPECT_EQ(fs.MapRequested(), c.mapped) << c.name;
    EXPECT_EQ(fs.Exists("data/foo.xml"), c.dataRegistered) << c.name;
  }
}

// A NUL byte names no path: the line is skipped with a log line, never an assertion, and the
// lines around it still count.
TEST_F(FileSystemTest, ALineHoldingANulByteIsSkippedWithALogLine) {
  using namespace std::string_literals;
  // The s suffix keeps the length, as a plain C string would end at the NUL. The second list is
  // joined from two pieces because "\01" would be read as one octal escape. In the third,
  // "data\0junk" is dropped whole and not cut to "data", so nothing is registered although the
  // flag before it still counts.
  const struct {
    const char* name;
    std::string list;
    bool mapped;
    bool dataRegistered;
  } cases[] = {
      {"NUL first", "\0\ndata\n"s, false, true},
      {"NUL before the flag", "\0"s + "1\ndata\n", false, true},
      {"NUL inside a path", "1\ndata\0junk\n"s, true, false},
  };
  for (const auto& c : cases) {
    m_dir.Write("list.txt", c.list);
    testing_support::AssertCapture asserts;
    LogCapture log;
    FileSystem fs;
    EXPECT_EQ(fs.Load("list.txt", false), 0) << c.name;
    EXPECT_EQ(fs.MapRequested(), c.mapped) << c.name;
    EXPECT_EQ(fs.Exists("data/foo.xml"), c.dataRegistered) << c.name;
    EXPECT_TRUE(asserts.Expressions().empty()) << c.name;
    EXPECT_TRUE(log.Contains("holds a NUL byte and is skipped")) << c.name;
  }
}

TEST_F(FileSystemTest, AMissingListGivesTheSystemError) {
  LogCapture log;
  // A list that cannot be opened gives errno, which differs from the -1 of an empty or repeated
  // list.
  EXPECT_EQ(m_fs.Load("no-such-list.txt", true), ENOENT);
  EXPECT_FALSE(m_fs.IsLoaded());
  EXPECT_TRUE(log.Contains("no-such-list.txt"));
}

TEST_F(FileSystemTest, ASingleFileAndAPackNamedInAnyCase) {
  m_dir.Write("list.txt", "DATA\\Sub\\bar.xml\nEXTRA.GDP\n");
  ASSERT_EQ(m_fs.Load("list.txt", false), 0);
  EXPECT_EQ(Read("data/sub/bar.xml"), "loose bar");
  EXPECT_EQ(Read("data/second.txt"), "second pack");
  // Listing one file registers that file alone, not its folder.
  EXPECT_FALSE(m_fs.Exists("data/foo.xml"));
}

TEST_F(FileSystemTest, ADamagedPackIsLeftOut) {
  // Begins with the pack signature and is longer than the 36-byte header, so it is not turned away
  // by those two checks. Load still returns 0 and the next source is used.
  m_dir.Write("broken.gdp", "GDP\x01 not really a pack at all, too short for its directory");
  m_dir.Write("list.txt", "broken.gdp\nextra.gdp\n");
  LogCapture log;
  ASSERT_EQ(m_fs.Load("list.txt", false), 0);
  EXPECT_EQ(m_fs.GetPacks().size(), 1u);
  EXPECT_EQ(Read("data/second.txt"), "second pack");
  EXPECT_TRUE(log.Contains("broken.gdp"));
}

TEST_F(FileSystemTest, AListHeldInMemoryLoadsAsTheFileWould) {
  // The refused empty list leaves the object unloaded, which is why the next LoadList is accepted.
  EXPECT_EQ(m_fs.LoadList("", false), -1);
  ASSERT_EQ(m_fs.LoadList("data\nextra.gdp", false), 0);
  EXPECT_EQ(Read("data/sub/bar.xml"), "loose bar");
  EXPECT_EQ(Read("data/second.txt"), "second pack");
  EXPECT_EQ(m_fs.LoadList("data", false), -1) << "a second list needs a Reset";
}

// A pack held in memory ranks among the others in the order added: loose files still win.
TEST_F(FileSystemTest, APackHeldInMemoryServesItsEntries) {
  ASSERT_EQ(m_fs.Load("datasources.txt", false), 0);
  gdp::GdpWriter memory;
  memory.Add("data/shared.txt", std::string("memory shared"));
  memory.Add("data/Memory/Only.txt", m_bigText, gdp::Storage::Deflate);
  ASSERT_EQ(m_fs.AddPack("Memory.gdp", memory.Build()), 0);
  EXPECT_EQ(m_fs.AddPack("memory.GDP", memory.Build()), -1) << "a name is added once";
  // Ten bytes cannot hold the 36-byte header, so the buffer is refused.
  EXPECT_EQ(m_fs.AddPack("short.gdp", std::vector<uint8_t>(10, 'G')), -1);
  EXPECT_EQ(Read("data\\memory\\only.txt"), m_bigText);
  EXPECT_EQ(Read("data/shared.txt"), "loose shared");
  EXPECT_TRUE(m_fs.Exists("DATA/memory/only.txt"));
  // The finder covers memory packs as well; the stored name is reported in lower case.
  const std::vector<std::string> found = Find("txt");
  EXPECT_NE(std::find(found.begin(), found.end(), "data/memory/only.txt"), found.end());
  m_fs.Clear();
  EXPECT_FALSE(m_fs.Exists("data/memory/only.txt"));
}

// The proxy forwards to an attached stream. With none attached, counts are 0, positions and states
// are -1, and output arguments keep their values, which "kept" and 3 make visible.
TEST(FileStreamProxyTest, AnswersWithDefaultsWhileNothingIsAttached) {
  FileSystem fs;
  ref_ptr<FileStreamProxy> proxy(fs.CreateStream());
  EXPECT_EQ(proxy->GetRefCount(), 1);
  char byte = 0;
  CStr text("kept");
  int value = 3;
  EXPECT_EQ(proxy->GetSize(), 0u);
  EXPECT_EQ(proxy->Clone(), nullptr);
  EXPECT_EQ(proxy->Read(&byte, 1), 0u);
  EXPECT_EQ(proxy->Write(&byte, 1), 0u);
  EXPECT_EQ(proxy->IsEOF(), -1);
  EXPECT_EQ(proxy->GetError(), cmn::FS_ERROR_OBJECT_NOT_FOUND);
  EXPECT_EQ(proxy->IsOpen(), 0);
  EXPECT_FALSE(proxy->ReadLine(text));
  EXPECT_EQ(proxy->Seek(0, cmn::SEEK_ORIGIN_BEGIN), -1);
  EXPECT_EQ(proxy->Tell(), static_cast<uint32_t>(-1));
  EXPECT_EQ(proxy->Close(), -1);
  // The formatted readers must return the proxy even with nothing behind it, so that a chain of
  // calls does not break.
  EXPECT_EQ(&proxy->ReadInt(value).ReadToken(text), proxy.get());
  EXPECT_EQ(value, 3);
  EXPECT_STREQ(text.c_str(), "kept");
}

TEST_F(FileSystemTest, TheProxyOpensThroughItsFileSystemAndChainsOnItself) {
  ASSERT_EQ(m_fs.Load("datasources.txt", true), 0);
  m_dir.Write("data/numbers.txt", "4 5");
  // The file was written after the first Load, so the list has to be read again before the name is
  // known.
  ASSERT_EQ(m_fs.Reset("datasources.txt", true), 0);
  ref_ptr<FileStreamProxy> proxy(m_fs.CreateStream());
  EXPECT_EQ(proxy->Open("data\\Numbers.txt", cmn::FILE_MODE_READ), 1);
  int a = 0, b = 0;
  // The chain has to come back as the proxy and not as the stream behind it, or later calls would
  // bypass the proxy.
  EXPECT_EQ(&proxy->ReadInt(a).ReadInt(b), proxy.get());
  EXPECT_EQ(a + b, 9);
  EXPECT_EQ(proxy->Open("data\\none.txt", cmn::FILE_MODE_READ), 0);
  EXPECT_TRUE(proxy->IsOpen()) << "a failed open leaves the attached stream";
  proxy->Close();
  EXPECT_FALSE(proxy->IsOpen());
}

}  // namespace
