#pragma once
// What the program writes about its machine at start-up: the operating system's version, the
// computer's network name, the processor's vendor and features, and the working directory.

#include <cstdint>
#include <string>

namespace plat {

struct OsVersion {
  std::string name;  // "Linux"
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
};

// The kernel's name and the first three numbers of its release ("6.1.0-13-amd64" gives
// 6, 1, 0); numbers the release lacks are 0.
OsVersion GetOsVersion();
// The network name of the computer; empty when the system cannot tell.
std::string ComputerName();
// The 12 characters of the processor's vendor text (identification leaf 0: EBX, EDX, ECX);
// empty without one.
std::string CpuVendor();
// Identification leaf 1, EDX bit 23.
bool CpuHasMmx();
// Empty when the directory cannot be read (it was removed, or the path is too long).
std::string CurrentDirectory();

}  // namespace plat
