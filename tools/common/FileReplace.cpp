/*
 * Saves whole files by filling a neighbour with .tmp added to the name and renaming it over the
 * target; the second function adds folder creation and an error message.
 */
#include "tools/common/FileReplace.h"

#include <cstdio>
#include <filesystem>

namespace toolfiles {

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here; it also runs after a short
  // write.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteFileBelow(const char* tool, const std::string& root, const std::string& path, const std::string& bytes) {
  const std::filesystem::path full = std::filesystem::path(root) / path;
  std::error_code error;
  // The error is left unread: without the folder the write below fails and reports it.
  std::filesystem::create_directories(full.parent_path(), error);
  if (WriteFileReplacing(full.string(), bytes)) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", tool, full.string().c_str());
  return false;
}

}  // namespace toolfiles
