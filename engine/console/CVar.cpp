#include "core/CVar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Hooks.h"
#include "engine/console/TextScan.h"

namespace {

// What a number that does not parse leaves in the text.
constexpr const char* kUnparsedText = "\" \"";

char* CopyText(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(VOK_ALLOC(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

int32_t ClampByte(int32_t value) { return std::clamp(value, 0, 255); }

}  // namespace

CVar::CVar(const char* name, const char* defaultText, int32_t kind, int32_t flags) {
  Declare(name, defaultText, kind, flags);
}

CVar::~CVar() {
  m_handler = nullptr;
  Release();
}

void CVar::Release() {
  VOK_FREE(m_name);
  VOK_FREE(m_text);
  VOK_FREE(m_default);
  m_name = m_text = m_default = nullptr;
}

void CVar::Declare(const char* name, const char* defaultText, int32_t kind, int32_t flags) {
  Release();
  m_name = CopyText(name ? name : "");
  m_kind = kind;
  m_flags = flags;
  m_handler = nullptr;
  m_value.i = 0;
  SetValue(defaultText);
}

// The new text is made before the old one goes, so a variable may be set from its own text.
void CVar::SetValue(const char* text) {
  char* parsed = Parse(text ? text : "");
  VOK_FREE(m_text);
  m_text = parsed;
  if (!m_default) m_default = CopyText(m_text);
}

void CVar::SetInt(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetValue(text);
}

void CVar::SetFloat(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  SetValue(text);
}

char* CVar::Parse(const char* text) {
  m_value.i = 0;
  switch (m_kind) {
    case CVAR_INT:
    case CVAR_FLOAT:
      return ParseNumber(text);
    case CVAR_BOOL:
      return ParseBool(text);
    case CVAR_COLOR:
      return ParseColor(text);
    default:
      return CopyText(text);
  }
}

// An empty or blank text reads nothing but is no parse failure: it is kept as it is.
char* CVar::ParseNumber(const char* text) {
  const char* cursor = text;
  const int read =
      m_kind == CVAR_INT ? vok::console::ScanInt(cursor, m_value.i) : vok::console::ScanFloat(cursor, m_value.f);
  return CopyText(read == 0 ? kUnparsedText : text);
}

char* CVar::ParseBool(const char* text) {
  int32_t number = 0;
  vok::console::ScanInt(text, number);
  m_value.u = number != 0 ? 1 : 0;
  return CopyText(number != 0 ? "1" : "0");
}

// Missing components stay 255; scanning stops at the first one that does not read.
char* CVar::ParseColor(const char* text) {
  int32_t rgba[4] = {255, 255, 255, 255};
  for (int32_t& component : rgba) {
    int32_t number = 0;
    if (vok::console::ScanInt(text, number) != 1) break;
    component = ClampByte(number);
  }
  const auto [r, g, b, a] = rgba;
  m_value.u = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
              static_cast<uint32_t>(b);
  char formatted[48];
  std::snprintf(formatted, sizeof formatted, "%d %d %d %d", r, g, b, a);
  return CopyText(formatted);
}
