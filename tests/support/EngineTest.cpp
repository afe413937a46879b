#include "support/EngineTest.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"

namespace testing_support {

namespace {
std::vector<std::string> g_expressions;
std::vector<std::string> g_locations;

void Record(const CStr& location, const CStr& expression) {
  g_expressions.emplace_back(expression.c_str());
  g_locations.emplace_back(location.c_str());
}

// Fixed width of a log line's prefix: kind (2), file (20) + "[nnnn]" (6), "dd/mm hh:mm:ss " (15).
constexpr std::size_t kPrefixWidth = 2 + 20 + 6 + 15;
}  // namespace

AssertCapture::AssertCapture() : m_previous(g_Kernel->SetAssertHandler(Record)) {
  g_expressions.clear();
  g_locations.clear();
}

AssertCapture::~AssertCapture() { g_Kernel->SetAssertHandler(m_previous); }

const std::vector<std::string>& AssertCapture::Expressions() const { return g_expressions; }
const std::vector<std::string>& AssertCapture::Locations() const { return g_locations; }

bool AssertCapture::Saw(const std::string& expression) const {
  for (const auto& e : g_expressions) {
    if (e == expression) return true;
  }
  return false;
}

std::string TestLogPath() {
  static std::string path = [] {
    std::string dir = std::filesystem::temp_directory_path().string() + "/viskord-test-XXXXXX";
    if (!mkdtemp(dir.data())) return std::string();
    return dir + "/ostragar.log";
  }();
  return path;
}

LogCapture::LogCapture() : m_start(static_cast<long>(ReadFile(TestLogPath()).size())) {}

std::vector<std::string> LogCapture::Lines() const {
  std::string all = ReadFile(TestLogPath());
  std::vector<std::string> lines;
  std::istringstream in(all.substr(static_cast<std::size_t>(m_start)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> LogCapture::Messages() const {
  std::vector<std::string> messages;
  for (const auto& line : Lines()) messages.push_back(LogMessage(line));
  return messages;
}

// A file name longer than its 20 columns widens the prefix: the time follows the line's "]".
std::string LogMessage(const std::string& line) {
  const std::size_t close = line.size() > kPrefixWidth ? line.find(']', 2 + 20) : std::string::npos;
  const std::size_t width = close == std::string::npos ? kPrefixWidth : std::max(kPrefixWidth, close + 1 + 15);
  return line.size() > width ? line.substr(width) : "";
}

bool LogCapture::Contains(const std::string& text) const {
  for (const auto& line : Lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> LogCapture::Failures() const {
  static const char* const kFailureWords[] = {"error", "cannot", "can't", "could not", "not found",
                                              "failed", "missing", "wrong", "not a "};
  std::vector<std::string> failures;
  for (const std::string& message : Messages()) {
    std::string lower = message;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : kFailureWords) {
      if (lower.find(word) == std::string::npos) continue;
      failures.push_back(message);
      break;
    }
  }
  return failures;
}

TempDir::TempDir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/viskord-XXXXXX";
  if (mkdtemp(dir.data())) m_path = dir;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path path(File(name));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string DescribeTree(const Object* object) {
  std::string text = std::string(object->m_name.c_str()) + (object->m_isExtern ? "@" : ":") + object->GetClassName();
  if (!object->m_firstChild) return text;
  text += "(";
  for (const Object* child = object->m_firstChild; child; child = child->m_next) {
    text += DescribeTree(child) + (child->m_next ? "," : "");
  }
  return text + ")";
}

std::vector<std::string> OtherThreads() {
  std::vector<std::string> threads;
  std::error_code error;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    if (task.path().filename() == self) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    threads.push_back(task.path().filename().string() + " " + name);
  }
  return threads;
}

}  // namespace testing_support

namespace {

#if defined(__SANITIZE_ADDRESS__)
void LeakCheckNow() { __lsan_do_leak_check(); }
#else
void LeakCheckNow() {}
#endif

// The display's drivers, which every window of the tests loads and unloads again, stay loaded
// for the whole program: a module with thread-local data unloaded leaves the leak check
// reading freed thread-local blocks. A driver that is not installed is simply not kept.
void KeepDisplayDriversLoaded() {
  for (const char* name : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                           "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
    dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
}

}  // namespace

// A thread still running at the end makes the leak check at exit unreliable (LeakSanitizer
// stops every thread to look at their stacks): every program ends with the threads it started
// joined, and says which ones were left otherwise.
int main(int argc, char** argv) {
  // Tests never need a display or a sound card; a caller may still choose other drivers. Mesa's
  // software rasteriser draws on the calling thread, with no worker threads of its own, and
  // keeps no shader cache: the cache lives in the user's home, so a test would depend on what
  // an earlier run left there, and its writer thread lives as long as the display, which the
  // window layer keeps to the end of the process.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  KeepDisplayDriversLoaded();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  g_Kernel->OpenLog(testing_support::TestLogPath().c_str());
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(testing_support::TestLogPath()).parent_path(), ignored);
  const std::vector<std::string> threads = testing_support::OtherThreads();
  for (const std::string& thread : threads)
    std::fprintf(stderr, "thread still running at the end: %s\n", thread.c_str());
  if (!threads.empty()) return 1;
  // The leak check runs here, with this thread alone, rather than among the libraries' exit
  // handlers (the display's and the rasteriser's), where its tracer has been seen to fault.
  LeakCheckNow();
  return result;
}
