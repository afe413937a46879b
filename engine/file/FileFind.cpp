/*
 * Lists the entries of one folder that match a wildcard: First splits the pattern and opens the
 * folder, and Next skips to the following match.
 */
#include "core/FileFind.h"

#include "platform/fs/File.h"

FileFind::~FileFind() { m_scan.Close(); }

bool FileFind::First(const char* pattern, FileFindData& data) {
  std::string text = pattern ? pattern : "";
  std::size_t cut = text.find_last_of("/\\");
  // A pattern without a separator searches the working directory; for "/x*" the cut is 0, and the
  // root slash itself is kept.
  std::string folder = cut == std::string::npos ? std::string(".") : text.substr(0, cut == 0 ? 1 : cut);
  m_wildcard = cut == std::string::npos ? text : text.substr(cut + 1);
  m_running = m_scan.Open(plat::ResolvePathCase(folder));
  return Next(data);
}

bool FileFind::Next(FileFindData& data) {
  plat::DirectoryEntry entry;
  while (m_running && m_scan.Next(entry)) {
    if (!plat::MatchWildcard(m_wildcard, entry.name)) continue;
    data.name = entry.name.c_str();
    data.isDirectory = entry.isDirectory;
    data.isFile = entry.isFile;
    data.isLink = entry.isLink;
    data.size = entry.size;
    return true;
  }
  m_scan.Close();
  m_running = false;
  return false;
}
