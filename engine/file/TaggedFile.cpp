/*
 * Reads and writes a container file: a 12-byte header, a table of 16-byte records, and the chunk
 * data those records point to, looked up by id. Opening for reading checks the table once, in
 * FinishOpen, and later calls hand out pointers into contents that were loaded, mapped or
 * borrowed. Writing only collects pieces in m_chunks; Close lays out the table and writes
 * everything, so the bytes behind the pieces must stay alive until then. The open flag and the
 * mode decide which chunk calls are accepted.
 */
#include "core/TaggedFile.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/LittleEndian.h"
#include "core/Log.h"
#include "core/ref_ptr.h"

namespace {

constexpr char kSignature[] = "ecbnt,t";
// Seven characters, without the terminator; WriteContents pushes the zero byte that follows them
// itself.
constexpr std::size_t kSignatureSize = 7;
// 7 signature bytes + 1 zero byte + a 4-byte chunk count.
constexpr std::size_t kHeaderSize = 12;
// Four 32-bit fields, in this order: id, size, offset from the start of the file, crc.
constexpr std::size_t kEntrySize = 16;


// Appends the lowest byte first, whatever the machine's byte order: 0x00000102 becomes 02 01 00
// 00. This is the order LoadLeU32 reads back.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t PiecesCrc(const std::vector<ChunkPiece>& pieces) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (const ChunkPiece& piece : pieces) {
    // Passing the previous crc continues the sum: pieces "abc" and "de" give the crc of "abcde".
    crc = crc32(crc, static_cast<const Bytef*>(piece.bytes), static_cast<uInt>(piece.length));
  }
  return static_cast<uint32_t>(crc);
}

// Summed in 64 bits because several pieces, each up to 2^31 - 1 bytes long, can pass 32 bits
// together.
uint64_t PiecesSize(const std::vector<ChunkPiece>& pieces) {
  uint64_t size = 0;
  for (const ChunkPiece& piece : pieces) size += static_cast<uint64_t>(piece.length);
  return size;
}

}  // namespace

// A file still open for writing is written out here, but the result of Close is lost; call Close
// directly to learn of a failed write. The tag is freed separately because SetTag also works on an
// object that was never opened.
TaggedFile::~TaggedFile() {
  if (m_open) Close();
  VOK_FREE(m_tag);
}

int TaggedFile::Open(const char* name, int mode) {
  VOK_ASSERT(!m_open);
  if (m_open) return TF_ERR_NOT_OPEN;
  if (!name) name = "";
  if (IsWriteMode(mode)) return OpenForWriting(name, mode);
  if (!IsReadMode(mode)) return TF_ERR_FAILED;

  // Both loaders only fill m_contents and m_size and report a result; FinishOpen does the parsing
  // for either, and the cleanup if anything failed.
  return FinishOpen(name, mode, IsMappedMode(mode) ? MapFromDisk(name) : LoadThroughFileSystem(name));
}

// Reads from memory the caller keeps: nothing is copied, so data must outlive this object's use of
// it, up to Close.
int TaggedFile::OpenBytes(const char* name, const uint8_t* data, std::size_t size) {
  VOK_ASSERT(!m_open);
  if (m_open) return TF_ERR_NOT_OPEN;
  if (!name) name = "";
  if (!data || size == 0) return TF_ERR_NO_DATA;
  m_contents = data;
  m_size = size;
  // Set before FinishOpen, whose failure path calls ReleaseContents and would otherwise free the
  // caller's memory.
  m_borrowed = true;
  return FinishOpen(name, TF_MODE_LOAD, TF_OK);
}

// Takes the loader's result and runs each step only if the one before succeeded. A failure drops
// the chunks, contents and tag, so the object can be opened again; m_open is set last, once all of
// it is known to be good.
int TaggedFile::FinishOpen(const char* name, int mode, int result) {
  if (result == TF_OK) result = ReadTable(name);
  if (result == TF_OK) result = ReadTagAndVersion(name, mode);
  if (result != TF_OK) {
    ReleaseChunks();
    ReleaseContents();
    VOK_FREE(m_tag);
    m_tag = nullptr;
    return result;
  }
  m_open = true;
  m_mode = mode;
  return TF_OK;
}

int TaggedFile::Close() {
  if (!m_open) return TF_ERR_NOT_OPEN;
  int result = TF_OK;
  if (IsWriteMode(m_mode)) {
    // With no chunks added, nothing is written at all, not even a header. WriteContents must run
    // while m_open is still true, since AddReservedChunks goes through AppendChunkData, and before
    // ReleaseChunks frees the pieces it writes.
    if (!m_chunks.empty()) result = WriteContents();
    plat::CloseFile(m_file);
    m_file = plat::kInvalidFile;
  }
  // Reached after a failed write too: the object ends up closed either way, and only the result
  // tells the difference.
  ReleaseChunks();
  ReleaseContents();
  VOK_FREE(m_tag);
  m_tag = nullptr;
  m_open = false;
  return result;
}

int TaggedFile::GetTag(const char** tag) const {
  if (!m_open || !IsReadMode(m_mode)) return TF_ERR_NOT_OPEN;
  // Points at this object's own buffer, which Close frees and SetTag replaces.
  if (tag) *tag = m_tag;
  return TF_OK;
}

int TaggedFile::GetVersion(int32_t* version) const {
  if (!m_open || !IsReadMode(m_mode)) return TF_ERR_NOT_OPEN;
  if (version) *version = m_version;
  return TF_OK;
}

// Gives the index of the first chunk with this id, or m_chunks.size() if there is none. Ids are
// not forced to be unique, so a later duplicate cannot be reached by id.
std::size_t TaggedFile::FindChunk(uint32_t id) const {
  std::size_t index = 0;
  while (index < m_chunks.size() && m_chunks[index].id != id) ++index;
  return index;
}

int TaggedFile::GetChunkData(uint32_t id, const uint8_t** data) const {
  if (!m_open || !IsReadMode(m_mode)) return TF_ERR_NOT_OPEN;
  const std::size_t index = FindChunk(id);
  if (index == m_chunks.size()) return TF_ERR_NO_CHUNK;
  // Points into the file contents, so it is valid only until Close.
  if (data) *data = m_chunks[index].data;
  return TF_OK;
}

// The caller must provide room for the chunk's whole size; no length is passed in to limit the
// copy.
int TaggedFile::ReadChunk(uint32_t id, void* destination) const {
  if (!m_open || !IsReadMode(m_mode)) return TF_ERR_NOT_OPEN;
  const std::size_t index = FindChunk(id);
  if (index == m_chunks.size()) return TF_ERR_NO_CHUNK;
  const TaggedChunk& chunk = m_chunks[index];
  if (destination && chunk.size) std::memcpy(destination, chunk.data, chunk.size);
  return TF_OK;
}

// A record whose size or crc disagreed with its pieces would shift every later chunk's
// offset and make the file unreadable, so both are taken from the pieces.
int TaggedFile::AddChunk(const TaggedChunk& chunk) {
  if (!m_open || !IsWriteMode(m_mode)) return TF_ERR_NOT_OPEN;
  // Pieces are checked before anything is stored. On failure the caller still has its owned
  // pieces; on success ReleaseChunks frees them.
  for (const ChunkPiece& piece : chunk.pieces) {
    const bool valid = ValidPiece(piece.length, piece.bytes);
    VOK_ASSERT(valid);
    if (!valid) return TF_ERR_NOT_OPEN;
  }
  TaggedChunk copy = chunk;
  // Chunks being written live in their pieces; data is used only for chunks read from a file.
  copy.data = nullptr;
  copy.size = static_cast<uint32_t>(PiecesSize(copy.pieces));
  copy.crc = m_mode == TF_MODE_WRITE_CRC ? PiecesCrc(copy.pieces) : 0;
  m_chunks.push_back(std::move(copy));
  return TF_OK;
}

// Extends the first chunk with this id, which must already have been added. The bytes are
// referenced, not copied, and are not owned, so they must stay unchanged until Close.
int TaggedFile::AppendChunkData(uint32_t id, int32_t length, const void* bytes) {
  if (!m_open || !IsWriteMode(m_mode)) return TF_ERR_NOT_OPEN;
  const bool valid = ValidPiece(length, bytes);
  VOK_ASSERT(valid);
  if (!valid) return TF_ERR_NOT_OPEN;
  const std::size_t index = FindChunk(id);
  if (index == m_chunks.size()) return TF_ERR_NO_CHUNK;
  TaggedChunk& chunk = m_chunks[index];
  chunk.size += static_cast<uint32_t>(length);
  if (m_mode == TF_MODE_WRITE_CRC) {
    // Continues from the crc of the earlier pieces, so they need not be read again.
    chunk.crc = static_cast<uint32_t>(crc32(chunk.crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(length)));
  }
  chunk.pieces.push_back(ChunkPiece{false, length, bytes});
  return TF_OK;
}

void TaggedFile::SetTag(const char* tag) {
  const char* text = tag ? tag : "";
  AssignTag(text, std::strlen(text));
}

// A null pointer is accepted only for an empty piece.
bool TaggedFile::ValidPiece(int32_t length, const void* bytes) { return length >= 0 && (bytes || length == 0); }

int TaggedFile::LoadThroughFileSystem(const char* name) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  if (!fileSystem) return TF_ERR_NO_DATA;
  ref_ptr<cmn::FileStream> stream = fileSystem->CreateStream();
  if (!stream->Open(name, cmn::FILE_MODE_READ)) return TF_ERR_NO_DATA;
  const uint32_t size = stream->GetSize();
  auto* contents = static_cast<uint8_t*>(size ? VOK_ALLOC(size) : nullptr);
  // A short read is kept: m_size becomes the number of bytes that arrived, and ReadTable checks
  // every offset against that, not against the size the stream announced.
  const uint32_t read = contents ? stream->Read(contents, size) : 0;
  stream->Close();
  m_contents = contents;
  m_size = read;
  if (read == 0) {
    // m_contents already holds the buffer at this point, so this frees it.
    ReleaseContents();
    return TF_ERR_NO_DATA;
  }
  return TF_OK;
}

int TaggedFile::MapFromDisk(const char* name) {
  int32_t error = 0;
  plat::FileHandle file = plat::OpenFile(plat::ResolvePathCase(name), plat::FileAccess::Read, error);
  if (file == plat::kInvalidFile) return TF_ERR_CANNOT_OPEN;
  uint64_t size = 0;
  const bool sized = plat::FileSize(file, size);
  // Files shorter than a header are not mapped and are reported below as not tagged. The SIZE_MAX
  // test matters where size_t has 32 bits: a larger file stays unmapped and ends as
  // TF_ERR_NO_DATA.
  if (sized && size >= kHeaderSize && size <= SIZE_MAX) {
    m_contents = static_cast<const uint8_t*>(plat::MapFile(file, static_cast<std::size_t>(size)));
    m_mapped = m_contents != nullptr;
  }
  // The mapping stays usable after its file is closed, so no handle is kept while reading.
  plat::CloseFile(file);
  if (!sized) return TF_ERR_CANNOT_OPEN;
  if (size < kHeaderSize) {
    VOK_LOGF(LOG_INFO, "ERROR! TaggedFile::Open - \"%s\" is not a tagged file (%llu bytes)", name,
             static_cast<unsigned long long>(size));
    return TF_ERR_NOT_TAGGED;
  }
  if (!m_contents) return TF_ERR_NO_DATA;
  m_size = static_cast<std::size_t>(size);
  return TF_OK;
}

// Opens the file at once, so a bad path is reported here, but its contents are written only in
// Close.
int TaggedFile::OpenForWriting(const char* name, int mode) {
  int32_t error = 0;
  m_file = plat::OpenFile(plat::ResolvePathCase(name), plat::FileAccess::Write, error);
  if (m_file == plat::kInvalidFile) return TF_ERR_NO_DATA;
  m_open = true;
  m_mode = mode;
  return TF_OK;
}

// Every count, offset and size comes from the file: all are checked against the file's
// size in 64 bits before a chunk record is made, so no pointer ever leaves the contents.
int TaggedFile::ReadTable(const char* name) {
  if (m_size < kHeaderSize || std::memcmp(m_contents, kSignature, kSignatureSize) != 0) {
    VOK_LOGF(LOG_INFO, "ERROR! TaggedFile::Open - \"%s\" is not a tagged file", name);
    return TF_ERR_NOT_TAGGED;
  }
  // The count follows the signature and its zero byte. It is taken as signed, so values from
  // 0x80000000 up turn negative and are refused below.
  const auto count = static_cast<int32_t>(LoadLeU32(m_contents + 8));
  // Three chunks, for example, need 12 + 3 * 16 = 60 bytes before any data.
  const uint64_t tableEnd = kHeaderSize + kEntrySize * static_cast<uint64_t>(count < 0 ? 0 : count);
  if (count < 0 || tableEnd > m_size) {
    VOK_LOGF(LOG_INFO, "ERROR! TaggedFile::Open - \"%s\" is damaged: a table of %d chunks does not fit in %zu bytes",
             name, count, m_size);
    return TF_ERR_TRUNCATED;
  }
  m_chunks.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* entry = m_contents + kHeaderSize + kEntrySize * static_cast<std::size_t>(i);
    TaggedChunk chunk;
    chunk.id = LoadLeU32(entry);
    chunk.size = LoadLeU32(entry + 4);
    const uint32_t offset = LoadLeU32(entry + 8);
    chunk.crc = LoadLeU32(entry + 12);
    // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass. An empty chunk may
    // sit exactly at the end of the file.
    if (static_cast<uint64_t>(offset) + chunk.size > m_size) {
      VOK_LOGF(LOG_INFO, "ERROR! TaggedFile::Open - \"%s\" is damaged: chunk %d (id 0x%X) lies outside the file", name,
               i, chunk.id);
      return TF_ERR_TRUNCATED;
    }
    chunk.data = m_contents + offset;
    m_chunks.push_back(std::move(chunk));
  }
  return TF_OK;
}

int TaggedFile::ReadTagAndVersion(const char* name, int mode) {
  const std::size_t tagIndex = FindChunk(TAGGED_CHUNK_TAG);
  const std::size_t versionIndex = FindChunk(TAGGED_CHUNK_VERSION);
  const bool complete = tagIndex < m_chunks.size() && versionIndex < m_chunks.size();
  // Mapped files may lack either chunk: the file name then stands in for the tag, and m_version
  // keeps the value it had.
  if (!complete && !IsMappedMode(mode)) {
    VOK_LOGF(LOG_INFO, "ERROR! TaggedFile::Open - \"%s\" has no tag or no version chunk", name);
    return TF_ERR_NOT_TAGGED;
  }
  if (tagIndex < m_chunks.size()) {
    const TaggedChunk& tag = m_chunks[tagIndex];
    // The tag ends at its first zero byte, or fills the whole chunk if it has none; AssignTag adds
    // the terminator in both cases.
    const void* end = std::memchr(tag.data, 0, tag.size);
    AssignTag(reinterpret_cast<const char*>(tag.data),
              end ? static_cast<std::size_t>(static_cast<const uint8_t*>(end) - tag.data) : tag.size);
  } else {
    AssignTag(name, std::strlen(name));
  }
  if (versionIndex < m_chunks.size()) {
    const TaggedChunk& version = m_chunks[versionIndex];
    // A version chunk shorter than four bytes is filled up with zeros: the two bytes 05 01 read as
    // 0x105, which is 261. Bytes past the fourth are ignored.
    uint8_t bytes[4] = {};
    std::memcpy(bytes, version.data, version.size < 4 ? version.size : 4);
    m_version = static_cast<int32_t>(LoadLeU32(bytes));
  }
  return TF_OK;
}

int TaggedFile::WriteContents() {
  // Comes first because the reserved chunks count towards the table size, and so shift every
  // offset.
  AddReservedChunks();
  // Data starts right after the table. One 10-byte chunk plus the added tag and version makes
  // three records: its data is at 12 + 48 = 60, the tag at 70, the version at 100.
  uint64_t offset = kHeaderSize + kEntrySize * m_chunks.size();
  std::vector<uint8_t> head(kSignature, kSignature + kSignatureSize);
  head.push_back(0);
  PutU32(head, static_cast<uint32_t>(m_chunks.size()));
  for (const TaggedChunk& chunk : m_chunks) {
    PutU32(head, chunk.id);
    PutU32(head, chunk.size);
    // The cast may cut the offset, but the check after the loop then refuses the file before a
    // byte is written.
    PutU32(head, static_cast<uint32_t>(offset));
    PutU32(head, chunk.crc);
    offset += chunk.size;
  }
  // Offsets are 32-bit: a larger file could not address its last chunks.
  if (offset > UINT32_MAX) {
    VOK_LOGF(LOG_INFO, "ERROR! TaggedFile::Close - %llu bytes do not fit in a tagged file",
             static_cast<unsigned long long>(offset));
    return TF_ERR_FAILED;
  }
  if (!WriteBytes(head.data(), head.size())) return TF_ERR_FAILED;
  // Must follow the order of the table loop, since the offsets were computed from it.
  for (const TaggedChunk& chunk : m_chunks) {
    for (const ChunkPiece& piece : chunk.pieces) {
      if (!WriteBytes(piece.bytes, static_cast<std::size_t>(piece.length))) return TF_ERR_FAILED;
    }
  }
  return TF_OK;
}

bool TaggedFile::WriteBytes(const void* bytes, std::size_t length) {
  if (length == 0) return true;
  int32_t error = 0;
  // A partial write counts as a failure.
  return plat::WriteFile(m_file, bytes, length, error) == static_cast<int64_t>(length);
}

// The tag buffer is zero-filled and at least a chunk long, so the 30 bytes taken here are
// the tag cut to 29 characters and its terminator.
void TaggedFile::AddReservedChunks() {
  if (!m_tag) SetTag("");
  m_tag[TAGGED_TAG_SIZE - 1] = 0;
  // A tag or version chunk the caller added itself is kept as it is.
  if (FindChunk(TAGGED_CHUNK_TAG) == m_chunks.size()) {
    // Added empty, so that AppendChunkData fills in the size and, in the crc mode, the crc.
    m_chunks.push_back(TaggedChunk{TAGGED_CHUNK_TAG, 0, nullptr, 0, {}});
    AppendChunkData(TAGGED_CHUNK_TAG, TAGGED_TAG_SIZE, m_tag);
  }
  if (FindChunk(TAGGED_CHUNK_VERSION) == m_chunks.size()) {
    m_chunks.push_back(TaggedChunk{TAGGED_CHUNK_VERSION, 0, nullptr, 0, {}});
    AppendChunkData(TAGGED_CHUNK_VERSION, sizeof(m_version), &m_version);
  }
}

// Contents are borrowed, mapped or allocated, and each kind is let go in its own way; the flags
// are reset so that the next open starts from the allocated case.
void TaggedFile::ReleaseContents() {
  if (m_borrowed) {
    m_borrowed = false;
  } else if (m_mapped) {
    plat::UnmapFile(m_contents, m_size);
  } else {
    VOK_FREE(const_cast<uint8_t*>(m_contents));
  }
  m_contents = nullptr;
  m_size = 0;
  m_mapped = false;
}

// Owned pieces are freed here whether or not they were written, so a failed write or a
// file that is never closed leaks nothing.
void TaggedFile::ReleaseChunks() {
  for (TaggedChunk& chunk : m_chunks) {
    for (ChunkPiece& piece : chunk.pieces) {
      if (piece.owned) VOK_FREE(const_cast<void*>(piece.bytes));
    }
  }
  m_chunks.clear();
}

void TaggedFile::AssignTag(const char* text, std::size_t length) {
  // A 4-character tag gets TAGGED_TAG_SIZE bytes and a 40-character one gets 41, so
  // AddReservedChunks can take its fixed length from either.
  const std::size_t capacity = length + 1 > TAGGED_TAG_SIZE ? length + 1 : TAGGED_TAG_SIZE;
  auto* tag = static_cast<char*>(VOK_ALLOC(capacity));
  if (!tag) return;
  std::memset(tag, 0, capacity);
  std::memcpy(tag, text, length);
  // The old tag is freed only after the copy, so text may point into it, and a failed allocation
  // leaves it in place.
  VOK_FREE(m_tag);
  m_tag = tag;
}
