// gdppack: packs folders into a .GDP pack.
//
//   gdppack [--store] OUTPUT.gdp ROOT [PATH...]
//
// Every file below each PATH (a folder or file under ROOT; ROOT itself when none is given)
// becomes an entry named by its path relative to ROOT, in normal form. Entries are
// compressed unless --store is given. Linked folders are not followed.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/gdppack/GdpWriter.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: gdppack [--store] OUTPUT.gdp ROOT [PATH...]\n");
  return 2;
}

bool ReadBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void CollectFiles(const fs::path& start, std::vector<fs::path>& files) {
  if (fs::is_regular_file(start)) {
    files.push_back(start);
    return;
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(start)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  gdp::Storage storage = gdp::Storage::Deflate;
  if (!args.empty() && args.front() == "--store") {
    storage = gdp::Storage::Plain;
    args.erase(args.begin());
  }
  if (args.size() < 2) return Usage();
  const fs::path root = args[1];
  std::vector<fs::path> starts;
  for (std::size_t i = 2; i < args.size(); ++i) starts.push_back(root / args[i]);
  if (starts.empty()) starts.push_back(root);

  std::vector<fs::path> files;
  try {
    for (const fs::path& start : starts) CollectFiles(start, files);
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "gdppack: %s\n", e.what());
    return 1;
  }
  std::sort(files.begin(), files.end());

  gdp::GdpWriter writer;
  for (const fs::path& file : files) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(file, bytes)) {
      std::fprintf(stderr, "gdppack: cannot read %s\n", file.c_str());
      return 1;
    }
    writer.Add(fs::relative(file, root).generic_string(), std::move(bytes), storage);
  }
  std::string error;
  if (!writer.Write(args[0], error)) {
    std::fprintf(stderr, "gdppack: %s\n", error.c_str());
    return 1;
  }
  std::printf("gdppack: %zu entries written to %s\n", writer.Count(), args[0].c_str());
  return 0;
}
