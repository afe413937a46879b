#pragma once
// Listing a folder, as the engine's directory search expects: entries one by one, without
// "." and "..", each with its kind. A symbolic link reports the kind of its target and is
// marked, so that walkers can refuse to follow linked folders.

#include <cstdint>
#include <string>

namespace plat {

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
  bool isFile = false;  // a regular file (devices, pipes and sockets are neither)
  bool isLink = false;
  uint64_t size = 0;
};

class DirectoryScan {
 public:
  DirectoryScan() = default;
  ~DirectoryScan();
  DirectoryScan(const DirectoryScan&) = delete;
  DirectoryScan& operator=(const DirectoryScan&) = delete;

  // false when the folder cannot be read.
  bool Open(const std::string& directory);
  // false at the end; the scan is closed then.
  bool Next(DirectoryEntry& entry);
  void Close();

 private:
  void* m_dir = nullptr;
  std::string m_directory;
};

// Windows wildcard match, ignoring case: '*' any run, '?' one character; "*.*" matches
// every name, with or without a dot.
bool MatchWildcard(const std::string& pattern, const std::string& name);

}  // namespace plat
