// Geometry reordered for the vertex cache and turned into one triangle strip, through a
// temporary mesh of the mesh table. The arrays handed out come from the Kernel's allocator and
// belong to the caller.

#include <cstring>

#include "brantor/CDevice.h"
#include "brantor/D3dNames.h"
#include "core/Kernel.h"
#include "platform/d3dx/Mesh.h"

// Builds a temporary d3dx mesh from a triangle list, has it reordered, turns it into one strip and
// copies the result out. OptimizeGeometryToSingleStrip drives this: AddMesh validates the input
// and fills a slot of m_meshes, FillMesh creates and optimizes the mesh, and ReleaseMesh gives the
// slot back after the copies are taken. Slots are reference counted, and a null mesh pointer marks
// a free one. The index check runs before anything is stored, because the indices are later copied
// into the mesh without a further look.
bool CDevice::CheckMeshIndices(const uint16_t* indices, int triangleCount, int vertexCount) {
  for (int t = 0; t < triangleCount; ++t) {
    const uint16_t* tri = indices + 3 * t;
    if (tri[0] < vertexCount && tri[1] < vertexCount && tri[2] < vertexCount) continue;
    Log(CStr::format_(
        "ERROR: Incoming mesh have index outta vertices in tri # %d: (%d,%d,%d), while maximum vertex index is %d", t,
        tri[0], tri[1], tri[2], vertexCount));
    return false;
  }
  return true;
}

// Expects the counts and both arrays of the record to be set already. On failure it leaves the
// cleanup to AddMesh, which tells the two cases apart by whether record.mesh is set.
bool CDevice::FillMesh(CMesh& record, uint32_t fvf, int* vertexRemap) {
  d3dx::Mesh* mesh = nullptr;
  const d3d::Result created = d3dx::Mesh::CreateFVF(static_cast<uint32_t>(record.triangleCount),
                                                    static_cast<uint32_t>(record.vertexCount), fvf, &mesh);
  if (d3d::Failed(created)) {
    Log(CStr("ERROR: cannot create mesh, error: ") + getD3dErrorStr(created));
    return false;
  }
  // Stored before the optimization, so that a failure there still leaves the mesh where AddMesh
  // can release it.
  record.mesh = mesh;
  std::memcpy(mesh->Indices(), record.indices.data(), record.indices.size() * sizeof(uint16_t));
  std::memcpy(mesh->Vertices(), record.vertices.data(), record.vertices.size());
  std::vector<uint32_t> remap;
  const d3d::Result optimized = mesh->OptimizeInplace(d3dx::MESHOPT_COMPACT | d3dx::MESHOPT_VERTEXCACHE, &remap);
  if (d3d::Failed(optimized)) {
    Log(CStr("ERROR: could not optimize mesh, error: ") + getD3dErrorStr(optimized));
    return false;
  }
  // Compaction only drops vertices, so the caller's array of one entry per vertex has room.
  for (size_t i = 0; i < remap.size(); ++i) vertexRemap[i] = static_cast<int>(remap[i]);
  return true;
}

rend::MeshHandle CDevice::AddMesh(rend::VertexType type, const void* vertices, int vertexCount, const uint16_t* indices,
                                  int triangleCount, const rend::SubmeshInfo*, int, int* vertexRemap) {
  uint32_t fvf = 0, stride = 0;
  if (!GetVertexInfo(type, fvf, stride) || !vertices || !indices || !vertexRemap || vertexCount <= 0 ||
      triangleCount <= 0) {
    Log(CStr("ERROR: cannot create mesh, error: ") + getD3dErrorStr(d3d::ERR_INVALIDCALL));
    return rend::INVALID_HANDLE;
  }
  if (!CheckMeshIndices(indices, triangleCount, vertexCount)) return rend::INVALID_HANDLE;
  // The lowest free slot is reused before the table grows: with slots 0 and 2 taken and 1
  // released, the new mesh gets handle 1.
  rend::MeshHandle handle = 0;
  while (handle < static_cast<int>(m_meshes.size()) && m_meshes[static_cast<size_t>(handle)].mesh) ++handle;
  if (handle == static_cast<int>(m_meshes.size())) m_meshes.emplace_back();
  // Taken only after the table may have grown, since growth can move the records and would leave
  // an earlier reference dangling.
  CMesh& record = m_meshes[static_cast<size_t>(handle)];
  const auto* vertexBytes = static_cast<const uint8_t*>(vertices);
  record.indices.assign(indices, indices + 3 * static_cast<size_t>(triangleCount));
  // The size is in bytes: 100 vertices with a stride of 32 take 3200.
  record.vertices.assign(vertexBytes, vertexBytes + static_cast<size_t>(stride) * static_cast<size_t>(vertexCount));
  record.vertexCount = vertexCount;
  record.triangleCount = triangleCount;
  record.type = type;
  record.refCount = 1;
  if (FillMesh(record, fvf, vertexRemap)) return handle;
  // A mesh that was created goes through ReleaseMesh, where the count of 1 drops to 0 and frees
  // it. Without one, ReleaseMesh would return early and keep the copied arrays, so the record is
  // reset here.
  if (record.mesh) {
    ReleaseMesh(handle);
  } else {
    record = CMesh();
  }
  return rend::INVALID_HANDLE;
}

// Reference counts are ignored here, and handles given out earlier no longer name a slot
// afterwards.
void CDevice::ReleaseAllMeshes() {
  for (CMesh& record : m_meshes) {
    if (record.mesh) record.mesh->Release();
  }
  m_meshes.clear();
}

// Returns the references left; 0 also stands for a handle that names no mesh. The caller's handle
// is invalidated only when the last reference goes.
int CDevice::ReleaseMesh(rend::MeshHandle& handle) {
  if (handle < 0 || handle >= static_cast<int>(m_meshes.size())) return 0;
  CMesh& record = m_meshes[static_cast<size_t>(handle)];
  if (!record.mesh) return 0;
  const int count = --record.refCount;
  if (count > 0) return count;
  record.mesh->Release();
  // The slot is emptied but not erased, because handles are indices and erasing would shift the
  // later ones.
  record = CMesh();
  handle = rend::INVALID_HANDLE;
  return count;
}

namespace {

// A copy in memory from the Kernel's allocator; null when it has none to give.
template <typename T>
T* KernelCopy(Kernel* kernel, const T* data, size_t count) {
  auto* copy = static_cast<T*>(kernel->m_fnAlloc(count * sizeof(T), nullptr, 0));
  if (copy) std::memcpy(copy, data, count * sizeof(T));
  return copy;
}

}  // namespace

int CDevice::OptimizeGeometryToSingleStrip(rend::VertexType type, void* vertices, int vertexCount,
                                           unsigned short* indices, int triangleCount, int, void** outVertices,
                                           int* outVertexCount, int** outRemap, unsigned short** outIndices,
                                           int* outIndexCount) {
  if (!outVertices || !outVertexCount || !outRemap || !outIndices || !outIndexCount) return 0;
  *outVertices = nullptr;
  *outVertexCount = 0;
  *outRemap = nullptr;
  *outIndices = nullptr;
  *outIndexCount = 0;
  // Checked before the cast below, where a negative count would turn into a huge allocation size.
  if (vertexCount <= 0) return 0;
  *outRemap = static_cast<int*>(m_kernel->m_fnAlloc(static_cast<size_t>(vertexCount) * sizeof(int), nullptr, 0));
  rend::MeshHandle handle = rend::INVALID_HANDLE;
  if (*outRemap) handle = AddMesh(type, vertices, vertexCount, indices, triangleCount, nullptr, 0, *outRemap);
  if (handle < 0) {
    if (*outRemap) m_kernel->m_fnFree(*outRemap);
    *outRemap = nullptr;
    return 0;
  }
  // Refers to the mesh in the table, so both copies have to be made before ReleaseMesh.
  d3dx::Mesh& mesh = *m_meshes[static_cast<size_t>(handle)].mesh;
  std::vector<uint16_t> strip;
  if (d3d::Failed(mesh.ConvertToSingleStrip(strip))) {
    Log("ERROR: cannot convert mesh to single strip");
    ReleaseMesh(handle);
    return 0;
  }
  *outIndices = KernelCopy(m_kernel, strip.data(), strip.size());
  *outVertices = KernelCopy(m_kernel, mesh.Vertices(), size_t{mesh.GetNumVertices()} * mesh.GetNumBytesPerVertex());
  // Each count is set only if its array exists. When just one copy fails the result is 0, yet the
  // other array and the remap stay set for the caller to free.
  if (*outIndices) *outIndexCount = static_cast<int>(strip.size());
  if (*outVertices) *outVertexCount = static_cast<int>(mesh.GetNumVertices());
  ReleaseMesh(handle);
  return *outIndices && *outVertices ? 1 : 0;
}
