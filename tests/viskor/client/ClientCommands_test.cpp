// The level file the console's map command loads for the name typed.
#include "viskor/client/ClientCommands.h"

#include <gtest/gtest.h>

namespace client_tests {
namespace {

TEST(ClientCommandsTest, TheMapCommandFindsALevelByItsNameOrTakesAFileAsItStands) {
  const struct {
    const char* typed;
    const char* path;
  } cases[] = {
      {"level1", "data\\maps\\level1.ssl"},
      {"data\\maps\\level1.ssl", "data\\maps\\level1.ssl"},
      {"foo.ssl", "foo.ssl"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ClientCommands::MapPath(CStr(c.typed)).c_str(), c.path) << c.typed;
}

}  // namespace
}  // namespace client_tests
