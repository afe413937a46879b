#include "engine/app/ClipboardText.h"

#include <string>

#include "core/stringW.h"
#include "engine/app/Codepage.h"
#include "platform/codepage/CodePage.h"
#include "platform/window/Desktop.h"

// The converters put "?" for a character the page cannot show, one for a surrogate pair.
CStr Utf8ToEngineText(const char* utf8) {
  if (!utf8 || !*utf8) return CStr();
  CStrW wide;
  wide.FromCStr(CStr(utf8), plat::CP_UTF8);
  return wide.ToCStr(GetEngineCodepage());
}

bool ReadClipboardText(CStr& text) {
  std::string utf8;
  if (!wnd::GetClipboardText(utf8)) return false;
  text = Utf8ToEngineText(utf8.c_str());
  return !text.empty();
}
