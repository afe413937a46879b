/*
 * Collects named entries in memory and lays them out as one pack. Add keeps entries in the order
 * their names first came, with a map from normalised name to position; Build sizes the directory
 * first, then fills each record while appending its data behind it, and Write puts the result on
 * disk.
 */
#include "tools/gdppack/GdpWriter.h"

#include <zlib.h>

#include <cstdio>
#include <utility>

namespace gdp {

namespace {

constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kRecordFixedSize = 44;

// Little-endian, written in place: the four bytes at the offset must already exist.
void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Adding 3 and clearing the low two bits rounds up to a multiple of 4: a 10-letter name needs 44 +
// 10 + 1 = 55 bytes and takes 56.
std::size_t RecordLength(const std::string& name) { return (kRecordFixedSize + name.size() + 1 + 3) & ~std::size_t{3}; }

// The bytes to store and whether they are compressed.
std::pair<std::vector<uint8_t>, bool> Encode(const std::vector<uint8_t>& data, Storage storage) {
  if (storage == Storage::Plain || data.empty()) return {data, false};
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> packed(length);
  // length goes in as the buffer's capacity and comes back as the packed size. A result of equal
  // size is also dropped in favour of the plain bytes.
  if (compress2(packed.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK ||
      length >= data.size()) {
    return {data, false};
  }
  packed.resize(length);
  return {std::move(packed), true};
}

}  // namespace

std::string GdpWriter::NormaliseName(const std::string& name) {
  std::string result = name;
  for (char& c : result) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

void GdpWriter::Add(const std::string& name, std::vector<uint8_t> data, Storage storage) {
  std::string key = NormaliseName(name);
  // emplace leaves a known name's index alone, so a replaced entry keeps its first place in the
  // pack.
  auto [at, added] = m_index.emplace(key, m_entries.size());
  if (added) {
    m_entries.push_back(Entry{key, std::move(data), storage});
    return;
  }
  m_entries[at->second].data = std::move(data);
  m_entries[at->second].storage = storage;
}

void GdpWriter::Add(const std::string& name, const std::string& text, Storage storage) {
  Add(name, std::vector<uint8_t>(text.begin(), text.end()), storage);
}

std::vector<uint8_t> GdpWriter::Build() const {
  std::size_t directorySize = 0;
  for (const Entry& entry : m_entries) directorySize += RecordLength(entry.name);

  // The zero fill also supplies each name's terminator and padding, which are not written later.
  std::vector<uint8_t> out(kHeaderSize + directorySize, 0);
  out[0] = 'G';
  out[1] = 'D';
  out[2] = 'P';
  out[3] = 1;
  PutU32(out, 12, static_cast<uint32_t>(m_entries.size()));
  PutU32(out, 16, static_cast<uint32_t>(directorySize));

  std::size_t record = kHeaderSize;
  for (const Entry& entry : m_entries) {
    auto [stored, packed] = Encode(entry.data, entry.storage);
    std::size_t length = RecordLength(entry.name);
    PutU32(out, record, static_cast<uint32_t>(length));
    out[record + 12] = packed ? 1 : 0;
    // The offset counts from the start of the pack and must be taken before the insert below grows
    // out.
    PutU32(out, record + 16, static_cast<uint32_t>(out.size()));
    PutU32(out, record + 20, static_cast<uint32_t>(stored.size()));
    PutU32(out, record + 24, static_cast<uint32_t>(entry.data.size()));
    std::copy(entry.name.begin(), entry.name.end(),
              out.begin() + static_cast<std::ptrdiff_t>(record + kRecordFixedSize));
    out.insert(out.end(), stored.begin(), stored.end());
    record += length;
  }
  return out;
}

bool GdpWriter::Write(const std::string& path, std::string& error) const {
  std::vector<uint8_t> bytes = Build();
  std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = "cannot create " + temporary;
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The call stands before && so that the file is flushed, and below closed, even after a failed
  // write.
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace gdp
