// Tagged-file reader: the input is a file on disk, opened mapped and loaded through the
// file system; every chunk it accepts is read to its last byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "fuzz/FuzzInput.h"
#include "core/TaggedFile.h"

namespace {

std::string InputPath() {
  static const std::string path = fuzzing::ScratchPath("fuzz_taggedfile_", ".bin");
  return path;
}

uint32_t Touch(const TaggedFile& file) {
  uint32_t sum = 0;
  for (const TaggedChunk& chunk : file.Chunks()) {
    for (uint32_t i = 0; i < chunk.size; ++i) sum += chunk.data[i];
  }
  const char* tag = nullptr;
  int32_t version = 0;
  if (file.GetTag(&tag) == TF_OK && tag) {
    for (const char* p = tag; *p; ++p) sum += static_cast<uint8_t>(*p);
  }
  file.GetVersion(&version);
  return sum + static_cast<uint32_t>(version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static FileSystem fileSystem;
  g_Kernel->m_fileSystem = &fileSystem;
  const std::string path = InputPath();
  if (!fuzzing::WriteInput(path, data, size)) return 0;
  volatile uint32_t sink = 0;
  for (int mode : {TF_MODE_MAP, TF_MODE_LOAD}) {
    TaggedFile file;
    if (file.Open(path.c_str(), mode) != TF_OK) continue;
    sink = sink + Touch(file);
    file.Close();
  }
  return 0;
}
