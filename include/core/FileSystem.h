#pragma once
// FileSystem decides where a name lives. The data-source list names folders, single files
// and .GDP packs; afterwards a name is read from a registered disk file or, failing that,
// from the first pack that holds it. Callers get a FileStreamProxy from CreateStream and
// open a name on it.
//
// Names are looked up in normal form (backslashes as slashes, lower case); the file system
// keeps the path on disk of every file it registers and opens that, so data spelled in any
// case works on a case-sensitive disk. A relative name that is neither registered nor
// packed is not read from the disk: only the sources in the list are visible. A name that
// starts with '/' is an absolute path and is opened directly.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileStream.h"
#include "core/GdpPack.h"
#include "core/ref_ptr.h"
#include "core/stringvok.h"

class FileSystem;

// The stream the file system hands out: it owns at most one attached stream (a RawFile or a
// MemFile) and passes every operation to it. Open answers non-zero on success, the opposite
// of RawFile::Open.
class FileStreamProxy : public cmn::FileStream {
 public:
  // Opens through this file system, or through the Kernel's when none is given.
  explicit FileStreamProxy(FileSystem* fileSystem = nullptr);
  ~FileStreamProxy() override;

  uint32_t GetSize() override;
  cmn::FileStream* Clone() override;
  uint32_t Read(void* buffer, uint32_t length) override;
  uint32_t Peek(void* buffer, uint32_t length) override;
  uint32_t Write(const void* buffer, uint32_t length) override;
  int IsEOF() override;
  int32_t GetError() override;
  int Flush() override;
  int Open(const char* name, int mode) override;
  int IsOpen() override;
  cmn::FileStream& ReadFloat(float& value) override;
  cmn::FileStream& ReadInt(int& value) override;
  cmn::FileStream& ReadUInt(uint32_t& value) override;
  cmn::FileStream& ReadToken(CStr& token) override;
  cmn::FileStream& WriteFloat(float value) override;
  cmn::FileStream& WriteUInt(uint32_t value) override;
  cmn::FileStream& WriteInt(int value) override;
  cmn::FileStream& WriteString(const char* text) override;
  bool ReadLine(CStr& line) override;
  uint32_t ReadElements(void* buffer, uint32_t elementSize, uint32_t count) override;
  int Seek(int32_t offset, int origin) override;
  uint32_t Tell() override;
  int Close() override;

  // Replaces (and releases) the stream attached before.
  void Attach(cmn::FileStream* stream);
  cmn::FileStream* Attached() const { return m_attached.get(); }

 private:
  FileSystem* m_fileSystem;
  ref_ptr<cmn::FileStream> m_attached;
};

// A search result: name cut to 259 characters; index among the results, -1 when none.
struct FileFindRecord {
  char name[260];
  int32_t index;
};

// Lists the registered names that end in an extension: loose files first (in name order),
// then each pack's entries in pack order.
class FileFinder {
 public:
  explicit FileFinder(FileSystem& fileSystem);
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // extension without its dot, any case.
  virtual bool FindFirst(const char* extension, FileFindRecord& record);
  virtual bool FindNext(FileFindRecord& record);
  virtual ~FileFinder();

 private:
  bool Report(int32_t index, FileFindRecord& record) const;

  FileSystem& m_fileSystem;
  int32_t m_count = 0;
  std::vector<CStr> m_results;
};

class FileSystem final {
 public:
  // Normalised name -> path on disk.
  using LooseFiles = std::map<CStr, CStr>;

  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  ~FileSystem();

  // The only virtual operation: the renderer plug-in calls it through the table. A new
  // proxy with nothing attached and count 0.
  virtual FileStreamProxy* CreateStream();

  // Reads the data-source list. 0 done; -1 already loaded or an empty list; otherwise the
  // error of opening the list.
  int Load(const char* listPath, bool searchPacks);
  // The same for the text of a list: 0 done; -1 already loaded or an empty list.
  int LoadList(const std::string& text, bool searchPacks, const char* listName = "data source list");
  // Drops every source, then Load.
  int Reset(const char* listPath, bool searchPacks);
  bool Open(FileStreamProxy* proxy, const char* name, int mode);
  // The name would open for reading.
  bool Exists(const char* name);
  // Null before the list is loaded.
  std::unique_ptr<FileFinder> CreateFinder();
  // 0 added; -1 when the pack was added before or cannot be opened.
  int AddPack(const char* path);
  // The same for a pack held in memory (GdpPack::OpenBuffer), known by the name.
  int AddPack(const char* name, std::vector<uint8_t> bytes);
  // Registers every file below the folder; linked folders are not followed.
  int AddDirectory(const char* directory, const char* pattern);
  int Clear();

  bool IsLoaded() const { return m_loaded; }
  bool MapRequested() const { return m_mapRequested; }
  const LooseFiles& GetLooseFiles() const { return m_looseFiles; }
  const std::vector<ref_ptr<GdpPack>>& GetPacks() const { return m_packs; }

 private:
  void AddSource(const CStr& line);
  bool HasPack(const CStr& key) const;
  void KeepPack(const ref_ptr<GdpPack>& pack, const CStr& key);
  void ScanDirectory(const CStr& prefix, const CStr& diskPath, const char* pattern, int depth);
  void RegisterFile(const CStr& name, const CStr& diskPath);
  bool OpenForWriting(FileStreamProxy* proxy, const CStr& key, const char* name, int mode);
  bool OpenForReading(FileStreamProxy* proxy, const CStr& key);

  bool m_loaded = false;
  bool m_mapRequested = false;
  std::vector<ref_ptr<GdpPack>> m_packs;
  std::vector<CStr> m_packNames;
  LooseFiles m_looseFiles;
};
