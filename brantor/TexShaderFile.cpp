/*
 * Recognises a description file by its first bytes, reads its keys, and expands the frame pattern
 * into file names; the constructor finds the run of signs once, and Name replaces just that run.
 */
#include "brantor/TexShaderFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/XmlHandle.h"

namespace {

constexpr char kMagic[] = "<!-- VOK_SHADER -->";
constexpr int kMaxDigits = 3;

}  // namespace

bool IsTexShaderStart(const void* bytes, size_t size) {
  // The size test comes first, so a shorter file is never read past its end.
  return size >= kTexShaderMagicLength && std::memcmp(bytes, kMagic, kTexShaderMagicLength) == 0;
}

TexShaderDesc ReadTexShaderDesc(const XmlHandle& xml) {
  TexShaderDesc desc;
  desc.fps = xml.GetInt("MAPS", "FPS");
  desc.loopMode = xml.GetInt("MAPS", "LOOPED");
  desc.frame = xml.GetString("MAPS", "FRAME");
  return desc;
}

TexFramePattern::TexFramePattern(const CStr& pattern) : m_pattern(pattern) {
  const char* text = m_pattern.c_str();
  const char* sign = std::strchr(text, '%');
  if (!sign) return;
  m_at = static_cast<int>(sign - text);
  while (m_width < kMaxDigits && sign[m_width] == '%') ++m_width;
}

int TexFramePattern::Count() const {
  int count = 1;
  for (int i = 0; i < m_width; ++i) count *= 10;
  return count;
}

CStr TexFramePattern::Name(int number) const {
  if (!IsNumbered()) return m_pattern;
  char digits[kMaxDigits + 2];
  // The remainder keeps the number within the run's digits: "a%%.tga" with 123 gives "a23.tga".
  std::snprintf(digits, sizeof digits, "%0*d", m_width, number % Count());
  std::string name(m_pattern.c_str());
  name.replace(static_cast<size_t>(m_at), static_cast<size_t>(m_width), digits);
  return CStr(name.c_str());
}
