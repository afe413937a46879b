#pragma once
// Writes GSM static models, tagged (versions 1 to 3) or plain (versions 2 and 3). The model
// is first laid out as its chunks, which tests may change before writing to make damaged
// files.

#include <cstdint>
#include <string>
#include <vector>

namespace gsm {

struct Vertex {
  float position[3] = {};
  float normal[3] = {};
  float uv[2] = {};
};

struct LoadPoint {
  float position[3] = {};
};

struct Mesh {
  std::string texture;  // written at byte 17 of the header, cut to 130 characters
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indexes;  // three per face
  std::vector<LoadPoint> loadPoints;
  std::vector<Vertex> collisionVertices;  // positions only are written
  std::vector<uint16_t> collisionIndexes;
};

struct Chunk {
  uint32_t id = 0;
  std::string bytes;
};

// Little-endian fields appended to a file image.
void PutU32(std::string& out, uint32_t value);
void PutU16(std::string& out, uint16_t value);
void PutFloats(std::string& out, const float* values, int count);

// A unit cube of eight shared vertices and twelve faces, with the texture name given.
Mesh Cube(const std::string& texture);

// The 148-byte header for the mesh's counts; the version field is written for the plain form.
std::string Header(const Mesh& mesh, uint32_t version);
// The model's chunks for a tagged file of the version: 1 to 3 always, 4 from version 2 when
// there are load points, 5 to 7 from version 3 when there is a collision mesh.
std::vector<Chunk> TaggedChunks(const Mesh& mesh, int32_t version);
// Writes the chunks through the engine's TaggedFile, into a temporary file that is renamed
// over path; false when it cannot be written.
bool WriteTagged(const std::string& path, const std::vector<Chunk>& chunks, int32_t version);
// The same for a tagged file of another kind ("SAM").
bool WriteTaggedAs(const std::string& path, const char* tag, const std::vector<Chunk>& chunks, int32_t version);
// A whole plain file: header, vertices, faces.
std::string PlainBytes(const Mesh& mesh, uint32_t version);

}  // namespace gsm
