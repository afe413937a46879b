/*
 * Collects the raw values of the four switches in one pass and only then checks the port, fills in
 * the default names and strips quotes.
 */
#include "viskor/client/NetCommandLine.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A port is a decimal number in the range of ports; anything else gives 0.
int32_t ReadPort(const CStr& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const long value = std::strtol(begin, &end, 10);
  // strtol returns the largest or smallest long for a number that overflows, so the range check
  // turns that into 0 too.
  if (end == begin || value <= 0 || value > 65535) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

CStr NetCommandLine::StripQuotes(const CStr& text) {
  std::string value(text.c_str());
  if (!value.empty() && value.front() == '"') value.erase(0, 1);
  // The second empty check is needed for a lone quote, which the line above has already removed.
  if (!value.empty() && value.back() == '"') value.pop_back();
  return CStr(value.c_str());
}

NetCommandLine NetCommandLine::Parse(const std::vector<CStr>& args) {
  NetCommandLine line;
  CStr port;
  // Stopping one short of the end guarantees that args[++i] exists. The value is skipped as a
  // switch: in "-name -port 5" the name is "-port" and the 5 is ignored.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    const char* option = args[i].c_str();
    CStr* value = std::strcmp(option, "-connect") == 0 ? &line.address
                  : std::strcmp(option, "-port") == 0  ? &port
                  : std::strcmp(option, "-name") == 0  ? &line.name
                  : std::strcmp(option, "-mage") == 0  ? &line.mage
                                                       : nullptr;
    if (!value) continue;
    *value = args[++i];
  }
  line.port = ReadPort(port);
  line.name = line.name.empty() ? CStr("Player") : StripQuotes(line.name);
  line.mage = line.mage.empty() ? CStr("Player1") : StripQuotes(line.mage);
  if (!line.address.empty()) line.address = StripQuotes(line.address);
  return line;
}
