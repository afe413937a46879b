// FileSystem::Open in a game root of 10,000 registered loose files and three packs of 1,000
// entries each: a loose file, a plain entry of the last pack (every source before it is
// asked first), a compressed entry (inflated on open), a name in mixed case with
// backslashes, and a name found nowhere.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "tools/gdppack/GdpWriter.h"

namespace {

// The first benchmark to run builds the game root on disk; the others share it through Root().
// Each one prepares a list of names and hands it to OpenNames, which opens them in turn and checks
// that every lookup ends as expected. The name lists rely on how the root is laid out, so the two
// must change together.
constexpr int kLooseFiles = 10000;
constexpr int kPacks = 3;
constexpr int kEntriesPerPack = 1000;
constexpr int kFolders = 100;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string LooseName(int i) {
  // File 1234 becomes data/models/m34/item1234.xml, which puts 100 files in each folder.
  return "data/models/m" + std::to_string(i % kFolders) + "/item" + std::to_string(i) + ".xml";
}

std::string EntryName(int pack, int i) {
  return "data/pack" + std::to_string(pack) + "/entry" + std::to_string(i) + ".xml";
}

std::string Text(int i) {
  std::string text;
  for (int line = 0; line < 40; ++line)
    text += "<item id=\"" + std::to_string(i) + "\" line=\"" + std::to_string(line) + "\"/>\n";
  return text;
}

// The game root, built once in a temporary folder that becomes the working directory.
class GameRoot {
 public:
  GameRoot() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/bench-filesystem-XXXXXX";
    // All later paths are relative, so the directory change must come before any write. On failure
    // m_ready stays false and the benchmarks report an error.
    if (!mkdtemp(folder) || chdir(folder) != 0) return;
    m_path = folder;
    std::string list = "1\r\ndata\r\n";
    // fopen creates no directories, so the folders must exist before the files are written.
    for (int f = 0; f < kFolders; ++f) std::filesystem::create_directories("data/models/m" + std::to_string(f));
    for (int i = 0; i < kLooseFiles; ++i) WriteFile(LooseName(i), Text(i));
    for (int p = 0; p < kPacks; ++p) {
      gdp::GdpWriter writer;
      for (int i = 0; i < kEntriesPerPack; ++i) {
        // Odd entries are deflated and even ones stored plain; the two pack benchmarks choose
        // their entries by this parity.
        writer.Add(EntryName(p, i), Text(i), i % 2 ? gdp::Storage::Deflate : gdp::Storage::Plain);
      }
      std::string error;
      std::string name = "pack" + std::to_string(p) + ".gdp";
      writer.Write(name, error);
      // Packs are listed in ascending order, which makes pack2 the last one.
      list += name + "\r\n";
    }
    WriteFile("datasources.txt", list);
    m_ready = m_fs.Load("datasources.txt", true) == 0;
  }
  ~GameRoot() {
    // With an error code, remove_all reports a failed removal there and does not throw it out of
    // the destructor.
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  FileSystem& Fs() { return m_fs; }
  bool Ready() const { return m_ready; }

 private:
  std::string m_path;
  FileSystem m_fs;
  bool m_ready = false;
};

GameRoot& Root() {
  static GameRoot root;
  return root;
}

void OpenNames(benchmark::State& state, const std::vector<std::string>& names, bool expectFound) {
  GameRoot& root = Root();
  if (!root.Ready()) {
    state.SkipWithError("the game root could not be built");
    return;
  }
  // One stream object serves every open, so creating it is not timed.
  ref_ptr<FileStreamProxy> proxy(root.Fs().CreateStream());
  std::size_t next = 0;
  for (auto _ : state) {
    bool found = root.Fs().Open(proxy.get(), names[next].c_str(), cmn::FILE_MODE_READ);
    if (found != expectFound) state.SkipWithError("unexpected lookup result");
    benchmark::DoNotOptimize(proxy->GetSize());
    // The index wraps round, so any number of iterations works, but the list must not be empty.
    next = (next + 1) % names.size();
  }
}

std::vector<std::string> Names(std::string (*make)(int), int count, int step) {
  std::vector<std::string> names;
  for (int i = 0; i < count; i += step) names.push_back(make(i));
  return names;
}

// A step of 7 gives 1429 names, and neighbouring ones lie in different folders: m0, m7, m14.
void OpenLooseFile(benchmark::State& state) { OpenNames(state, Names(LooseName, kLooseFiles, 7), true); }

void OpenPlainEntryOfTheLastPack(benchmark::State& state) {
  OpenNames(state, Names([](int i) { return EntryName(kPacks - 1, i); }, kEntriesPerPack, 2), true);
}

void OpenCompressedEntry(benchmark::State& state) {
  // Adding 1 to an even i gives entries 1, 3 up to 999, all deflated; the count of 999 keeps the
  // last one inside the pack.
  OpenNames(state, Names([](int i) { return EntryName(0, i + 1); }, kEntriesPerPack - 1, 2), true);
}

void OpenMixedCaseName(benchmark::State& state) {
  // The same items as in OpenLooseFile, so the two differ only in spelling:
  // Data\Models\M7\Item7.XML must find data/models/m7/item7.xml.
  OpenNames(state,
            Names(
                [](int i) {
                  std::string name =
                      "Data\\Models\\M" + std::to_string(i % kFolders) + "\\Item" + std::to_string(i) + ".XML";
                  return name;
                },
                kLooseFiles, 7),
            true);
}

void OpenMissingName(benchmark::State& state) {
  OpenNames(state, Names([](int i) { return "data/none/n" + std::to_string(i) + ".xml"; }, 1000, 1), false);
}

}  // namespace

BENCHMARK(OpenLooseFile);
BENCHMARK(OpenPlainEntryOfTheLastPack);
BENCHMARK(OpenCompressedEntry);
BENCHMARK(OpenMixedCaseName);
BENCHMARK(OpenMissingName);
BENCHMARK_MAIN();
