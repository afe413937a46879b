#pragma once
// TaggedFile: the engine's chunked container; the model loaders pull their numbered chunks
// out of it. File layout, little-endian, offsets from the start of the file:
//
//    0     7  signature "ecbnt,t"
//    7     1  0
//    8     4  chunk count N, int32
//   12  16*N  chunk table: id, size, offset of the data, crc32 of the data (0 when written
//             without checksums); every field uint32, the crc is never verified
//    ...      the chunks' data in table order, without gaps
//
// Two reserved chunks: TAGGED_CHUNK_TAG holds the kind of file as zero-terminated text
// ("GSM", "SAM") in 30 bytes, TAGGED_CHUNK_VERSION an int32 version.
//
// Reading never copies chunk data: pointers handed out point into the loaded or mapped
// file and live until Close. Writing copies nothing until Close: pieces point to the
// caller's bytes, which must stay valid until then.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fs/File.h"

inline constexpr uint32_t TAGGED_CHUNK_TAG = 0xF001;
inline constexpr uint32_t TAGGED_CHUNK_VERSION = 0xF002;
inline constexpr int TAGGED_TAG_SIZE = 30;  // bytes of the tag chunk; the text holds 29 at most

enum TaggedFileMode : int {
  TF_MODE_LOAD = 0,       // through the file system, read whole; tag and version required
  TF_MODE_MAP = 1,        // from disk, mapped; a missing tag becomes the file name
  TF_MODE_LOAD_ALT = 2,   // as TF_MODE_LOAD
  TF_MODE_MAP_ALT = 3,    // as TF_MODE_MAP
  TF_MODE_WRITE_CRC = 4,  // created on disk; every chunk's crc32 is computed
  TF_MODE_WRITE = 5,      // as TF_MODE_WRITE_CRC with crc 0
};

enum TaggedFileResult : int {
  TF_OK = 0,
  TF_ERR_NOT_OPEN = 1,      // not open, or the operation does not fit the mode
  TF_ERR_CANNOT_OPEN = 2,   // mapped modes: the file cannot be opened or mapped
  TF_ERR_NOT_TAGGED = 3,    // too short, wrong signature, or (loaded modes) no tag or version
  TF_ERR_TRUNCATED = 4,     // the chunk table or a chunk's data runs outside the file
  TF_ERR_NO_CHUNK = 6,      // no chunk with the id
  TF_ERR_FAILED = 100,      // Open: a mode outside 0 to 5; Close: a write failed or was short
  TF_ERR_NO_DATA = 200,     // nothing read, the view cannot be mapped, or the file not created
};

// Bytes to write as part of a chunk. An owned piece's bytes come from the Kernel allocator
// and are freed by the TaggedFile.
struct ChunkPiece {
  bool owned = false;
  int32_t length = 0;
  const void* bytes = nullptr;
};

struct TaggedChunk {
  uint32_t id = 0;
  uint32_t size = 0;
  // Read modes: the chunk's bytes inside the file's contents.
  const uint8_t* data = nullptr;
  uint32_t crc = 0;
  // Write modes: the bytes to write, in order.
  std::vector<ChunkPiece> pieces;
};

class TaggedFile {
 public:
  TaggedFile() = default;
  ~TaggedFile();
  TaggedFile(const TaggedFile&) = delete;
  TaggedFile& operator=(const TaggedFile&) = delete;

  int Open(const char* name, int mode);
  // Reads a tagged file out of the caller's bytes, as TF_MODE_LOAD reads one; the bytes must
  // stay valid until Close. The name is only for messages.
  int OpenBytes(const char* name, const uint8_t* data, std::size_t size);
  // Write modes write the file here (nothing when no chunk was added). TF_OK,
  // TF_ERR_NOT_OPEN or TF_ERR_FAILED.
  int Close();

  int GetTag(const char** tag) const;
  int GetVersion(int32_t* version) const;
  // Index of the first chunk with the id, or the chunk count when there is none.
  std::size_t FindChunk(uint32_t id) const;
  const std::vector<TaggedChunk>& Chunks() const { return m_chunks; }
  // Points into the file's contents; valid until Close.
  int GetChunkData(uint32_t id, const uint8_t** data) const;
  // Copies the chunk's size bytes.
  int ReadChunk(uint32_t id, void* destination) const;

  // Appends a copy of the record; its size and crc are taken from its pieces.
  int AddChunk(const TaggedChunk& chunk);
  // Adds a piece to the first chunk with the id.
  int AppendChunkData(uint32_t id, int32_t length, const void* bytes);
  // What the reserved chunks get when the writer adds none of its own: the tag is cut to 29
  // characters, the version kept as given. A tag pointer from GetTag becomes invalid.
  void SetTag(const char* tag);
  void SetVersion(int32_t version) { m_version = version; }

 private:
  static bool IsReadMode(int mode) { return mode >= TF_MODE_LOAD && mode <= TF_MODE_MAP_ALT; }
  static bool IsWriteMode(int mode) { return mode == TF_MODE_WRITE_CRC || mode == TF_MODE_WRITE; }
  static bool IsMappedMode(int mode) { return mode == TF_MODE_MAP || mode == TF_MODE_MAP_ALT; }
  static bool ValidPiece(int32_t length, const void* bytes);

  int FinishOpen(const char* name, int mode, int result);
  int LoadThroughFileSystem(const char* name);
  int MapFromDisk(const char* name);
  int OpenForWriting(const char* name, int mode);
  int ReadTable(const char* name);
  int ReadTagAndVersion(const char* name, int mode);
  int WriteContents();
  bool WriteBytes(const void* bytes, std::size_t length);
  void AddReservedChunks();
  void ReleaseContents();
  void ReleaseChunks();
  void AssignTag(const char* text, std::size_t length);

  std::vector<TaggedChunk> m_chunks;
  bool m_open = false;
  int32_t m_mode = TF_MODE_LOAD;
  plat::FileHandle m_file = plat::kInvalidFile;
  // The file's bytes: a buffer of ours, or a read-only view of the file when mapped.
  const uint8_t* m_contents = nullptr;
  std::size_t m_size = 0;
  bool m_mapped = false;
  // The contents are the caller's (OpenBytes).
  bool m_borrowed = false;
  // At least TAGGED_TAG_SIZE zero-filled bytes, so the writer can always take a full chunk.
  char* m_tag = nullptr;
  int32_t m_version = 0;
};
