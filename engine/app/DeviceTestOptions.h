#pragma once
// Device failures forced for end-to-end runs (the command-line option "-deviceTest <list>"):
// a comma-separated list of name=count pairs handed to the renderer plug-in's test controls.
//
//   loseDevice=<n>   the device is lost at the first frame and stays lost for n frames
//   failResets=<n>   the next n device resets (display-mode switches) fail
//   failLocks=<n>    the next n vertex and index buffer locks fail (two in a row make the
//                    renderer report its fatal lock problem)
//
// Counts are decimal, 0 to 100000. A pair that does not parse is skipped and noted.

#include <cstdint>
#include <string>
#include <vector>

namespace d3d {
struct TestControl;
}

class DeviceTestOptions {
 public:
  // False when any pair was skipped (see Errors); the good pairs still count.
  bool Parse(const char* text);
  const std::vector<std::string>& Errors() const { return m_errors; }
  void Apply(d3d::TestControl& control) const;

  int32_t m_loseDevice = 0;
  int32_t m_failResets = 0;
  int32_t m_failLocks = 0;

 private:
  std::vector<std::string> m_errors;
};
