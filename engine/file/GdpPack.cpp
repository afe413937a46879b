/*
 * Reads named entries out of a pack that comes from disk or from a byte vector, inflating packed
 * ones with zlib. Open and OpenBuffer both end in ReadHeader, which checks the signature and fills
 * m_entries from the directory; GetData looks names up there. ReadRegion hides whether bytes come
 * from a view, that is a mapping or the owned vector, or from a file read into a heap buffer. A
 * successful GetData returns a nonzero handle, and its data may be used until ReleaseData gets
 * that handle or the pack is closed.
 */
#include "core/GdpPack.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/Hooks.h"
#include "core/LittleEndian.h"
#include "core/Log.h"

namespace {

// Offsets inside the header and inside a directory record.
constexpr uint32_t kVersionAt = 3;
constexpr uint32_t kCountAt = 12;
constexpr uint32_t kDirectorySizeAt = 16;
// These four count from the start of a directory record, not of the file, so kPackedAt and
// kCountAt can both be 12.
constexpr uint32_t kPackedAt = 12;
constexpr uint32_t kOffsetAt = 16;
constexpr uint32_t kStoredAt = 20;
constexpr uint32_t kUnpackedAt = 24;


// The bytes FF FF FF FF become -1, so callers can refuse such counts and lengths with a plain
// signed comparison.
int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadLeU32(p)); }

// What an empty entry points at: a stream over it is open and holds no bytes.
const uint8_t kEmptyEntry[1] = {0};

}  // namespace

GdpPack::GdpPack(bool mapRequested) : m_mapRequested(mapRequested) {}

GdpPack::~GdpPack() { Close(); }

void* GdpPack::operator new(std::size_t size) {
  void* p = VOK_ALLOC(size);
  // A throwing operator new may not return null, so a failed allocation has to become bad_alloc.
  if (!p) throw std::bad_alloc();
  return p;
}

void GdpPack::operator delete(void* ptr) { VOK_FREE(ptr); }

void GdpPack::IncRef() { ++m_refCount; }

int GdpPack::DecRef() {
  // The count is copied because m_refCount is gone once the object deletes itself. After a result
  // of 0 or less the caller must not touch the pack.
  int count = --m_refCount;
  if (count <= 0) delete this;
  return count;
}

int GdpPack::GetRefCount() { return m_refCount; }

int GdpPack::Reject(int result, const char* reason) {
  VOK_LOGF(LOG_INFO, "ERROR! GdpPack::Open - \"%s\" %s", m_path.c_str(), reason);
  Close();
  return result;
}

int GdpPack::Open(const char* path) {
  Close();
  m_path = path ? path : "";
  std::string opened;
  int32_t error = 0;
  m_file = plat::OpenFileAnyCase(m_path.c_str(), error, opened);
  if (m_file == plat::kInvalidFile) return Reject(GDP_OPEN_CANNOT_OPEN, "cannot be opened");
  if (!plat::FileSize(m_file, m_fileSize)) return Reject(GDP_OPEN_CANNOT_OPEN, "cannot be read");
  if (m_mapRequested) {
    m_view = static_cast<const uint8_t*>(plat::MapFile(m_file, m_fileSize));
    // A failed mapping is no error: m_view stays null and ReadRegion reads through m_file instead.
    // Clearing the flag also means a later Open on this object does not try to map again.
    m_mapRequested = m_view != nullptr;
  }
  return ReadHeader();
}

int GdpPack::OpenBuffer(std::vector<uint8_t> bytes, const char* name) {
  Close();
  m_path = name ? name : "";
  m_bytes = std::move(bytes);
  // The view points into m_bytes, so the vector must not change while the pack is open. Close
  // recognises this case by comparing the two pointers.
  m_view = m_bytes.data();
  m_fileSize = m_bytes.size();
  return ReadHeader();
}

int GdpPack::ReadHeader() {
  if (m_fileSize < GDP_HEADER_SIZE) return Reject(GDP_OPEN_NOT_A_PACK, "is too short for a pack");
  const uint8_t* header = nullptr;
  uint32_t headerLength = 0;
  int32_t headerHandle = ReadRegion(0, GDP_HEADER_SIZE, headerLength, header);
  int result = GDP_OPEN_NOT_A_PACK;
  // A failed read leaves headerLength at 0 and possibly header null, so the length test has to
  // come before memcmp.
  if (headerLength != GDP_HEADER_SIZE || std::memcmp(header, "GDP", 3) != 0) {
    VOK_LOGF(LOG_INFO, "ERROR! GdpPack::Open - \"%s\" is not a pack", m_path.c_str());
  } else {
    result = ReadDirectory(header);
  }
  ReleaseData(headerHandle);
  if (result != GDP_OPEN_OK) Close();
  return result;
}

int GdpPack::ReadDirectory(const uint8_t* header) {
  // Another version still opens successfully, but m_entries stays empty: Exists is false and
  // GetData returns 0 for every name.
  if (header[kVersionAt] != GDP_VERSION) {
    VOK_LOGF(LOG_INFO, "WARNING! GdpPack::Open - \"%s\" has version %u; its entries are not read", m_path.c_str(),
             header[kVersionAt]);
    return GDP_OPEN_OK;
  }
  int32_t count = LoadI32(header + kCountAt);
  int32_t directorySize = LoadI32(header + kDirectorySizeAt);
  if (count < 0 || directorySize < 0 || GDP_HEADER_SIZE + static_cast<uint64_t>(directorySize) > m_fileSize) {
    VOK_LOGF(LOG_INFO,
             "ERROR! GdpPack::Open - \"%s\" has a directory of %d entries in %d bytes that does not fit the file",
             m_path.c_str(), count, directorySize);
    return GDP_OPEN_NOT_A_PACK;
  }
  const uint8_t* directory = nullptr;
  uint32_t length = 0;
  int32_t handle = ReadRegion(GDP_HEADER_SIZE, static_cast<uint32_t>(directorySize), length, directory);
  // A pack without entries passes: if the file ends right after the header, ReadRegion gives
  // handle 0 and length 0, which equals a directory size of 0.
  bool complete = length == static_cast<uint32_t>(directorySize);
  if (!complete) VOK_LOGF(LOG_INFO, "ERROR! GdpPack::Open - \"%s\": the directory cannot be read", m_path.c_str());
  bool parsed = complete && AddEntries(directory, length, count);
  ReleaseData(handle);
  return parsed ? GDP_OPEN_OK : GDP_OPEN_NOT_A_PACK;
}

// Records are parsed by their lengths; every length and name is checked against the
// directory, so a damaged directory is refused rather than read past.
bool GdpPack::AddEntries(const uint8_t* directory, uint32_t directorySize, int32_t count) {
  // Each record needs its fixed part and at least one name byte, so an oversized count is refused
  // before any record is read. The product is 64-bit so that it cannot wrap.
  if (count < 0 || static_cast<uint64_t>(count) * (GDP_RECORD_FIXED_SIZE + 1) > directorySize) {
    VOK_LOGF(LOG_INFO, "ERROR! GdpPack::AddEntries - \"%s\": %d records cannot fit %u bytes", m_path.c_str(), count,
             directorySize);
    return false;
  }
  uint64_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* record = directory + at;
    uint64_t left = directorySize - at;
    // With fewer bytes left than the fixed part, the length is not read and 0 takes its place,
    // which the next test refuses along with negative lengths.
    int32_t recordLength = left >= GDP_RECORD_FIXED_SIZE ? LoadI32(record) : 0;
    if (recordLength <= static_cast<int32_t>(GDP_RECORD_FIXED_SIZE) || static_cast<uint64_t>(recordLength) > left) {
      VOK_LOGF(LOG_INFO, "ERROR! GdpPack::AddEntries - \"%s\": record %d has a bad length %d", m_path.c_str(), i,
               recordLength);
      return false;
    }
    const uint8_t* name = record + GDP_RECORD_FIXED_SIZE;
    // The terminator must lie inside this record, because the CStr below reads up to it.
    const void* end = std::memchr(name, 0, static_cast<std::size_t>(recordLength) - GDP_RECORD_FIXED_SIZE);
    if (!end) {
      VOK_LOGF(LOG_INFO, "ERROR! GdpPack::AddEntries - \"%s\": the name of record %d is not terminated", m_path.c_str(),
               i);
      return false;
    }
    Entry entry;
    entry.packed = record[kPackedAt] != 0;
    entry.offset = LoadLeU32(record + kOffsetAt);
    entry.storedSize = LoadLeU32(record + kStoredAt);
    entry.unpackedSize = LoadLeU32(record + kUnpackedAt);
    CStr key(reinterpret_cast<const char*>(name));
    // A skipped record does not fail the pack. If a name occurs twice, the later accepted record
    // replaces the earlier one.
    if (CheckEntry(key, entry)) m_entries[key] = entry;
    at += static_cast<uint64_t>(recordLength);
  }
  return true;
}

// A record whose data lies outside the file, or that would inflate beyond reason, is
// skipped; the rest of the pack stays usable.
bool GdpPack::CheckEntry(const CStr& name, const Entry& entry) const {
  const char* problem = nullptr;
  // The sum below is 64-bit: offset 4294967295 plus 1 stored byte gives 4294967296, where 32 bits
  // would wrap to 0 and pass.
  if (name.empty()) {
    problem = "has no name";
  } else if (static_cast<uint64_t>(entry.offset) + entry.storedSize > m_fileSize) {
    problem = "has data outside the file";
  } else if (entry.packed && (entry.unpackedSize > GDP_MAX_UNPACKED_SIZE ||
                              entry.unpackedSize > static_cast<uint64_t>(entry.storedSize) * GDP_MAX_DEFLATE_RATIO)) {
    problem = "claims an impossible unpacked size";
  }
  if (!problem) return true;
  VOK_LOGF(LOG_INFO, "WARNING! GdpPack::AddEntries - \"%s\": entry \"%s\" %s and is skipped", m_path.c_str(),
           name.c_str(), problem);
  return false;
}

// Leaves m_lastHandle alone, so a handle from before does not match a buffer of the next pack
// unless the counter has started over.
void GdpPack::Close() {
  for (auto& [handle, buffer] : m_buffers) VOK_FREE(buffer.data);
  m_buffers.clear();
  m_entries.clear();
  // Must run before m_bytes is replaced and while m_fileSize still holds the mapped length. A view
  // into m_bytes goes away with the vector instead.
  if (m_view && m_view != m_bytes.data()) plat::UnmapFile(m_view, m_fileSize);
  m_view = nullptr;
  m_bytes = std::vector<uint8_t>();
  if (m_file != plat::kInvalidFile) plat::CloseFile(m_file);
  m_file = plat::kInvalidFile;
  m_fileSize = 0;
}

// Handles count up from 1 for the pack's lifetime and start again at 1 rather than overflow.
int32_t GdpPack::NextHandle() {
  m_lastHandle = m_lastHandle == INT32_MAX ? 1 : m_lastHandle + 1;
  return m_lastHandle;
}

int32_t GdpPack::Register(uint8_t* data, uint32_t length) {
  int32_t handle = NextHandle();
  m_buffers[handle] = Buffer{data, length};
  return handle;
}

// A nonzero handle does not prove that the read worked; callers compare outLength with the length
// they asked for.
int32_t GdpPack::ReadRegion(uint64_t offset, uint32_t length, uint32_t& outLength, const uint8_t*& out) {
  out = nullptr;
  outLength = 0;
  if (offset >= m_fileSize) return 0;
  // In a 100-byte file, offset 90 with length 20 is cut to 10. The test above keeps the
  // subtraction from wrapping.
  if (length > m_fileSize - offset) length = static_cast<uint32_t>(m_fileSize - offset);
  if (m_view) {
    out = m_view + offset;
    outLength = length;
    // Nothing was allocated, so this handle has no entry in m_buffers and ReleaseData ignores it.
    return NextHandle();
  }
  auto* buffer = static_cast<uint8_t*>(VOK_ALLOC(length > 0 ? length : 1));
  if (!buffer) return 0;
  int32_t error = 0;
  int64_t read = plat::ReadFileAt(m_file, buffer, length, offset, error);
  out = buffer;
  outLength = read > 0 ? static_cast<uint32_t>(read) : 0;
  // Registered even after a failed or short read, so that ReleaseData or Close frees the buffer.
  return Register(buffer, length);
}

void GdpPack::ReleaseData(int32_t handle) {
  auto found = m_buffers.find(handle);
  if (found == m_buffers.end()) return;
  VOK_FREE(found->second.data);
  m_buffers.erase(found);
}

void GdpPack::ListNames(std::vector<CStr>& names) {
  names.clear();
  names.reserve(m_entries.size());
  for (const auto& [name, entry] : m_entries) names.push_back(name);
}

bool GdpPack::Exists(const char* name) { return m_entries.count(LowerCase(CStr(name))) != 0; }

int32_t GdpPack::GetData(const char* name, const uint8_t*& data, uint32_t& length) {
  data = nullptr;
  length = 0;
  CStr key = LowerCase(CStr(name));
  auto found = m_entries.find(key);
  if (found == m_entries.end()) return 0;
  const Entry& entry = found->second;
  if (entry.packed) return Inflate(key, entry, data, length);
  // An empty entry may sit at the very end of the file, where ReadRegion returns 0, so it gets its
  // pointer and handle here.
  if (entry.storedSize == 0) {
    data = kEmptyEntry;
    return NextHandle();
  }
  int32_t handle = ReadRegion(entry.offset, entry.storedSize, length, data);
  if (handle != 0 && length == entry.storedSize) return handle;
  VOK_LOGF(LOG_INFO, "ERROR! GdpPack::GetData - \"%s\": entry \"%s\" cannot be read", m_path.c_str(), key.c_str());
  ReleaseData(handle);
  data = nullptr;
  length = 0;
  return 0;
}

// A damaged stream, or one that inflates to another size than its record says, yields no
// data at all rather than a buffer with undefined bytes.
int32_t GdpPack::Inflate(const CStr& name, const Entry& entry, const uint8_t*& data, uint32_t& length) {
  const uint8_t* packed = nullptr;
  uint32_t packedLength = 0;
  int32_t packedHandle = ReadRegion(entry.offset, entry.storedSize, packedLength, packed);
  auto* buffer = static_cast<uint8_t*>(VOK_ALLOC(entry.unpackedSize > 0 ? entry.unpackedSize : 1));
  // uncompress takes the buffer's capacity in this variable and leaves the number of bytes written
  // in it.
  uLongf inflated = entry.unpackedSize;
  // Preset so that a failed allocation or a short read takes the same error path as a bad stream.
  int rc = Z_MEM_ERROR;
  if (buffer && packedLength == entry.storedSize) rc = uncompress(buffer, &inflated, packed, packedLength);
  ReleaseData(packedHandle);
  if (rc == Z_OK && inflated == entry.unpackedSize) {
    data = buffer;
    length = entry.unpackedSize;
    return Register(buffer, entry.unpackedSize);
  }
  VOK_LOGF(LOG_INFO, "ERROR! GdpPack::GetData - \"%s\": entry \"%s\" is damaged (zlib %d)", m_path.c_str(),
           name.c_str(), rc);
  VOK_FREE(buffer);
  return 0;
}
