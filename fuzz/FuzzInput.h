#pragma once
// What several fuzz targets share. Readers that take a file name find the input among the
// files of the Kernel's file system, held in memory: one pack read from a buffer, replaced
// on every run, so that no run touches the disk. Writers save their documents into a sink
// that keeps the bytes. The few readers that open a path themselves get a file that lives in
// memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "tools/gdppack/GdpWriter.h"

namespace fuzzing {

// The Kernel's file system then holds these files and nothing else.
inline void ServeFiles(const gdp::GdpWriter& files) {
  FileSystem& fileSystem = *Kernel::Instance()->GetFileSystem();
  fileSystem.Clear();
  fileSystem.AddPack("fuzz.gdp", files.Build());
}

inline void ServeFile(const char* name, const uint8_t* data, std::size_t size) {
  gdp::GdpWriter files;
  files.Add(name, std::vector<uint8_t>(data, data + size), gdp::Storage::Plain);
  ServeFiles(files);
}

inline void ServeFile(const char* name, const std::string& bytes) {
  ServeFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The bytes served as the only file, read back as an XML document; null when they do not parse.
inline ref_ptr<XmlDocument> ReadServedXml(const char* name, const uint8_t* data, std::size_t size) {
  ServeFile(name, data, size);
  return ReadXmlFile(name, nullptr);
}

inline ref_ptr<XmlDocument> ReadServedXml(const char* name, const std::string& bytes) {
  ServeFile(name, bytes);
  return ReadXmlFile(name, nullptr);
}

// Keeps what is written; every other operation answers as a stream with nothing attached.
class StringSink : public FileStreamProxy {
 public:
  uint32_t Write(const void* buffer, uint32_t length) override {
    m_bytes.append(static_cast<const char*>(buffer), length);
    return length;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// A file of this process kept in memory, reached through its path under /proc.
class MemoryFile {
 public:
  MemoryFile() : m_fd(memfd_create("fuzz-input", 0)), m_path("/proc/self/fd/" + std::to_string(m_fd)) {}
  ~MemoryFile() {
    if (m_fd >= 0) close(m_fd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // false when the file could not be made or take the bytes whole.
  bool Hold(const uint8_t* data, std::size_t size) {
    if (m_fd < 0 || ftruncate(m_fd, 0) != 0) return false;
    return size == 0 || pwrite(m_fd, data, size, 0) == static_cast<ssize_t>(size);
  }
  const char* Path() const { return m_path.c_str(); }

 private:
  int m_fd;
  std::string m_path;
};

// The target's state, made on the first run and kept for every later one; never destroyed,
// so that nothing it holds is torn down while the fuzzer still runs.
template <typename State>
State& Kept() {
  static State* state = new State();
  return *state;
}

}  // namespace fuzzing
