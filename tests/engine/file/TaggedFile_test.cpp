/*
 * Exercises TaggedFile, a container made of a header, a chunk table and chunk data, in its write,
 * load, map and in-memory forms. The helpers build files byte by byte without using the writer, so
 * reader and writer are each checked against the layout and not merely against each other. The
 * fixture points the Kernel at its own FileSystem for the length of a test. Damaged variants of
 * one well-formed file must be refused in both load and map mode, and the refused object must stay
 * usable for another Open.
 */
#include "core/TaggedFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "support/EngineTest.h"

using testing_support::AssertCapture;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Little-endian on any host: the walk starts at the highest byte, so 0A 00 00 00 gives 10. The
// cast stops bytes above 0x7F from sign-extending.
uint32_t U32At(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void PutU32(std::string& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  PutU32(bytes, 0, value);
  return bytes;
}

struct ChunkSpec {
  uint32_t id;
  std::string data;
};

// A well-formed tagged file: header, table and the chunks' data in order.
std::string BuildTagged(const std::vector<ChunkSpec>& chunks) {
  // The eighth signature byte is a zero, and the count brings the header to 12 bytes.
  std::string bytes = std::string("ecbnt,t", 7) + '\0' + U32(static_cast<uint32_t>(chunks.size()));
  // Data starts behind the table: with three chunks at 12 + 16 * 3 = 60.
  uint32_t offset = static_cast<uint32_t>(12 + 16 * chunks.size());
  for (const ChunkSpec& chunk : chunks) {
    // A record holds id, size, absolute offset and checksum; the readers accept the zero checksum
    // used here.
    bytes += U32(chunk.id) + U32(static_cast<uint32_t>(chunk.data.size())) + U32(offset) + U32(0);
    offset += static_cast<uint32_t>(chunk.data.size());
  }
  for (const ChunkSpec& chunk : chunks) bytes += chunk.data;
  return bytes;
}

// The tag may have at most 30 characters, as the unsigned subtraction would wrap for a longer one.
std::string TagChunk(const std::string& tag) { return tag + std::string(30 - tag.size(), '\0'); }

// Its chunks start at 60, 90 and 94 and the file ends at 102; the damage functions below depend on
// this order.
std::string ModelFile() {
  return BuildTagged({{TAGGED_CHUNK_TAG, TagChunk("GSM")}, {TAGGED_CHUNK_VERSION, U32(7)}, {1, "vertices"}});
}

// Loaded modes read through the Kernel's file system; absolute names go straight to disk.
class TaggedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = g_Kernel->m_fileSystem;
    g_Kernel->m_fileSystem = &m_fileSystem;
  }
  // The Kernel must let go of m_fileSystem before the fixture destroys it.
  void TearDown() override { g_Kernel->m_fileSystem = m_previous; }

  std::string Write(const std::string& bytes) {
    m_dir.Write("model.gsm", bytes);
    return m_dir.File("model.gsm");
  }

  TempDir m_dir;
  FileSystem m_fileSystem;
  FileSystem* m_previous = nullptr;
};

// The writer puts the caller's chunk first and appends the tag and version chunks itself, so the
// count is 3 and the data offsets are 60, 60 + 10 = 70 and 70 + 30 = 100.
TEST_F(TaggedFileTest, WriterLaysOutHeaderTableReservedChunksAndData) {
  const std::string path = m_dir.File("out.gsm");
  const char data[] = "0123456789";
  TaggedFile writer;
  ASSERT_EQ(writer.Open(path.c_str(), TF_MODE_WRITE_CRC), TF_OK);
  writer.SetTag("GSM");
  writer.SetVersion(3);
  TaggedChunk chunk;
  chunk.id = 1;
  ASSERT_EQ(writer.AddChunk(chunk), TF_OK);
  ASSERT_EQ(writer.AppendChunkData(1, 4, data), TF_OK);
  ASSERT_EQ(writer.AppendChunkData(1, 6, data + 4), TF_OK);
  EXPECT_EQ(writer.GetTag(nullptr), TF_ERR_NOT_OPEN);
  ASSERT_EQ(writer.Close(), TF_OK);

  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 12u + 16 * 3 + 10 + 30 + 4);
  EXPECT_EQ(bytes.substr(0, 8), std::string("ecbnt,t", 8));
  EXPECT_EQ(U32At(bytes, 8), 3u);
  // Records begin at 12, 28 and 44, with size, offset and checksum 4, 8 and 12 bytes further on.
  EXPECT_EQ(U32At(bytes, 12), 1u);
  EXPECT_EQ(U32At(bytes, 16), 10u);
  EXPECT_EQ(U32At(bytes, 20), 60u);
  EXPECT_EQ(U32At(bytes, 24), crc32(0, reinterpret_cast<const Bytef*>(data), 10));
  EXPECT_EQ(bytes.substr(60, 10), "0123456789");
  EXPECT_EQ(U32At(bytes, 28), TAGGED_CHUNK_TAG);
  EXPECT_EQ(U32At(bytes, 36), 70u);
  EXPECT_EQ(U32At(bytes, 44), TAGGED_CHUNK_VERSION);
  EXPECT_EQ(U32At(bytes, 52), 100u);
  EXPECT_EQ(U32At(bytes, 100), 3u);

  for (int mode : {TF_MODE_LOAD, TF_MODE_MAP}) {
    SCOPED_TRACE(mode);
    TaggedFile reader;
    ASSERT_EQ(reader.Open(path.c_str(), mode), TF_OK);
    const char* tag = nullptr;
    int32_t version = 0;
    const uint8_t* chunkData = nullptr;
    ASSERT_EQ(reader.GetTag(&tag), TF_OK);
    EXPECT_STREQ(tag, "GSM");
    ASSERT_EQ(reader.GetVersion(&version), TF_OK);
    EXPECT_EQ(version, 3);
    ASSERT_EQ(reader.GetChunkData(1, &chunkData), TF_OK);
    EXPECT_EQ(std::memcmp(chunkData, data, 10), 0);
    EXPECT_EQ(reader.Chunks()[reader.FindChunk(1)].size, 10u);
    EXPECT_EQ(reader.Close(), TF_OK);
  }
}

TEST_F(TaggedFileTest, WriterWithoutChecksumsLongTagAndOwnedPieces) {
  const std::string path = m_dir.File("out.sam");
  TaggedFile writer;
  ASSERT_EQ(writer.Open(path.c_str(), TF_MODE_WRITE), TF_OK);
  // Forty characters are cut to 29, leaving room for the terminator in the 30-byte chunk.
  writer.SetTag("0123456789012345678901234567890123456789");
  TaggedChunk chunk;
  chunk.id = 5;
  chunk.size = 999;  // taken from the pieces, not from the record
  // The true flag in the piece hands this buffer to the writer, so the test must not free it.
  auto* owned = static_cast<char*>(VOK_ALLOC(3));
  std::memcpy(owned, "abc", 3);
  chunk.pieces.push_back(ChunkPiece{true, 3, owned});
  ASSERT_EQ(writer.AddChunk(chunk), TF_OK);
  ASSERT_EQ(writer.Close(), TF_OK);

  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 12u + 16 * 3 + 3 + 30 + 4);
  EXPECT_EQ(U32At(bytes, 16), 3u);
  EXPECT_EQ(U32At(bytes, 24), 0u);
  EXPECT_EQ(bytes.substr(60, 3), "abc");
  EXPECT_EQ(bytes.substr(63, 30), std::string("01234567890123456789012345678") + '\0');
}

// With no chunk added, Close writes neither a header nor the reserved chunks and still succeeds.
TEST_F(TaggedFileTest, WriterWithoutChunksLeavesAnEmptyFile) {
  const std::string path = m_dir.File("empty.gsm");
  TaggedFile writer;
  ASSERT_EQ(writer.Open(path.c_str(), TF_MODE_WRITE_CRC), TF_OK);
  EXPECT_EQ(writer.Close(), TF_OK);
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(TaggedFileTest, FailedWriteIsReportedAndFreesOwnedPieces) {
  TaggedFile writer;
  // On Linux this device opens normally but fails writes with a full-disk error, so the failure
  // surfaces in Close, which leaves the object closed all the same.
  ASSERT_EQ(writer.Open("/dev/full", TF_MODE_WRITE_CRC), TF_OK);
  TaggedChunk chunk;
  chunk.id = 1;
  chunk.pieces.push_back(ChunkPiece{true, 16, VOK_ALLOC(16)});
  std::memset(const_cast<void*>(chunk.pieces[0].bytes), 0, 16);
  ASSERT_EQ(writer.AddChunk(chunk), TF_OK);
  EXPECT_EQ(writer.Close(), TF_ERR_FAILED);
  EXPECT_EQ(writer.Close(), TF_ERR_NOT_OPEN);
}

TEST_F(TaggedFileTest, OperationsOutsideTheirModes) {
  const std::string path = Write(ModelFile());
  TaggedFile file;
  EXPECT_EQ(file.Close(), TF_ERR_NOT_OPEN);
  EXPECT_EQ(file.GetChunkData(1, nullptr), TF_ERR_NOT_OPEN);
  EXPECT_EQ(file.Open(path.c_str(), 6), TF_ERR_FAILED);
  // A missing file has a different code in each of these modes: mapping cannot open it, loading
  // finds no data.
  EXPECT_EQ(file.Open(m_dir.File("missing.gsm").c_str(), TF_MODE_MAP), TF_ERR_CANNOT_OPEN);
  EXPECT_EQ(file.Open(m_dir.File("missing.gsm").c_str(), TF_MODE_LOAD), TF_ERR_NO_DATA);
  EXPECT_EQ(file.Open(m_dir.File("no/such/folder.gsm").c_str(), TF_MODE_WRITE), TF_ERR_NO_DATA);

  ASSERT_EQ(file.Open(path.c_str(), TF_MODE_LOAD_ALT), TF_OK);
  {
    AssertCapture asserts;
    EXPECT_EQ(file.Open(path.c_str(), TF_MODE_MAP), TF_ERR_NOT_OPEN);
    EXPECT_EQ(asserts.Expressions().size(), 1u);
  }
  EXPECT_EQ(file.AppendChunkData(1, 1, "x"), TF_ERR_NOT_OPEN);
  EXPECT_EQ(file.AddChunk(TaggedChunk{}), TF_ERR_NOT_OPEN);
  EXPECT_EQ(file.GetChunkData(99, nullptr), TF_ERR_NO_CHUNK);
  EXPECT_EQ(file.ReadChunk(99, nullptr), TF_ERR_NO_CHUNK);
  // Not found is reported as the number of chunks, so compare before using the result as an index.
  EXPECT_EQ(file.FindChunk(99), file.Chunks().size());
  // ReadChunk takes no buffer size; the caller must provide room for the whole chunk, here 8 bytes
  // without a terminator.
  char buffer[8];
  ASSERT_EQ(file.ReadChunk(1, buffer), TF_OK);
  EXPECT_EQ(std::string(buffer, 8), "vertices");
  ASSERT_EQ(file.Close(), TF_OK);

  ASSERT_EQ(file.Open(m_dir.File("w.gsm").c_str(), TF_MODE_WRITE), TF_OK);
  EXPECT_EQ(file.AppendChunkData(42, 1, "x"), TF_ERR_NO_CHUNK);
  EXPECT_EQ(file.GetVersion(nullptr), TF_ERR_NOT_OPEN);
  EXPECT_EQ(file.Close(), TF_OK);
}

// The two chunks with id 9 sit at positions 2 and 3 of the file's table, and a lookup must give 2.
TEST_F(TaggedFileTest, FirstChunkOfAnIdWins) {
  const std::string path =
      Write(BuildTagged({{TAGGED_CHUNK_TAG, TagChunk("SAM")}, {TAGGED_CHUNK_VERSION, U32(1)}, {9, "first"}, {9, "second"}}));
  TaggedFile file;
  ASSERT_EQ(file.Open(path.c_str(), TF_MODE_MAP), TF_OK);
  const uint8_t* data = nullptr;
  ASSERT_EQ(file.GetChunkData(9, &data), TF_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 5), "first");
  EXPECT_EQ(file.FindChunk(9), 2u);
}

TEST_F(TaggedFileTest, MissingTagOrVersion) {
  const std::string path = Write(BuildTagged({{TAGGED_CHUNK_VERSION, U32(4)}, {1, "x"}}));
  TaggedFile file;
  // TF_MODE_LOAD_ALT insists on a tag chunk, while TF_MODE_MAP_ALT opens the same file and offers
  // its path as the tag.
  EXPECT_EQ(file.Open(path.c_str(), TF_MODE_LOAD_ALT), TF_ERR_NOT_TAGGED);
  EXPECT_EQ(file.GetTag(nullptr), TF_ERR_NOT_OPEN);

  ASSERT_EQ(file.Open(path.c_str(), TF_MODE_MAP_ALT), TF_OK);
  const char* tag = nullptr;
  ASSERT_EQ(file.GetTag(&tag), TF_OK);
  EXPECT_EQ(std::string(tag), path);
  ASSERT_EQ(file.Close(), TF_OK);

  // Without a version chunk the mapped modes keep the version from before.
  file.SetVersion(11);
  ASSERT_EQ(file.Open(Write(BuildTagged({{1, "x"}})).c_str(), TF_MODE_MAP), TF_OK);
  int32_t version = 0;
  ASSERT_EQ(file.GetVersion(&version), TF_OK);
  EXPECT_EQ(version, 11);
}

// Reserved chunks of odd sizes are read only within their bounds.
TEST_F(TaggedFileTest, TagAndVersionStayInsideTheirChunks) {
  // The tag has no terminator and the version bytes follow it directly, so reading too far would
  // show up in the string. The two version bytes 05 01 widen to 0x105 with zeros above.
  const std::string path = Write(BuildTagged({{TAGGED_CHUNK_TAG, "ABCDE"}, {TAGGED_CHUNK_VERSION, "\x05\x01"}}));
  for (int mode : {TF_MODE_LOAD, TF_MODE_MAP}) {
    TaggedFile file;
    ASSERT_EQ(file.Open(path.c_str(), mode), TF_OK);
    const char* tag = nullptr;
    int32_t version = 0;
    file.GetTag(&tag);
    file.GetVersion(&version);
    EXPECT_STREQ(tag, "ABCDE");
    EXPECT_EQ(version, 0x105);
  }
}

struct DamagedCase {
  const char* name;
  int expected;
  std::string (*make)();
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
void PrintTo(const DamagedCase& damage, std::ostream* out) { *out << damage.name; }

std::string ShortFile() { return ModelFile().substr(0, 11); }
std::string WrongSignature() {
  std::string bytes = ModelFile();
  bytes[0] = 'E';
  return bytes;
}
std::string HugeCount() {
  std::string bytes = ModelFile().substr(0, 100);
  PutU32(bytes, 8, 1000);
  return bytes;
}
// Times 16 this is 0x7FFFFFFF0, which 32-bit arithmetic would cut to 0xFFFFFFF0, or -16 when
// signed, and a bounds check could then pass.
std::string MaximalCount() {
  std::string bytes = ModelFile();
  PutU32(bytes, 8, 0x7FFFFFFF);
  return bytes;
}
// Read as signed this is -1, which a check for too many chunks alone would let through.
std::string NegativeCount() {
  std::string bytes = ModelFile();
  PutU32(bytes, 8, 0xFFFFFFFF);
  return bytes;
}
std::string TruncatedTable() { return ModelFile().substr(0, 12 + 16 * 2 + 8); }
std::string ChunkPastTheEnd() {
  std::string bytes = ModelFile();
  PutU32(bytes, 12 + 32 + 8, static_cast<uint32_t>(bytes.size()));  // third chunk's offset
  return bytes;
}
std::string ChunkTooLong() {
  std::string bytes = ModelFile();
  PutU32(bytes, 12 + 32 + 4, 9);  // "vertices" is the last 8 bytes
  return bytes;
}
// 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which looks well inside the file, so the sum must be
// taken wider or the bounds compared without adding.
std::string OffsetWrapsAround() {
  std::string bytes = ModelFile();
  PutU32(bytes, 12 + 32 + 4, 0x20);
  PutU32(bytes, 12 + 32 + 8, 0xFFFFFFF0);
  return bytes;
}
std::string TruncatedData() { return ModelFile().substr(0, ModelFile().size() - 1); }

class DamagedTaggedFile : public TaggedFileTest, public ::testing::WithParamInterface<std::tuple<DamagedCase, int>> {};

// A refused file must leave the object closed, and the last line proves the same object can open a
// good file afterwards.
TEST_P(DamagedTaggedFile, IsRejectedWithItsCodeAndALogLine) {
  const auto& [damage, mode] = GetParam();
  const std::string path = Write(damage.make());
  LogCapture log;
  TaggedFile file;
  EXPECT_EQ(file.Open(path.c_str(), mode), damage.expected);
  EXPECT_TRUE(log.Contains("ERROR! TaggedFile::Open"));
  EXPECT_EQ(file.Close(), TF_ERR_NOT_OPEN);
  EXPECT_EQ(file.GetChunkData(1, nullptr), TF_ERR_NOT_OPEN);
  ASSERT_EQ(file.Open(Write(ModelFile()).c_str(), mode), TF_OK);
}

const DamagedCase kDamagedCases[] = {
    {"ShortFile", TF_ERR_NOT_TAGGED, ShortFile},
    {"WrongSignature", TF_ERR_NOT_TAGGED, WrongSignature},
    {"CountFarLargerThanTheFile", TF_ERR_TRUNCATED, HugeCount},
    {"MaximalCount", TF_ERR_TRUNCATED, MaximalCount},
    {"NegativeCount", TF_ERR_TRUNCATED, NegativeCount},
    {"TruncatedTable", TF_ERR_TRUNCATED, TruncatedTable},
    {"ChunkPastTheEnd", TF_ERR_TRUNCATED, ChunkPastTheEnd},
    {"ChunkTooLong", TF_ERR_TRUNCATED, ChunkTooLong},
    {"OffsetWrapsAround", TF_ERR_TRUNCATED, OffsetWrapsAround},
    {"TruncatedData", TF_ERR_TRUNCATED, TruncatedData},
};

INSTANTIATE_TEST_SUITE_P(AllReadModes, DamagedTaggedFile,
                         ::testing::Combine(::testing::ValuesIn(kDamagedCases),
                                            ::testing::Values(TF_MODE_LOAD, TF_MODE_MAP)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == TF_MODE_LOAD ? "_Loaded" : "_Mapped");
                         });

}  // namespace

namespace {

// The chunk pointer lies inside the caller's string, so the data was not copied and the bytes must
// outlive the open file.
TEST(TaggedFileBytesTest, ReadsTheCallersBytesAndLeavesThemToTheCaller) {
  const std::string bytes = ModelFile();
  TaggedFile file;
  ASSERT_EQ(file.OpenBytes("model.gsm", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), TF_OK);
  const char* tag = nullptr;
  int32_t version = 0;
  EXPECT_EQ(file.GetTag(&tag), TF_OK);
  EXPECT_STREQ(tag, "GSM");
  EXPECT_EQ(file.GetVersion(&version), TF_OK);
  EXPECT_EQ(version, 7);
  const uint8_t* data = nullptr;
  ASSERT_EQ(file.GetChunkData(1, &data), TF_OK);
  EXPECT_EQ(data, reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - 8);
  EXPECT_EQ(file.Close(), TF_OK);
}

TEST(TaggedFileBytesTest, RefusesBytesThatDoNotAddUp) {
  const std::string whole = ModelFile();
  const std::string cut = whole.substr(0, whole.size() - 1);
  // Without a tag chunk the bytes are refused, as in TF_MODE_LOAD_ALT, and the name is not offered
  // as a substitute.
  const std::string untagged = BuildTagged({{1, "vertices"}});
  TaggedFile file;
  EXPECT_EQ(file.OpenBytes("cut", reinterpret_cast<const uint8_t*>(cut.data()), cut.size()), TF_ERR_TRUNCATED);
  EXPECT_EQ(file.OpenBytes("plain", reinterpret_cast<const uint8_t*>(untagged.data()), untagged.size()),
            TF_ERR_NOT_TAGGED);
  EXPECT_EQ(file.OpenBytes("empty", nullptr, 0), TF_ERR_NO_DATA);
  EXPECT_EQ(file.GetTag(nullptr), TF_ERR_NOT_OPEN);
}

}  // namespace
