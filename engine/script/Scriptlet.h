#pragma once
// Scriptlet: the whole text of one script file, read through the file system, run as a chunk
// once or many times.

#include <cstdint>

#include "core/stringvok.h"

class Scriptlet {
 public:
  Scriptlet() = default;
  Scriptlet(const Scriptlet&) = delete;
  Scriptlet& operator=(const Scriptlet&) = delete;
  ~Scriptlet();

  // 0 when the whole file was read, 2 otherwise (the text is then gone). The file is read by
  // the name as given: the file system finds relative names in any spelling, but an absolute
  // path only as it is on disk. A failure is logged under the script server's normalised name,
  // the name scripts and their errors go by.
  int32_t Load(const char* fileName);
  // Load again from the name of the last Load.
  int32_t Reload();
  // The code of running the text on the current script server; 6 when nothing is loaded.
  int32_t Run(const char* chunkName);
  void FreeText();

  bool IsLoaded() const { return m_loaded; }
  const char* Text() const { return m_text; }
  int32_t Size() const { return m_size; }

 private:
  CStr m_source;
  char* m_text = nullptr;
  int32_t m_size = 0;
  bool m_loaded = false;
};
