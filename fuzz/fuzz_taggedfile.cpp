// Tagged-file reader: the input is loaded through the file system, from a pack held in
// memory, and opened mapped from a file that lives in memory; every chunk either accepts is
// read to its last byte.
#include <cstddef>
#include <cstdint>

#include "core/Kernel.h"
#include "core/TaggedFile.h"
#include "fuzz/FuzzInput.h"

namespace {

constexpr const char* kInput = "model.gsm";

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

uint32_t OpenAndTouch(const char* name, int mode) {
  TaggedFile file;
  if (file.Open(name, mode) != TF_OK) return 0;
  const uint32_t sum = Touch(file);
  file.Close();
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzzing::MemoryFile mapped;
  Kernel::Instance();
  fuzzing::ServeFile(kInput, data, size);
  volatile uint32_t sink = OpenAndTouch(kInput, TF_MODE_LOAD);
  if (mapped.Hold(data, size)) sink = sink + OpenAndTouch(mapped.Path(), TF_MODE_MAP);
  (void)sink;
  return 0;
}
