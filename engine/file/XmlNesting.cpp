#include "engine/file/XmlNesting.h"

#include <cstring>

namespace {

// The first byte after the terminator, or null when the text ends first.
const char* SkipPast(const char* p, const char* terminator) {
  const char* found = std::strstr(p, terminator);
  return found ? found + std::strlen(terminator) : nullptr;
}

bool StartsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

// p is at '<' of a start tag; the result is at its '>' (or the end of the text). A '>'
// between quotes belongs to an attribute value.
const char* EndOfStartTag(const char* p) {
  for (++p;;) {
    const char* stop = std::strpbrk(p, "\"'>");
    if (!stop) return p + std::strlen(p);
    if (*stop == '>') return stop;
    const char* close = std::strchr(stop + 1, *stop);
    if (!close) return stop + std::strlen(stop);
    p = close + 1;
  }
}

}  // namespace

bool XmlNestingWithin(const char* text, int limit) {
  int depth = 0;
  for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p, '<')) {
    if (StartsWith(p, "<!--")) {
      p = SkipPast(p + 4, "-->");
    } else if (StartsWith(p, "<![CDATA[")) {
      p = SkipPast(p + 9, "]]>");
    } else if (p[1] == '!' || p[1] == '?') {
      p = SkipPast(p + 2, ">");
    } else if (p[1] == '/') {
      if (depth > 0) --depth;
      p = SkipPast(p + 2, ">");
    } else {
      const char* end = EndOfStartTag(p);
      if (!*end) return true;
      if (end[-1] != '/' && ++depth > limit) return false;
      p = end + 1;
    }
    if (!p) return true;
  }
  return true;
}
