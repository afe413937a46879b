#pragma once
// GdpPack: a .GDP pack, one file holding a directory of named entries stored plain or
// compressed with zlib. Read-only. Entries are handed out as data handles: a handle owns
// the buffer the pack allocated for it (a read through the file, or an inflated entry)
// until ReleaseData; with the pack in memory (mapped, or read from a buffer), plain entries
// point into that memory and own nothing.
//
// Layout (little-endian): "GDP", version 1, 8 bytes, entry count (int32), directory size
// (int32), 16 bytes, then the directory at offset 36: records of 44 fixed bytes and a
// zero-terminated name, each record's first int32 its length up to the next record. In the
// fixed bytes: packed flag at 12, data offset at 16, stored size at 20, unpacked size at 24.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/stringvok.h"
#include "platform/fs/File.h"

enum GdpOpenResult : int {
  GDP_OPEN_OK = 0,
  GDP_OPEN_CANNOT_OPEN = 2,
  GDP_OPEN_NOT_A_PACK = 13,
};

constexpr uint32_t GDP_HEADER_SIZE = 36;
constexpr uint32_t GDP_RECORD_FIXED_SIZE = 44;
constexpr uint8_t GDP_VERSION = 1;
// No entry inflates to more than this; a larger unpacked size marks a damaged record.
constexpr uint32_t GDP_MAX_UNPACKED_SIZE = 512u * 1024u * 1024u;
// Deflate cannot shrink data by more than this factor.
constexpr uint32_t GDP_MAX_DEFLATE_RATIO = 1032;

class GdpPack {
 public:
  // A new pack has count 0; the file system takes the first reference.
  explicit GdpPack(bool mapRequested);
  GdpPack(const GdpPack&) = delete;
  GdpPack& operator=(const GdpPack&) = delete;

  virtual void IncRef();
  // Closes and destroys the pack when the count drops to zero or below.
  virtual int DecRef();
  virtual int GetRefCount();
  // 0 (and a null data pointer) when the name is absent or the entry cannot be read.
  virtual int32_t GetData(const char* name, const uint8_t*& data, uint32_t& length);
  virtual void ReleaseData(int32_t handle);
  virtual void ListNames(std::vector<CStr>& names);
  // Names are looked up in normal form: backslashes as slashes, lower case.
  virtual bool Exists(const char* name);
  virtual int Open(const char* path);
  virtual void Close();
  // false when the directory is damaged; the records read so far are kept.
  virtual bool AddEntries(const uint8_t* directory, uint32_t directorySize, int32_t count);
  // The bytes [offset, offset + length) cut to the file; 0 and null at or past its end.
  virtual int32_t ReadRegion(uint64_t offset, uint32_t length, uint32_t& outLength, const uint8_t*& out);
  virtual ~GdpPack();

  // A pack held in memory rather than in a file, read as a mapped one is; the pack keeps the
  // bytes. The name stands for the pack in log lines.
  int OpenBuffer(std::vector<uint8_t> bytes, const char* name);

  // Mapped, or read from a buffer.
  bool IsMapped() const { return m_view != nullptr; }

  static void* operator new(std::size_t size);
  static void operator delete(void* ptr);

 private:
  struct Entry {
    bool packed = false;
    uint32_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t unpackedSize = 0;
  };
  struct Buffer {
    uint8_t* data = nullptr;
    uint32_t length = 0;
  };

  int Reject(int result, const char* reason);
  int ReadHeader();
  int ReadDirectory(const uint8_t* header);
  bool CheckEntry(const CStr& name, const Entry& entry) const;
  int32_t Inflate(const CStr& name, const Entry& entry, const uint8_t*& data, uint32_t& length);
  int32_t NextHandle();
  int32_t Register(uint8_t* data, uint32_t length);

  plat::FileHandle m_file = plat::kInvalidFile;
  bool m_mapRequested = false;
  int32_t m_lastHandle = 0;
  // The mapping, or the start of m_bytes for a pack read from a buffer.
  const uint8_t* m_view = nullptr;
  std::vector<uint8_t> m_bytes;
  uint64_t m_fileSize = 0;
  std::map<CStr, Entry> m_entries;
  std::map<int32_t, Buffer> m_buffers;
  int32_t m_refCount = 0;
  CStr m_path;
};
