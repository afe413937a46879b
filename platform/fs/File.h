#pragma once
// Files of the platform: open, read, write, position and size, read-only mappings, and the
// lookup of a path whose case on disk differs from the case the data spells it with.
// Errors are the system's error numbers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;

enum class FileAccess {
  Read,   // an existing file
  Write,  // created, or emptied when it exists
};

// The path as spelled on disk: each component that does not exist as written is matched
// case-insensitively against its folder. Components that exist in no case are kept as
// written, so the result also names a file about to be created. Backslashes count as
// separators.
std::string ResolvePathCase(const std::string& path);

// kInvalidFile on failure with the error number in error.
FileHandle OpenFile(const std::string& path, FileAccess access, int32_t& error);
// Opens an existing file for reading as written or, when there is none, as ResolvePathCase
// finds it; opened receives the path used.
FileHandle OpenFileAnyCase(const std::string& path, int32_t& error, std::string& opened);
// 0 or the error number.
int32_t CloseFile(FileHandle file);
FileHandle DuplicateFile(FileHandle file, int32_t& error);
bool FileSize(FileHandle file, uint64_t& size);

// Bytes transferred; -1 with error set on failure. ReadFile and WriteFile use and move the
// file pointer; ReadFileAt reads at an offset and leaves it alone.
int64_t ReadFile(FileHandle file, void* buffer, std::size_t length, int32_t& error);
int64_t ReadFileAt(FileHandle file, void* buffer, std::size_t length, uint64_t offset, int32_t& error);
int64_t WriteFile(FileHandle file, const void* buffer, std::size_t length, int32_t& error);
bool GetFilePointer(FileHandle file, uint64_t& position);
bool SetFilePointer(FileHandle file, uint64_t position);
bool FlushFile(FileHandle file);

// A read-only mapping of the first length bytes; null when it cannot be made.
const void* MapFile(FileHandle file, std::size_t length);
void UnmapFile(const void* view, std::size_t length);

enum class PathKind { Missing, File, Directory, Other };
// Follows symbolic links; the path is resolved case-insensitively first.
PathKind StatPath(const std::string& path);

}  // namespace plat
