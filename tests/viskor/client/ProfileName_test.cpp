/*
 * Checks which profile names ProfileFolderPath turns into a folder below data\profiles and which
 * it answers with an empty path.
 */
#include <gtest/gtest.h>

#include <string>

#include "viskor/client/ProfileName.h"

namespace {

TEST(ProfileFolderPathTest, NamesAFolderDirectlyBelowTheProfilesOnlyForAProfileName) {
  // The last name has 33 characters, 26 letters and 7 more, and is refused for its length alone.
  const struct {
    const char* name;
    const char* folder;
  } kCases[] = {
      {"Alice", "data\\profiles\\Alice"},
      {"Sir Ardan-2_b.c", "data\\profiles\\Sir Ardan-2_b.c"},
      {"", ""},
      {"..", ""},
      {"..\\outside", ""},
      {"a/b", ""},
      {"a\\b", ""},
      {" x", ""},
      {"x.", ""},
      {"abcdefghijklmnopqrstuvwxyzabcdefg", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(ProfileFolderPath(CStr(c.name)).c_str()), c.folder);
  }
}

}  // namespace
