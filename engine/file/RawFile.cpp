/*
 * Implements a stream over a file on disk, opened either for reading or for writing. Reads go
 * through a cursor over a mapping when there is one and otherwise through the file handle, and the
 * two keep separate positions, so position-dependent methods test IsMapped first. CheckMode guards
 * the reads and writes and records failures in m_error. Numbers travel as text: the writers format
 * and call WriteString, the readers convert a token.
 */
#include <cerrno>
#include <cstring>
#include <string>

#include "core/Assert.h"
#include "core/FileStream.h"
#include "engine/file/StreamValues.h"

namespace {

// Unmapped tokens and lines are read byte by byte into a fixed buffer of this many
// characters; the rest of a longer token stays in the stream for the next read.
constexpr std::size_t kUnmappedTextLimit = 1023;

// Sizes and positions are reported in 32 bits, so a file of 5000000000 bytes counts as 4294967295.
uint32_t ClampTo32(uint64_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value); }

// Space (32) and the control characters below it separate tokens. The byte is unsigned, so values
// from 128 up belong to a token.
bool IsTokenByte(uint8_t byte) { return byte > 32; }

bool IsLineBreak(uint8_t byte) { return byte == '\r' || byte == '\n'; }

// A stream not open for reading records 12 (through ReadToken) and leaves value alone.
template <class T>
cmn::FileStream& ReadNumber(RawFile& file, T& value, T (*convert)(const CStr&)) {
  // Checked before ReadToken, because CheckMode sets its own error code and would overwrite the
  // one ReadToken leaves.
  bool readable = !file.CheckMode(cmn::FILE_MODE_READ);
  CStr token;
  file.ReadToken(token);
  if (readable) value = convert(token);
  return file;
}

}  // namespace

RawFile::RawFile(bool mapRequested) : m_mapRequested(mapRequested) {}

RawFile::RawFile(const char* name, int mode, bool mapRequested) : m_mapRequested(mapRequested) { Open(name, mode); }

RawFile::~RawFile() { Close(); }

int RawFile::Open(const char* name, int mode) {
  // Returns 0 on success and 1 on failure. An open stream counts as failure and keeps its file, so
  // Close must come first.
  if (IsOpen()) return 1;
  VOK_ASSERT(mode == cmn::FILE_MODE_WRITE || mode == cmn::FILE_MODE_READ);
  if (mode != cmn::FILE_MODE_WRITE && mode != cmn::FILE_MODE_READ) {
    m_error = EINVAL;
    return 1;
  }
  if (!name || !*name) {
    m_error = ENOENT;
    return 1;
  }
  m_mode = mode;
  // A write must find an existing file in any case so that it replaces it instead of
  // creating a second one beside it.
  std::string path;
  int32_t error = 0;
  if (mode == cmn::FILE_MODE_READ) {
    m_file = plat::OpenFileAnyCase(name, error, path);
  } else {
    path = plat::ResolvePathCase(name);
    m_file = plat::OpenFile(path, plat::FileAccess::Write, error);
  }
  m_error = error;
  if (m_file == plat::kInvalidFile) return 1;
  m_path = path.c_str();
  // Must precede MapView, which maps m_size bytes. An empty file is not mapped, and if mapping
  // fails the reads use the handle.
  RefreshSize();
  if (m_size != 0 && m_mapRequested && mode == cmn::FILE_MODE_READ) MapView();
  return 0;
}

bool RawFile::MapView() {
  m_view = static_cast<const uint8_t*>(plat::MapFile(m_file, m_size));
  if (m_view) m_cursor = cmn::MemoryCursor(m_view, m_size);
  return m_view != nullptr;
}

void RawFile::UnmapView() {
  if (!m_view) return;
  // The cursor still knows the length that was mapped, so it is reset only after this call.
  plat::UnmapFile(m_view, m_cursor.Size());
  m_view = nullptr;
  m_cursor = cmn::MemoryCursor();
}

void RawFile::RefreshSize() {
  uint64_t size = 0;
  // If the size cannot be read, the previous value stays.
  if (plat::FileSize(m_file, size)) m_size = ClampTo32(size);
}

int RawFile::Close() {
  // The view goes before the handle it was made from. Closing a closed stream just clears m_error
  // and returns success.
  UnmapView();
  m_error = cmn::FS_ERROR_SUCCESS;
  if (IsOpen()) m_error = plat::CloseFile(m_file);
  m_file = plat::kInvalidFile;
  m_path = CStr();
  return m_error;
}

uint32_t RawFile::GetSize() { return m_size; }

// The caller owns the result, which may be a closed stream: check IsOpen, and GetError for a
// failed duplication.
cmn::FileStream* RawFile::Clone() {
  auto* copy = new RawFile(m_mapRequested);
  copy->m_mode = m_mode;
  if (!IsOpen()) return copy;
  int32_t error = 0;
  copy->m_file = plat::DuplicateFile(m_file, error);
  copy->m_error = error;
  if (!copy->IsOpen()) return copy;
  copy->m_path = m_path;
  copy->RefreshSize();
  // The copy gets a view of its own, whose cursor starts at 0 and has to be moved to this stream's
  // position.
  if (IsMapped() && copy->MapView()) copy->m_cursor.SeekTo(m_cursor.Position());
  return copy;
}

cmn::FileStream* RawFile::Duplicate() { return Clone(); }

// True means failure: the stream is closed or open in the other mode, and the caller must stop.
bool RawFile::CheckMode(int mode) {
  if (IsOpen() && m_mode == mode) return false;
  m_error = cmn::FS_ERROR_INVALID_HANDLE;
  return true;
}

uint32_t RawFile::Read(void* buffer, uint32_t length) {
  if (CheckMode(cmn::FILE_MODE_READ)) return 0;
  if (IsMapped()) return m_cursor.Read(buffer, length);
  int64_t n = plat::ReadFile(m_file, buffer, length, m_error);
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}

uint32_t RawFile::Peek(void* buffer, uint32_t length) {
  if (CheckMode(cmn::FILE_MODE_READ)) return 0;
  if (IsMapped()) return m_cursor.Peek(buffer, length);
  uint64_t position = 0;
  if (!plat::GetFilePointer(m_file, position)) return 0;
  // Reads at the explicit position, so that the next Read returns the same bytes again.
  int64_t n = plat::ReadFileAt(m_file, buffer, length, position, m_error);
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}

uint32_t RawFile::Write(const void* buffer, uint32_t length) {
  if (CheckMode(cmn::FILE_MODE_WRITE)) return 0;
  int64_t n = plat::WriteFile(m_file, buffer, length, m_error);
  // IsEOF and the seek methods rely on m_size, so it has to follow a file that grows.
  RefreshSize();
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}

int RawFile::IsEOF() {
  // A closed stream counts as ended, which also stops the loops built on PeekByte.
  if (!IsOpen()) return 1;
  if (IsMapped()) return m_cursor.AtEnd();
  return GetPosition() >= m_size;
}

int32_t RawFile::GetError() { return m_error; }

// Returns 0 for success and 1 for a failed flush or a closed stream.
int RawFile::Flush() { return IsOpen() && plat::FlushFile(m_file) ? 0 : 1; }

int RawFile::IsOpen() { return m_file != plat::kInvalidFile; }

bool RawFile::PeekByte(uint8_t& byte) { return !IsEOF() && Peek(&byte, 1) == 1; }

void RawFile::ReadTokenUnmapped(CStr& token) {
  std::string text;
  uint8_t byte = 0;
  while (PeekByte(byte) && !IsTokenByte(byte)) Read(&byte, 1);
  // Peeks before consuming, so the separator stays in the stream: " ab cd" yields "ab" and leaves
  // " cd". A token of 1500 characters comes back as 1023 and then 477.
  while (text.size() < kUnmappedTextLimit && PeekByte(byte) && IsTokenByte(byte)) {
    Read(&byte, 1);
    text += static_cast<char>(byte);
  }
  token = text.c_str();
}

// Skips leading line breaks, so blank lines are never returned: "a\r\n\r\nb" reads as "a" and then
// "b".
void RawFile::ReadLineUnmapped(CStr& line) {
  std::string text;
  uint8_t byte = 0;
  while (PeekByte(byte) && IsLineBreak(byte)) Read(&byte, 1);
  while (text.size() < kUnmappedTextLimit && PeekByte(byte) && !IsLineBreak(byte)) {
    Read(&byte, 1);
    text += static_cast<char>(byte);
  }
  line = text.c_str();
}

cmn::FileStream& RawFile::ReadToken(CStr& token) {
  if (CheckMode(cmn::FILE_MODE_READ)) {
    // Replaces the code CheckMode has just set. The token keeps its old value here, while ReadLine
    // empties its line.
    m_error = cmn::FS_ERROR_INVALID_ACCESS;
    return *this;
  }
  if (IsMapped()) {
    m_cursor.ReadToken(token);
  } else {
    ReadTokenUnmapped(token);
  }
  return *this;
}

bool RawFile::ReadLine(CStr& line) {
  if (CheckMode(cmn::FILE_MODE_READ)) {
    m_error = cmn::FS_ERROR_INVALID_ACCESS;
    line = CStr();
    return false;
  }
  if (IsMapped()) {
    m_cursor.ReadLine(line);
  } else {
    ReadLineUnmapped(line);
  }
  // Also true at the end of the file, where the line comes back empty; callers need IsEOF to tell.
  return true;
}

cmn::FileStream& RawFile::ReadFloat(float& value) { return ReadNumber(*this, value, cmn::TokenToFloat); }

cmn::FileStream& RawFile::ReadInt(int& value) { return ReadNumber(*this, value, cmn::TokenToInt); }

cmn::FileStream& RawFile::ReadUInt(uint32_t& value) { return ReadNumber(*this, value, cmn::TokenToUInt); }

cmn::FileStream& RawFile::WriteString(const char* text) {
  if (CheckMode(cmn::FILE_MODE_WRITE)) {
    m_error = cmn::FS_ERROR_INVALID_ACCESS;
    return *this;
  }
  // Writes neither terminator nor separator: WriteInt(1) followed by WriteInt(2) leaves "12",
  // which reads back as one number.
  if (text) Write(text, static_cast<uint32_t>(std::strlen(text)));
  return *this;
}

cmn::FileStream& RawFile::WriteFloat(float value) {
  // Keeps three decimals, so 0.0004 is stored as "0.000" and reads back as 0.
  return WriteString(CStr::format_("%.3f", static_cast<double>(value)).c_str());
}

cmn::FileStream& RawFile::WriteUInt(uint32_t value) { return WriteString(CStr::format_("%u", value).c_str()); }

cmn::FileStream& RawFile::WriteInt(int value) { return WriteString(CStr::format_("%d", value).c_str()); }

uint32_t RawFile::ReadElements(void* buffer, uint32_t elementSize, uint32_t count) {
  uint32_t total = cmn::ElementBytes(elementSize, count);
  // Returning here also keeps a zero total away from the division below.
  if (total == 0) return 0;
  return Read(buffer, total) / elementSize;
}

uint32_t RawFile::GetPosition() {
  if (!IsOpen()) return 0;
  if (IsMapped()) return m_cursor.Position();
  uint64_t position = 0;
  return plat::GetFilePointer(m_file, position) ? ClampTo32(position) : 0;
}

uint32_t RawFile::Tell() { return GetPosition(); }

uint32_t RawFile::SeekTo(uint32_t position) {
  m_error = cmn::FS_ERROR_SUCCESS;
  if (!IsOpen()) {
    m_error = cmn::FS_ERROR_INVALID_HANDLE;
    return 0;
  }
  // The end itself counts as past the data: with 100 bytes, 99 succeeds, while 100 returns 100 and
  // records the end-of-file error.
  bool clamped = position >= m_size;
  if (IsMapped()) {
    m_cursor.SeekTo(position);
  } else {
    plat::SetFilePointer(m_file, clamped ? m_size : position);
  }
  if (!clamped) return position;
  m_error = cmn::FS_ERROR_HANDLE_EOF;
  return m_size;
}

int RawFile::Seek(int32_t offset, int origin) {
  if (!IsOpen() || origin < cmn::SEEK_ORIGIN_BEGIN || origin > cmn::SEEK_ORIGIN_END) return -1;
  if (!IsMapped()) return SeekUnmapped(offset, origin);
  int32_t error = m_cursor.Seek(offset, origin, false);
  // A cursor error shows only in m_error, as the result is still 0; -1 means a closed stream or an
  // unknown origin.
  if (error) m_error = error;
  return 0;
}

// Through the handle no error is recorded, and a negative offset from the start leaves the
// position where it was.
int RawFile::SeekUnmapped(int32_t offset, int origin) {
  if (origin == cmn::SEEK_ORIGIN_BEGIN && offset < 0) return 0;
  const int64_t size = m_size;
  // Computed in 64 bits and then held within 0 and size. With 100 bytes at position 10, offset -20
  // from the current position gives -10 and becomes 0; from the end, -30 gives 70 and any positive
  // offset gives 100.
  int64_t target = offset;
  if (origin == cmn::SEEK_ORIGIN_CURRENT) target = static_cast<int64_t>(GetPosition()) + offset;
  if (origin == cmn::SEEK_ORIGIN_END) target = size + (offset > 0 ? 0 : offset);
  if (target < 0) target = 0;
  if (target > size) target = size;
  plat::SetFilePointer(m_file, static_cast<uint64_t>(target));
  return 0;
}
