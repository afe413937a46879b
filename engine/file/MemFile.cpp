/*
 * Presents one entry of a pack as a read-only stream. The constructor fetches the entry's bytes
 * and lays a cursor over them; reads and seeks go through that cursor, and the write methods store
 * nothing. The stream holds a reference to the pack and gives its data handle back in Close.
 */
#include "core/FileStream.h"
#include "core/GdpPack.h"
#include "engine/file/StreamValues.h"

namespace {

// The end of the data reads as an empty token, which stores 0.
template <class T>
cmn::FileStream& ReadNumber(MemFile& file, T& value, T (*convert)(const CStr&)) {
  CStr token;
  file.ReadToken(token);
  value = convert(token);
  return file;
}

}  // namespace

MemFile::MemFile(const char* name, GdpPack* pack) : m_pack(pack) {
  if (!m_pack) return;
  // Keeps the pack object alive while the cursor points at its bytes. Closing the pack itself
  // would still invalidate them.
  m_pack->IncRef();
  const uint8_t* data = nullptr;
  m_dataHandle = m_pack->GetData(name, data, m_size);
  // For a missing or damaged entry the handle is 0, so IsOpen returns 0 and the cursor stays
  // empty.
  if (m_dataHandle != 0) m_cursor = cmn::MemoryCursor(data, m_size);
}

MemFile::~MemFile() {
  // Has to come before DecRef, which may delete the pack that Close releases the handle through.
  Close();
  if (m_pack) m_pack->DecRef();
}

int MemFile::Close() {
  if (m_dataHandle != 0 && m_pack) m_pack->ReleaseData(m_dataHandle);
  // With the handle at 0, a second Close, such as the destructor's, releases nothing.
  m_dataHandle = 0;
  m_cursor = cmn::MemoryCursor();
  m_size = 0;
  return 1;
}

uint32_t MemFile::GetSize() { return m_size; }

cmn::FileStream* MemFile::Clone() { return new MemFile(); }

cmn::FileStream* MemFile::Duplicate() { return Clone(); }

uint32_t MemFile::Read(void* buffer, uint32_t length) { return m_cursor.Read(buffer, length); }

uint32_t MemFile::Peek(void* buffer, uint32_t length) { return m_cursor.Peek(buffer, length); }

uint32_t MemFile::Write(const void*, uint32_t) { return 0; }

int MemFile::IsEOF() { return !m_cursor.HasData() || m_cursor.AtEnd(); }

int32_t MemFile::GetError() { return m_error; }

int MemFile::Flush() { return 1; }

int MemFile::Open(const char*, int) { return 0; }

int MemFile::IsOpen() { return m_dataHandle != 0; }

cmn::FileStream& MemFile::ReadToken(CStr& token) {
  if (m_cursor.HasData()) {
    m_cursor.ReadToken(token);
  } else {
    token = CStr();
  }
  return *this;
}

bool MemFile::ReadLine(CStr& line) {
  if (!m_cursor.HasData()) {
    line = CStr();
    return false;
  }
  m_cursor.ReadLine(line);
  // True even at the end of the data, so callers need IsEOF to detect the end.
  return true;
}

cmn::FileStream& MemFile::ReadFloat(float& value) { return ReadNumber(*this, value, cmn::TokenToFloat); }

cmn::FileStream& MemFile::ReadInt(int& value) { return ReadNumber(*this, value, cmn::TokenToInt); }

cmn::FileStream& MemFile::ReadUInt(uint32_t& value) { return ReadNumber(*this, value, cmn::TokenToUInt); }

cmn::FileStream& MemFile::WriteFloat(float) { return *this; }

cmn::FileStream& MemFile::WriteUInt(uint32_t) { return *this; }

cmn::FileStream& MemFile::WriteInt(int) { return *this; }

cmn::FileStream& MemFile::WriteString(const char*) { return *this; }

uint32_t MemFile::ReadElements(void* buffer, uint32_t elementSize, uint32_t count) {
  uint32_t total = cmn::ElementBytes(elementSize, count);
  if (total == 0) return 0;
  // Only whole elements count: 10 bytes read with an element size of 4 give 2.
  return Read(buffer, total) / elementSize;
}

int MemFile::Seek(int32_t offset, int origin) {
  if (!m_cursor.HasData() || origin < cmn::SEEK_ORIGIN_BEGIN || origin > cmn::SEEK_ORIGIN_END) return -1;
  // A cursor error goes to m_error while the result stays 0. Success does not clear an older error
  // here, unlike in SeekTo.
  int32_t error = m_cursor.Seek(offset, origin, true);
  if (error) m_error = error;
  return 0;
}

uint32_t MemFile::GetPosition() { return m_cursor.Position(); }

uint32_t MemFile::Tell() { return GetPosition(); }

uint32_t MemFile::SeekTo(uint32_t position) {
  m_error = cmn::FS_ERROR_SUCCESS;
  if (!m_cursor.HasData()) return 0;
  if (!m_cursor.SeekTo(position)) return position;
  m_error = cmn::FS_ERROR_HANDLE_EOF;
  return m_size;
}
