/*
 * Asks the kernel, the C library and the processor about the machine, each function on its own and
 * with no state kept between calls. A failed query gives an empty string, false or a version of
 * zeros rather than an error.
 */
#include "platform/sysinfo/SystemInfo.h"

#include <cpuid.h>
#include <limits.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
constexpr unsigned kMmxBit = 1u << 23;

// Reads a run of digits and steps over one separator after it; 0 when there are none.
uint32_t NextNumber(const char*& text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text) return 0;
  // Only a dot is stepped over: for "6.1.0-13-amd64" the third call reads 0 and stops at the dash.
  text = *end == '.' ? end + 1 : end;
  return static_cast<uint32_t>(value);
}
}  // namespace

OsVersion GetOsVersion() {
  OsVersion version;
  utsname names;
  if (uname(&names) != 0) return version;
  version.name = names.sysname;
  const char* release = names.release;
  version.major = NextNumber(release);
  version.minor = NextNumber(release);
  version.build = NextNumber(release);
  return version;
}

std::string ComputerName() {
  // The zeroed last byte is never offered to gethostname, so a name cut short still ends in a
  // null.
  char buffer[HOST_NAME_MAX + 1] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
  return buffer;
}

std::string CpuVendor() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return std::string();
  // No room for a terminator, hence the explicit length below.
  char text[12];
  std::memcpy(text, &ebx, 4);
  std::memcpy(text + 4, &edx, 4);
  std::memcpy(text + 8, &ecx, 4);
  return std::string(text, sizeof text);
}

bool CpuHasMmx() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx & kMmxBit) != 0;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return std::string();
  return buffer;
}

}  // namespace plat
