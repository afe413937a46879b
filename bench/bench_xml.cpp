// XML parse and save throughput on a generated document of about 5 MB, shaped like the
// engine's data: nested elements with attributes, some text and comments.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/FileStream.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

// Times parsing and saving of one generated document that is written to a temporary file. Both
// benchmarks get the file from Document(), which creates it on first use, before the timed loop,
// and both read it through Load(). Each reports throughput from the size of the generated text.
constexpr std::size_t kDocumentSize = 5 * 1024 * 1024;

std::string GenerateDocument() {
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\" ?>\n<world name=\"bench\">\n";
  // The size is checked only before a whole troop is added, so the text passes kDocumentSize by
  // less than one troop plus the closing tag and no element is cut off.
  for (int i = 0; text.size() < kDocumentSize; ++i) {
    text += "    <!-- troop " + std::to_string(i) + " -->\n";
    // Ids keep growing while the remainders bound the position: troop 600 gets pos "88.5 0.0
    // 18.25".
    text += "    <troop id=\"" + std::to_string(i) + "\" model=\"units\\knight.sam\" pos=\"" + std::to_string(i % 512) +
            ".5 0.0 " + std::to_string(i % 97) + ".25\" owner=\"2\">\n";
    text += "        <unit hp=\"120\" armor=\"4\" speed=\"1.750\" />\n";
    text += "        <unit hp=\"95\" armor=\"2\" speed=\"2.000\" />\n";
    text += "        <name>Knights of the &quot;north&quot; road</name>\n";
    text += "    </troop>\n";
  }
  return text + "</world>\n";
}

// Owns the file on disk: the destructor deletes it, so a copy would remove it while the other
// still needs it.
class DocumentFile {
 public:
  DocumentFile() {
    // The process id keeps benchmarks running at the same time from sharing a file.
    m_path = (std::filesystem::temp_directory_path() / ("bench_xml_" + std::to_string(::getpid()) + ".xml")).string();
    m_text = GenerateDocument();
    std::FILE* file = std::fopen(m_path.c_str(), "wb");
    if (!file) return;
    std::fwrite(m_text.data(), 1, m_text.size(), file);
    std::fclose(file);
  }
  ~DocumentFile() { std::remove(m_path.c_str()); }
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  const std::string& Path() const { return m_path; }
  std::size_t Size() const { return m_text.size(); }

 private:
  std::string m_path;
  std::string m_text;
};

const DocumentFile& Document() {
  // Built once, on the first call, and destroyed at normal program exit, which removes the file.
  static const DocumentFile document;
  return document;
}

ref_ptr<XmlDocument> Load(const std::string& path) {
  ref_ptr<RawFile> file(new RawFile(path.c_str(), cmn::FILE_MODE_READ, true));
  ref_ptr<XmlDocument> document = NewXmlDocument();
  if (!document->Load(file.get())) return {};
  return document;
}

void BM_XmlParse(benchmark::State& state) {
  const DocumentFile& source = Document();
  for (auto _ : state) {
    // Opening the file and releasing the previous document are timed along with the parse.
    ref_ptr<XmlDocument> document = Load(source.Path());
    if (!document) state.SkipWithError("the generated document did not parse");
    benchmark::DoNotOptimize(document.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.Size()));
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

void BM_XmlSave(benchmark::State& state) {
  const DocumentFile& source = Document();
  ref_ptr<XmlDocument> document = Load(source.Path());
  if (!document) {
    state.SkipWithError("the generated document did not parse");
    return;
  }
  for (auto _ : state) {
    // The null device discards the output, so no disk writing is measured.
    ref_ptr<RawFile> out(new RawFile("/dev/null", cmn::FILE_MODE_WRITE, false));
    benchmark::DoNotOptimize(document->Save(out.get()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.Size()));
}
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
