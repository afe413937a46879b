/*
 * Lists one folder entry by entry and matches names against Windows wildcards. Next yields entries
 * only after a successful Open, and closes the scan itself at the end. MatchWildcard works on the
 * two strings alone.
 */
#include "platform/fs/Directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace plat {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Iterative wildcard match with one backtrack point for the last '*'.
bool MatchFrom(const char* p, const char* s) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' || (*p && AsciiLower(*p) == AsciiLower(*s))) {
      ++p;
      ++s;
    } else if (star) {
      // Lets the last star take one more character and retries. For "*ab" on "aab" the first try
      // fails at the second a; the retry from there matches.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace

DirectoryScan::~DirectoryScan() { Close(); }

bool DirectoryScan::Open(const std::string& directory) {
  Close();
  // Without the dot, Next would build paths from the root, such as "/name".
  m_directory = directory.empty() ? "." : directory;
  m_dir = opendir(m_directory.c_str());
  return m_dir != nullptr;
}

bool DirectoryScan::Next(DirectoryEntry& entry) {
  if (!m_dir) return false;
  while (dirent* found = readdir(static_cast<DIR*>(m_dir))) {
    if (IsDotEntry(found->d_name)) continue;
    std::string path = m_directory + "/" + found->d_name;
    struct stat linkInfo {};
    // An entry removed since it was read is skipped and does not end the listing.
    if (lstat(path.c_str(), &linkInfo) != 0) continue;
    struct stat target = linkInfo;
    entry.isLink = S_ISLNK(linkInfo.st_mode);
    // A link whose target cannot be reached is left out.
    if (entry.isLink && stat(path.c_str(), &target) != 0) continue;
    entry.name = found->d_name;
    entry.isDirectory = S_ISDIR(target.st_mode);
    entry.isFile = S_ISREG(target.st_mode);
    entry.size = entry.isFile ? static_cast<uint64_t>(target.st_size) : 0;
    return true;
  }
  Close();
  return false;
}

void DirectoryScan::Close() {
  if (m_dir) closedir(static_cast<DIR*>(m_dir));
  m_dir = nullptr;
}

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  // MatchFrom would demand a dot for "*.*", so it is answered first.
  if (pattern == "*.*" || pattern == "*") return true;
  return MatchFrom(pattern.c_str(), name.c_str());
}

}  // namespace plat
