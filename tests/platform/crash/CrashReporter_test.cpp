// The crash reporter in a program that really crashes: the report file, its number, its
// contents, and how the process ends. The probe program is copied into a fresh folder, so
// that its "exceptions" folder starts empty.

#include "platform/crash/CrashReporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "viskor/ChildProcess.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using viskor_tests::ChildProcess;

namespace fs = std::filesystem;

// How long a probe may take to die; HasEnded tells afterwards whether it did.
constexpr std::chrono::seconds kCrashBound{60};

// The defaults describe a probe that could not be started, which EndedBadly does not take for a
// crash.
struct ProbeRun {
  bool ended = false;
  int exitStatus = -1;
  int signal = 0;
  std::string output;  // standard output and error
};

// One folder with its own copy of the probe. Runs of the same object share the "exceptions"
// folder, so their report numbers follow on from each other; a new object starts with none. The
// copy's file name is also the first part of each report's name.
class CrashProbe {
 public:
  CrashProbe() {
    fs::copy_file(CRASH_PROBE_PATH, Program());
    // Lets the owner run the copy, whatever permissions the original came with.
    fs::permissions(Program(), fs::perms::owner_all);
  }

  std::string Program() const { return m_folder.File("crash_probe"); }
  std::string Report(const std::string& number) const {
    return m_folder.File("exceptions/crash_probe" + number + ".log");
  }
  const TempDir& Folder() const { return m_folder; }

  ProbeRun Run(const std::string& mode) const {
    ChildProcess child;
    const std::string output = m_folder.File("output.txt");
    child.SetOutputFile(output);
    ProbeRun run;
    if (!child.Start(Program(), m_folder.Path(), {mode})) return run;
    run.exitStatus = child.WaitForExit(kCrashBound);
    run.ended = child.HasEnded();
    run.signal = child.EndingSignal();
    run.output = ReadFile(output);
    return run;
  }

 private:
  TempDir m_folder;
};

// A crash may end the process by a signal or by an exit status above 0. Requiring an ended process
// keeps a hung or unstarted probe from passing.
bool EndedBadly(const ProbeRun& run) { return run.ended && (run.signal != 0 || run.exitStatus > 0); }

struct CrashCase {
  // The probe's argument and also the test's name, so it may hold only letters, digits and
  // underscores, as GoogleTest requires.
  const char* mode;
  const char* typeLine;  // the whole "Exception type" line
  const char* function;  // the faulting function, as the walk names it
};

class CrashReportTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReportTest, WritesTheNumberedReportAndEndsTheProcess) {
  const CrashCase& c = GetParam();
  CrashProbe probe;
  const ProbeRun run = probe.Run(c.mode);
  EXPECT_TRUE(EndedBadly(run)) << "status " << run.exitStatus << " signal " << run.signal;
  EXPECT_NE(run.output.find("*** Unhandled Exception!\n   ExpCode: 0x"), std::string::npos) << run.output;
  const std::string report = ReadFile(probe.Report("0000"));
  ASSERT_FALSE(report.empty());
  const std::vector<std::string> inOrder = {
      "-==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==-\n-==\n",
      "-== Log category   : Unhandled exception info\n",
      "-== Build          : Ostragar release build v1.2 (",
      "-== Exception      : 0x",
      c.typeLine,
      "1: ",
      std::string("     ") + c.function + " +",
      "Mod:  crash_probe, base: ",
      "Registers:\n\tCS:RIP 0x",
      "\t   RAX        ",
      "Modules:\n",
      probe.Program() + "\n",
  };
  // Each search starts where the last match ended, so the pieces must come in this order without
  // overlapping. What stands between them, such as addresses and times, is free to vary.
  size_t at = 0;
  for (const std::string& piece : inOrder) {
    const size_t found = report.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << piece << "\n" << report;
    at = found + piece.size();
  }
  EXPECT_NE(report.find("libc.so"), std::string::npos) << "the module list names the C library";
}

// The expected addresses follow from the probe's code: "null" reads through a null pointer, hence
// 0, while "write" stores to pointer[4], four ints of 4 bytes past null, hence 0x10. "divide" gets
// its zero from argc - 2, as Run passes exactly one argument. An abort has no exception name of
// its own, so its signal is checked as well. Only NullDereference sits in a namespace; the other
// functions are extern "C" and appear unqualified.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashReportTest,
    ::testing::Values(
        CrashCase{"null", "-== Exception type : ACCESS VIOLATION  read attempt to address 0x00000000 \n",
                  "probe::NullDereference"},
        CrashCase{"write", "-== Exception type : ACCESS VIOLATION  write attempt to address 0x00000010 \n",
                  "CrashProbeWrite"},
        CrashCase{"divide", "-== Exception type : INT DIVIDE BY ZERO \n", "CrashProbeDivide"},
        CrashCase{"trap", "-== Exception type : ILLEGAL INSTRUCTION \n", "CrashProbeTrap"},
        CrashCase{"abort", "-== Exception type : <unkown exception> \n-== Signal         : SIGABRT (6)",
                  "CrashProbeAbort"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.mode); });

TEST(CrashReportNumbers, EachCrashTakesTheFirstFreeNumber) {
  CrashProbe probe;
  EXPECT_TRUE(EndedBadly(probe.Run("null")));
  EXPECT_TRUE(EndedBadly(probe.Run("null")));
  EXPECT_TRUE(fs::exists(probe.Report("0000")));
  EXPECT_TRUE(fs::exists(probe.Report("0001")));
  // Report 0001 stays, so counting on from the highest number would give 0002 instead of filling
  // the gap.
  fs::remove(probe.Report("0000"));
  EXPECT_TRUE(EndedBadly(probe.Run("null")));
  EXPECT_TRUE(fs::exists(probe.Report("0000"))) << "a gap is used again";
  EXPECT_FALSE(fs::exists(probe.Report("0002")));
}

TEST(CrashReportNumbers, ANumberTakenSinceInstallationIsNotOverwritten) {
  CrashProbe probe;
  // In this mode the probe creates an empty file under the number chosen at installation, 0000,
  // and then crashes. That file must stay empty and the report move on to 0001.
  EXPECT_TRUE(EndedBadly(probe.Run("taken")));
  EXPECT_EQ(ReadFile(probe.Report("0000")), "");
  EXPECT_NE(ReadFile(probe.Report("0001")).find("ACCESS VIOLATION"), std::string::npos);
}

// A thread's stack overflow leaves no room on that stack for the handler: the thread's own
// handler stack takes it, and the report names the recursing function.
TEST(CrashReportThreads, AStackOverflowOnAStartedThreadIsReported) {
  CrashProbe probe;
  // Each call keeps a 256-byte buffer and the recursion aims at a depth of 2^30, about 256 GiB in
  // all, so the stack runs out long before the end.
  const ProbeRun run = probe.Run("thread-overflow");
  EXPECT_TRUE(EndedBadly(run)) << "status " << run.exitStatus << " signal " << run.signal;
  const std::string report = ReadFile(probe.Report("0000"));
  EXPECT_NE(report.find("-== Exception type : STACK OVERFLOW"), std::string::npos) << report;
  EXPECT_NE(report.find("CrashProbeRecurse"), std::string::npos) << report;
}

TEST(CrashReportNesting, AFaultInsideTheHandlerEndsTheProcessAtOnce) {
  CrashProbe probe;
  // The first fault starts the handler, and the function the probe has set there reads through
  // null again. The special exit status shows that the second fault was recognized.
  const ProbeRun run = probe.Run("nested");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, plat::CrashReporter::kNestedCrashStatus);
}

// Never meant to run: only its address matters, to recognize the handler in force.
void CustomFpeHandler(int) {}

// Runs in the test process itself, not in a probe, so the SIGFPE handling found at the start is
// saved and put back at the end for the tests that follow.
TEST(CrashReporterInstall, ChoosesAgainAndPutsBackThePreviousHandlers) {
  struct sigaction custom {};
  custom.sa_handler = CustomFpeHandler;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGFPE, &custom, &before), 0);

  // 0 is a first installation and 2 a repeated one. Either will do here, as the reporter may
  // already be installed in this process; the next call must answer 2.
  const int32_t first = plat::CrashReporter::Install(1, false, 0);
  EXPECT_TRUE(first == 0 || first == 2);
  EXPECT_EQ(plat::CrashReporter::Install(1, false, 0), 2);
  const std::string path = plat::CrashReporter::ReportPath();
  EXPECT_NE(path.find("/exceptions/tests_platform_crash"), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".log");
  struct sigaction now {};
  sigaction(SIGFPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, CustomFpeHandler) << "installing without the filter leaves the handler alone";

  plat::CrashReporter::Install(1, true, 0);
  sigaction(SIGFPE, nullptr, &now);
  EXPECT_NE(now.sa_handler, CustomFpeHandler);
  // Brings back the handler that stood before the filter was installed, not the system's default.
  EXPECT_EQ(plat::CrashReporter::Uninstall(), 0);
  sigaction(SIGFPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, CustomFpeHandler);
  sigaction(SIGFPE, &before, nullptr);
}

}  // namespace
