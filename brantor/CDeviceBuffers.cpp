// Vertex and index buffers behind handles, with streaming (ring) locks for geometry that
// changes every frame.

#include <cstdint>
#include <limits>

#include "brantor/CDevice.h"
#include "core/Kernel.h"
#include "platform/d3d/Device.h"

namespace {

// Bits of the AddVb flags argument; they are independent and can be combined.
constexpr unsigned int kVbDynamic = 0x200;
constexpr unsigned int kVbProgrammable = 0x100;
constexpr const char* kLockProblem = "WE HAVE A PROBLEM WITH VB LOCK!!! LET'S TRY USE NEW VIDEO DRIVERS";

struct VertexInfo {
  uint32_t fvf;
  uint32_t stride;
};

// Indexed by rend::VertexType.
constexpr VertexInfo kVertexInfo[rend::VT_COUNT] = {
    {0x142, 24}, {0x112, 32}, {0x52, 28},    {0x42, 16},    {0x144, 28}, {0x152, 36}, {0x252, 44},  {0x212, 40},
    {0x10142, 28}, {0x10242, 36}, {0x242, 32}, {0, 8},      {0x2, 12},   {0x40, 4},   {0x100, 8},   {0x200, 16},
};

// The ring position of a streaming request: start is where the elements go, the cursor
// moves past them; a request that reaches the end starts the ring again at 0.
template <typename Record>
int StreamStart(Record& r, int count, int capacity) {
  // With capacity 100 and cursor 0, a request for 60 starts at 0 and one for 30 at 60. Another for
  // 10 would end exactly at 100, so it wraps too: start 0, cursor 10. The caller must have checked
  // that count fits the capacity.
  int start = r.cursor;
  r.cursor += count;
  if (r.cursor >= capacity) {
    r.cursor = count;
    start = 0;
  }
  return start;
}

}  // namespace

bool CDevice::GetVertexInfo(rend::VertexType type, uint32_t& fvf, uint32_t& stride) {
  // On failure both outputs keep their old values.
  if (type < 0 || type >= rend::VT_COUNT) return false;
  fvf = kVertexInfo[type].fvf;
  stride = kVertexInfo[type].stride;
  return true;
}

rend::VbHandle CDevice::AddVb(rend::VertexType type, int count, unsigned int flags) {
  uint32_t fvf = 0, stride = 0;
  if (!m_device || !GetVertexInfo(type, fvf, stride) || count <= 0) return rend::INVALID_HANDLE;
  // The product needs 64 bits: 100,000,000 vertices of 44 bytes make 4,400,000,000, more than a
  // 32-bit Size can hold, and are refused instead of wrapping to a small buffer.
  const uint64_t size = static_cast<uint64_t>(stride) * static_cast<uint64_t>(count);
  if (size > std::numeric_limits<uint32_t>::max()) return rend::INVALID_HANDLE;
  d3d::VertexBufferDesc desc;
  desc.Size = static_cast<uint32_t>(size);
  desc.Usage = d3d::USAGE_WRITEONLY | ((flags & kVbDynamic) ? d3d::USAGE_DYNAMIC : 0u);
  // This choice decides the reset behaviour: default-pool buffers are given up and made again with
  // their contents lost, while Direct3D restores managed ones itself.
  desc.pool = (flags & kVbDynamic) ? d3d::POOL_DEFAULT : d3d::POOL_MANAGED;
  desc.FVF = fvf;
  if (flags & kVbProgrammable) {
    // Without a layout code the buffer serves programmable vertex shaders; the stride from the
    // type table still applies. The low word of the version holds major and minor, so 0 there
    // means no hardware vertex shaders and vertices are processed in software.
    desc.FVF = 0;
    if ((m_caps.VertexShaderVersion & 0xFFFF) == 0) desc.Usage |= d3d::USAGE_SOFTWAREPROCESSING;
  }
  return m_vbs.Add(*m_device, desc, stride);
}

int CDevice::ReferenceVb(const rend::VbHandle& vb) { return m_vbs.Reference(vb); }

int CDevice::ReleaseVb(rend::VbHandle& vb) {
  const void* gone = nullptr;
  const int count = m_vbs.Release(vb, &gone);
  // The address serves as a key for the cache and must not be dereferenced, since the buffer may
  // already be destroyed. It is null while other references remain.
  m_cache.Forget(gone);
  return count;
}

void CDevice::SetToStream0(const rend::VbHandle& vb) { SetToStream(0, vb); }

void CDevice::SetToStream(int stream, const rend::VbHandle& vb) {
  VertexBufferManager::Record* r = m_vbs.Find(vb);
  if (!r || stream < 0 || stream >= static_cast<int>(DeviceStateCache::kStreams)) return;
  // The buffer's own FVF code is set along with the stream, so binding a buffer also replaces the
  // current vertex shader setting.
  m_cache.SetVertexShader(r->desc.FVF);
  m_cache.SetStreamSource(static_cast<uint32_t>(stream), r->buffer, r->stride);
}

void* CDevice::LockVb(const rend::VbHandle& vb, int start, int count, unsigned int flags) {
  return m_vbs.Lock(vb, start, count, flags, m_lastResult);
}

void CDevice::UnlockVb(const rend::VbHandle& vb) { m_vbs.Unlock(vb, m_lastResult); }

void* CDevice::LockVbStreaming(const rend::VbHandle& vb, int count, int& start, int* restarted) {
  VertexBufferManager::Record* r = m_vbs.Find(vb);
  if (!r) return nullptr;
  // Size is a whole number of strides, so this gives back the count passed to AddVb.
  const int capacity = static_cast<int>(r->desc.Size / r->stride);
  // A request the ring cannot hold at all gets nothing, and the ring stays as it was.
  if (count <= 0 || count > capacity) {
    Log(CStr::format_("LockVbStreaming: %d vertices do not fit in a buffer of %d", count, capacity));
    return nullptr;
  }
  start = StreamStart(*r, count, capacity);
  // A discard at 0 lets the driver supply fresh memory while the GPU still reads the old contents.
  // Further on, no-overwrite promises that elements already handed out stay untouched, so the lock
  // need not wait.
  void* data = LockVb(vb, start, count, start == 0 ? d3d::LOCK_DISCARD : d3d::LOCK_NOOVERWRITE);
  if (!data) {
    Log("Error in LockVb. Trying to recover...");
    r = m_vbs.Find(vb);
    // StreamStart has already moved the cursor for the failed lock. Back at 0, it makes the next
    // streaming request start at 0 with a discard as well.
    if (r) r->cursor = 0;
    start = 0;
    data = LockVb(vb, 0, count, d3d::LOCK_DISCARD);
    if (!data) {
      Log(kLockProblem);
      m_kernel->ReportAssert(CStr(), CStr(kLockProblem));
      return nullptr;
    }
  }
  // Reported as 1 for the first lock of a new buffer and after a recovery too, as both begin at 0.
  if (restarted) *restarted = start == 0 ? 1 : 0;
  return data;
}

rend::IbHandle CDevice::AddIb(int count, bool dynamic) {
  // Each index takes 2 bytes, so the limit of 1,073,741,823 keeps the byte size at 2,147,483,646,
  // within a signed 32-bit integer.
  if (!m_device || count <= 0 || count > std::numeric_limits<int32_t>::max() / 2) return rend::INVALID_HANDLE;
  d3d::IndexBufferDesc desc;
  desc.Size = static_cast<uint32_t>(count) * 2;
  desc.Usage = d3d::USAGE_WRITEONLY | (dynamic ? d3d::USAGE_DYNAMIC : 0u);
  desc.pool = dynamic ? d3d::POOL_DEFAULT : d3d::POOL_MANAGED;
  desc.format = d3d::FMT_INDEX16;
  return m_ibs.Add(*m_device, desc, 2);
}

int CDevice::ReferenceIb(const rend::IbHandle& ib) { return m_ibs.Reference(ib); }

int CDevice::ReleaseIb(rend::IbHandle& ib) {
  const void* gone = nullptr;
  const int count = m_ibs.Release(ib, &gone);
  m_cache.Forget(gone);
  return count;
}

void CDevice::SetIndices(const rend::IbHandle& ib, int baseVertexIndex) {
  IndexBufferManager::Record* r = m_ibs.Find(ib);
  if (!r) return;
  m_cache.SetIndices(r->buffer, static_cast<uint32_t>(baseVertexIndex));
}

void* CDevice::LockIb(const rend::IbHandle& ib, int start, int count, unsigned int flags) {
  return m_ibs.Lock(ib, start, count, flags, m_lastResult);
}

void CDevice::UnlockIb(const rend::IbHandle& ib) { m_ibs.Unlock(ib, m_lastResult); }

void* CDevice::LockIbStreaming(const rend::IbHandle& ib, int count, int& start, int* restarted) {
  IndexBufferManager::Record* r = m_ibs.Find(ib);
  if (!r) return nullptr;
  const int capacity = static_cast<int>(r->desc.Size / 2);
  if (count <= 0 || count > capacity) {
    Log(CStr::format_("LockIbStreaming: %d indices do not fit in a buffer of %d", count, capacity));
    return nullptr;
  }
  // Same ring as for vertices, counted in indices, but a failed lock goes back to the caller as
  // null with no second attempt.
  start = StreamStart(*r, count, capacity);
  void* data = LockIb(ib, start, count, start == 0 ? d3d::LOCK_DISCARD : d3d::LOCK_NOOVERWRITE);
  if (restarted) *restarted = start == 0 ? 1 : 0;
  return data;
}
