// The edit field: the input is a stream of key events (two bytes of key code and one byte
// whose low bit says press or release), the first byte choosing a plain or a digits-only
// field. Whatever was typed, the text must show it literally: every markup character in it
// is escaped, and a digits-only field holds digits only.
#include <cstddef>
#include <cstdint>

#include "core/Kernel.h"
#include "engine/ui/EditWnd.h"
#include "support/NullApplication.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

bool IsMarkup(char16_t c) { return c == u'#' || c == u'$' || c == u'@' || c == u'|'; }

// Every markup character stands in an escape pair "#" + character.
bool IsLiteral(const CStrW& text) {
  const char16_t* p = text.c_str();
  for (int i = 0; p[i]; ++i) {
    if (!IsMarkup(p[i])) continue;
    if (p[i] != u'#' || !IsMarkup(p[i + 1])) return false;
    ++i;
  }
  return true;
}

bool IsDigits(const CStrW& text) {
  for (const char16_t* p = text.c_str(); *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  static testing_support::NullApplication* app = new testing_support::NullApplication();
  (void)app;
  if (size == 0) return 0;
  const bool digits = (data[0] & 1) != 0;
  EditWnd edit;
  edit.Create(CStrW(), digits ? EditWnd::EDIT_DIGITS | WND_VISIBLE : 0, CRect(100.0f, 20.0f), 1);
  for (std::size_t i = 1; i + 3 <= size; i += 3) {
    const auto code = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
    edit.OnKey(code, 0, (data[i + 2] & 1) != 0);
  }
  // Checked once, after the last key: checking after every key would cost each run the square
  // of its length, and a character let through stays until a key removes it.
  const CStrW text = edit.GetCaption();
  if (!IsLiteral(text)) __builtin_trap();
  if (digits && !IsDigits(text)) __builtin_trap();
  return 0;
}
