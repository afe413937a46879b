// A new player whose Profile.xml cannot be written: the folder made for it goes again and the
// error box names the file. The write is made to fail in a child process whose files may not
// grow past a few bytes, so the test's own process keeps writing its files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuTestApp.h"
#include "engine/app/Codepage.h"
#include "viskor/menus/ProfileFiles.h"

namespace menu_tests {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kFileSizeLimit = 16;

// Each fault a bit of the child's exit code, told on its error output.
enum ProfileWriteFault {
  kCreated = 1,
  kNoBox = 2,
  kWrongBox = 4,
  kFolderLeft = 8,
  kNotFileCreate = 16,
};

class ProfileWriteFailure : public MenuTest {
 protected:
  // Runs in the child: creating the player under the limit, then the checks.
  [[noreturn]] void CreateWithTinyFiles() {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kFileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    int faults = 0;
    if (m_profiles->CreateProfile("Alice", "GreenWizard")) faults |= kCreated;
    const fs::path folder = fs::path(Root()) / "data" / "profiles" / "Alice";
    const std::vector<Box> boxes = TakeBoxes();
    const std::u16string expected =
        std::u16string(m_app->GetString("ErrorFileCreate").c_str()) + u" " +
        std::u16string(CStrW().FromCStr(CStr((folder / "Profile.xml").string().c_str()), GetEngineCodepage()).c_str());
    if (boxes.size() != 1) {
      faults |= kNoBox;
    } else if (boxes[0].caption != std::u16string(m_app->GetString("error").c_str()) || boxes[0].text != expected) {
      faults |= kWrongBox;
    }
    if (fs::exists(folder)) faults |= kFolderLeft;
    if (CreateProfileFiles(Root(), "Bob", "GreenWizard").error != ProfileCreateError::FILE_CREATE) {
      faults |= kNotFileCreate;
    }
    std::fprintf(stderr, "faults %d\n", faults);
    std::fflush(stderr);
    _exit(faults);
  }
};

TEST_F(ProfileWriteFailure, AProfileFileThatCannotBeWrittenTakesItsFolderAndSaysSo) {
  EXPECT_EXIT(CreateWithTinyFiles(), ::testing::ExitedWithCode(0), "faults 0");
  // Without the limit the same player is made.
  EXPECT_TRUE(m_profiles->CreateProfile("Alice", "GreenWizard"));
  EXPECT_TRUE(fs::exists(fs::path(Root()) / "data" / "profiles" / "Alice" / "Profile.xml"));
}

}  // namespace
}  // namespace menu_tests
