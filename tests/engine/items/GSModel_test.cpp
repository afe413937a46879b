/*
 * Loads generated model files into GSModel, both the tagged kind made of chunks and the plain kind
 * with a 148-byte header, and checks what is read, what is refused and what reaches the renderer.
 * The files start from a cube of 8 vertices and 12 faces, which the helpers alter before the
 * fixture writes it to its temporary folder. The fixture puts its own file system into the kernel
 * and hands the models a FakeRenderer, whose recorded calls are compared in the last tests.
 */
#include "engine/items/GSModel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/FileSystem.h"
#include "core/TaggedFile.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"
#include "support/FakeRenderer.h"
#include "tools/modelgen/GsmWriter.h"

namespace {

// The members are public because the functions in kRefused are not part of the fixture: they get
// it by reference and call its write helpers.
class GSModelTest : public ::testing::Test {
 public:
  void SetUp() override {
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  // The kernel would otherwise keep a pointer to m_fileSystem after the fixture is gone.
  void TearDown() override { g_Kernel->m_fileSystem = m_previous; }

  // The version is written apart from the chunks, so a file can hold chunks that its version does
  // not know. The name is fixed, so a second call in one test replaces the first file.
  std::string WriteTagged(const std::vector<gsm::Chunk>& chunks, int32_t version) {
    const std::string path = m_dir.File("model.gsm");
    EXPECT_TRUE(gsm::WriteTagged(path, chunks, version));
    return path;
  }
  std::string WritePlain(const std::string& bytes) {
    m_dir.Write("model.gsm", bytes);
    return m_dir.File("model.gsm");
  }

  // The collision mesh has 4 vertices and 2 faces, unlike the 8 and 12 of the drawn mesh, so
  // mixing up the two shows in the counts.
  static gsm::Mesh CubeWithExtras() {
    gsm::Mesh mesh = gsm::Cube("bark.dds");
    gsm::LoadPoint point;
    point.position[0] = 1.0f;
    point.position[1] = 2.0f;
    point.position[2] = 3.0f;
    mesh.loadPoints = {point, point};
    mesh.collisionVertices.assign(mesh.vertices.begin(), mesh.vertices.begin() + 4);
    mesh.collisionIndexes = {0, 1, 2, 2, 1, 3};
    return mesh;
  }

  testing_support::TempDir m_dir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
  // Models are locals of the test bodies, so they are destroyed before the renderer they point to.
  FakeRenderer m_renderer;
};

// A file version and the counts that must be read from it; 0 means that the version does not read
// that part.
struct VersionCase {
  const char* name;
  int32_t version;
  uint32_t loadPoints;
  uint32_t collisionFaces;
};

class GSModelVersionTest : public GSModelTest, public ::testing::WithParamInterface<VersionCase> {};

// Chunks 4 to 7 are in every file; what is read depends on the version only.
TEST_P(GSModelVersionTest, ReadsWhatTheVersionHolds) {
  const VersionCase& c = GetParam();
  std::vector<gsm::Chunk> chunks = gsm::TaggedChunks(CubeWithExtras(), 3);
  GSModel model(&m_renderer);
  ASSERT_EQ(model.Load(CStr(WriteTagged(chunks, c.version).c_str())), 1);
  EXPECT_EQ(model.GetVertexCount(), 8u);
  EXPECT_EQ(model.GetFaceCount(), 12u);
  EXPECT_EQ(model.GetLoadPointCount(), c.loadPoints);
  EXPECT_EQ(model.GetCollisionFaceCount(), c.collisionFaces);
  EXPECT_EQ(model.GetCollisionVertexCount(), c.collisionFaces ? 4u : 0u);
  if (c.loadPoints) {
    // Reading the second point checks the distance between two points as well as the start of the
    // first.
    EXPECT_FLOAT_EQ(model.GetLoadPoints()[1].position[2], 3.0f);
  }
  EXPECT_FLOAT_EQ(model.GetBounds().min.x, -0.5f);
  EXPECT_FLOAT_EQ(model.GetBounds().max.z, 1.0f);
  // Tagged files keep their normals as stored.
  EXPECT_FLOAT_EQ(model.GetVertices()[0].normal[2], -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Versions, GSModelVersionTest,
                         ::testing::Values(VersionCase{"V1", 1, 0, 0}, VersionCase{"V2", 2, 2, 0},
                                           VersionCase{"V3", 3, 2, 2}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(GSModelTest, ACollisionHeaderWithoutDataLoadsTheModelWithoutCollision) {
  std::vector<gsm::Chunk> chunks = gsm::TaggedChunks(CubeWithExtras(), 3);
  for (gsm::Chunk& chunk : chunks) {
    // The header is the vertex count and then the face count, here 0 and 10. The length 8 must be
    // given, as the text would otherwise end at its first zero byte.
    if (chunk.id == GSM_CHUNK_COLLISION) chunk.bytes = std::string("\0\0\0\0\x0a\0\0\0", 8);
  }
  testing_support::LogCapture log;
  GSModel model(&m_renderer);
  EXPECT_EQ(model.Load(CStr(WriteTagged(chunks, 3).c_str())), 1);
  EXPECT_TRUE(log.Contains("Collision header present, but no actual data found"));
  EXPECT_EQ(model.GetCollisionFaceCount(), 0u);
  // Without collision the pointer is null, so callers have to look at the count or the pointer
  // first.
  EXPECT_EQ(model.GetCollisionFaces(), nullptr);
}

// normalSign is the factor between a stored normal and the loaded one: -1 when loading turns it
// round.
struct PlainCase {
  const char* name;
  uint32_t version;
  float normalSign;
};

class GSModelPlainTest : public GSModelTest, public ::testing::WithParamInterface<PlainCase> {};

// In a plain file of version 2 a normal stored as (0, 0, -1) loads as (0, 0, 1). Positions are the
// same in both versions.
TEST_P(GSModelPlainTest, Version2NormalsAreTurnedRound) {
  const PlainCase& c = GetParam();
  const gsm::Mesh mesh = gsm::Cube("bark.dds");
  GSModel model(&m_renderer);
  ASSERT_EQ(model.Load(CStr(WritePlain(gsm::PlainBytes(mesh, c.version)).c_str())), 1);
  ASSERT_EQ(model.GetVertexCount(), mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_FLOAT_EQ(model.GetVertices()[i].normal[axis], c.normalSign * mesh.vertices[i].normal[axis]);
      EXPECT_FLOAT_EQ(model.GetVertices()[i].position[axis], mesh.vertices[i].position[axis]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Plain, GSModelPlainTest,
                         ::testing::Values(PlainCase{"V2", 2, -1.0f}, PlainCase{"V3", 3, 1.0f}),
                         [](const ::testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

// Overwrites in place and keeps the length as long as the new bytes end within the old ones; past
// the end the string would grow and no longer be the same header.
std::string Replace(std::string bytes, std::size_t offset, const std::string& with) {
  bytes.replace(offset, with.size(), with);
  return bytes;
}

// Four bytes in the machine's own order, the form in which the counts are patched into headers
// below.
std::string U32(uint32_t value) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &value, 4);
  return out;
}

// The message is a piece of the expected log line, so the numbers in it are checked too.
struct RefusedCase {
  const char* name;
  // Builds the file in the test's folder and answers its path.
  std::string (*make)(GSModelTest& test);
  const char* message;
};

class GSModelRefusedTest : public GSModelTest, public ::testing::WithParamInterface<RefusedCase> {};

// Works on a copy of the list. The ids must be unique, because the bytes are moved into the first
// match, and an unknown id changes nothing.
std::vector<gsm::Chunk> ChangeChunk(std::vector<gsm::Chunk> chunks, uint32_t id, std::string bytes) {
  for (gsm::Chunk& chunk : chunks) {
    if (chunk.id == id) chunk.bytes = std::move(bytes);
  }
  return chunks;
}

// The collision mesh repeats the drawn one, so its header holds 8 vertices and 12 faces.
gsm::Mesh CubeWithCollision() {
  gsm::Mesh mesh = gsm::Cube("a.dds");
  mesh.collisionVertices = mesh.vertices;
  mesh.collisionIndexes = mesh.indexes;
  return mesh;
}

// Makes a version 3 header with one number replaced: offset 8 is the vertex count and offset 12
// the face count.
std::string HeaderWith(uint32_t offset, uint32_t value) {
  return Replace(gsm::Header(gsm::Cube("a.dds"), 3), offset, U32(value));
}

TEST_P(GSModelRefusedTest, IsRefusedWithALogLine) {
  const RefusedCase& c = GetParam();
  const std::string path = c.make(*this);
  // The capture starts after the file is made, so only what Load logs can match.
  testing_support::LogCapture log;
  GSModel model(&m_renderer);
  EXPECT_EQ(model.Load(CStr(path.c_str())), 0);
  EXPECT_TRUE(log.Contains(c.message)) << c.message;
}

const RefusedCase kRefused[] = {
    {"PlainVersion1",
     [](GSModelTest& t) { return t.WritePlain(gsm::PlainBytes(gsm::Cube("a.dds"), 1)); },
     "unsupported version (1), wants (3)"},
    {"PlainShorterThanHeader", [](GSModelTest& t) { return t.WritePlain(gsm::PlainBytes(gsm::Cube("a"), 3).substr(0, 100)); },
     "shorter than its 148-byte header"},
    {"PlainTruncated",
     [](GSModelTest& t) {
       // A single missing byte is enough for the counts to announce more than the file holds.
       const std::string bytes = gsm::PlainBytes(gsm::Cube("a.dds"), 3);
       return t.WritePlain(bytes.substr(0, bytes.size() - 1));
     },
     "announce more than"},
    {"PlainHugeCounts",
     [](GSModelTest& t) {
       // Both counts are replaced at once, at offsets 8 and 12. Sizes worked out from them in 32
       // bits would wrap to something small, yet the file has to be refused like a truncated one.
       return t.WritePlain(Replace(gsm::PlainBytes(gsm::Cube("a.dds"), 3), 8, U32(0xFFFFFFFFu) + U32(0xFFFFFFFFu)));
     },
     "announce more than"},
    {"PlainIndexBeyondVertices",
     [](GSModelTest& t) {
       gsm::Mesh mesh = gsm::Cube("a.dds");
       // The cube has vertices 0 to 7, so 8 is the first index out of range.
       mesh.indexes[5] = 8;
       return t.WritePlain(gsm::PlainBytes(mesh, 3));
     },
     "a face uses a vertex beyond the 8"},
    {"TaggedOverCountedVertices",
     [](GSModelTest& t) {
       // Only the header changes: it says 9 while the vertex chunk still holds 8. The counts have
       // to match the chunk sizes.
       return t.WriteTagged(ChangeChunk(gsm::TaggedChunks(gsm::Cube("a.dds"), 3), 1, HeaderWith(8, 9)), 3);
     },
     "9 vertices and 12 faces do not fill"},
    {"TaggedHugeFaceCount",
     [](GSModelTest& t) {
       // This count times an even face size is 0 in 32 bits, so the size has to be worked out in a
       // wider type to be caught.
       return t.WriteTagged(ChangeChunk(gsm::TaggedChunks(gsm::Cube("a.dds"), 3), 1, HeaderWith(12, 0x80000000u)), 3);
     },
     "faces do not fill"},
    {"TaggedShortHeader",
     [](GSModelTest& t) {
       return t.WriteTagged(ChangeChunk(gsm::TaggedChunks(gsm::Cube("a.dds"), 3), 1, std::string(100, '\0')), 3);
     },
     "no header chunk of 148 bytes"},
    {"TaggedNoFaces",
     [](GSModelTest& t) {
       std::vector<gsm::Chunk> chunks = gsm::TaggedChunks(gsm::Cube("a.dds"), 3);
       // The chunks are in the order header, vertices, faces, so this takes out the faces.
       chunks.erase(chunks.begin() + 2);
       return t.WriteTagged(chunks, 3);
     },
     "no vertex or no face chunk"},
    {"TaggedLoadPointsOverCounted",
     [](GSModelTest& t) {
       gsm::Mesh mesh = gsm::Cube("a.dds");
       mesh.loadPoints.resize(2);
       std::vector<gsm::Chunk> chunks = gsm::TaggedChunks(mesh, 2);
       // Entry 3 of the list is chunk 4, which begins with its count. Its 92 bytes are that count
       // and two points of 44 bytes.
       return t.WriteTagged(ChangeChunk(chunks, 4, Replace(chunks[3].bytes, 0, U32(0x10000000u))), 2);
     },
     "268435456 load points do not fill 92 bytes"},
    {"TaggedLoadPointsWithoutCount",
     [](GSModelTest& t) {
       gsm::Mesh mesh = gsm::Cube("a.dds");
       mesh.loadPoints.resize(1);
       // Two bytes are too few even for the 4-byte count, which must not be read from them.
       return t.WriteTagged(ChangeChunk(gsm::TaggedChunks(mesh, 2), 4, "ab"), 2);
     },
     "load points do not fill 2 bytes"},
    {"TaggedCollisionOverCounted",
     [](GSModelTest& t) {
       // The header asks for 13 faces, one more than the 12 in the face data.
       return t.WriteTagged(ChangeChunk(gsm::TaggedChunks(CubeWithCollision(), 3), 5, U32(8) + U32(13)), 3);
     },
     "collision chunks do not hold 8 vertices and 13 faces"},
    {"TaggedCollisionIndexBeyondVertices",
     [](GSModelTest& t) {
       gsm::Mesh mesh = gsm::Cube("a.dds");
       mesh.collisionVertices.assign(mesh.vertices.begin(), mesh.vertices.begin() + 3);
       // Collision indexes are held against the collision vertices: 3 would be valid among the 8
       // drawn ones but not among these three.
       mesh.collisionIndexes = {0, 1, 3};
       return t.WriteTagged(gsm::TaggedChunks(mesh, 3), 3);
     },
     "a collision face uses a vertex beyond the 3"},
    {"TaggedShortCollisionHeader",
     [](GSModelTest& t) {
       // This header has the vertex count but not the face count, so 4 of its 8 bytes.
       return t.WriteTagged(ChangeChunk(gsm::TaggedChunks(CubeWithCollision(), 3), 5, U32(8)), 3);
     },
     "a collision header of 4 bytes"},
    {"NoGeometry",
     [](GSModelTest& t) {
       gsm::Mesh mesh = gsm::Cube("a.dds");
       // The header is made from the emptied mesh, so counts and chunks agree and it is the lack
       // of faces that refuses the model.
       mesh.indexes.clear();
       return t.WriteTagged(gsm::TaggedChunks(mesh, 1), 1);
     },
     "contains sick model: numTris=0numVerts=8"},
    {"WrongTag",
     [](GSModelTest& t) {
       const std::string path = t.m_dir.File("other.gsm");
       TaggedFile file;
       EXPECT_EQ(file.Open(path.c_str(), TF_MODE_WRITE), TF_OK);
       file.SetTag("SAM");
       // The chunk piece takes a pointer into this string, so the string has to live until the
       // file is closed.
       const std::string header = gsm::Header(gsm::Cube("a.dds"), 1);
       TaggedChunk chunk;
       chunk.id = 1;
       chunk.pieces.push_back(ChunkPiece{false, static_cast<int32_t>(header.size()), header.data()});
       file.AddChunk(chunk);
       file.Close();
       return path;
     },
     "other.gsm is not tagged GSM"},
};

INSTANTIATE_TEST_SUITE_P(Files, GSModelRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(GSModelTest, AMissingFileIsNoModel) {
  GSModel model(&m_renderer);
  EXPECT_EQ(model.Load(CStr(m_dir.File("missing.gsm").c_str())), 0);
  // A load that fails at the file asks the renderer for no texture.
  EXPECT_EQ(m_renderer.Count("AddTexture"), 0);
}

TEST_F(GSModelTest, TheTextureLiesBesideTheModel) {
  m_dir.Write("data/models/tree.gsm", gsm::PlainBytes(gsm::Cube("Bark.DDS"), 3));
  GSModel model(&m_renderer);
  const std::string modelPath = m_dir.File("data/models/tree.gsm");
  ASSERT_EQ(model.Load(CStr(modelPath.c_str())), 1);
  // The model names its texture without a folder, so the folder of the model is put before it. The
  // whole path is then lowered and given backslashes: "/tmp/data/models/" with "Bark.DDS" becomes
  // "\tmp\data\models\bark.dds".
  std::string expected = modelPath.substr(0, modelPath.rfind('/')) + "/bark.dds";
  for (char& c : expected) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(m_renderer.CallsNamed("AddTexture").size(), 1u);
  EXPECT_EQ(m_renderer.CallsNamed("AddTexture")[0].args, expected + ",2");
  EXPECT_NE(model.GetTexture(), rend::INVALID_HANDLE);
  model.Release();
  // Release gives the texture back itself; the model is still alive at this point.
  EXPECT_EQ(m_renderer.LiveTextureCount(), 0);
}

TEST_F(GSModelTest, PreparingAgainStartsFromTheFileIndexes) {
  GSModel model(&m_renderer);
  ASSERT_EQ(model.Load(CStr(WritePlain(gsm::PlainBytes(gsm::Cube("a.dds"), 3)).c_str())), 1);
  model.PrepareGeometry(CStr("cube"), 1000, 6);
  // The second argument is added to each index of the file: index 1 of the cube is 2, so 1000
  // gives 1002.
  EXPECT_EQ(model.GetDrawIndexes()[1], 1002);
  model.PrepareGeometry(CStr("cube"), 2000, 6);
  // Adding to the indexes already prepared would give 3002 here.
  EXPECT_EQ(model.GetDrawIndexes()[1], 2002);
  EXPECT_EQ(model.GetIndexCount(), 36);

  // CopyGeometry gets no sizes, so the buffers need room for all 8 vertices and 36 indexes, three
  // for each of the 12 faces.
  std::vector<GsmVertex> vertices(8);
  std::vector<uint16_t> indexes(36);
  model.CopyGeometry(vertices.data(), indexes.data());
  EXPECT_EQ(indexes[1], 2002);
  EXPECT_FLOAT_EQ(vertices[7].position[2], 1.0f);

  m_renderer.ClearCalls();
  CMatrix world;
  world.identity();
  model.Draw(&world, 1.0f);
  EXPECT_EQ(m_renderer.Names({"SetTexture", "MatPush", "DrawIndexedPrimitive", "MatPop"}),
            (std::vector<std::string>{"SetTexture", "MatPush", "DrawIndexedPrimitive", "MatPop"}));
  // The 2000 and the 6 are those of the last PrepareGeometry call; 8 and 12 are the vertex and
  // face counts.
  EXPECT_EQ(m_renderer.CallsNamed("DrawIndexedPrimitive")[0].args, "3,2000,8,6,12");
}

}  // namespace
