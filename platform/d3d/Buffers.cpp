/*
 * Keeps each buffer's bytes on the CPU and copies the locked range to OpenGL when the last nested
 * lock ends. Lock hands out a pointer into that CPU copy and gathers the range and flags of the
 * whole nest; Unlock turns them into at most one upload. Work goes through the
 * GL_COPY_WRITE_BUFFER target so that the vertex and index bindings used for drawing stay as they
 * are.
 */
#include "platform/d3d/Buffers.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/GlCommon.h"
#include "platform/d3d/TestControl.h"

namespace d3d {

Buffer::Buffer(Device& device, Pool pool, uint32_t size, bool dynamic)
    : Resource(device, pool), m_bytes(size), m_dynamic(dynamic) {
  ++Testing().liveBuffers;
  glGenBuffers(1, &m_name);
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

Buffer::~Buffer() {
  glDeleteBuffers(1, &m_name);
  --Testing().liveBuffers;
}

Result Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data) return ERR_INVALIDCALL;
  *data = nullptr;
  TestControl& control = Testing();
  if (control.failBufferLocks > 0) {
    --control.failBufferLocks;
    return ERR_INVALIDCALL;
  }
  if (offset == 0 && size == 0) size = Size();
  // Written as a subtraction because offset + size could wrap: in a 100-byte buffer, offset 40
  // allows 60 bytes but not 61.
  if (offset > Size() || size > Size() - offset) return ERR_INVALIDCALL;
  const uint32_t end = offset + size;
  if (m_lockCount == 0) {
    m_dirtyBegin = offset;
    m_dirtyEnd = end;
    m_orphan = false;
    m_upload = false;
    m_unsynchronized = true;
  } else {
    // Nested ranges merge into one span: 0 to 16 and 64 to 80 upload 0 to 80.
    m_dirtyBegin = std::min(m_dirtyBegin, offset);
    m_dirtyEnd = std::max(m_dirtyEnd, end);
  }
  // Only a dynamic buffer may be discarded; elsewhere the flag means nothing.
  if (m_dynamic && (flags & LOCK_DISCARD)) m_orphan = true;
  if (!(flags & LOCK_READONLY)) m_upload = true;
  // One lock without either promise makes the upload of the whole nest synchronized.
  if (!m_dynamic || !(flags & (LOCK_DISCARD | LOCK_NOOVERWRITE))) m_unsynchronized = false;
  ++m_lockCount;
  *data = m_bytes.data() + offset;
  return OK;
}

Result Buffer::Unlock() {
  if (m_lockCount == 0) return ERR_INVALIDCALL;
  if (--m_lockCount > 0 || !m_upload) return OK;
  glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
  if (m_orphan) glBufferData(GL_COPY_WRITE_BUFFER, Size(), nullptr, GL_DYNAMIC_DRAW);
  const uint32_t length = m_dirtyEnd - m_dirtyBegin;
  // Mapping zero bytes is an OpenGL error.
  if (length == 0) return OK;
  const GLbitfield access =
      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | (m_unsynchronized ? GL_MAP_UNSYNCHRONIZED_BIT : 0u);
  void* target = glMapBufferRange(GL_COPY_WRITE_BUFFER, m_dirtyBegin, length, access);
  if (!target) {
    // Mapping failed, but the CPU copy still holds the data to send.
    glBufferSubData(GL_COPY_WRITE_BUFFER, m_dirtyBegin, length, m_bytes.data() + m_dirtyBegin);
    return OK;
  }
  std::memcpy(target, m_bytes.data() + m_dirtyBegin, length);
  glUnmapBuffer(GL_COPY_WRITE_BUFFER);
  return OK;
}

VertexBuffer::VertexBuffer(Device& device, const VertexBufferDesc& desc)
    : Buffer(device, static_cast<Pool>(desc.pool), desc.Size, (desc.Usage & USAGE_DYNAMIC) != 0),
      m_desc(desc) {}

IndexBuffer::IndexBuffer(Device& device, const IndexBufferDesc& desc)
    : Buffer(device, static_cast<Pool>(desc.pool), desc.Size, (desc.Usage & USAGE_DYNAMIC) != 0),
      m_desc(desc) {}

}  // namespace d3d
