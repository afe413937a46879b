/*
 * Turns the bytes of a GSM file, tagged or plain, into arrays the model owns, and hands them on as
 * batch geometry to be drawn. LoadBytes tries the tagged reader first and goes to the plain one
 * only on its -1; both take their mesh through TakeGeometry, which checks sizes and indexes before
 * it copies. PrepareGeometry has to follow a load and precede CopyGeometry and Draw, which use the
 * counts and offsets it stores. Release frees the arrays and the texture, also those a refused
 * load left behind.
 */
#include "engine/items/GSModel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/LittleEndian.h"
#include "core/Log.h"
#include "core/ref_ptr.h"
#include "engine/items/ModelTexturePath.h"

namespace {

constexpr const char* kTag = "GSM";
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kVertexCountOffset = 8;
constexpr uint32_t kFaceCountOffset = 12;
// 148 - 17 = 131 bytes, from the first character of the name to the end of the header.
constexpr uint32_t kTextureNameMax = GSM_HEADER_SIZE - GSM_TEXTURE_OFFSET;
constexpr uint32_t kCollisionHeaderSize = 8;
constexpr uint32_t kTextureFlags = 2;
constexpr int32_t kNewestPlainVersion = 3;

// Borrowed bytes of one chunk: the model copies what it keeps before LoadTagged closes the file.
// The present flag tells a missing chunk from an empty one.
struct ChunkView {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  bool present = false;
};

// The file answers its chunk count as the index of an unknown id. The view is then null with size
// 0, so a check for a non-zero size refuses it as well.
ChunkView FindChunk(const TaggedFile& file, uint32_t id) {
  const std::size_t index = file.FindChunk(id);
  if (index == file.Chunks().size()) return {};
  const TaggedChunk& chunk = file.Chunks()[index];
  return ChunkView{chunk.data, chunk.size, true};
}

// Only logs; the caller still has to return its own failure value.
void Refuse(const CStr& path, const std::string& reason) {
  VOK_LOG(LOG_INFO, (CStr("ERROR GSModel: file ") + path + " is damaged: " + reason.c_str()).c_str());
}

// A copy of count records from the engine allocator; null for none.
template <typename T>
T* CopyRecords(const uint8_t* source, uint32_t count) {
  if (count == 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
  auto* copy = static_cast<T*>(VOK_ALLOC(bytes));
  // A failed allocation also comes back as null, so callers store a count only next to a pointer
  // that is set.
  if (copy) std::memcpy(copy, source, bytes);
  return copy;
}

// Clearing the caller's pointer lets a second Release find nothing left to free, and lets
// PrepareGeometry test m_drawIndexes after freeing it.
template <typename T>
void FreeRecords(T*& records) {
  VOK_FREE(records);
  records = nullptr;
}

// True when every index of the faces addresses one of vertexCount vertices.
bool IndexesInRange(const uint8_t* faces, uint32_t faceCount, uint32_t vertexCount) {
  // The product needs 64 bits: 1431655766 faces times 3 would wrap to 2 in 32 bits and leave
  // nearly every index unchecked.
  for (uint64_t i = 0; i < static_cast<uint64_t>(faceCount) * 3; ++i) {
    // With 4 vertices index 3 passes and 4 fails. The caller must already know that faces holds 6
    // bytes per face.
    if (LoadLeU16(faces + i * sizeof(uint16_t)) >= vertexCount) return false;
  }
  return true;
}

}  // namespace

GSModel::GSModel(IRenderer* renderer) : m_renderer(renderer), m_header() { m_bounds.Reset(); }

GSModel::~GSModel() { Release(); }

// Reads the whole file into memory first; LoadBytes copies what the model keeps, so the buffer may
// go when this returns.
int GSModel::Load(const CStr& modelPath) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(modelPath.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, (CStr("Cannot read file: ") + modelPath).c_str());
    return 0;
  }
  std::vector<uint8_t> bytes(stream->GetSize());
  // An empty file skips the read and counts as fully read, which leaves the verdict to LoadBytes.
  const uint32_t read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Close();
  if (read != bytes.size()) {
    VOK_LOG(LOG_INFO, (CStr("Cannot read file: ") + modelPath).c_str());
    return 0;
  }
  return LoadBytes(modelPath, bytes.data(), bytes.size());
}

int GSModel::LoadBytes(const CStr& modelPath, const uint8_t* data, std::size_t size) {
  int result = LoadTagged(modelPath, data, size);
  // Only -1 leads here. A tagged file that was refused gave 0 and is not tried again as a plain
  // one.
  if (result < 0) result = LoadPlain(modelPath, data, size);
  if (result == 0) return 0;
  AddTexture(modelPath);
  ComputeBounds();
  // The readers also report success for zero counts, for a failed copy and for a tagged version
  // below 1, which reads no geometry. This test is what turns such models down.
  if (!m_faces || !m_vertices || m_faceCount == 0 || m_vertexCount == 0) {
    VOK_LOGF(LOG_INFO, "ERROR GSModel: file %s contains sick model: numTris=%unumVerts=%u", modelPath.c_str(),
             m_faceCount, m_vertexCount);
    return 0;
  }
  return 1;
}

int GSModel::LoadTagged(const CStr& path, const uint8_t* data, std::size_t size) {
  const int opened = m_file.OpenBytes(path.c_str(), data, size);
  if (opened == TF_ERR_NOT_TAGGED) return -1;
  if (opened != TF_OK) return 0;
  const char* tag = nullptr;
  m_file.GetTag(&tag);
  if (!tag || std::strcmp(tag, kTag) != 0) {
    VOK_LOG(LOG_INFO, (path + " is not tagged GSM").c_str());
    m_file.Close();
    return 0;
  }
  int32_t version = 0;
  m_file.GetVersion(&version);
  bool read = true;
  // The version steps add up: version 1 has geometry only, 2 may add load points, 3 may add
  // collision. A higher version is read like 3.
  if (version >= 1) read = ReadTaggedGeometry(path);
  // An absent chunk is no error here, but one that is present and damaged fails the whole load.
  if (read && version >= 2 && m_file.FindChunk(GSM_CHUNK_LOAD_POINTS) < m_file.Chunks().size()) {
    read = ReadLoadPoints(path);
  }
  if (read && version >= 3 && m_file.FindChunk(GSM_CHUNK_COLLISION) < m_file.Chunks().size()) {
    read = ReadCollision(path);
  }
  m_file.Close();
  return read ? 1 : 0;
}

bool GSModel::ReadTaggedGeometry(const CStr& path) {
  const ChunkView header = FindChunk(m_file, GSM_CHUNK_HEADER);
  if (!header.present || header.size != GSM_HEADER_SIZE) {
    Refuse(path, "no header chunk of 148 bytes");
    return false;
  }
  // Must come before TakeGeometry, which takes both counts from m_header. The exact size test
  // above makes this copy fill the array and no more.
  std::memcpy(m_header, header.data, GSM_HEADER_SIZE);
  const ChunkView vertices = FindChunk(m_file, GSM_CHUNK_VERTICES);
  const ChunkView faces = FindChunk(m_file, GSM_CHUNK_FACES);
  if (!vertices.present || !faces.present) {
    Refuse(path, "no vertex or no face chunk");
    return false;
  }
  return TakeGeometry(path, vertices.data, vertices.size, faces.data, faces.size);
}

bool GSModel::TakeGeometry(const CStr& path, const uint8_t* vertices, uint64_t vertexBytes, const uint8_t* faces,
                           uint64_t faceBytes) {
  const uint32_t vertexCount = HeaderWord(kVertexCountOffset);
  const uint32_t faceCount = HeaderWord(kFaceCountOffset);
  // 4 vertices and 2 faces need exactly 128 and 12 bytes. For tagged files this compares the
  // counts with the real chunk sizes; LoadPlain derives both sizes from the counts and has checked
  // them against the file itself.
  if (vertexBytes != static_cast<uint64_t>(vertexCount) * sizeof(GsmVertex) ||
      faceBytes != static_cast<uint64_t>(faceCount) * sizeof(GsmFace)) {
    Refuse(path, std::to_string(vertexCount) + " vertices and " + std::to_string(faceCount) + " faces do not fill " +
                     std::to_string(vertexBytes) + " and " + std::to_string(faceBytes) + " bytes");
    return false;
  }
  // Runs after the size test because it reads 6 bytes for each announced face.
  if (!IndexesInRange(faces, faceCount, vertexCount)) {
    Refuse(path, "a face uses a vertex beyond the " + std::to_string(vertexCount) + " it has");
    return false;
  }
  m_vertices = CopyRecords<GsmVertex>(vertices, vertexCount);
  m_faces = CopyRecords<GsmFace>(faces, faceCount);
  // A failed copy leaves its count at 0 and still returns true; LoadBytes then refuses the model.
  m_vertexCount = m_vertices ? vertexCount : 0;
  m_faceCount = m_faces ? faceCount : 0;
  return true;
}

bool GSModel::ReadLoadPoints(const CStr& path) {
  const ChunkView chunk = FindChunk(m_file, GSM_CHUNK_LOAD_POINTS);
  // The count is read only when its four bytes exist. Two load points make a chunk of 4 + 2 * 44 =
  // 92 bytes.
  const uint32_t count = chunk.size >= sizeof(uint32_t) ? LoadLeU32(chunk.data) : 0;
  if (chunk.size < sizeof(uint32_t) ||
      chunk.size != sizeof(uint32_t) + static_cast<uint64_t>(count) * sizeof(GsmLoadPoint)) {
    Refuse(path, std::to_string(count) + " load points do not fill " + std::to_string(chunk.size) + " bytes");
    return false;
  }
  m_loadPoints = CopyRecords<GsmLoadPoint>(chunk.data + sizeof(uint32_t), count);
  m_loadPointCount = m_loadPoints ? count : 0;
  return true;
}

// Counts stay 0 unless the arrays they describe are held, so no reader meets a count
// without its records.
bool GSModel::ReadCollision(const CStr& path) {
  // LoadTagged calls this only when the header chunk exists, so its size alone is tested.
  const ChunkView header = FindChunk(m_file, GSM_CHUNK_COLLISION);
  if (header.size != kCollisionHeaderSize) {
    Refuse(path, "a collision header of " + std::to_string(header.size) + " bytes");
    return false;
  }
  const uint32_t vertexCount = LoadLeU32(header.data);
  const uint32_t faceCount = LoadLeU32(header.data + 4);
  // One zero count is enough to mean no collision mesh. The load goes on, and the two record
  // chunks are not looked at.
  if (vertexCount == 0 || faceCount == 0) {
    VOK_LOG(LOG_INFO, "Collision header present, but no actual data found");
    return true;
  }
  VOK_LOGF(LOG_INFO, "Collision data for %s: %u faces, %u vertices", path.c_str(), faceCount, vertexCount);
  const ChunkView vertices = FindChunk(m_file, GSM_CHUNK_COLLISION_VERTICES);
  const ChunkView faces = FindChunk(m_file, GSM_CHUNK_COLLISION_FACES);
  // Both counts are non-zero here, so a missing chunk with its size of 0 fails this test too.
  if (vertices.size != static_cast<uint64_t>(vertexCount) * sizeof(GsmCollisionVertex) ||
      faces.size != static_cast<uint64_t>(faceCount) * sizeof(GsmFace)) {
    Refuse(path, "collision chunks do not hold " + std::to_string(vertexCount) + " vertices and " +
                     std::to_string(faceCount) + " faces");
    return false;
  }
  if (!IndexesInRange(faces.data, faceCount, vertexCount)) {
    Refuse(path, "a collision face uses a vertex beyond the " + std::to_string(vertexCount) + " it has");
    return false;
  }
  m_collisionVertices = CopyRecords<GsmCollisionVertex>(vertices.data, vertexCount);
  m_collisionFaces = CopyRecords<GsmFace>(faces.data, faceCount);
  // Both counts are set or neither. If one copy failed, the other array stays held until Release.
  if (m_collisionVertices && m_collisionFaces) {
    m_collisionVertexCount = vertexCount;
    m_collisionFaceCount = faceCount;
  }
  return true;
}

int GSModel::LoadPlain(const CStr& path, const uint8_t* data, std::size_t size) {
  if (size < GSM_HEADER_SIZE) {
    Refuse(path, "shorter than its 148-byte header");
    return 0;
  }
  std::memcpy(m_header, data, GSM_HEADER_SIZE);
  const auto version = static_cast<int32_t>(HeaderWord(kVersionOffset));
  if (version != 2 && version != 3) {
    VOK_LOGF(LOG_INFO, "GSSM Load (%s): unsupported version (%d), wants (%d)", path.c_str(), version,
             kNewestPlainVersion);
    return 0;
  }
  const uint64_t vertexBytes = static_cast<uint64_t>(HeaderWord(kVertexCountOffset)) * sizeof(GsmVertex);
  const uint64_t faceBytes = static_cast<uint64_t>(HeaderWord(kFaceCountOffset)) * sizeof(GsmFace);
  // Summed in 64 bits so that large counts cannot wrap. 4 vertices and 2 faces need 148 + 128 + 12
  // = 288 bytes; further bytes at the end are allowed, unlike in tagged chunks.
  if (GSM_HEADER_SIZE + vertexBytes + faceBytes > size) {
    Refuse(path, "its counts announce more than its " + std::to_string(size) + " bytes");
    return 0;
  }
  const uint8_t* vertices = data + GSM_HEADER_SIZE;
  if (!TakeGeometry(path, vertices, vertexBytes, vertices + vertexBytes, faceBytes)) return 0;
  // Works on the model's own copy, hence after TakeGeometry; the source bytes stay as they were.
  if (version == 2) {
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
      for (float& component : m_vertices[i].normal) component = -component;
    }
  }
  return 1;
}

// The texture lies beside the model. A model path without a folder finds its texture in
// the current folder.
void GSModel::AddTexture(const CStr& path) {
  const auto* field = reinterpret_cast<const char*>(m_header + GSM_TEXTURE_OFFSET);
  // The scan stops after 130 characters, so a field without a terminator still gives a bounded
  // name.
  const std::string name(field, strnlen(field, kTextureNameMax - 1));
  // The handle stays invalid in both cases and the load still succeeds.
  if (name.empty() || !m_renderer) return;
  m_texture = m_renderer->AddTexture(ModelTexturePath(path, name.c_str()), kTextureFlags);
}

// Takes in every vertex, also one that no face uses. Without vertices the box stays as Reset
// leaves it.
void GSModel::ComputeBounds() {
  m_bounds.Reset();
  for (uint32_t i = 0; i < m_vertexCount; ++i) {
    const float* p = m_vertices[i].position;
    m_bounds.AddPoint(CVector(p[0], p[1], p[2]));
  }
}

// Reads four bytes without a range check, so offset may be at most 144.
uint32_t GSModel::HeaderWord(uint32_t offset) const { return LoadLeU32(m_header + offset); }

// Indexes are rebuilt from the file's each time, so a rebuilt batch never adds offsets twice.
int GSModel::PrepareGeometry(const CStr&, int baseVertex, int startIndex) {
  m_drawnVertexCount = static_cast<int32_t>(m_vertexCount);
  m_indexCount = static_cast<int32_t>(m_faceCount * 3);
  // An alias of m_vertices and not a copy, which is why Release clears it without freeing it.
  m_drawVertices = m_vertices;
  FreeRecords(m_drawIndexes);
  if (m_indexCount > 0) {
    m_drawIndexes = static_cast<uint16_t*>(VOK_ALLOC(static_cast<std::size_t>(m_indexCount) * sizeof(uint16_t)));
  }
  // With the count at 0 the loop below, CopyGeometry and Draw all agree that there are no indexes.
  if (!m_drawIndexes) m_indexCount = 0;
  for (int32_t i = 0; i < m_indexCount; ++i) {
    // i = 7 is corner 1 of face 2; a file index of 5 with baseVertex 100 becomes 105. The sum is
    // cut to 16 bits, so baseVertex plus the highest index must not exceed 65535.
    m_drawIndexes[i] = static_cast<uint16_t>(m_faces[i / 3].index[i % 3] + baseVertex);
  }
  m_baseVertex = baseVertex;
  m_startIndex = startIndex;
  return 1;
}

// The destinations need room for 32 bytes per drawn vertex and 2 per index. A null destination
// skips its half, so either can be copied alone.
int GSModel::CopyGeometry(void* vertexDest, void* indexDest) const {
  if (vertexDest && m_drawVertices) {
    std::memcpy(vertexDest, m_drawVertices, static_cast<std::size_t>(m_drawnVertexCount) * sizeof(GsmVertex));
  }
  if (indexDest && m_drawIndexes) {
    std::memcpy(indexDest, m_drawIndexes, static_cast<std::size_t>(m_indexCount) * sizeof(uint16_t));
  }
  return 1;
}

int GSModel::Draw(const CMatrix* world, float) {
  if (!m_renderer || !world) return 1;
  m_renderer->SetTexture(0, m_texture, -1.0);
  m_renderer->MatPush(*world);
  // The renderer takes triangles, not indexes: 36 indexes are 12 triangles.
  m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLELIST, static_cast<unsigned>(m_baseVertex),
                                   static_cast<unsigned>(m_drawnVertexCount), static_cast<unsigned>(m_startIndex),
                                   static_cast<unsigned>(m_indexCount / 3));
  m_renderer->MatPop(true);
  return 1;
}

// Can run again after an earlier call, as handles and pointers are reset. The renderer must still
// exist while a texture is held. Header, bounds and batch offsets keep their last values.
void GSModel::Release() {
  if (m_renderer && m_texture != rend::INVALID_HANDLE) m_renderer->ReleaseTexture(m_texture);
  m_texture = rend::INVALID_HANDLE;
  FreeRecords(m_faces);
  FreeRecords(m_vertices);
  FreeRecords(m_collisionVertices);
  FreeRecords(m_collisionFaces);
  FreeRecords(m_loadPoints);
  FreeRecords(m_drawIndexes);
  m_drawVertices = nullptr;
  m_vertexCount = m_faceCount = m_loadPointCount = 0;
  m_collisionVertexCount = m_collisionFaceCount = 0;
  m_drawnVertexCount = m_indexCount = 0;
  m_file.Close();
}
