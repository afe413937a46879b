/*
 * Holds what streams share: a reference count with hooked allocation, and MemoryCursor, which
 * reads bytes, tokens and lines from a block of memory. Reads copy at most what is left before
 * m_end, and seeks are clamped to the block and tell the caller whether they met its end.
 */
#include "core/FileStream.h"

#include <cstring>
#include <new>
#include <string>

#include "core/Hooks.h"

namespace cmn {

namespace {

// Space and all control bytes below it separate tokens; bytes from 128 up belong to them, as the
// type is unsigned.
bool IsTokenByte(uint8_t byte) { return byte > 32; }

bool IsLineBreak(uint8_t byte) { return byte == '\r' || byte == '\n'; }

CStr MakeText(const uint8_t* begin, const uint8_t* end) {
  std::string text(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  // Passing through c_str ends the text at the first NUL byte, though the cursor has moved past
  // the whole line.
  return CStr(text.c_str());
}

}  // namespace

FileStream::~FileStream() = default;

void FileStream::IncRef() { ++m_refCount; }

int FileStream::DecRef() {
  int count = --m_refCount;
  // The count is kept in a local because the object may be gone by the return.
  if (count <= 0) delete this;
  return count;
}

int FileStream::GetRefCount() { return m_refCount; }

void* FileStream::operator new(std::size_t size) {
  void* p = VOK_ALLOC(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void FileStream::operator delete(void* ptr) { VOK_FREE(ptr); }

uint32_t MemoryCursor::Read(void* buffer, uint32_t length) {
  uint32_t n = Peek(buffer, length);
  m_cursor += n;
  return n;
}

uint32_t MemoryCursor::Peek(void* buffer, uint32_t length) const {
  if (!m_begin || m_cursor >= m_end) return 0;
  auto left = static_cast<uint32_t>(m_end - m_cursor);
  uint32_t n = length < left ? length : left;
  if (n > 0) std::memcpy(buffer, m_cursor, n);
  return n;
}

void MemoryCursor::ReadToken(CStr& token) {
  while (m_cursor < m_end && !IsTokenByte(*m_cursor)) ++m_cursor;
  const uint8_t* start = m_cursor;
  while (m_cursor < m_end && IsTokenByte(*m_cursor)) ++m_cursor;
  token = MakeText(start, m_cursor);
}

// Leading breaks are skipped as a run, so blank lines are never reported; at the end of the data
// the line comes back empty.
void MemoryCursor::ReadLine(CStr& line) {
  while (m_cursor < m_end && IsLineBreak(*m_cursor)) ++m_cursor;
  const uint8_t* start = m_cursor;
  while (m_cursor < m_end && !IsLineBreak(*m_cursor)) ++m_cursor;
  line = MakeText(start, m_cursor);
}

bool MemoryCursor::SeekTo(uint32_t p) {
  if (p < Size()) {
    m_cursor = m_begin + p;
    return false;
  }
  m_cursor = m_end;
  return true;
}

// With 100 bytes, seeking to 100 from the start reports the end only if eofAtExactEnd is set,
// while reaching 100 from the current position always does. From the end, -10 lands on 90, and +10
// stays at 100 and reports the end.
int32_t MemoryCursor::Seek(int32_t offset, int origin, bool eofAtExactEnd) {
  const int64_t size = Size();
  int64_t target = 0;
  bool eof = false;
  switch (origin) {
    case SEEK_ORIGIN_BEGIN:
      target = offset;
      eof = eofAtExactEnd ? target >= size : target > size;
      break;
    case SEEK_ORIGIN_CURRENT:
      target = static_cast<int64_t>(Position()) + offset;
      eof = target >= size;
      break;
    default:
      eof = offset > 0;
      target = size + (offset > 0 ? 0 : offset);
      break;
  }
  if (target < 0) target = 0;
  if (target > size) target = size;
  m_cursor = m_begin + target;
  return eof ? FS_ERROR_HANDLE_EOF : FS_ERROR_SUCCESS;
}

}  // namespace cmn
