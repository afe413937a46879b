#pragma once
// FileFind: a search of one folder on disk by a wildcard pattern such as "data\profiles\*.*"
// (the folder part is found case-insensitively; '*' and '?' match names ignoring case).
// "." and ".." are never reported. Used to register data folders and to list folders such
// as profiles and saves.

#include <cstdint>
#include <string>

#include "core/stringvok.h"
#include "platform/fs/Directory.h"

struct FileFindData {
  CStr name;
  bool isDirectory = false;  // also for a link to a folder
  bool isFile = false;       // a regular file, or a link to one
  bool isLink = false;
  uint64_t size = 0;
};

class FileFind {
 public:
  FileFind() = default;
  ~FileFind();
  FileFind(const FileFind&) = delete;
  FileFind& operator=(const FileFind&) = delete;

  // false when the folder cannot be read or nothing matches.
  bool First(const char* pattern, FileFindData& data);
  // false at the end; the search is closed then.
  bool Next(FileFindData& data);
  bool IsRunning() const { return m_running; }

 private:
  plat::DirectoryScan m_scan;
  std::string m_wildcard;
  bool m_running = false;
};
