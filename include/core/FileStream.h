#pragma once
// cmn::FileStream: the engine's byte stream, held through ref_ptr. The order of the virtual
// operations is binding: the renderer plug-in calls streams the program hands it through
// this table. RawFile is a disk file (optionally mapped into memory for reading); MemFile
// is an entry of a .GDP pack held in memory.
//
// Text readers and writers add and expect no separators of their own: WriteInt(5) then
// WriteInt(6) writes "56". Tokens are runs of bytes above 32 (bytes 128..255 included).

#include <cstddef>
#include <cstdint>

#include "core/stringvok.h"
#include "platform/fs/File.h"

class GdpPack;

namespace cmn {

// Codes a stream records in its error field; any other value is the system's error number
// of a failed open, read or write.
enum FileStreamError : int32_t {
  FS_ERROR_SUCCESS = 0,
  FS_ERROR_INVALID_HANDLE = 6,      // closed, or open in the other mode
  FS_ERROR_INVALID_ACCESS = 12,     // text read or write in the wrong mode
  FS_ERROR_HANDLE_EOF = 38,         // a seek was clamped at the end of the data
  FS_ERROR_OBJECT_NOT_FOUND = 4312  // a file-system stream with nothing attached
};

enum FileMode : int { FILE_MODE_WRITE = 0, FILE_MODE_READ = 1 };

enum SeekOrigin : int { SEEK_ORIGIN_BEGIN = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

class FileStream {
 public:
  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  virtual ~FileStream();
  virtual uint32_t GetSize() = 0;
  // A new stream with count 0 (the caller takes the first reference); may be null.
  virtual FileStream* Clone() = 0;
  virtual uint32_t Read(void* buffer, uint32_t length) = 0;
  virtual uint32_t Peek(void* buffer, uint32_t length) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t length) = 0;
  virtual int IsEOF() = 0;
  virtual int32_t GetError() = 0;
  // 0 when the data reached the disk.
  virtual int Flush() = 0;
  // RawFile: 0 success, 1 failure. The file-system stream answers the other way round
  // (non-zero success), see FileStreamProxy.
  virtual int Open(const char* name, int mode) = 0;
  virtual int IsOpen() = 0;
  virtual FileStream& ReadFloat(float& value) = 0;
  virtual FileStream& ReadInt(int& value) = 0;
  virtual FileStream& ReadUInt(uint32_t& value) = 0;
  virtual FileStream& ReadToken(CStr& token) = 0;
  virtual FileStream& WriteFloat(float value) = 0;  // "%.3f"
  virtual FileStream& WriteUInt(uint32_t value) = 0;
  virtual FileStream& WriteInt(int value) = 0;
  virtual FileStream& WriteString(const char* text) = 0;
  // The next non-empty line without its line break. At the end of the data the result is
  // true with an empty line: loop on IsEOF, not on the result.
  virtual bool ReadLine(CStr& line) = 0;
  // Whole elements read; a partly read element does not count.
  virtual uint32_t ReadElements(void* buffer, uint32_t elementSize, uint32_t count) = 0;
  // 0 done, -1 closed or an origin other than SeekOrigin; the target is clamped to the data.
  virtual int Seek(int32_t offset, int origin) = 0;
  virtual uint32_t Tell() = 0;
  virtual void IncRef();
  // Destroys the stream when the count drops to zero or below.
  virtual int DecRef();
  virtual int GetRefCount();
  virtual int Close() = 0;

  // Streams live in the Kernel's heap: they are released on either side of a plug-in.
  static void* operator new(std::size_t size);
  static void operator delete(void* ptr);

 protected:
  int32_t m_error = FS_ERROR_SUCCESS;
  uint32_t m_size = 0;
  int32_t m_refCount = 0;
};

// A read-only view of bytes with a cursor: the reading rules shared by mapped disk files
// and pack entries.
class MemoryCursor {
 public:
  MemoryCursor() = default;
  MemoryCursor(const uint8_t* data, uint32_t size) : m_begin(data), m_cursor(data), m_end(data + size) {}

  bool HasData() const { return m_begin != nullptr; }
  uint32_t Size() const { return static_cast<uint32_t>(m_end - m_begin); }
  uint32_t Position() const { return static_cast<uint32_t>(m_cursor - m_begin); }
  bool AtEnd() const { return m_cursor >= m_end; }
  uint32_t Read(void* buffer, uint32_t length);
  uint32_t Peek(void* buffer, uint32_t length) const;
  // Token or line of any length; empty at the end of the data.
  void ReadToken(CStr& token);
  void ReadLine(CStr& line);
  // Moves to p (clamped to the end); true when clamped.
  bool SeekTo(uint32_t p);
  // Clamps the target into [0, size]; returns the error to record (0 or 38).
  int32_t Seek(int32_t offset, int origin, bool eofAtExactEnd);

 private:
  const uint8_t* m_begin = nullptr;
  const uint8_t* m_cursor = nullptr;
  const uint8_t* m_end = nullptr;
};

}  // namespace cmn

// A disk file. Read mode maps the whole file when mapping was requested and the file is not
// empty; otherwise every operation goes through the file handle and its file pointer.
// Names may use backslashes and any case: the file is found on disk case-insensitively.
class RawFile : public cmn::FileStream {
 public:
  // A closed stream.
  explicit RawFile(bool mapRequested = false);
  // Opens at once; the caller learns the outcome from IsOpen or GetError.
  RawFile(const char* name, int mode, bool mapRequested);
  ~RawFile() override;

  uint32_t GetSize() override;
  cmn::FileStream* Clone() override;
  uint32_t Read(void* buffer, uint32_t length) override;
  uint32_t Peek(void* buffer, uint32_t length) override;
  uint32_t Write(const void* buffer, uint32_t length) override;
  int IsEOF() override;
  int32_t GetError() override;
  int Flush() override;
  int Open(const char* name, int mode) override;
  int IsOpen() override;
  cmn::FileStream& ReadFloat(float& value) override;
  cmn::FileStream& ReadInt(int& value) override;
  cmn::FileStream& ReadUInt(uint32_t& value) override;
  cmn::FileStream& ReadToken(CStr& token) override;
  cmn::FileStream& WriteFloat(float value) override;
  cmn::FileStream& WriteUInt(uint32_t value) override;
  cmn::FileStream& WriteInt(int value) override;
  cmn::FileStream& WriteString(const char* text) override;
  bool ReadLine(CStr& line) override;
  uint32_t ReadElements(void* buffer, uint32_t elementSize, uint32_t count) override;
  int Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  int Close() override;
  virtual cmn::FileStream* Duplicate();
  virtual uint32_t GetPosition();
  virtual uint32_t SeekTo(uint32_t position);
  // false when the stream is open in this mode; otherwise records error 6 and returns true.
  virtual bool CheckMode(int mode);

  bool IsMapped() const { return m_view != nullptr; }
  // The path on disk that was opened (empty when closed).
  const CStr& Path() const { return m_path; }

 private:
  bool MapView();
  void UnmapView();
  // Unmapped text reading: one byte at a time, tokens and lines cut at 1023 characters.
  bool PeekByte(uint8_t& byte);
  void ReadTokenUnmapped(CStr& token);
  void ReadLineUnmapped(CStr& line);
  int SeekUnmapped(int32_t offset, int origin);
  void RefreshSize();

  plat::FileHandle m_file = plat::kInvalidFile;
  bool m_mapRequested = false;
  int32_t m_mode = cmn::FILE_MODE_READ;
  const uint8_t* m_view = nullptr;
  cmn::MemoryCursor m_cursor;
  CStr m_path;
};

// An entry of a .GDP pack. The stream keeps its pack alive; reads come straight out of the
// mapped pack or out of the buffer the pack inflated for it. It has no modes and never
// writes.
class MemFile : public cmn::FileStream {
 public:
  // A closed stream.
  MemFile() = default;
  // Looks the name up in the pack; closed when it is absent or cannot be read.
  MemFile(const char* name, GdpPack* pack);
  ~MemFile() override;

  uint32_t GetSize() override;
  cmn::FileStream* Clone() override;
  uint32_t Read(void* buffer, uint32_t length) override;
  uint32_t Peek(void* buffer, uint32_t length) override;
  uint32_t Write(const void* buffer, uint32_t length) override;
  int IsEOF() override;
  int32_t GetError() override;
  int Flush() override;
  int Open(const char* name, int mode) override;
  int IsOpen() override;
  cmn::FileStream& ReadFloat(float& value) override;
  cmn::FileStream& ReadInt(int& value) override;
  cmn::FileStream& ReadUInt(uint32_t& value) override;
  cmn::FileStream& ReadToken(CStr& token) override;
  cmn::FileStream& WriteFloat(float value) override;
  cmn::FileStream& WriteUInt(uint32_t value) override;
  cmn::FileStream& WriteInt(int value) override;
  cmn::FileStream& WriteString(const char* text) override;
  bool ReadLine(CStr& line) override;
  uint32_t ReadElements(void* buffer, uint32_t elementSize, uint32_t count) override;
  int Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  int Close() override;
  virtual cmn::FileStream* Duplicate();
  virtual uint32_t GetPosition();
  virtual uint32_t SeekTo(uint32_t position);

 private:
  GdpPack* m_pack = nullptr;
  int32_t m_dataHandle = 0;
  cmn::MemoryCursor m_cursor;
};
