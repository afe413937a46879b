// Looking icons up by name, as the windows do many times a frame, in the sample data's icon
// table (data\if\ico\ico.xml) on the tests' recording renderer.
//
// - IconLookup: one IconTable::GetTexture of a name that the table holds, cycling through
//   every sample name; the counter "allocations" is the number of heap blocks taken per
//   lookup, counted through the Kernel's allocation hook (it must stay 0).
// - IconLookupMissing: the same for names the table does not hold.
// - PlainMapLookup: the plain work for comparison, a std::map<std::string, int> lookup of the
//   same names.

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "support/FakeRenderer.h"
#include "viskor/ui_game/IconTable.h"

namespace {

std::atomic<long> g_allocations{0};
AllocHook g_realAlloc = nullptr;

void* CountingAlloc(std::size_t size, const char* file, int line) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return g_realAlloc(size, file, line);
}

int SilentBox(const CStrW&, const CStrW&, int32_t) { return 1; }

// The ids of the sample icon file, read as the table reads them.
std::vector<CStr> SampleNames() {
  std::vector<CStr> names;
  ref_ptr<XmlDocument> document = ReadXmlFile("data\\if\\ico\\ico.xml", nullptr);
  if (!document) return names;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(item.get(), "troops_ico")) return names;
  for (bool found = item->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    const char* id = item->GetAttribute("id");
    if (id) names.emplace_back(id);
  }
  return names;
}

struct SampleIcons {
  SampleIcons() {
    std::filesystem::current_path(VISKORD_SOURCE_DIR);
    FileSystem* fileSystem = Kernel::Instance()->GetFileSystem();
    fileSystem->Clear();
    fileSystem->LoadList("data\n", false);
    renderer.RecordCalls(false);
    table = std::make_unique<IconTable>(renderer, &SilentBox);
    names = SampleNames();
    for (const CStr& name : names) missing.push_back(name + "_none");
  }
  FakeRenderer renderer;
  std::unique_ptr<IconTable> table;
  std::vector<CStr> names;
  std::vector<CStr> missing;
};

SampleIcons& Icons() {
  static SampleIcons icons;
  return icons;
}

void Lookups(benchmark::State& state, const std::vector<CStr>& names) {
  const IconTable& table = *Icons().table;
  if (names.empty()) {
    state.SkipWithError("the sample icon table is empty");
    return;
  }
  Kernel* kernel = Kernel::Instance();
  g_realAlloc = kernel->m_fnAlloc;
  kernel->m_fnAlloc = CountingAlloc;
  const long before = g_allocations.load();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.GetTexture(names[i], 0));
    if (++i == names.size()) i = 0;
  }
  const long taken = g_allocations.load() - before;
  kernel->m_fnAlloc = g_realAlloc;
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(taken) / static_cast<double>(state.iterations()));
  state.counters["names"] = static_cast<double>(names.size());
}

void IconLookup(benchmark::State& state) { Lookups(state, Icons().names); }
BENCHMARK(IconLookup);

void IconLookupMissing(benchmark::State& state) { Lookups(state, Icons().missing); }
BENCHMARK(IconLookupMissing);

void PlainMapLookup(benchmark::State& state) {
  std::map<std::string, int> plain;
  std::vector<std::string> names;
  for (const CStr& name : Icons().names) {
    plain[name.c_str()] = static_cast<int>(plain.size());
    names.emplace_back(name.c_str());
  }
  if (names.empty()) {
    state.SkipWithError("the sample icon table is empty");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plain.find(names[i]));
    if (++i == names.size()) i = 0;
  }
}
BENCHMARK(PlainMapLookup);

}  // namespace

BENCHMARK_MAIN();
