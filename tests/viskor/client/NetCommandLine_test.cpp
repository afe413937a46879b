// The network switches of the command line.
#include "viskor/client/NetCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace client_tests {
namespace {

std::vector<CStr> Args(std::initializer_list<const char*> words) {
  std::vector<CStr> args;
  for (const char* word : words) args.emplace_back(word);
  return args;
}

TEST(NetCommandLineTest, SwitchesTakeTheNextArgumentQuotesGoAndDefaultsFillTheRest) {
  const struct {
    std::vector<CStr> args;
    const char* address;
    int32_t port;
    const char* name;
    const char* mage;
  } cases[] = {
      {Args({"-host"}), "", 0, "Player", "Player1"},
      {Args({"-connect", "\"127.0.0.1\"", "-port", "5001", "-name", "\"Ann\"", "-mage", "Mage2"}), "127.0.0.1", 5001,
       "Ann", "Mage2"},
      // A switch at the end has no value and keeps its default.
      {Args({"-host", "-name"}), "", 0, "Player", "Player1"},
      {Args({"-connect"}), "", 0, "Player", "Player1"},
      // Port 0, a word and a number out of range leave the configured port.
      {Args({"-port", "0"}), "", 0, "Player", "Player1"},
      {Args({"-port", "abc"}), "", 0, "Player", "Player1"},
      {Args({"-port", "70000"}), "", 0, "Player", "Player1"},
      {Args({"-port", "-5"}), "", 0, "Player", "Player1"},
      // A later switch overrides an earlier one.
      {Args({"-port", "5001", "-port", "5002", "-name", "A", "-name", "B"}), "", 5002, "B", "Player1"},
      // A lone quote is stripped to nothing and not replaced.
      {Args({"-name", "\""}), "", 0, "", "Player1"},
      // A value is taken as it stands, even one that looks like a switch.
      {Args({"-name", "-port", "5003"}), "", 0, "-port", "Player1"},
  };
  for (const auto& c : cases) {
    const NetCommandLine line = NetCommandLine::Parse(c.args);
    const std::string where = c.args.empty() ? "" : std::string(c.args.back().c_str());
    EXPECT_STREQ(line.address.c_str(), c.address) << where;
    EXPECT_EQ(line.port, c.port) << where;
    EXPECT_STREQ(line.name.c_str(), c.name) << where;
    EXPECT_STREQ(line.mage.c_str(), c.mage) << where;
  }
}

}  // namespace
}  // namespace client_tests
