#pragma once
// The renderer's tables of vertex and index buffers. Callers hold handles: the index of a
// record, -1 for none. Records are never removed; a freed record is reused by the next
// creation, so a handle value can come back for another buffer after its release.
//
// Buffers in the default pool do not survive a device reset: they are given up before it
// and made again after it from their descriptions, under the same handles. Between the two
// such a record is in use but holds no buffer: it can be referenced and released (a record
// released then is free and not made again), every other operation on it fails.

#include <cstdint>
#include <vector>

#include "platform/d3d/Buffers.h"
#include "platform/d3d/D3dTypes.h"

namespace d3d {
class Device;
}

struct VertexBufferKind {
  using Buffer = d3d::VertexBuffer;
  using Desc = d3d::VertexBufferDesc;
  static d3d::Result Create(d3d::Device& device, const Desc& desc, Buffer** buffer);
};

struct IndexBufferKind {
  using Buffer = d3d::IndexBuffer;
  using Desc = d3d::IndexBufferDesc;
  static d3d::Result Create(d3d::Device& device, const Desc& desc, Buffer** buffer);
};

template <typename Kind>
class BufferManager {
 public:
  using Buffer = typename Kind::Buffer;
  using Desc = typename Kind::Desc;

  struct Record {
    Buffer* buffer = nullptr;
    Desc desc;
    uint32_t stride = 0;
    // The first element not yet handed out by streaming locks.
    int32_t cursor = 0;
    int32_t refCount = 0;
    bool locked = false;
    bool inUse = false;
  };

  // -1 when the device refuses the buffer.
  int32_t Add(d3d::Device& device, const Desc& desc, uint32_t stride);
  // The record of a handle that names a buffer, null for any other value.
  Record* Find(int32_t handle);
  // The record of a handle in use, whether or not it holds a buffer now.
  Record* FindInUse(int32_t handle);
  int Reference(int32_t handle);
  // The count after the release; at 0 the buffer goes and the handle becomes -1. The
  // released buffer, or null while it lives on, comes back through gone.
  int Release(int32_t& handle, const void** gone);
  // count 0 locks the whole buffer from element 0.
  void* Lock(int32_t handle, int start, int count, uint32_t flags, int32_t& lastResult);
  void Unlock(int32_t handle, int32_t& lastResult);

  // Gives up every default-pool buffer before a reset; calls forget with each.
  template <typename Forget>
  void PrepareForReset(Forget forget);
  // Makes them again; returns how many could not be made (their records are free now).
  int RestoreAfterReset(d3d::Device& device);
  void ReleaseAll();

 private:
  std::vector<Record> m_records;
};

template <typename Kind>
template <typename Forget>
void BufferManager<Kind>::PrepareForReset(Forget forget) {
  for (Record& r : m_records) {
    if (!r.inUse || !r.buffer || r.desc.pool != d3d::POOL_DEFAULT) continue;
    forget(r.buffer);
    r.buffer->Release();
    r.buffer = nullptr;
    r.cursor = 0;
    r.locked = false;
  }
}

using VertexBufferManager = BufferManager<VertexBufferKind>;
using IndexBufferManager = BufferManager<IndexBufferKind>;
