#pragma once
// Writes .GDP packs in the layout the engine's GdpPack reads: a 36-byte header ("GDP",
// version 1, entry count at 12, directory size at 16), the directory of records (length,
// packed flag at 12, data offset at 16, stored size at 20, unpacked size at 24, the name
// from 44 with its terminator, padded to 4 bytes), then the entries' data in record order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gdp {

enum class Storage {
  Deflate,  // zlib-compressed, unless that does not make the entry smaller
  Plain,
};

class GdpWriter {
 public:
  // The name is stored in normal form (backslashes as slashes, lower case), which is the
  // only form the engine finds. Adding a name again replaces the earlier entry.
  void Add(const std::string& name, std::vector<uint8_t> data, Storage storage = Storage::Deflate);
  void Add(const std::string& name, const std::string& text, Storage storage = Storage::Deflate);
  std::size_t Count() const { return m_entries.size(); }

  std::vector<uint8_t> Build() const;
  // Writes a temporary file beside path and renames it over path; false with a message
  // when anything fails, leaving an existing file as it was.
  bool Write(const std::string& path, std::string& error) const;

  static std::string NormaliseName(const std::string& name);

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> data;
    Storage storage;
  };
  std::vector<Entry> m_entries;
  std::map<std::string, std::size_t> m_index;
};

}  // namespace gdp
