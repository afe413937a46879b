/*
 * Keeps vertex and index buffers in a vector of reference-counted records, with one body of code
 * for both kinds; Kind supplies the creation call and the description type. Add fills a record,
 * and operations on a single buffer turn the handle back into that record through Find or
 * FindInUse. RestoreAfterReset rebuilds from the stored description, so handles and counts carry
 * over a device reset. Record pointers go stale when Add grows the vector.
 */
#include "brantor/BufferManager.h"

#include "platform/d3d/Device.h"

d3d::Result VertexBufferKind::Create(d3d::Device& device, const Desc& desc, Buffer** buffer) {
  return device.CreateVertexBuffer(desc.Size, desc.Usage, desc.FVF, static_cast<d3d::Pool>(desc.pool), buffer);
}

d3d::Result IndexBufferKind::Create(d3d::Device& device, const Desc& desc, Buffer** buffer) {
  return device.CreateIndexBuffer(desc.Size, desc.Usage, desc.format, static_cast<d3d::Pool>(desc.pool), buffer);
}

template <typename Kind>
int32_t BufferManager<Kind>::Add(d3d::Device& device, const Desc& desc, uint32_t stride) {
  Buffer* buffer = nullptr;
  // Creation comes before the slot search, so a refused buffer leaves the table untouched.
  if (d3d::Failed(Kind::Create(device, desc, &buffer)) || !buffer) return -1;
  // With records 0 and 2 in use and 1 free, the search stops at 1 and the new buffer gets handle
  // 1.
  size_t slot = 0;
  while (slot < m_records.size() && m_records[slot].inUse) ++slot;
  if (slot == m_records.size()) m_records.emplace_back();
  m_records[slot] = Record{buffer, desc, stride, 0, 1, false, true};
  return static_cast<int32_t>(slot);
}

template <typename Kind>
typename BufferManager<Kind>::Record* BufferManager<Kind>::FindInUse(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= m_records.size()) return nullptr;
  Record& r = m_records[static_cast<size_t>(handle)];
  return r.inUse ? &r : nullptr;
}

template <typename Kind>
typename BufferManager<Kind>::Record* BufferManager<Kind>::Find(int32_t handle) {
  Record* r = FindInUse(handle);
  return (r && r->buffer) ? r : nullptr;
}

template <typename Kind>
int BufferManager<Kind>::Reference(int32_t handle) {
  Record* r = FindInUse(handle);
  return r ? ++r->refCount : 0;
}

// A record waiting for a reset holds no buffer, but its owner may still let it go: were it
// kept, the reset would make its buffer again for nobody.
template <typename Kind>
int BufferManager<Kind>::Release(int32_t& handle, const void** gone) {
  *gone = nullptr;
  Record* r = FindInUse(handle);
  if (!r) return 0;
  const int count = --r->refCount;
  if (count > 0) return count;
  if (r->buffer) {
    *gone = r->buffer;
    r->buffer->Release();
  }
  *r = Record{};
  // Clears just this copy of the handle; other copies keep the old index and will match whatever
  // buffer takes the slot next.
  handle = -1;
  return count;
}

template <typename Kind>
void* BufferManager<Kind>::Lock(int32_t handle, int start, int count, uint32_t flags, int32_t& lastResult) {
  Record* r = Find(handle);
  if (!r || start < 0 || count < 0) return nullptr;
  if (r->desc.pool == d3d::POOL_DEFAULT) {
    if (flags == 0) flags = d3d::LOCK_DISCARD;
  } else {
    // Direct3D accepts these two flags for dynamic buffers, which this renderer places in the
    // default pool.
    flags &= ~(d3d::LOCK_DISCARD | d3d::LOCK_NOOVERWRITE);
  }
  flags |= d3d::LOCK_NOSYSLOCK;
  // Computed in 64 bits so that a large start cannot wrap around the size check. With a stride of
  // 24, start 10 and count 5 give offset 240 and size 120, so Size must be at least 360.
  const uint64_t offset = count == 0 ? 0 : static_cast<uint64_t>(start) * r->stride;
  const uint64_t size = static_cast<uint64_t>(count) * r->stride;
  if (offset + size > r->desc.Size) {
    lastResult = d3d::ERR_INVALIDCALL;
    return nullptr;
  }
  void* data = nullptr;
  lastResult = r->buffer->Lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(size), &data, flags);
  if (d3d::Failed(lastResult)) return nullptr;
  r->locked = true;
  return data;
}

template <typename Kind>
void BufferManager<Kind>::Unlock(int32_t handle, int32_t& lastResult) {
  Record* r = Find(handle);
  if (!r) return;
  lastResult = r->buffer->Unlock();
  r->locked = false;
}

template <typename Kind>
int BufferManager<Kind>::RestoreAfterReset(d3d::Device& device) {
  int failed = 0;
  for (Record& r : m_records) {
    if (!r.inUse || r.buffer || r.desc.pool != d3d::POOL_DEFAULT) continue;
    if (d3d::Failed(Kind::Create(device, r.desc, &r.buffer)) || !r.buffer) {
      r = Record{};
      ++failed;
    }
  }
  return failed;
}

template <typename Kind>
void BufferManager<Kind>::ReleaseAll() {
  for (Record& r : m_records) {
    if (r.buffer) r.buffer->Release();
  }
  // Counts are ignored; old handles now fail the range check.
  m_records.clear();
}

template class BufferManager<VertexBufferKind>;
template class BufferManager<IndexBufferKind>;
