// The pack reader on arbitrary bytes: open the pack mapped and unmapped, read every entry
// whole and as text, and release everything.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileStream.h"
#include "core/GdpPack.h"
#include "core/ref_ptr.h"

namespace {

std::string g_folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

// Each input is written to a file in a folder of its own, removed when the fuzzer exits.
const std::string& PackPath() {
  static const std::string path = [] {
    char folder[] = "/tmp/fuzz-pack-XXXXXX";
    if (!mkdtemp(folder)) return std::string("/tmp/fuzz-pack-input.gdp");
    g_folder = folder;
    std::atexit(RemoveFolder);
    return g_folder + "/input.gdp";
  }();
  return path;
}

void ReadEntries(GdpPack& pack) {
  std::vector<CStr> names;
  pack.ListNames(names);
  for (const CStr& name : names) {
    ref_ptr<MemFile> entry(new MemFile(name.c_str(), &pack));
    std::vector<uint8_t> bytes(entry->GetSize());
    entry->Peek(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CStr token;
    for (int i = 0; i < 4 && !entry->IsEOF(); ++i) entry->ReadToken(token);
    entry->Seek(-3, cmn::SEEK_ORIGIN_END);
    entry->ReadLine(token);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(PackPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  for (bool mapped : {true, false}) {
    ref_ptr<GdpPack> pack(new GdpPack(mapped));
    if (pack->Open(PackPath().c_str()) == GDP_OPEN_OK) ReadEntries(*pack);
  }
  return 0;
}
