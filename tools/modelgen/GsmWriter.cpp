/*
 * Turns a mesh into the bytes of a GSM file and puts them on disk. TaggedChunks lays out one
 * string for each chunk and WriteTagged hands them to TaggedFile, while PlainBytes joins header,
 * vertices and faces into one string with no chunk ids between them. Both forms share the same
 * header, vertex and index layouts. The Put functions append to a string the caller owns, so the
 * order of the calls is the order of the fields.
 */
#include "tools/modelgen/GsmWriter.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/TaggedFile.h"

namespace gsm {

void PutU32(std::string& out, uint32_t value) {
  // The cast keeps the low byte of each shifted value: 0x01020304 goes out as 04 03 02 01 whatever
  // the byte order of the host.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void PutU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void PutFloats(std::string& out, const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t bits = 0;
    // Copying the bits into an integer avoids an aliasing cast and lets PutU32 fix the byte order.
    std::memcpy(&bits, &values[i], sizeof(bits));
    PutU32(out, bits);
  }
}

namespace {

constexpr std::size_t kHeaderSize = 148;
constexpr std::size_t kTextureOffset = 17;
constexpr std::size_t kTextureMax = 130;

std::string Vertices(const std::vector<Vertex>& vertices) {
  std::string out;
  for (const Vertex& v : vertices) {
    PutFloats(out, v.position, 3);
    PutFloats(out, v.normal, 3);
    PutFloats(out, v.uv, 2);
  }
  return out;
}

std::string Indexes(const std::vector<uint16_t>& indexes) {
  std::string out;
  for (uint16_t index : indexes) PutU16(out, index);
  return out;
}

std::string LoadPoints(const std::vector<LoadPoint>& points) {
  std::string out;
  PutU32(out, static_cast<uint32_t>(points.size()));
  for (const LoadPoint& point : points) {
    // A record is 44 bytes: 32 zero bytes, then the three floats of the position.
    out.append(32, '\0');
    PutFloats(out, point.position, 3);
  }
  return out;
}

std::string CollisionHeader(const Mesh& mesh) {
  std::string out;
  PutU32(out, static_cast<uint32_t>(mesh.collisionVertices.size()));
  PutU32(out, static_cast<uint32_t>(mesh.collisionIndexes.size() / 3));
  return out;
}

std::string CollisionVertices(const std::vector<Vertex>& vertices) {
  std::string out;
  for (const Vertex& v : vertices) PutFloats(out, v.position, 3);
  return out;
}

}  // namespace

Mesh Cube(const std::string& texture) {
  Mesh mesh;
  mesh.texture = texture;
  for (int i = 0; i < 8; ++i) {
    Vertex v;
    // Bits 0, 1 and 2 of i choose x, y and z, so i = 5 is the corner (0.5, -0.5, 1.0) with the
    // normal (1, -1, 1).
    v.position[0] = (i & 1) ? 0.5f : -0.5f;
    v.position[1] = (i & 2) ? 0.5f : -0.5f;
    v.position[2] = (i & 4) ? 1.0f : 0.0f;
    v.normal[0] = v.position[0] * 2.0f;
    v.normal[1] = v.position[1] * 2.0f;
    v.normal[2] = v.position[2] * 2.0f - 1.0f;
    v.uv[0] = (i & 1) ? 1.0f : 0.0f;
    v.uv[1] = (i & 2) ? 1.0f : 0.0f;
    mesh.vertices.push_back(v);
  }
  // Each triple runs counter-clockwise seen from outside: 0, 2, 1 lies in the bottom and (b - a) x
  // (c - a) points down.
  mesh.indexes = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return mesh;
}

std::string Header(const Mesh& mesh, uint32_t version) {
  std::string out;
  PutU32(out, 0);
  PutU32(out, version);
  PutU32(out, static_cast<uint32_t>(mesh.vertices.size()));
  PutU32(out, static_cast<uint32_t>(mesh.indexes.size() / 3));
  // The four fields take 16 bytes, so 132 zeros follow.
  out.append(kHeaderSize - out.size(), '\0');
  // The longest name ends at byte 147, so at least one zero stays behind it and the header keeps
  // its 148 bytes.
  const std::size_t length = mesh.texture.size() < kTextureMax ? mesh.texture.size() : kTextureMax;
  out.replace(kTextureOffset, length, mesh.texture.substr(0, length));
  return out;
}

std::vector<Chunk> TaggedChunks(const Mesh& mesh, int32_t version) {
  std::vector<Chunk> chunks = {{1, Header(mesh, static_cast<uint32_t>(version))},
                               {2, Vertices(mesh.vertices)},
                               {3, Indexes(mesh.indexes)}};
  if (version >= 2 && !mesh.loadPoints.empty()) chunks.push_back({4, LoadPoints(mesh.loadPoints)});
  if (version >= 3 && !mesh.collisionVertices.empty()) {
    chunks.push_back({5, CollisionHeader(mesh)});
    chunks.push_back({6, CollisionVertices(mesh.collisionVertices)});
    chunks.push_back({7, Indexes(mesh.collisionIndexes)});
  }
  return chunks;
}

bool WriteTagged(const std::string& path, const std::vector<Chunk>& chunks, int32_t version) {
  return WriteTaggedAs(path, "GSM", chunks, version);
}

bool WriteTaggedAs(const std::string& path, const char* tag, const std::vector<Chunk>& chunks, int32_t version) {
  const std::string temporary = path + ".tmp";
  TaggedFile file;
  if (file.Open(temporary.c_str(), TF_MODE_WRITE_CRC) != TF_OK) return false;
  file.SetTag(tag);
  file.SetVersion(version);
  bool added = true;
  for (const Chunk& chunk : chunks) {
    TaggedChunk record;
    record.id = chunk.id;
    // The piece points into chunk.bytes; chunks belongs to the caller and outlives Close, so the
    // pointer stays valid throughout.
    record.pieces.push_back(ChunkPiece{false, static_cast<int32_t>(chunk.bytes.size()), chunk.bytes.data()});
    // AddChunk stands before the &&, so later chunks are still added after a failure, and one
    // failure is remembered to the end.
    added = file.AddChunk(record) == TF_OK && added;
  }
  std::error_code error;
  // Close is tested first so that it runs even when a chunk failed; the temporary is closed before
  // it is removed or renamed.
  if (file.Close() != TF_OK || !added) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

std::string PlainBytes(const Mesh& mesh, uint32_t version) {
  return Header(mesh, version) + Vertices(mesh.vertices) + Indexes(mesh.indexes);
}

}  // namespace gsm
