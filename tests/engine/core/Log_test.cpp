/*
 * Checks the log's line prefix and the file it writes. Prefix tests set the source fields and read
 * FormatPrefix without opening a file; file tests write in a temporary folder and let the Log's
 * destructor add the closing frame before they read the result. The last test goes through the
 * logging macro and the program's own log.
 */
#include "core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/EngineTest.h"

using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// The log takes file and line from its fields, not from arguments, so they have to be set before
// each call.
std::string Prefix(Log& log, int32_t kind, const char* file, int line) {
  log.m_file = file;
  log.m_line = line;
  return log.FormatPrefix(kind);
}

struct KindCase {
  int32_t kind;
  const char* text;
};

// Kinds are matched as whole values, not bit by bit: 18 is 16 + 2 but gives "I ", not "D " or "<
// ", and 19 or 3 gives blanks.
TEST(LogPrefix, KindTexts) {
  const KindCase cases[] = {{1, "> "},  {2, "< "},  {4, "F "},  {16, "D "}, {18, "I "}, {20, "W "},
                            {24, "E "}, {32, "! "}, {-1, "A "}, {19, "  "}, {0, "  "}, {3, "  "}};
  Log log;
  for (const auto& c : cases) EXPECT_EQ(Prefix(log, c.kind, "a.cpp", 1).substr(0, 2), c.text) << c.kind;
}

// The name is padded on the left to 20 columns: 2 for the kind, 20 for the name and 6 for "[0007]"
// make the 28 compared. Both kinds of slash end the folder part, and a longer line number or name
// is never cut.
TEST(LogPrefix, SourceFieldIsTheBaseNameRightAlignedWithAFourDigitLine) {
  Log log;
  const std::regex time(R"(\d\d/\d\d \d\d:\d\d:\d\d $)");
  std::string p = Prefix(log, 18, "C:\\game\\engine\\Kernel.cpp", 7);
  EXPECT_EQ(p.substr(0, 28), "I           Kernel.cpp[0007]");
  EXPECT_TRUE(std::regex_search(p, time)) << p;

  EXPECT_EQ(Prefix(log, 18, "/src/engine/core/Log.cpp", 12345).substr(2, 27), "             Log.cpp[12345]");
  EXPECT_EQ(Prefix(log, 18, "AVeryLongSourceFileName_xyz.cpp", 1).substr(2, 37), "AVeryLongSourceFileName_xyz.cpp[0001]")
      << "a long name widens the field";
}

// Bars stand in the second column and every fourth one after it, so nine columns hold two. With
// one column, the last two characters are the space after the time and that column.
TEST(LogPrefix, IndentationColumnHasBarsEveryStep) {
  Log log;
  log.m_indent = 9;
  std::string p = Prefix(log, 18, "a.cpp", 1);
  EXPECT_EQ(p.substr(p.size() - 9), " |   |   ");
  log.m_indent = 1;
  p = Prefix(log, 18, "a.cpp", 1);
  EXPECT_EQ(p.substr(p.size() - 2), "  ") << "one column has no bar";
}

TEST(LogFile, OpenWriteCloseProducesTheFramedFile) {
  TempDir dir;
  const std::string path = dir.File("ostragar.log");
  {
    Log log;
    ASSERT_TRUE(log.Open(path.c_str(), true));
    EXPECT_TRUE(log.Open(path.c_str(), true)) << "a second open changes nothing";
    log.m_file = "engine/core/Kernel.cpp";
    log.m_line = 42;
    log.Write("hello", 18);
    // 4 and 18 share no bits, so the line is filtered out; -1 has every bit set and lets all kinds
    // through again.
    log.m_mask = 4;
    log.Write("masked out", 18);
    log.m_mask = -1;
    log.WriteRaw("raw text");
  }
  const std::string text = ReadFile(path);
  // WriteRaw adds neither prefix nor line feed, so the closing frame follows "raw text" on the
  // same line. The day of the month may be padded with a space.
  const std::regex shape(
      "^-{46} Log begins on \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} -{46}\n"
      "I           Kernel\\.cpp\\[0042\\]\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d hello\n"
      "raw text"
      "-{47} Log ends on \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} -{47}\n\n\n\n\n$");
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST(LogFile, ClosingAnUnopenedLogWritesNothingAndAFailedOpenStaysClosed) {
  TempDir dir;
  Log log;
  EXPECT_TRUE(log.Close());
  EXPECT_FALSE(log.Open(dir.File("missing/folder/x.log").c_str(), true));
  log.Write("dropped", 18);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST(LogFile, RelativeNameKeepsTheWorkingDirectoryAsItIs) {
  TempDir dir;
  const std::string mixed = dir.File("Game Folder");
  std::filesystem::create_directories(mixed);
  const auto previous = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back before the test ends.
  // The folder's capitals and space must survive in the stored path.
  std::filesystem::current_path(mixed);
  {
    Log log;
    EXPECT_TRUE(log.Open("ostragar.log", true));
    EXPECT_EQ(std::string(log.m_path.c_str()), std::filesystem::current_path().string() + "/ostragar.log");
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::exists(mixed + "/ostragar.log"));
}

TEST(LogFile, ProgramLogGetsLinesFromTheMacroWithItsSourceLine) {
  testing_support::LogCapture capture;
  VOK_LOGF(LOG_WARN, "value %d", 5);
  // Has to stay directly below the macro call, since it derives that call's line number from its
  // own.
  const int line = __LINE__ - 1;
  ASSERT_EQ(capture.Lines().size(), 1u);
  const std::string l = capture.Lines()[0];
  EXPECT_EQ(l.substr(0, 2), "W ");
  char source[32];
  std::snprintf(source, sizeof(source), "Log_test.cpp[%04d]", line);
  EXPECT_NE(l.find(source), std::string::npos) << l;
  EXPECT_EQ(capture.Messages()[0], "value 5");
}

}  // namespace
