// The video list on the fixture tests/data/viskor/video/video.xml and on broken files: the
// entries by name, the common and per-profile lists and the level videos.
#include "viskor/menus/VideoList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Server/player/GProfile.h"
#include "support/EngineTest.h"
#include "viskor/support/DataFolderTest.h"

namespace {

using testing_support::DataFolderTest;
using testing_support::LogCapture;

// Loads the video list from a data folder written for the test and checks what can be asked of it:
// entries by name, the common list, a level's video and a profile's videos. A file has to be
// written and served before Load sees it, so each change repeats those steps in that order. The
// list calls add to vectors kept in the fixture, with files and captions side by side. Failed or
// cut loads are judged by the list that remains and by the log.
constexpr const char* kFile = "data/video/video.xml";

std::vector<std::string> Texts(const std::vector<CStr>& files) {
  std::vector<std::string> texts;
  for (const CStr& file : files) texts.push_back(file.c_str());
  return texts;
}

class VideoListTest : public DataFolderTest {
 protected:
  void UseFixture() {
    WriteData(kFile, testing_support::ReadFile(std::string(VISKORD_SOURCE_DIR) + "/tests/data/viskor/video/video.xml"));
    ServeData();
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    ASSERT_TRUE(m_list.Load());
  }

  VideoList m_list;
  std::vector<CStr> m_files;
  std::vector<CStrW> m_captions;
};

TEST_F(VideoListTest, EntriesGoByNameAndALaterItemReplacesTheEarlier) {
  UseFixture();
  std::vector<std::string> names;
  for (const auto& [name, entry] : m_list.Entries()) names.push_back(name.c_str());
  // The entries come sorted by name, and an item without a name is kept under the empty one, which
  // makes seven.
  EXPECT_EQ(names, (std::vector<std::string>{"", "credits", "intro", "pass_won", "vale_a", "vale_b", "vale_won"}));
  const VideoEntry& credits = m_list.Entries().at(CStr("credits"));
  EXPECT_EQ(credits.diz, CStrW(u"Credits"));
  EXPECT_EQ(credits.common, 1);
  // The common list keeps a repeated name as often as it was marked.
  m_list.ListCommon(m_files, m_captions);
  // This list follows the order of marking, not the names: intro stands before credits. Both
  // credits rows show the same file, since one entry is left for that name.
  EXPECT_EQ(Texts(m_files), (std::vector<std::string>{"data\\video\\intro.asf", "data\\video\\credits.wmv",
                                                      "data\\video\\credits.wmv"}));
  ASSERT_EQ(m_captions.size(), 3u);
  EXPECT_EQ(m_captions[0], CStrW(u"The coming of the wardens"));
  EXPECT_EQ(m_captions[1], CStrW(u"Credits"));
}

TEST_F(VideoListTest, ALevelsVideoIsTheFirstByNameOfItsKind) {
  UseFixture();
  struct Case {
    const char* level;
    bool beforeGame;
    const char* file;  // null: none
  };
  // vale has two videos, vale_a and vale_b, besides the one for winning, and the first by name is
  // taken. pass has only a video for afterwards, so asking for one before the game gives null.
  const Case cases[] = {
      {"vale", true, "data\\video\\vale_a.asf"},   {"vale", false, "data\\video\\vale_won.asf"},
      {"pass", false, "data\\video\\pass_won.asf"}, {"pass", true, nullptr},
      {"unknown", true, nullptr},                  {"", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.beforeGame ? " before" : " after"));
    const VideoEntry* entry = m_list.FindLevelVideo(CStr(c.level), c.beforeGame);
    // Compares presence first, so the file is read only when an entry was found.
    ASSERT_EQ(entry != nullptr, c.file != nullptr);
    if (entry) {
      EXPECT_STREQ(entry->file.c_str(), c.file);
    }
  }
}

TEST_F(VideoListTest, TheProfileListHoldsTheVideosOfPlayedLevels) {
  UseFixture();
  GProfile profile;
  // A null profile and one without a name are both refused with false, and the vectors stay as
  // they were.
  EXPECT_FALSE(m_list.ListProfile(nullptr, m_files, m_captions));
  EXPECT_FALSE(m_list.ListProfile(&profile, m_files, m_captions)) << "no profile chosen";
  EXPECT_TRUE(m_files.empty());
  profile.m_Name = "Arlen";
  // A named profile that has played nothing is a success with an empty list, unlike the two
  // refusals above.
  EXPECT_TRUE(m_list.ListProfile(&profile, m_files, m_captions));
  EXPECT_TRUE(m_files.empty());
  // Indexing the map adds an empty record, and the level's presence there is enough to count as
  // played.
  profile.m_Levels[CStr("vale")];
  // Shows that ListProfile appends: the earlier row stays in front, and the captions must grow by
  // the same number as the files.
  m_files.push_back(CStr("kept"));
  m_captions.push_back(CStrW(u"kept"));
  EXPECT_TRUE(m_list.ListProfile(&profile, m_files, m_captions));
  EXPECT_EQ(Texts(m_files), (std::vector<std::string>{"kept", "data\\video\\vale_a.asf", "data\\video\\vale_b.asf",
                                                      "data\\video\\vale_won.asf"}));
  EXPECT_EQ(m_captions.size(), m_files.size());
}

TEST_F(VideoListTest, AFileThatCannotBeReadKeepsTheListAndSaysWhy) {
  // The good load comes first, so there is a list of seven entries for the failing loads to leave
  // alone.
  UseFixture();
  struct Case {
    const char* text;  // null: no file
    const char* reason;
  };
  const Case cases[] = {{nullptr, "Cannot open file"}, {"<Video><Item name=\"x\"", "Cannot parse file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Takes away the fixture's file, which the first case would otherwise load. In the second
    // round it is already gone, and remove accepts that.
    std::filesystem::remove(std::filesystem::path(m_root.Path()) / kFile);
    if (c.text) WriteData(kFile, c.text);
    ServeData();
    LogCapture log;
    EXPECT_FALSE(m_list.Load());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("video.xml"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find(c.reason), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(m_list.Entries().size(), 7u);
  }
}

TEST_F(VideoListTest, ItemsPastTheLimitAreLeftOut) {
  std::string text = "<Video>";
  // Runs up to and including the limit, so the file holds exactly one item too many.
  for (std::size_t i = 0; i <= VideoList::kMaxItems; ++i) {
    text += "<Item name=\"v" + std::to_string(i) + "\" common=\"1\"/>";
  }
  WriteData(kFile, text + "</Video>");
  ServeData();
  LogCapture log;
  ASSERT_TRUE(m_list.Load());
  EXPECT_EQ(m_list.Entries().size(), VideoList::kMaxItems);
  // The item past the limit is missing from the common names too, not just from the entries.
  EXPECT_EQ(m_list.CommonNames().size(), VideoList::kMaxItems);
  // Load still succeeds when it leaves items out; the single log line is the only sign of it.
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
