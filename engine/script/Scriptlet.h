#pragma once
// Scriptlet: the whole text of one script file, read through the file system, run as a chunk
// once or many times.

#include <cstdint>

class Scriptlet {
 public:
  Scriptlet() = default;
  Scriptlet(const Scriptlet&) = delete;
  Scriptlet& operator=(const Scriptlet&) = delete;
  ~Scriptlet();

  // 0 when the whole file was read, 2 otherwise (the text is then gone).
  int32_t Load(const char* fileName);
  // The code of running the text on the current script server; 6 when nothing is loaded.
  int32_t Run(const char* chunkName);
  void FreeText();

  bool IsLoaded() const { return m_loaded; }
  const char* Text() const { return m_text; }
  int32_t Size() const { return m_size; }

 private:
  char* m_text = nullptr;
  int32_t m_size = 0;
  bool m_loaded = false;
};
