// The pack reader on arbitrary bytes: open the pack from a buffer (as a mapped pack reads)
// and unmapped from a file that lives in memory, read every entry whole and as text, and
// release everything.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/FileStream.h"
#include "core/GdpPack.h"
#include "core/ref_ptr.h"
#include "fuzz/FuzzInput.h"

namespace {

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzzing::MemoryFile file;
  ref_ptr<GdpPack> buffered(new GdpPack(true));
  if (buffered->OpenBuffer(std::vector<uint8_t>(data, data + size), "input.gdp") == GDP_OPEN_OK) {
    ReadEntries(*buffered);
  }
  if (!file.Hold(data, size)) return 0;
  ref_ptr<GdpPack> unmapped(new GdpPack(false));
  if (unmapped->Open(file.Path()) == GDP_OPEN_OK) ReadEntries(*unmapped);
  return 0;
}
