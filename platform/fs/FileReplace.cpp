/*
 * Wraps the POSIX calls behind a file replacement; failures come back as false, with errno in
 * error where the method takes one. A replacement goes from CreateUniqueFile in the FolderOf the
 * target through CopyFileMode and RenameFile to SyncFolder. The new file belongs in the target's
 * own folder because rename does not work across file systems.
 */
#include "platform/fs/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace plat {

namespace {

// Enough tries to get past any number of leftovers a crashed writer could have made.
constexpr int kUniqueNameTries = 1000;

// Gives 12 hex digits: clock and process id mixed, plus attempt, then a call counter that
// separates calls within one clock tick. That the name is really new is settled by O_EXCL in
// CreateUniqueFile.
std::string UniqueSuffix(int attempt) {
  static uint32_t s_counter = 0;
  uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  uint32_t mix = static_cast<uint32_t>(ticks ^ (ticks >> 32)) ^ (static_cast<uint32_t>(getpid()) << 16);
  char text[32];
  std::snprintf(text, sizeof text, "%08x%04x", mix + static_cast<uint32_t>(attempt), s_counter++ & 0xFFFFu);
  return text;
}

}  // namespace

bool CreateUniqueFile(const std::string& folder, const std::string& prefix, std::string& path, int32_t& error) {
  std::string base = folder.empty() ? std::string() : (folder.back() == '/' ? folder : folder + "/");
  for (int attempt = 0; attempt < kUniqueNameTries; ++attempt) {
    std::string candidate = base + prefix + UniqueSuffix(attempt) + ".tmp";
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      path = candidate;
      error = 0;
      return true;
    }
    // Only a taken name is worth another try; other errors, such as a missing folder, end the
    // search at once.
    if (errno != EEXIST) {
      error = errno;
      return false;
    }
  }
  error = EEXIST;
  return false;
}

bool RenameFile(const std::string& from, const std::string& to, int32_t& error) {
  if (rename(from.c_str(), to.c_str()) == 0) {
    error = 0;
    return true;
  }
  error = errno;
  return false;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool SyncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Judges by the mode bits, whoever asks: 0444 counts as read-only, 0644 does not because 0200
// remains. Missing paths and folders give false.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool CopyFileMode(const std::string& from, const std::string& to) {
  struct stat st {};
  return stat(from.c_str(), &st) == 0 && chmod(to.c_str(), st.st_mode & 07777) == 0;
}

// Only joins: "." and ".." stay in the result, and a relative path comes back unchanged when
// getcwd fails.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return path;
  std::string folder = buffer;
  if (folder.back() != '/') folder += '/';
  return path.empty() ? folder : folder + path;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace plat
