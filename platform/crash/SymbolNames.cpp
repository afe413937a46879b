/*
 * Turns a linker name into a readable one by reading it from left to right and writing into the
 * caller's buffer through NameWriter. Unmangled names are copied, nested ones go to ReadNestedName
 * and single ones to ReadSourceName; the parameter types after the name are not read.
 * ReadNestedName may have written part of a name before it meets a form it does not follow, which
 * is why ShortSymbolName clears the output when it returns false.
 */
#include "platform/crash/SymbolNames.h"

#include <cstring>

namespace plat {

namespace {

class NameWriter {
 public:
  NameWriter(char* out, size_t capacity) : m_out(out), m_capacity(capacity) { Clear(); }

  void Append(const char* text, size_t length) {
    // Stops one short of capacity to leave room for the terminator: capacity 4 turns "Scene" into
    // "Sce".
    for (size_t i = 0; i < length && m_length + 1 < m_capacity; ++i) m_out[m_length++] = text[i];
    if (m_capacity > 0) m_out[m_length] = '\0';
  }
  void Clear() {
    m_length = 0;
    if (m_capacity > 0) m_out[0] = '\0';
  }
  size_t Length() const { return m_length; }

 private:
  char* m_out;
  size_t m_capacity;
  size_t m_length = 0;
};

// A <source-name>: a decimal length and that many characters. Null when p holds none.
const char* ReadSourceName(const char* p, const char*& name, size_t& length) {
  if (*p < '1' || *p > '9') return nullptr;
  length = 0;
  while (*p >= '0' && *p <= '9' && length < 4096) length = length * 10 + static_cast<size_t>(*p++ - '0');
  if (std::strlen(p) < length) return nullptr;
  name = p;
  return p + length;
}

// A nested name "N [qualifiers] (St | <source-name>)+ [C1 | D1 ...] E", after the N.
bool ReadNestedName(const char* p, NameWriter& writer) {
  while (*p == 'r' || *p == 'V' || *p == 'K' || *p == 'R' || *p == 'O') ++p;
  const char* last = nullptr;
  size_t lastLength = 0;
  if (p[0] == 'S' && p[1] == 't') {
    writer.Append("std", 3);
    p += 2;
  }
  while (*p != 'E') {
    // Constructors and destructors have no name of their own and repeat the last one read:
    // 5SceneD1 gives "Scene::~Scene".
    if (*p == 'C' || *p == 'D') {
      if (!last) return false;
      writer.Append("::", 2);
      if (*p == 'D') writer.Append("~", 1);
      writer.Append(last, lastLength);
      p += 2;
      continue;
    }
    const char* name = nullptr;
    size_t length = 0;
    const char* next = ReadSourceName(p, name, length);
    if (!next) return false;
    if (writer.Length() > 0) writer.Append("::", 2);
    writer.Append(name, length);
    last = name;
    lastLength = length;
    p = next;
  }
  return writer.Length() > 0;
}

}  // namespace

void ShortSymbolName(const char* linkerName, char* out, size_t capacity) {
  NameWriter writer(out, capacity);
  if (!linkerName) return;
  if (std::strncmp(linkerName, "_Z", 2) != 0) {
    writer.Append(linkerName, std::strlen(linkerName));
    return;
  }
  const char* p = linkerName + 2;
  // L marks internal linkage: _ZL4Initv gives "Init".
  if (*p == 'L') ++p;
  if (*p == 'N') {
    if (!ReadNestedName(p + 1, writer)) writer.Clear();
    return;
  }
  const char* name = nullptr;
  size_t length = 0;
  if (ReadSourceName(p, name, length)) writer.Append(name, length);
}

}  // namespace plat
