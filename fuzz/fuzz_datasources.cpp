// The data-source list on arbitrary text, in a small game root that holds a loose data
// folder and a pack, made once (in memory where the system allows). The list is read as
// text, its first four lines; lines that would leave the root (absolute paths, "..") are
// not fed in: scanning the machine's whole disk is not what is under test.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/FileSystem.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A pack with one plain entry "data/packed.xml" holding "<p/>", made by hand.
std::string SmallPack() {
  std::string pack(36 + 64, '\0');
  pack.replace(0, 4, "GDP\x01", 4);
  pack[12] = 1;
  pack[16] = 64;
  pack[36] = 64;
  pack[36 + 16] = static_cast<char>(pack.size());
  pack[36 + 20] = 4;
  pack[36 + 24] = 4;
  pack.replace(36 + 44, 15, "data/packed.xml");
  return pack + "<p/>";
}

// The root lives in a temporary folder; the working directory moves there only while one
// input runs, since libFuzzer reads its corpus by relative paths in between.
std::string g_root;

void RemoveRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

std::string MakeRoot() {
  // In memory where the system offers a memory file system.
  char folder[] = "/dev/shm/fuzz-sources-XXXXXX";
  char fallback[] = "/tmp/fuzz-sources-XXXXXX";
  const char* made = mkdtemp(folder);
  if (!made) made = mkdtemp(fallback);
  if (!made) return {};
  std::string root = made;
  g_root = root;
  std::atexit(RemoveRoot);
  if (mkdir((root + "/Data").c_str(), 0755) != 0 || mkdir((root + "/Data/Sub").c_str(), 0755) != 0) return {};
  WriteFile(root + "/Data/Foo.XML", "<foo/>");
  WriteFile(root + "/Data/Sub/bar.txt", "bar 1 2");
  WriteFile(root + "/Data/sounds.GDP", SmallPack());
  WriteFile(root + "/extra.gdp", SmallPack());
  return root;
}

class InRoot {
 public:
  explicit InRoot(const std::string& root) : m_previous(open(".", O_RDONLY | O_DIRECTORY)) {
    m_entered = m_previous >= 0 && !root.empty() && chdir(root.c_str()) == 0;
  }
  ~InRoot() {
    if (m_previous < 0) return;
    if (fchdir(m_previous) != 0) std::abort();
    close(m_previous);
  }
  InRoot(const InRoot&) = delete;
  InRoot& operator=(const InRoot&) = delete;
  bool Entered() const { return m_entered; }

 private:
  int m_previous;
  bool m_entered = false;
};

void LoadAndRead(const std::string& list) {
  FileSystem fs;
  fs.LoadList(list, true);
  ref_ptr<FileStreamProxy> proxy(fs.CreateStream());
  for (const char* name : {"data\\foo.xml", "DATA/sub/bar.txt", "data/packed.xml", "extra.gdp"}) {
    if (!fs.Open(proxy.get(), name, cmn::FILE_MODE_READ)) continue;
    CStr token;
    proxy->ReadToken(token);
  }
  if (std::unique_ptr<FileFinder> finder = fs.CreateFinder()) {
    FileFindRecord record;
    for (bool found = finder->FindFirst("xml", record); found; found = finder->FindNext(record)) {
    }
  }
}

bool StaysInsideTheRoot(const std::string& text) {
  if (text.find("..") != std::string::npos || text.find('~') != std::string::npos) return false;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '/' || c == '\\')) return false;
    lineStart = c == '\r' || c == '\n';
  }
  return true;
}

// A list names a handful of sources; every line more only repeats the scans of the disk.
constexpr int kMaxLines = 4;

// The text up to where line kMaxLines + 1 would start (lines end at runs of CR and LF).
std::string FirstLines(const char* data, std::size_t size) {
  int lines = 0;
  bool inBreak = true;
  for (std::size_t i = 0; i < size; ++i) {
    const bool isBreak = data[i] == '\r' || data[i] == '\n';
    if (inBreak && !isBreak && ++lines > kMaxLines) return std::string(data, i);
    inBreak = isBreak;
  }
  return std::string(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = MakeRoot();
  const std::string list = FirstLines(reinterpret_cast<const char*>(data), size);
  if (!StaysInsideTheRoot(list)) return 0;
  InRoot inRoot(root);
  if (inRoot.Entered()) LoadAndRead(list);
  return 0;
}
