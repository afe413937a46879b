// The soak's report on runs whose logs and saves a test writes: a load is compared with the
// game that saved it, not with the file it read, and the lines of the level's trigger
// scripts are listed apart from the game's warnings.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "support/EngineTest.h"

namespace {

struct Report {
  std::string text;
  int status = -1;
};

// The report's section under the heading: the indented lines that follow it.
std::string Section(const std::string& report, const std::string& heading) {
  std::istringstream lines(report);
  std::string line, section;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (inside && (line.empty() || line[0] != ' ')) break;
    if (inside) section += line + "\n";
    inside = inside || line.rfind(heading, 0) == 0;
  }
  return section;
}

class SoakReportTest : public ::testing::Test {
 protected:
  // One run: its number, the save it loaded ("" for none), the count its start logged, and
  // the running game's count and the file's at its save.
  void AddRun(int run, const std::string& loadedFrom, const std::string& loaded, const std::string& saved,
              const std::string& written) {
    char name[32];
    std::snprintf(name, sizeof(name), "soak%03d.xml", run);
    m_runs += std::to_string(run) + "\t0\t" + loadedFrom + "\t" + loaded + "\t" + name + "\t" + saved + "\t" + written + "\n";
  }

  Report Run(int minutes) {
    m_dir.Write("runs.tsv", m_runs);
    const std::string command = std::string("bash ") + SOAK_REPORT_SCRIPT + " " + m_dir.Path() + " " +
                                std::to_string(minutes) + " 2>&1";
    Report report;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return report;
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) report.text.append(buffer, got);
    const int status = pclose(pipe);
    report.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return report;
  }

  testing_support::TempDir m_dir;
  std::string m_runs;
};

constexpr const char* kMismatches = "Loads whose object count differs from the running game's at its save:";

TEST_F(SoakReportTest, ALoadIsComparedWithTheGameThatSavedItNotWithItsFile) {
  // The save left two of the running game's objects out, and its load started with the rest.
  AddRun(1, "", "", "160", "158");
  AddRun(2, "soak001.xml", "158", "158", "158");
  AddRun(3, "soak002.xml", "158", "158", "158");
  const Report report = Run(3);
  EXPECT_NE(report.status, 0);
  EXPECT_EQ(Section(report.text, kMismatches),
            "  run 2: the game that saved soak001.xml held 160 objects (the file 158), its load started with 158\n");
  EXPECT_NE(report.text.find("Saves done: 3 of 3; loads done: 2 of 2"), std::string::npos);
}

TEST_F(SoakReportTest, ASoakWhoseLoadsMatchTheirGamesPasses) {
  AddRun(1, "", "", "158", "158");
  AddRun(2, "soak001.xml", "158", "161", "161");
  const Report report = Run(2);
  EXPECT_EQ(report.status, 0) << report.text;
  EXPECT_EQ(Section(report.text, kMismatches), "  none\n");
}

TEST_F(SoakReportTest, TheTriggersOwnLinesAreListedApartFromTheGamesWarnings) {
  AddRun(1, "", "", "158", "158");
  m_dir.Write("run001.log",
              "W      Lua40Compat.cpp[0395]19/12 08:05:00 trigger Heartbeat: beat 1\n"
              "W      Lua40Compat.cpp[0395]19/12 08:05:30 trigger Heartbeat: beat 2\n"
              "I       GameServer.cpp[0120]19/12 08:05:31 Error: cannot open missing.xml\n"
              "W          GTroop.cpp[0077]19/12 08:05:32 the troop found no way\n"
              "I       GameServer.cpp[0121]19/12 08:05:33 all is well\n");
  const Report report = Run(1);
  const std::string game = Section(report.text, "Error and warning lines of the game");
  EXPECT_NE(game.find("Error: cannot open missing.xml"), std::string::npos) << report.text;
  EXPECT_NE(game.find("the troop found no way"), std::string::npos);
  EXPECT_EQ(game.find("Heartbeat"), std::string::npos);
  EXPECT_EQ(game.find("all is well"), std::string::npos);
  const std::string triggers = Section(report.text, "The level's trigger lines");
  // Both beats on one line: their numbers are left out.
  EXPECT_NE(triggers.find(" 2 W "), std::string::npos) << report.text;
  EXPECT_NE(triggers.find("trigger Heartbeat: beat N"), std::string::npos);
  EXPECT_EQ(triggers.find("troop"), std::string::npos);
}

}  // namespace
