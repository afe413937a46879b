/*
 * Saves profiles to a temporary folder, reads them back and checks what survives, what is refused
 * and what is reported. The fixture fills one profile in memory; tests either save it or write raw
 * XML, then load the file into a second profile and compare the two as text. Failures are checked
 * in three places: the return value, the error string and the captured log. The last test loads
 * the sample profile from the game data instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "ProfileTestSupport.h"
#include "support/SampleRoot.h"
#include "Server/player/GProfile.h"

namespace {

using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

// Makes a saved object with a single attribute. The model's name is an attribute, while its class
// and model file are fields of their own.
GProfileObject Object(const char* cls, const char* model, const char* file) {
  GProfileObject saved;
  saved.Class = cls;
  saved.ModelFile = file;
  saved.Attributes[CStr("ModelName")] = GAIParam(CStr(model));
  return saved;
}

// Everything of a profile that its file keeps, as text.
std::string Describe(const GProfile& profile) {
  // The folder and the objects' Name fields are left out, because two equal profiles may differ in
  // them after a load.
  std::string text = std::string(profile.m_Name.c_str()) + "|" + profile.m_ModelName.c_str() + "|" +
                     profile.m_ModelFile.c_str() + "|" + profile.m_Title.c_str() + "|" +
                     std::to_string(profile.m_DialogPause) + "|" + std::to_string(profile.m_GameComplexity);
  // An explicit stack walks the tree with parents before children. The pointers stay valid because
  // the profile is not changed meanwhile.
  std::vector<const GProfileObject*> pending;
  for (const auto& [name, saved] : profile.m_Levels) {
    text += std::string("\nLevel ") + name.c_str();
    pending = {&saved};
    while (!pending.empty()) {
      const GProfileObject* next = pending.back();
      pending.pop_back();
      text += std::string("\n  ") + next->Class.c_str() + " " + next->ModelFile.c_str() + " {" +
              DescribeAttributes(*next) + "} " + std::to_string(next->Children.size());
      // The children are pushed last to first, so they are popped in their saved order. The child
      // count printed with each object keeps trees of different shape from giving the same text.
      for (auto child = next->Children.rbegin(); child != next->Children.rend(); ++child) pending.push_back(&*child);
    }
  }
  return text;
}

// Holds a filled profile and its folder's path. Nothing here creates the folder: Save fails until
// WriteFile has made it, so a test that saves writes some file first.
class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_profile.m_Name = "Ardan";
    m_profile.m_ModelName = "Mage";
    m_profile.m_ModelFile = "MageBody";
    // Quotes, an ampersand and angle brackets have to be escaped in the XML attribute.
    m_profile.m_Title = "Lord of \"Vale\" & <Hills>";
    m_profile.m_DialogPause = 1;
    m_profile.m_GameComplexity = 1;
    GProfileObject player = Object("GPlayer", "Mage", "MageBody");
    player.Name = "Ardan";
    // Saved as a number, but an attribute read from the file is a string.
    player.Attributes[CStr("Rank")] = GAIParam(3);
    GProfileObject troop = Object("GTroop", "Swordsmen", "Soldier");
    troop.Attributes[CStr("Repository_Info")] = GAIParam(CStr("Sword SwordItem Shield ShieldItem"));
    troop.Children = {Object("GUnit", "Swordsman", "Soldier"), Object("GUnit", "Swordsman", "Soldier")};
    player.Children = {troop, Object("GTroop", "Archers", "Bowman")};
    m_profile.m_Levels[CStr("greenvale")] = player;
    m_profile.m_Levels[CStr("ashfield")] = Object("GPlayer", "Archmage", "ArchmageBody");
    m_profile.m_Folder = Folder().c_str();
  }

  std::string Folder() const { return m_dir.File("Ardan"); }
  std::string File() const { return m_dir.File("Ardan/Profile.xml"); }
  void WriteFile(const std::string& bytes) const { m_dir.Write("Ardan/Profile.xml", bytes); }

  TempDir m_dir;
  GProfile m_profile;
};

TEST_F(ProfileFileTest, ASavedProfileLoadsBackWhateverTheCaseOfItsName) {
  // The profile menus make the file as "Profile.xml": saving replaces that file.
  WriteFile("<Profile name=\"old\"/>");
  ASSERT_TRUE(m_profile.Save());
  // One entry means that saving made no second file beside "Profile.xml" under another spelling
  // and left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
  EXPECT_NE(ReadFile(File()).find("Lord of &quot;Vale&quot; &amp; &lt;Hills&gt;"), std::string::npos);

  GProfile loaded;
  // The folder on disk is "Ardan", so the load has to find it without regard to case, also on a
  // file system that distinguishes case.
  loaded.m_Folder = m_dir.File("ARDAN").c_str();
  CStr error;
  ASSERT_TRUE(loaded.Load(&error)) << error.c_str();
  EXPECT_EQ(Describe(loaded), Describe(m_profile));
  // The object's name is not part of the file; its "name" attribute is.
  EXPECT_TRUE(loaded.m_Levels.at("greenvale").Name.empty());
  EXPECT_EQ(loaded.m_Levels.at("greenvale").Attributes.at("Rank").GetKind(), GAIPARAM_STRING);

  // A second save of what was read writes the same bytes.
  const std::string first = ReadFile(File());
  ASSERT_TRUE(loaded.Save());
  EXPECT_EQ(ReadFile(File()), first);
}

TEST_F(ProfileFileTest, FailedLoadsSayWhyAndLeaveTheProfileEmpty) {
  const struct {
    const char* Name;
    const char* Bytes;  // null: no file
    const char* Error;
    // Whether the error also goes to the log. A missing file is told only to the caller, a file
    // with wrong content to both.
    bool Logged;
  } rows[] = {
      {"missing", nullptr, "Can't open file ", false},
      {"broken", "<Profile name=\"x\"><Level>", "Error: cannot parse ", true},
      {"wrong root", "<Player name=\"x\"/>", "Wrong saved profile", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    std::filesystem::remove_all(Folder());
    if (row.Bytes) WriteFile(row.Bytes);
    // Starts from a filled profile, so the empty fields below show that a failed load clears what
    // was there.
    GProfile profile = m_profile;
    LogCapture log;
    CStr error;
    EXPECT_FALSE(profile.Load(&error));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // error begins with the expected text.
    EXPECT_EQ(std::string(error.c_str()).rfind(row.Error, 0), 0u) << error.c_str();
    EXPECT_EQ(log.Contains(error.c_str()), row.Logged);
    EXPECT_TRUE(profile.m_Name.empty());
    EXPECT_TRUE(profile.m_Levels.empty());
    EXPECT_EQ(profile.m_DialogPause, 0);
    // The error string is optional: a null pointer must not disturb the failure.
    EXPECT_FALSE(profile.Load(nullptr));
  }
  std::filesystem::remove_all(Folder());
  GProfile profile;
  profile.m_Folder = Folder().c_str();
  CStr error;
  profile.Load(&error);
  EXPECT_EQ(error, CStr("Can't open file ") + profile.m_Folder + "\\profile.xml for read.");
}

// The first "greenvale" brings the model name and a child, the second only a rank; the loaded
// level has all three. A pause of "abc" is no number and reads as 0.
TEST_F(ProfileFileTest, RepeatedLevelsMergeAndEmptyOnesStay) {
  WriteFile(
      "<Profile name=\"Ardan\"><GameSettings DialogPause=\"abc\"/>"
      "<Level name=\"greenvale\"><Player ModelName=\"Mage\"><Object ModelName=\"Swordsmen\"/></Player></Level>"
      "<Level name=\"greenvale\"><Player Rank=\"4\"/></Level>"
      "<Level name=\"ashfield\"/></Profile>");
  GProfile profile;
  profile.m_Folder = Folder().c_str();
  ASSERT_TRUE(profile.Load(nullptr));
  ASSERT_EQ(profile.m_Levels.size(), 2u);
  const GProfileObject& greenvale = profile.m_Levels.at("greenvale");
  EXPECT_EQ(DescribeAttributes(greenvale), "ModelName=Mage Rank=4");
  EXPECT_EQ(greenvale.Children.size(), 1u);
  EXPECT_TRUE(profile.m_Levels.at("ashfield").Attributes.empty());
  EXPECT_EQ(profile.m_DialogPause, 0);
  EXPECT_EQ(profile.m_GameComplexity, 0);

  ASSERT_TRUE(profile.Save());
  const std::string saved = ReadFile(File());
  // The first and the last match are at the same place, so the merged level is written once.
  EXPECT_EQ(saved.find("<Level name=\"greenvale\""), saved.rfind("<Level name=\"greenvale\""));
}

// The chain of 200 objects does not fail the load, it is only cut. The level's player counts as
// the first of the 64 levels, so 63 steps down remain.
TEST_F(ProfileFileTest, DeepObjectTreesAreCutWhenRead) {
  std::string nested;
  for (int i = 0; i < 200; ++i) nested += "<Object ModelName=\"Host\">";
  for (int i = 0; i < 200; ++i) nested += "</Object>";
  WriteFile("<Profile><Level name=\"deep\"><Player>" + nested + "</Player></Level></Profile>");
  GProfile profile;
  profile.m_Folder = Folder().c_str();
  LogCapture log;
  ASSERT_TRUE(profile.Load(nullptr));
  int32_t depth = 0;
  for (const GProfileObject* at = &profile.m_Levels.at("deep"); !at->Children.empty(); at = &at->Children[0]) ++depth;
  EXPECT_EQ(depth, GProfile::kMaxDepth - 1);
  EXPECT_TRUE(log.Contains("nested deeper than 64 are not read"));
}

// Only the settings go into the existing file. The profile in memory has other levels and a rank
// of 3, yet the file keeps its rank of 2 and the Notes element that a profile does not hold.
TEST_F(ProfileFileTest, GameSettingsAreRewrittenInPlace) {
  WriteFile("<Profile name=\"Ardan\"><Notes a=\"1\"/><Level name=\"greenvale\"><Player Rank=\"2\"/></Level></Profile>");
  m_profile.m_DialogPause = 1;
  m_profile.m_GameComplexity = 0;
  ASSERT_TRUE(m_profile.SaveGameSettings());
  GProfile loaded;
  loaded.m_Folder = Folder().c_str();
  ASSERT_TRUE(loaded.Load(nullptr));
  EXPECT_EQ(loaded.m_DialogPause, 1);
  EXPECT_EQ(loaded.m_GameComplexity, 0);
  EXPECT_EQ(loaded.m_Name, CStr("Ardan"));
  EXPECT_EQ(DescribeAttributes(loaded.m_Levels.at("greenvale")), "Rank=2");
  EXPECT_NE(ReadFile(File()).find("<Notes a=\"1\""), std::string::npos);

  // A file that cannot be taken as a profile is refused and its bytes stay as they were.
  const std::string wrong = "<Player name=\"x\"/>";
  WriteFile(wrong);
  LogCapture log;
  EXPECT_FALSE(m_profile.SaveGameSettings());
  EXPECT_TRUE(log.Contains("Wrong saved profile"));
  EXPECT_EQ(ReadFile(File()), wrong);

  WriteFile("<Profile");
  EXPECT_FALSE(m_profile.SaveGameSettings());
  EXPECT_TRUE(log.Contains("Error: cannot parse "));
  std::filesystem::remove_all(Folder());
  EXPECT_FALSE(m_profile.SaveGameSettings());
  EXPECT_TRUE(log.Contains(std::string("Can't open file ") + m_profile.m_Folder.c_str() + "\\profile.xml for reading"));
}

TEST_F(ProfileFileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
  // The folder does not exist yet, so there is no place to write to.
  LogCapture log;
  EXPECT_FALSE(m_profile.Save());
  EXPECT_TRUE(log.Contains(std::string("Can't open file ") + m_profile.m_Folder.c_str() + "\\profile.xml for write."));

  const std::string old = "<Profile name=\"old\"/>";
  WriteFile(old);
  // The file is read-only but its folder is not, so a save that merely renamed a new file over it
  // could still succeed. Both saves must fail, keep the old bytes and leave no extra file.
  ASSERT_EQ(chmod(File().c_str(), 0444), 0);
  EXPECT_FALSE(m_profile.Save());
  EXPECT_FALSE(m_profile.SaveGameSettings());
  EXPECT_EQ(ReadFile(File()), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

using SampleProfileTest = testing_support::SampleRootTest;

// The sample profile loads as the game finds it, and names only models of the sample level.
TEST_F(SampleProfileTest, TheSampleProfileNamesModelsOfTheSampleLevel) {
  GProfile profile;
  // The path has the game's form, with backslashes and in lower case, relative to the sample root.
  profile.m_Folder = "data\\profiles\\ardan";
  CStr error;
  ASSERT_TRUE(profile.Load(&error)) << error.c_str();
  EXPECT_EQ(profile.m_Name, CStr("Ardan"));
  ASSERT_EQ(profile.m_Levels.count("greenvale"), 1u);
  std::vector<CStr> names;
  std::vector<CStr> files;
  profile.GetLevelModelNames("greenvale", names, files);
  EXPECT_GE(names.size(), 3u);

  const std::string text = ReadFile("data/maps/greenvale/models.xml");
  for (size_t i = 0; i < names.size(); ++i) {
    // Names and files run in parallel, one file for each name. The search is for plain text, so
    // models.xml must have ModelFile right after ModelName with one space between.
    const std::string entry = std::string("ModelName=\"") + names[i].c_str() + "\" ModelFile=\"" + files[i].c_str() + "\"";
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  }
  EXPECT_EQ(names[0], profile.m_ModelName);
}

}  // namespace
