/*
 * Stands in for a stream that is chosen only when a name is opened. Open asks the file system,
 * which picks a loose file or a pack entry and hands it over through Attach; from then on each
 * call is forwarded to the attached stream. Before that, calls do nothing and answer with a fixed
 * fallback value.
 */
#include "core/FileSystem.h"
#include "core/Kernel.h"

FileStreamProxy::FileStreamProxy(FileSystem* fileSystem) : m_fileSystem(fileSystem) {}

FileStreamProxy::~FileStreamProxy() = default;

void FileStreamProxy::Attach(cmn::FileStream* stream) { m_attached = stream; }

int FileStreamProxy::Open(const char* name, int mode) {
  // A proxy made without a file system uses the kernel's. A failed open for writing still attaches
  // its stream, so GetError can be asked for the reason; a failed read by a relative name leaves
  // the attachment as it was.
  FileSystem* fileSystem = m_fileSystem ? m_fileSystem : g_Kernel->GetFileSystem();
  return fileSystem && fileSystem->Open(this, name, mode) ? 1 : 0;
}

uint32_t FileStreamProxy::GetSize() { return m_attached ? m_attached->GetSize() : 0; }

// The clone comes from the attached stream, so the caller gets that stream's copy and not another
// proxy.
cmn::FileStream* FileStreamProxy::Clone() { return m_attached ? m_attached->Clone() : nullptr; }

uint32_t FileStreamProxy::Read(void* buffer, uint32_t length) {
  return m_attached ? m_attached->Read(buffer, length) : 0;
}

uint32_t FileStreamProxy::Peek(void* buffer, uint32_t length) {
  return m_attached ? m_attached->Peek(buffer, length) : 0;
}

uint32_t FileStreamProxy::Write(const void* buffer, uint32_t length) {
  return m_attached ? m_attached->Write(buffer, length) : 0;
}

// Without a stream the answer is -1, which is non-zero, so a loop that reads until IsEOF ends at
// once.
int FileStreamProxy::IsEOF() { return m_attached ? m_attached->IsEOF() : -1; }

int32_t FileStreamProxy::GetError() { return m_attached ? m_attached->GetError() : cmn::FS_ERROR_OBJECT_NOT_FOUND; }

int FileStreamProxy::Flush() { return m_attached ? m_attached->Flush() : 0; }

int FileStreamProxy::IsOpen() { return m_attached ? m_attached->IsOpen() : 0; }

// The text readers and writers answer with the proxy, not the attached stream, so chained
// calls stay on the proxy.
cmn::FileStream& FileStreamProxy::ReadFloat(float& value) {
  // Without a stream the value keeps what the caller had in it, and nothing in the result shows
  // it; the other text readers do the same.
  if (m_attached) m_attached->ReadFloat(value);
  return *this;
}

cmn::FileStream& FileStreamProxy::ReadInt(int& value) {
  if (m_attached) m_attached->ReadInt(value);
  return *this;
}

cmn::FileStream& FileStreamProxy::ReadUInt(uint32_t& value) {
  if (m_attached) m_attached->ReadUInt(value);
  return *this;
}

cmn::FileStream& FileStreamProxy::ReadToken(CStr& token) {
  if (m_attached) m_attached->ReadToken(token);
  return *this;
}

cmn::FileStream& FileStreamProxy::WriteFloat(float value) {
  if (m_attached) m_attached->WriteFloat(value);
  return *this;
}

cmn::FileStream& FileStreamProxy::WriteUInt(uint32_t value) {
  if (m_attached) m_attached->WriteUInt(value);
  return *this;
}

cmn::FileStream& FileStreamProxy::WriteInt(int value) {
  if (m_attached) m_attached->WriteInt(value);
  return *this;
}

cmn::FileStream& FileStreamProxy::WriteString(const char* text) {
  if (m_attached) m_attached->WriteString(text);
  return *this;
}

// The line is left untouched when no stream is attached.
bool FileStreamProxy::ReadLine(CStr& line) { return m_attached && m_attached->ReadLine(line); }

uint32_t FileStreamProxy::ReadElements(void* buffer, uint32_t elementSize, uint32_t count) {
  return m_attached ? m_attached->ReadElements(buffer, elementSize, count) : 0;
}

int FileStreamProxy::Seek(int32_t offset, int origin) { return m_attached ? m_attached->Seek(offset, origin) : -1; }

// The fallback is 4294967295, which sets a missing stream apart from a position of 0.
uint32_t FileStreamProxy::Tell() { return m_attached ? m_attached->Tell() : static_cast<uint32_t>(-1); }

// The stream stays attached after closing.
int FileStreamProxy::Close() { return m_attached ? m_attached->Close() : -1; }
