#include "engine/app/ClipboardText.h"

#include <string>
#include <vector>

#include "engine/app/Codepage.h"
#include "platform/codepage/CodePage.h"
#include "platform/window/Desktop.h"

namespace {

// One UTF-16 unit (or a surrogate pair) in the engine's page; "?" when the page lacks it.
void AppendCharacter(CStr& out, const char16_t* unit, int count) {
  char bytes[8];
  const int written = plat::WideToMultiByte(GetEngineCodepage(), unit, count, bytes, static_cast<int>(sizeof(bytes)));
  if (written <= 0) {
    out += "?";
    return;
  }
  out += CStr(std::string(bytes, static_cast<size_t>(written)).c_str());
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

CStr Utf8ToEngineText(const char* utf8) {
  if (!utf8 || !*utf8) return CStr();
  const int units = plat::MultiByteToWide(plat::CP_UTF8, utf8, -1, nullptr, 0);
  if (units <= 1) return CStr();
  std::vector<char16_t> wide(static_cast<size_t>(units));
  if (plat::MultiByteToWide(plat::CP_UTF8, utf8, -1, wide.data(), units) != units) return CStr();
  CStr out;
  const int length = units - 1;
  for (int i = 0; i < length; ++i) {
    const int count = IsHighSurrogate(wide[i]) && i + 1 < length ? 2 : 1;
    AppendCharacter(out, &wide[i], count);
    i += count - 1;
  }
  return out;
}

bool ReadClipboardText(CStr& text) {
  std::string utf8;
  if (!wnd::GetClipboardText(utf8)) return false;
  text = Utf8ToEngineText(utf8.c_str());
  return !text.empty();
}
