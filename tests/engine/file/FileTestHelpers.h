#pragma once
// Helpers of the file tests: a scoped working directory (relative names resolve against it,
// as the game's do against its root), byte patching of packs, and a pack fixture.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gdppack/GdpWriter.h"

namespace file_tests {

// Each test runs in its own process under CTest; the previous directory comes back anyway.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path) {
    char buffer[4096];
    if (getcwd(buffer, sizeof(buffer))) m_previous = buffer;
    m_entered = chdir(path.c_str()) == 0;
  }
  ~ScopedWorkingDirectory() {
    if (!m_previous.empty()) m_entered = chdir(m_previous.c_str()) == 0;
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
  bool Entered() const { return m_entered; }

 private:
  std::string m_previous;
  bool m_entered = false;
};

inline std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void PutI32(std::string& bytes, std::size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

inline int32_t GetI32(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(value);
}

// Offsets in a pack the writer made: the first record starts after the 36-byte header.
constexpr std::size_t kCountAt = 12;
constexpr std::size_t kDirectorySizeAt = 16;
constexpr std::size_t kFirstRecord = 36;
constexpr std::size_t kRecordPacked = 12;
constexpr std::size_t kRecordOffset = 16;
constexpr std::size_t kRecordStored = 20;
constexpr std::size_t kRecordUnpacked = 24;
constexpr std::size_t kRecordName = 44;

// A text long enough to compress well.
inline std::string RepeatedText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "<item id=\"" + std::to_string(i) + "\" kind=\"sword\"/>\n";
  return text;
}

}  // namespace file_tests
