#pragma once
// Vertex and index buffers: memory in the layout the caller writes, kept on the CPU and
// uploaded to an OpenGL buffer when the last lock ends. A discarding lock orphans the OpenGL
// storage first, so the driver never waits for draws that still read the old contents; a
// no-overwrite lock uploads only its range, and without waiting either: its caller promises
// that no draw in flight reads that range, so the driver need not finish its queued draws
// before the copy (a plain upload would make it, at every streamed batch).

#include <cstdint>
#include <vector>

#include "platform/d3d/Resource.h"

namespace d3d {

class Buffer : public Resource {
 public:
  // A size of 0 at offset 0 locks the whole buffer. A range beyond the buffer fails.
  Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  Result Unlock();
  uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
  unsigned GlName() const { return m_name; }
  bool IsLocked() const { return m_lockCount > 0; }

 protected:
  Buffer(Device& device, Pool pool, uint32_t size, bool dynamic);
  ~Buffer() override;

 private:
  std::vector<uint8_t> m_bytes;
  unsigned m_name = 0;
  bool m_dynamic;
  int m_lockCount = 0;
  uint32_t m_dirtyBegin = 0;
  uint32_t m_dirtyEnd = 0;
  bool m_orphan = false;
  bool m_upload = false;
  bool m_unsynchronized = false;
};

class VertexBuffer final : public Buffer {
 public:
  VertexBuffer(Device& device, const VertexBufferDesc& desc);
  const VertexBufferDesc& GetDesc() const { return m_desc; }

 private:
  VertexBufferDesc m_desc;
};

class IndexBuffer final : public Buffer {
 public:
  IndexBuffer(Device& device, const IndexBufferDesc& desc);
  const IndexBufferDesc& GetDesc() const { return m_desc; }

 private:
  IndexBufferDesc m_desc;
};

}  // namespace d3d
