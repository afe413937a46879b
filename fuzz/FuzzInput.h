#pragma once
// What several fuzz targets share: readers that take a file name get the input through a
// scratch file of this process.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzing {

// A scratch path in the temporary folder, unique to this process: prefix, process id, suffix.
inline std::string ScratchPath(const std::string& prefix, const std::string& suffix) {
  return (std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + suffix)).string();
}

// false when the input could not be written whole.
inline bool WriteInput(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace fuzzing
