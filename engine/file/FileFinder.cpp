/*
 * Collects the names of loose files and pack entries that end in an extension, then hands them out
 * one record at a time. FindFirst copies every match up front, so packs added during the loop, as
 * FileSystem::LoadList does, leave the results alone. The position lives in the caller's record,
 * so FindNext needs the record as the last call left it.
 */
#include <cstring>

#include "core/FileSystem.h"

namespace {

bool HasSuffix(const CStr& name, const CStr& suffix) {
  int len = name.length();
  int suffixLen = suffix.length();
  // The name must be longer than the suffix: "a.gdp" matches ".gdp", but a bare ".gdp" does not.
  return len > suffixLen && std::strcmp(name.c_str() + len - suffixLen, suffix.c_str()) == 0;
}

}  // namespace

FileFinder::FileFinder(FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

FileFinder::~FileFinder() = default;

bool FileFinder::FindFirst(const char* extension, FileFindRecord& record) {
  m_results.clear();
  CStr suffix = CStr(".") + CStr(extension);
  suffix.toLower();
  for (const auto& [name, path] : m_fileSystem.GetLooseFiles()) {
    if (HasSuffix(name, suffix)) m_results.push_back(name);
  }
  std::vector<CStr> entries;
  for (const ref_ptr<GdpPack>& pack : m_fileSystem.GetPacks()) {
    pack->ListNames(entries);
    for (const CStr& name : entries) {
      if (HasSuffix(name, suffix)) m_results.push_back(name);
    }
  }
  m_count = static_cast<int32_t>(m_results.size());
  return Report(m_count > 0 ? 0 : -1, record);
}

bool FileFinder::FindNext(FileFindRecord& record) {
  bool more = record.index >= 0 && record.index + 1 < m_count;
  return Report(more ? record.index + 1 : -1, record);
}

bool FileFinder::Report(int32_t index, FileFindRecord& record) const {
  record.index = index;
  record.name[0] = '\0';
  if (index < 0) return false;
  std::strncat(record.name, m_results[static_cast<std::size_t>(index)].c_str(), sizeof(record.name) - 1);
  return true;
}
