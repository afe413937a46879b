/*
 * Wraps the POSIX file calls, and lets paths with backslashes or the wrong letter case find their
 * files. OpenFile takes its path literally; OpenFileAnyCase tries the name with slashes corrected
 * and falls back on ResolvePathCase only when nothing is there. StatPath uses the same resolution.
 * Handles are plain descriptors that the caller closes; ReadFile and WriteFile move the
 * descriptor's position, while ReadFileAt leaves it alone.
 */
#include "platform/fs/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plat {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  // Both must end together: "ab" against "abc" stops at 2, where b still has a character.
  return i == a.size() && b[i] == '\0';
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the name itself, so a link with a missing target still counts as present.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (!IsSeparator(c)) {
      part += c;
      continue;
    }
    // Repeated and trailing separators add no empty parts: "a//b/" gives "a" and "b".
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The name in folder that equals component ignoring case; empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& component) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    // If several names differ only in case, the first one readdir returns wins.
    if (EqualIgnoringCase(component, entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

std::string ResolvePathCase(const std::string& path) {
  std::string direct = WithSlashes(path);
  // An exact path wins over other spellings and costs no folder listing.
  if (direct.empty() || PathExists(direct)) return direct;

  // SplitComponents drops the leading separator, so the root is put back here.
  std::string resolved = IsSeparator(path[0]) ? "/" : "";
  bool matching = true;
  for (const std::string& component : SplitComponents(path)) {
    std::string candidate = component;
    if (matching && component != "." && component != ".." && !PathExists(resolved + component)) {
      std::string onDisk = FindInFolder(resolved, component);
      if (onDisk.empty()) {
        // From here on the rest is appended as given. With only "data" on disk, "DATA/New/x"
        // becomes "data/New/x".
        matching = false;
      } else {
        candidate = onDisk;
      }
    }
    resolved += candidate;
    resolved += '/';
  }
  // Removes the last added slash but keeps a path that is only "/".
  if (resolved.size() > 1) resolved.pop_back();
  return resolved;
}

FileHandle OpenFile(const std::string& path, FileAccess access, int32_t& error) {
  // Any access other than Read creates the file or empties an existing one.
  int flags = access == FileAccess::Read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno;
    return kInvalidFile;
  }
  struct stat st {};
  // Opening a folder for reading succeeds on Linux, so it has to be recognised and refused here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    error = EISDIR;
    return kInvalidFile;
  }
  error = 0;
  return fd;
}

FileHandle OpenFileAnyCase(const std::string& path, int32_t& error, std::string& opened) {
  opened = WithSlashes(path);
  FileHandle file = OpenFile(opened, FileAccess::Read, error);
  // Other errors, such as denied permission, are returned as they are, since another spelling is
  // sought only for a missing name.
  if (file != kInvalidFile || error != ENOENT) return file;
  std::string resolved = ResolvePathCase(opened);
  if (resolved == opened) return file;
  opened = resolved;
  return OpenFile(opened, FileAccess::Read, error);
}

int32_t CloseFile(FileHandle file) { return close(file) == 0 ? 0 : errno; }

FileHandle DuplicateFile(FileHandle file, int32_t& error) {
  // The duplicate shares its file position with the original, so reading through one moves both.
  int fd = fcntl(file, F_DUPFD_CLOEXEC, 0);
  error = fd < 0 ? errno : 0;
  return fd < 0 ? kInvalidFile : fd;
}

bool FileSize(FileHandle file, uint64_t& size) {
  struct stat st {};
  if (fstat(file, &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

int64_t ReadFile(FileHandle file, void* buffer, std::size_t length, int32_t& error) {
  ssize_t n;
  do {
    // A single read may return fewer bytes than asked; 0 means the end of the file.
    n = read(file, buffer, length);
  } while (n < 0 && errno == EINTR);
  error = n < 0 ? errno : 0;
  return n;
}

int64_t ReadFileAt(FileHandle file, void* buffer, std::size_t length, uint64_t offset, int32_t& error) {
  auto* out = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = pread(file, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      // Bytes read before the error are not reported, unlike in WriteFile.
      return -1;
    }
    // The end of the file gives a short count without an error: 100 bytes asked at offset 80 of a
    // 90-byte file return 10.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  error = 0;
  return static_cast<int64_t>(done);
}

int64_t WriteFile(FileHandle file, const void* buffer, std::size_t length, int32_t& error) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = write(file, in + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      // A partial write returns its count with error set, so a caller must look at more than the
      // sign of the result.
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    done += static_cast<std::size_t>(n);
  }
  error = 0;
  return static_cast<int64_t>(done);
}

bool GetFilePointer(FileHandle file, uint64_t& position) {
  off_t p = lseek(file, 0, SEEK_CUR);
  if (p < 0) return false;
  position = static_cast<uint64_t>(p);
  return true;
}

bool SetFilePointer(FileHandle file, uint64_t position) {
  // A position past the end is accepted; the file grows only when something is written there.
  return lseek(file, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool FlushFile(FileHandle file) { return fsync(file) == 0; }

const void* MapFile(FileHandle file, std::size_t length) {
  // mmap refuses a zero length, so null stands for an empty view as well as for a failure.
  if (length == 0) return nullptr;
  // The view stays valid after the file is closed. length should not exceed the file's size, as
  // touching a page wholly past the end raises SIGBUS.
  void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file, 0);
  return view == MAP_FAILED ? nullptr : view;
}

void UnmapFile(const void* view, std::size_t length) {
  // length must be the one given to MapFile, or part of the view stays mapped.
  if (view) munmap(const_cast<void*>(view), length);
}

PathKind StatPath(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder is a Directory and a broken one is Missing.
  if (stat(ResolvePathCase(path).c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return PathKind::Other;
}

}  // namespace plat
