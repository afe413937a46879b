#include "core/FileSystem.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/FileFind.h"
#include "core/Log.h"
#include "platform/fs/File.h"

namespace {

// Data trees are shallow; a deeper one is a loop or a mistake, not content.
constexpr int kMaxDirectoryDepth = 32;
// Longest path handed to the system.
constexpr int kMaxPathLength = 4095;

// The name in normal form; a leading ':' (a root prefix, always empty here) is dropped.
CStr Normalise(const char* name) { return LowerCase(CStr(name[0] == ':' ? name + 1 : name)); }

bool EndsWithPackExtension(const CStr& line) {
  int len = line.length();
  return len >= 5 && LowerCase(line.substr(len - 4, -1)) == CStr(".gdp");
}

CStr JoinPath(const CStr& directory, const char* name) {
  const int len = directory.length();
  const char last = len > 0 ? directory.c_str()[len - 1] : '\0';
  const bool separated = last == '/' || last == '\\';
  return directory + CStr(separated ? "" : "/") + CStr(name);
}

// The data-source list split into lines at every run of CR and LF. A line that holds a NUL
// byte names no path and is skipped.
std::vector<CStr> SplitLines(const std::string& text, const char* listPath) {
  std::vector<CStr> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.find('\0') != std::string::npos) {
      VOK_LOGF(LOG_INFO, "WARNING! FileSystem::Load - a line of \"%s\" holds a NUL byte and is skipped", listPath);
    } else if (!line.empty()) {
      lines.emplace_back(line.c_str());
    }
    at = end + 1;
  }
  return lines;
}

}  // namespace

FileSystem::~FileSystem() { Clear(); }

FileStreamProxy* FileSystem::CreateStream() { return new FileStreamProxy(this); }

int FileSystem::Load(const char* listPath, bool searchPacks) {
  if (m_loaded) return -1;
  std::string text;
  {
    ref_ptr<RawFile> list(new RawFile(listPath, cmn::FILE_MODE_READ, m_mapRequested));
    if (!list->IsOpen()) {
      VOK_LOGF(LOG_INFO, "ERROR! FileSystem::Load - cannot open the data-source list \"%s\"", listPath);
      return list->GetError();
    }
    text.resize(list->GetSize());
    text.resize(list->Read(text.data(), static_cast<uint32_t>(text.size())));
  }
  return LoadList(text, searchPacks, listPath);
}

int FileSystem::LoadList(const std::string& text, bool searchPacks, const char* listName) {
  if (m_loaded || text.empty()) return -1;
  std::vector<CStr> lines = SplitLines(text, listName);
  auto line = lines.begin();
  const char first = line != lines.end() ? line->c_str()[0] : '\0';
  if (first == '1' || first == '0') {
    m_mapRequested = first == '1';
    ++line;
  }
  for (; line != lines.end(); ++line) AddSource(*line);
  m_loaded = true;

  if (searchPacks) {
    std::unique_ptr<FileFinder> finder = CreateFinder();
    FileFindRecord record;
    for (bool found = finder->FindFirst("GDP", record); found; found = finder->FindNext(record)) AddPack(record.name);
  }
  return 0;
}

// A line names a folder, a pack or a single file, relative to the working directory or
// absolute; one that names nothing registers nothing.
void FileSystem::AddSource(const CStr& line) {
  plat::PathKind kind = plat::StatPath(line.c_str());
  if (kind == plat::PathKind::Directory) {
    AddDirectory(line.c_str(), "*.*");
  } else if (EndsWithPackExtension(line)) {
    AddPack(line.c_str());
  } else if (kind == plat::PathKind::File) {
    RegisterFile(LowerCase(line), CStr(plat::ResolvePathCase(line.c_str()).c_str()));
  }
}

int FileSystem::Reset(const char* listPath, bool searchPacks) {
  Clear();
  return Load(listPath, searchPacks);
}

int FileSystem::Clear() {
  m_packs.clear();
  m_packNames.clear();
  m_looseFiles.clear();
  m_loaded = false;
  return 1;
}

int FileSystem::AddPack(const char* path) {
  CStr key = LowerCase(CStr(path));
  if (HasPack(key)) return -1;
  auto loose = m_looseFiles.find(key);
  CStr diskPath = loose != m_looseFiles.end() ? loose->second : CStr(path);
  ref_ptr<GdpPack> pack(new GdpPack(m_mapRequested));
  if (pack->Open(diskPath.c_str()) != GDP_OPEN_OK) return -1;
  KeepPack(pack, key);
  return 0;
}

int FileSystem::AddPack(const char* name, std::vector<uint8_t> bytes) {
  CStr key = LowerCase(CStr(name));
  if (HasPack(key)) return -1;
  ref_ptr<GdpPack> pack(new GdpPack(false));
  if (pack->OpenBuffer(std::move(bytes), name) != GDP_OPEN_OK) return -1;
  KeepPack(pack, key);
  return 0;
}

bool FileSystem::HasPack(const CStr& key) const {
  return std::find(m_packNames.begin(), m_packNames.end(), key) != m_packNames.end();
}

void FileSystem::KeepPack(const ref_ptr<GdpPack>& pack, const CStr& key) {
  m_packs.push_back(pack);
  m_packNames.push_back(key);
}

int FileSystem::AddDirectory(const char* directory, const char* pattern) {
  CStr diskPath(plat::ResolvePathCase(directory).c_str());
  ScanDirectory(CStr(directory), diskPath, pattern, 0);
  return 0;
}

// prefix is the folder as the data spells it (it forms the names), diskPath the same folder
// as it is spelled on disk (it forms the paths that are opened).
void FileSystem::ScanDirectory(const CStr& prefix, const CStr& diskPath, const char* pattern, int depth) {
  if (depth > kMaxDirectoryDepth) {
    VOK_LOGF(LOG_INFO, "WARNING! FileSystem::AddDirectory - \"%s\" lies too deep and is skipped", prefix.c_str());
    return;
  }
  CStr search = JoinPath(diskPath, pattern);
  if (search.length() > kMaxPathLength) {
    VOK_LOGF(LOG_INFO, "WARNING! FileSystem::AddDirectory - the path of \"%s\" is too long", prefix.c_str());
    return;
  }
  FileFind find;
  FileFindData data;
  for (bool found = find.First(search.c_str(), data); found; found = find.Next(data)) {
    CStr name = JoinPath(prefix, data.name.c_str());
    CStr path = JoinPath(diskPath, data.name.c_str());
    if (data.isDirectory && !data.isLink) {
      ScanDirectory(name, path, "*.*", depth + 1);
    } else if (data.isFile) {
      RegisterFile(LowerCase(name), path);
    }
  }
}

void FileSystem::RegisterFile(const CStr& name, const CStr& diskPath) {
  auto [at, added] = m_looseFiles.emplace(name, diskPath);
  if (added || at->second == diskPath) return;
  VOK_LOGF(LOG_INFO, "WARNING! FileSystem::AddDirectory - \"%s\" and \"%s\" differ only in case; the first is used",
           at->second.c_str(), diskPath.c_str());
}

bool FileSystem::Open(FileStreamProxy* proxy, const char* name, int mode) {
  if (!proxy || !name || !*name) return false;
  if (name[0] == '/') {
    auto* file = new RawFile(name, mode, m_mapRequested);
    proxy->Attach(file);
    return file->IsOpen();
  }
  CStr key = Normalise(name);
  if (mode != cmn::FILE_MODE_READ) return OpenForWriting(proxy, key, name, mode);
  return OpenForReading(proxy, key);
}

// A file written here is registered so that later reads in the same run find it; a file
// that could not be created is not.
bool FileSystem::OpenForWriting(FileStreamProxy* proxy, const CStr& key, const char* name, int mode) {
  auto loose = m_looseFiles.find(key);
  CStr path = loose != m_looseFiles.end() ? loose->second : CStr(name[0] == ':' ? name + 1 : name);
  auto* file = new RawFile(path.c_str(), mode, m_mapRequested);
  proxy->Attach(file);
  if (!file->IsOpen()) {
    VOK_LOGF(LOG_INFO, "ERROR! FileSystem::Open - cannot create \"%s\" (error %d)", path.c_str(), file->GetError());
    return false;
  }
  m_looseFiles[key] = file->Path();
  return true;
}

// Loose files win over packs, and the first pack listed wins over later ones. A registered
// file that has gone from the disk, or a pack entry that cannot be read, falls through to
// the next source.
bool FileSystem::OpenForReading(FileStreamProxy* proxy, const CStr& key) {
  auto loose = m_looseFiles.find(key);
  if (loose != m_looseFiles.end()) {
    ref_ptr<RawFile> file(new RawFile(loose->second.c_str(), cmn::FILE_MODE_READ, m_mapRequested));
    if (file->IsOpen()) {
      proxy->Attach(file.get());
      return true;
    }
    VOK_LOGF(LOG_INFO, "WARNING! FileSystem::Open - \"%s\" is registered but cannot be opened (error %d)",
             loose->second.c_str(), file->GetError());
  }
  for (const ref_ptr<GdpPack>& pack : m_packs) {
    if (!pack->Exists(key.c_str())) continue;
    ref_ptr<MemFile> entry(new MemFile(key.c_str(), pack.get()));
    if (!entry->IsOpen()) continue;
    proxy->Attach(entry.get());
    return true;
  }
  return false;
}

bool FileSystem::Exists(const char* name) {
  if (!name || !*name) return false;
  if (name[0] == '/') return plat::StatPath(name) != plat::PathKind::Missing;
  CStr key = Normalise(name);
  if (m_looseFiles.count(key)) return true;
  for (const ref_ptr<GdpPack>& pack : m_packs) {
    if (pack->Exists(key.c_str())) return true;
  }
  return false;
}

std::unique_ptr<FileFinder> FileSystem::CreateFinder() {
  if (!m_loaded) return nullptr;
  return std::make_unique<FileFinder>(*this);
}
