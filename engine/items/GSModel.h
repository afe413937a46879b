#pragma once
// GSModel: a static mesh read from a GSM file. One triangle list with one texture, and
// optionally a simplified collision mesh and a list of load points.
//
// A GSM file is either tagged (a TaggedFile with the tag "GSM", versions 1 to 3) or the older
// plain byte image. Both share the records below, little-endian:
//
//   header, 148 bytes: 0 not read; 4 uint32 version (plain form only: 2 or 3); 8 uint32
//     vertex count; 12 uint32 face count; 16 char[132] texture field, the name starting at 17
//   vertex, 32 bytes: position, normal (three floats each), u, v; the renderer's vertex type 1
//   face, 6 bytes: three uint16 vertex indexes
//   load point, 44 bytes: 32 not read, then a position (three floats)
//   collision header, 8 bytes: uint32 vertex count, uint32 face count; collision vertex 12
//     bytes (three floats); collision face 6 bytes (three uint16)
//
// Tagged chunks: 1 the header; 2 the vertices; 3 the faces; from version 2, 4: uint32
// load-point count then the load points; from version 3, 5: the collision header, and when
// both its counts are non-zero 6 the collision vertices and 7 the collision faces.
// Plain form: header, vertices, faces, back to back. Version 2 plain files store normals
// pointing inwards; they are turned round on load.
//
// Every count is checked against the bytes that hold its records, and every index against
// the vertices it addresses, before anything is copied: a file that does not add up is
// refused with a log line.

#include <cstddef>
#include <cstdint>

#include "core/BBox.h"
#include "core/IRenderer.h"
#include "core/TaggedFile.h"
#include "core/stringvok.h"
#include "engine/scene/StaticModelRecords.h"

struct CMatrix;

inline constexpr uint32_t GSM_HEADER_SIZE = 148;
inline constexpr uint32_t GSM_TEXTURE_OFFSET = 17;
inline constexpr uint32_t GSM_CHUNK_HEADER = 1;
inline constexpr uint32_t GSM_CHUNK_VERTICES = 2;
inline constexpr uint32_t GSM_CHUNK_FACES = 3;
inline constexpr uint32_t GSM_CHUNK_LOAD_POINTS = 4;
inline constexpr uint32_t GSM_CHUNK_COLLISION = 5;
inline constexpr uint32_t GSM_CHUNK_COLLISION_VERTICES = 6;
inline constexpr uint32_t GSM_CHUNK_COLLISION_FACES = 7;

struct GsmVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(GsmVertex) == 32);

struct GsmLoadPoint {
  uint8_t unused[32];
  float position[3];
};
static_assert(sizeof(GsmLoadPoint) == 44);

class GSModel {
 public:
  // Textures go to the renderer; without one the model loads with no texture.
  explicit GSModel(IRenderer* renderer);
  ~GSModel();
  GSModel(const GSModel&) = delete;
  GSModel& operator=(const GSModel&) = delete;

  // 1 when the file (either form) was read and holds geometry; 0 with a log line otherwise.
  // Load once per model.
  int Load(const CStr& modelPath);
  // As Load, out of a whole file's bytes; the path names the model in messages and finds its
  // texture.
  int LoadBytes(const CStr& modelPath, const uint8_t* data, std::size_t size);
  // Makes the indexes address the model inside shared buffers, from the file's indexes each
  // time; 1.
  int PrepareGeometry(const CStr& name, int baseVertex, int startIndex);
  // Copies the drawn vertices and the prepared indexes; 1.
  int CopyGeometry(void* vertexDest, void* indexDest) const;
  // Draws from the bound batch buffers; alpha is the server's business. 1.
  int Draw(const CMatrix* world, float alpha);
  // Gives back the texture and every array.
  void Release();

  const uint8_t* GetHeader() const { return m_header; }
  rend::TexHandle GetTexture() const { return m_texture; }
  uint32_t GetVertexCount() const { return m_vertexCount; }
  uint32_t GetFaceCount() const { return m_faceCount; }
  const GsmVertex* GetVertices() const { return m_vertices; }
  const GsmFace* GetFaces() const { return m_faces; }
  uint32_t GetCollisionVertexCount() const { return m_collisionVertexCount; }
  uint32_t GetCollisionFaceCount() const { return m_collisionFaceCount; }
  const GsmCollisionVertex* GetCollisionVertices() const { return m_collisionVertices; }
  const GsmFace* GetCollisionFaces() const { return m_collisionFaces; }
  uint32_t GetLoadPointCount() const { return m_loadPointCount; }
  const GsmLoadPoint* GetLoadPoints() const { return m_loadPoints; }
  const BBox& GetBounds() const { return m_bounds; }
  const uint16_t* GetDrawIndexes() const { return m_drawIndexes; }
  int32_t GetDrawnVertexCount() const { return m_drawnVertexCount; }
  int32_t GetIndexCount() const { return m_indexCount; }
  int32_t GetBaseVertex() const { return m_baseVertex; }
  int32_t GetStartIndex() const { return m_startIndex; }
  // The batch buffers that hold the model, kept for the static-model server.
  int32_t m_batchVb = 0;
  int32_t m_batchIb = 0;

 private:
  // 1 loaded, 0 refused; -1 when the file is not tagged.
  int LoadTagged(const CStr& path, const uint8_t* data, std::size_t size);
  int LoadPlain(const CStr& path, const uint8_t* data, std::size_t size);
  bool ReadTaggedGeometry(const CStr& path);
  bool ReadLoadPoints(const CStr& path);
  bool ReadCollision(const CStr& path);
  // Header, vertices and faces from bytes whose sizes were checked against the counts.
  bool TakeGeometry(const CStr& path, const uint8_t* vertices, uint64_t vertexBytes, const uint8_t* faces,
                    uint64_t faceBytes);
  void AddTexture(const CStr& path);
  void ComputeBounds();
  uint32_t HeaderWord(uint32_t offset) const;

  IRenderer* m_renderer;
  uint8_t m_header[GSM_HEADER_SIZE];
  TaggedFile m_file;
  rend::TexHandle m_texture = rend::INVALID_HANDLE;
  uint16_t* m_drawIndexes = nullptr;
  int32_t m_startIndex = 0;
  int32_t m_baseVertex = 0;
  const GsmVertex* m_drawVertices = nullptr;
  uint32_t m_collisionVertexCount = 0;
  uint32_t m_collisionFaceCount = 0;
  GsmCollisionVertex* m_collisionVertices = nullptr;
  GsmFace* m_collisionFaces = nullptr;
  GsmLoadPoint* m_loadPoints = nullptr;
  uint32_t m_loadPointCount = 0;
  BBox m_bounds;
  int32_t m_drawnVertexCount = 0;
  int32_t m_indexCount = 0;
  GsmFace* m_faces = nullptr;
  GsmVertex* m_vertices = nullptr;
  // The header's counts, kept once the arrays they describe are read.
  uint32_t m_vertexCount = 0;
  uint32_t m_faceCount = 0;
};
