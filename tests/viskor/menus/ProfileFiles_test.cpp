// The profile folders on disk: which names make a folder, what a listing shows of a folder a
// player filled by hand, what creating writes and what deleting removes (never through a link).
#include "viskor/menus/ProfileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/XmlDocument.h"
#include "support/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// Runs the profile file functions on a real temporary folder tree, without the application. The
// name rule comes first, since a refused name yields no folder path; then creating, listing and
// deleting are tried on folders laid out by hand. Where nothing may be made, the paths below the
// root are compared before and after. Several cases put links in the tree, because listing must
// not count them and deleting must not follow them.
class ProfileFilesTest : public ::testing::Test {
 protected:
  ProfileFilesTest() : m_start(m_root.Path()), m_profiles(fs::path(m_start) / "data" / "profiles") {
    fs::create_directories(m_profiles);
  }

  // Makes the missing parent folders first, so a test can name a file at any depth. The default
  // text is a minimal profile.
  void WriteFile(const fs::path& path, const std::string& text = "<Profile name=\"x\"/>") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Every path below the temporary root.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(m_root.Path())) paths.insert(entry.path().string());
    return paths;
  }

  // Sorted because a directory is read in no fixed order. A failed listing is reported here, so
  // callers compare only the names.
  std::vector<std::string> Listed() const {
    std::vector<CStr> names;
    EXPECT_TRUE(EnumProfiles(m_start, names));
    std::vector<std::string> sorted;
    for (const CStr& name : names) sorted.emplace_back(name.c_str());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  // The order of these members matters: each of the next two is built from the one before it. The
  // temporary folder is declared first and so destroyed last.
  testing_support::TempDir m_root;
  std::string m_start;
  fs::path m_profiles;
};

TEST(ProfileNameTest, OnlyPlainNamesArePaths) {
  // The limit itself is still a good length; the same name with one more letter is among the
  // refused ones below.
  const std::string longest(kMaxProfileNameLength, 'n');
  for (const std::string& name : {std::string("Alice"), std::string("Bob Smith"), std::string("a.b"),
                                  std::string("x-y_z 2"), longest, std::string("\xC0\xEB\xE8\xF1\xE0")}) {
    EXPECT_TRUE(IsProfileName(name.c_str())) << name;
    EXPECT_FALSE(ProfileFolder(".", name.c_str()).empty()) << name;
  }
  // Blanks and dots are refused only at the ends: "a.b" and "Bob Smith" pass above, "x." and "x "
  // do not. ProfileFolder applies the same rule and returns an empty path, so a refused name never
  // becomes part of one.
  for (const std::string& name :
       {std::string(""), std::string("."), std::string(".."), std::string("a/b"), std::string("a\\b"),
        std::string(" x"), std::string("x "), std::string(".x"), std::string("x."), longest + "n",
        std::string("a@ff00ff00b"), std::string("a^b^"), std::string("a|b"), std::string("tab\t"),
        std::string("a:b"), std::string("\xD7")}) {
    EXPECT_FALSE(IsProfileName(name.c_str())) << name;
    EXPECT_TRUE(ProfileFolder(".", name.c_str()).empty()) << name;
  }
}

TEST_F(ProfileFilesTest, CreatingWritesTheNewPlayersFileAndNothingElse) {
  ASSERT_EQ(CreateProfileFiles(m_start, "Alice", "GreenWizard").error, ProfileCreateError::NONE);
  std::vector<std::string> files;
  // Lists whatever the folder holds, not just the expected file, so a leftover would show up.
  for (const auto& entry : fs::directory_iterator(m_profiles / "Alice")) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"Profile.xml"}) << "no temporary file is left";
  const std::string text = testing_support::ReadFile((m_profiles / "Alice" / "Profile.xml").string());
  EXPECT_NE(text.find("version=\"1.0\""), std::string::npos) << text;
  EXPECT_NE(text.find("encoding=\"windows-1251\""), std::string::npos) << text;
  EXPECT_NE(text.find("<Profile name=\"Alice\" modelName=\"GreenWizard\" title=\"Alice\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<GameSettings DialogPause=\"0\" />"), std::string::npos) << text;
  EXPECT_EQ(Listed(), std::vector<std::string>{"Alice"});
}

TEST_F(ProfileFilesTest, ARefusedOrTakenNameCreatesNothing) {
  ASSERT_EQ(CreateProfileFiles(m_start, "Alice", "RedWizard").error, ProfileCreateError::NONE);
  // A folder without a Profile.xml: the name is taken, but by no profile, so Bob gives FOLDER
  // where Alice gives EXISTS. "alice" differs from Alice only in case and is refused as FOLDER
  // too.
  fs::create_directories(m_profiles / "Bob");
  struct Case {
    const char* name;
    ProfileCreateError error;
  };
  const std::string tooLong(kMaxProfileNameLength + 1, 'n');
  const Case cases[] = {
      {"Alice", ProfileCreateError::EXISTS},   {"alice", ProfileCreateError::FOLDER},
      {"Bob", ProfileCreateError::FOLDER},     {"..", ProfileCreateError::BAD_NAME},
      {"a/b", ProfileCreateError::BAD_NAME},   {"a\\b", ProfileCreateError::BAD_NAME},
      {" x", ProfileCreateError::BAD_NAME},    {tooLong.c_str(), ProfileCreateError::BAD_NAME},
      {"../../x", ProfileCreateError::BAD_NAME}, {"", ProfileCreateError::BAD_NAME},
  };
  // Starts at the temporary root, above the profiles folder, so a stray folder is seen as well:
  // "../../x" taken from data/profiles would land beside data.
  const std::set<std::string> before = Tree();
  for (const Case& c : cases) {
    const ProfileCreateResult result = CreateProfileFiles(m_start, c.name, "RedWizard");
    EXPECT_EQ(result.error, c.error) << c.name;
    if (c.error == ProfileCreateError::FOLDER) {
      EXPECT_FALSE(result.detail.empty()) << c.name;
    }
  }
  EXPECT_EQ(Tree(), before);
}

TEST_F(ProfileFilesTest, AListingShowsRealProfileFoldersOnly) {
  WriteFile(m_profiles / "Good" / "Profile.xml");
  // The file's name counts in either case, so this folder is listed.
  WriteFile(m_profiles / "lower" / "profile.xml");
  WriteFile(m_profiles / "Dotted.name" / "Profile.xml");
  // This folder and the next hold a proper file, but IsProfileName refuses their names.
  WriteFile(m_profiles / "bad|name" / "Profile.xml");
  WriteFile(m_profiles / " blank" / "Profile.xml");
  fs::create_directories(m_profiles / "Empty");
  // A folder bearing the file's name does not make a profile.
  fs::create_directories(m_profiles / "XmlIsFolder" / "Profile.xml");
  WriteFile(m_profiles / "NotAFolder");
  WriteFile(fs::path(m_start) / "outside" / "Profile.xml");
  fs::create_directories(m_profiles / "XmlIsLink");
  fs::create_symlink(fs::path(m_start) / "outside" / "Profile.xml", m_profiles / "XmlIsLink" / "Profile.xml");
  fs::create_directory_symlink(fs::path(m_start) / "outside", m_profiles / "Linked");
  // A link to itself cannot be resolved. The listing must pass over it and still return the
  // others.
  fs::create_directory_symlink(m_profiles / "Loop", m_profiles / "Loop");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Dotted.name", "Good", "lower"}));
}

TEST_F(ProfileFilesTest, AMissingProfilesFolderIsReported) {
  fs::remove_all(m_profiles);
  // Two rounds: first the folder is gone, then a plain file stands in its place. Both must give
  // the same single log line and an empty list.
  for (bool asFile : {false, true}) {
    if (asFile) WriteFile(m_profiles);
    testing_support::LogCapture log;
    std::vector<CStr> names;
    EXPECT_FALSE(EnumProfiles(m_start, names));
    EXPECT_TRUE(names.empty());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR: missing data\\Profiles directory."), std::string::npos) << lines[0];
    // Creating does not make the missing profiles folder itself, which also leaves the path free
    // for the second round's file.
    EXPECT_EQ(CreateProfileFiles(m_start, "Alice", "Leader").error, ProfileCreateError::FOLDER);
  }
}

TEST_F(ProfileFilesTest, DeletingRemovesTheTreeButNothingBehindALink) {
  const fs::path outside = fs::path(m_start) / "outside";
  WriteFile(outside / "keep.txt", "keep");
  const fs::path alice = m_profiles / "Alice";
  WriteFile(alice / "Profile.xml");
  WriteFile(alice / "save1" / "ss.tga", "picture");
  WriteFile(alice / "save1" / "deeper" / "save_info.xml");
  fs::create_directory_symlink(outside, alice / "save2");
  fs::create_symlink(outside / "keep.txt", alice / "linked.txt");
  fs::create_directory_symlink(outside, m_profiles / "Linked");

  // A link as the starting folder is refused, whereas links met inside a tree, such as save2 and
  // linked.txt below, are removed as links and their targets stay.
  EXPECT_FALSE(DeleteDirectoryTree(m_profiles / "Linked")) << "a linked profile folder is not entered";
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(DeleteDirectoryTree(alice));
  // symlink_status looks at the path itself; a plain exists would follow a link and call a
  // dangling one absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(alice)));
  EXPECT_EQ(testing_support::ReadFile((outside / "keep.txt").string()), "keep");
  EXPECT_FALSE(DeleteDirectoryTree(m_profiles / "Nobody"));
}

TEST_F(ProfileFilesTest, ATreeDeeperThanTheLimitIsNotDeleted) {
  fs::path deep = m_profiles / "Deep";
  // Makes kMaxDeleteDepth + 2 nested folders below Deep, enough to pass the limit.
  for (int32_t level = 0; level <= kMaxDeleteDepth + 1; ++level) deep /= "d";
  WriteFile(deep / "file");
  EXPECT_FALSE(DeleteDirectoryTree(m_profiles / "Deep"));
  EXPECT_TRUE(fs::exists(m_profiles / "Deep")) << "a failed delete is reported, the folder stays";
}

}  // namespace
